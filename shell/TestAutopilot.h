#pragma once

// Lets the whole-program test drive the real binary without a person. Active only when the
// environment variable KIVORA_TEST_AUTOPILOT is set (users never set it): message boxes are
// written to standard output and answered with their first button; once the main menu is on
// the screen, every visible window is written as "WINDOW<TAB>name<TAB>title<TAB>exposed"
// and "終わり(&Q)" is pressed, so the program ends as a user would end it.
namespace TestAutopilot {

inline constexpr const char *Variable = "KIVORA_TEST_AUTOPILOT";

void installFromEnvironment();

} // namespace TestAutopilot
