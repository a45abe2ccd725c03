#pragma once

#include <Qt>

// Delivers a keystroke to whatever has the focus once the current handler has returned, as
// if the user had typed it (a Tab moves the focus on, F1 asks for help).
void SendKeys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
