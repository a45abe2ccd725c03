#pragma once

#include <QDate>
#include <QString>

#include <optional>

// What the control accepts as a date text and what it refuses when the focus leaves a box.
namespace DateRules {

// A refused box: the message and the title of its message box. Empty text means the box passes.
struct Failure
{
    QString text;
    QString title;
    bool failed() const { return !text.isEmpty(); }
};

// The whole number a text begins with, after leading blanks and an optional sign; 0 when it
// begins with none. Large numbers are capped, so that nothing overflows.
qint64 leadingNumber(const QString &text);

// The date a `DateValue` text names: year, month and day separated by "/", "-" or ".", or
// written with 年, 月 and 日. Years of one or two digits fall in 1930-2029. Impossible dates
// (2001/02/30) name none.
std::optional<QDate> parseDateText(const QString &text);

bool isLeapYear(qint64 year);

Failure checkYear(const QString &year, int yearMode);
Failure checkMonth(const QString &month);
Failure checkDay(const QString &day, const QString &month, const QString &year);

} // namespace DateRules
