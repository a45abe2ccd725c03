#pragma once

#include "ProgramValues.h"

// The start-up procedures of the program-wide module.
namespace Module1 {

// Fills GDirPath from the location file beside the program, or ends the program.
void ReadDirPath();
// Settles every open note due today or earlier.
void KesaiStart();

} // namespace Module1
