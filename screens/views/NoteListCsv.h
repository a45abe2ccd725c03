#pragma once

#include "CsvFile.h"
#include "CsvStatement.h"

#include <QString>
#include <QVariantList>
#include <QVector>

class Connection;

// The explorer's list as CSV: its headings, then its notes in the list's order (settlement
// day, notes without one last, then number as a reader counts, or the column the list is
// sorted by), read afresh with the
// listing's statement and written as they come, so that memory stays flat whatever the size
// of the book. The total row is left out: a spreadsheet sums for itself.
class NoteListCsv
{
public:
    // The list's own order as the engine sorts it.
    static QString orderBy();
    // The kind of each of the list's columns.
    static QVector<CsvFile::Kind> kinds();

    // statement: a listing that starts with NoteListModel::selectList(), its values bound;
    // empty when nothing is listed (the headings alone); sorted by column (-1: the list's own
    // order) as NoteListModel::orderBy says. False when progress stopped it.
    // Throws DatabaseError or CsvError.
    static bool write(const Connection &connection, const QString &statement,
                      const QVariantList &values, CsvFile &file,
                      const CsvStatement::Progress &progress = {}, int column = -1,
                      Qt::SortOrder order = Qt::AscendingOrder);
};
