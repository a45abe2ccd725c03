#pragma once

// The start-up steps, run once from the splash screen: paint the splash, read the location
// file, settle the due notes, show the main menu, unload the splash. A missing location file
// or an unusable database ends the program after its message.
namespace Startup {

void run();

// The message shown when the database cannot be used at start-up.
inline constexpr const char *DatabaseFailureText =
    "データベースを開けません。プログラムを終了します。";

} // namespace Startup
