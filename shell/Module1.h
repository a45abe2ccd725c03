#pragma once

#include "ProgramValues.h"

#include <functional>

// The start-up procedures of the program-wide module.
namespace Module1 {

// Fills GDirPath from the location file beside the program, or ends the program.
void ReadDirPath();
// Settles every open note due today or earlier. beforeWrite runs once something is due,
// before anything is written (the start-up's daily backup).
void KesaiStart(const std::function<void()> &beforeWrite = {});

} // namespace Module1
