#pragma once

#include <QString>

#include <functional>

class ReportDocument;

// A report saved as a PDF file, whole or not at all: written under a temporary name in the
// target's folder and put in place only when every page is written and on the disk. A failure
// or a cancel leaves an earlier file of that name as it was.
class PdfFile
{
public:
    // Refuses, with ReportError, a target that would destroy data: the company's database
    // (databaseFile), any other SQLite database, or a folder.
    static void checkTarget(const QString &fileName, const QString &databaseFile = {});

    // Writes the complete document. progress(pages done, pages) is called after each page;
    // when it answers false the file is abandoned and ReportError Cancelled thrown. Throws
    // ReportError with a Japanese message when the file cannot be written (a full disk too).
    static void write(const ReportDocument &document, const QString &fileName,
                      const std::function<bool(int, int)> &progress = {});
};
