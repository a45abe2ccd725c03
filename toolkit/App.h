#pragma once

#include <QString>

// Facts about the running program: its folder, its version, its help file.
namespace App {

// The folder that holds the executable, without a trailing separator.
QString Path();
// Tests point the program folder elsewhere; an empty text restores the real one.
void setPath(const QString &folder);

int Major();
int Minor();
int Revision();
// "Version 1.0.5".
QString versionText();

// The help file the help button opens.
QString HelpFile();
void setHelpFile(const QString &fileName);

} // namespace App
