#pragma once

#include "ReportLayout.h"

#include <QString>
#include <QVariant>

#include <optional>

// How a stored value reads on a report.
class ReportFormat
{
public:
    // A value as a number: a number, or a text such as "1,500,000"; nothing for empty or
    // non-numeric values.
    static std::optional<double> number(const QVariant &value);
    // Whole yen with thousands separators; zero is empty when zeroShown is false ("##,###"),
    // "0" when it is true ("##,##0").
    static QString amount(double value, bool zeroShown);
    // A number of records: thousands separators, zero as 0.
    static QString count(qint64 value);
    // A stored ISO date as yyyy/mm/dd; any other text as it stands.
    static QString date(const QString &stored);
    static QString text(const QVariant &value, ReportLayout::Format format);
};
