#pragma once

#include "ReportDocument.h"

#include <QString>
#include <QVariant>

#include <optional>

// The twelve reports the screens print: number, layout file, window caption and selection.
class ReportCatalogue
{
public:
    struct Entry
    {
        int number = 0;
        QString layoutFile;
        QString caption;
    };

    static constexpr int Count = 12;

    // The report of a number "1".."12" (as text or number); nothing for any other value.
    static std::optional<Entry> entry(const QVariant &number);

    // The selection formula a report is opened with: report 11 the settlement date, report 12
    // the accounting category (as a quoted text) and the first settlement date; empty for the
    // others. kDate is "yyyy/mm/dd"; a date or code that is not one throws ReportError, so no
    // text of the caller can change what the formula says.
    static QString formula(int number, const QString &kDate, const QVariant &keiri);

    // Opens the report's layout from the program folder, selects and reads its records from
    // dirPath + "dbKivora.mdb" and lays it out. Throws ReportError.
    static ReportDocument build(int number, const QString &programDir, const QString &dirPath,
                                const QString &kDate = {}, const QVariant &keiri = {});
};
