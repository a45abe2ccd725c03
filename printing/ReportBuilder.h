#pragma once

#include "ReportDocument.h"
#include "ReportLayout.h"

#include <QDate>
#include <QMap>
#include <QString>

// Fills a layout with the records of a database file and lays them out into pages. The layout
// names its source and fields; each is checked against the database and written under the
// database's own name, and the selection formula becomes bound values (SelectionFormula).
class ReportBuilder
{
public:
    // parameters replace "{name}" in the layout's subtitle. Throws ReportError with a Japanese
    // message for an unreadable database, a missing table, view or field, or a bad formula.
    static ReportDocument build(const ReportLayout &layout, const QString &databaseFile,
                                const QString &formula,
                                const QMap<QString, QString> &parameters = {},
                                const QDate &printDate = QDate::currentDate());
};
