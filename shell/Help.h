#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The help file: "help/KVHelp.hlp" in the database folder, opened with the desktop's handler
// for its kind of file.
namespace Help {

inline constexpr const char *RelativeFile = "help/KVHelp.hlp";

// Sets the program's help file from GDirPath and opens it at its contents. A missing file,
// or one the desktop cannot open, is reported in a message box naming its path.
bool showContents();

// How a file is handed to the desktop; tests replace it. An empty function restores it.
void setOpener(std::function<bool(const QUrl &)> opener);

} // namespace Help
