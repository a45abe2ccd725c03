#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A CSV file read back by a real reader, Python's csv module, as scripts and spreadsheet
// imports read it: the byte-order mark required, quoted fields with their line breaks.
namespace CsvReadBack {

// False when python3 is not at hand (the caller skips).
bool available();
// The file's rows; empty with error set when the file or the reader fails.
QList<QStringList> read(const QString &file, QString *error = nullptr);
// Runs press (a click on a CSV出力 button) with the save box answered by file; the name the
// box offered.
QString saveBy(const std::function<void()> &press, const QString &file);

} // namespace CsvReadBack
