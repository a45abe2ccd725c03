#pragma once

// Makes every screen of the program known to the screen registry. A new screen is wired by
// adding its one registration line in Screens.cpp; the main menu enables its button then.
namespace Screens {

void registerAll();

} // namespace Screens
