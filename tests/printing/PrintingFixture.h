#pragma once

#include "../ServerDatabase.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A small company for the report tests: two banks, two suppliers, every code list, five notes
// around 2001/10/24 (one whose payee is not registered, one with the category "05") and two
// rows of the explorer's print table. The program folder holds the twelve layouts.
class PrintingFixture
{
public:
    // A book of the current layout, or of an older one.
    explicit PrintingFixture(int version = 0);

    bool isValid() const { return m_dir.isValid(); }
    // The database folder, with its trailing separator; the server URL when the run puts the
    // books on the test server.
    QString dirPath() const;
    bool onServer() const { return m_server != nullptr; }
    // A folder holding copies of the layout files.
    QString programDir() const;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Adds count generated notes due in consecutive months from 2002/01.
    void addNotes(int count);

    // The text of a PDF (of one page, counted from 1; 0: every page) as pdftotext lays it out;
    // empty when it cannot be read.
    static QString pdfText(const QString &pdf, int page = 0);

private:
    QTemporaryDir m_dir;
    // The book's database on the test server, when the run asks for the server.
    std::unique_ptr<ServerDatabase> m_server;
};
