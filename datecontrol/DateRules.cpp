/*
 * Reads whole date texts and judges the texts of single boxes. parseDateText matches a text
 * against two patterns, expands short years and lets QDate decide whether the day exists. The
 * month and day checks read their texts through leadingNumber, so "4x" counts as 4, while the year
 * check looks at the length alone. No function changes shared state; only constant patterns and
 * titles are kept between calls.
 */
#include "DateRules.h"

#include <QRegularExpression>

#include <algorithm>

namespace DateRules {

namespace {

// Far above every month or day limit compared here, so capping a number never changes those
// verdicts.
constexpr qint64 NumberCap = 1000000000;

const QString &titleInputError()
{
    static const QString title = QStringLiteral("InputError");
    return title;
}

const QString &titleInputErrorSpaced()
{
    static const QString title = QStringLiteral("Input Error");
    return title;
}

// The number of digits typed decides, not the value: "25" gives 2025 and "30" gives 1930, but
// "0025" stays 25.
int expandYear(int year, int digits)
{
    if (digits > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

} // namespace

qint64 leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
        // The cap is applied after each digit, so the product stays near ten times the cap, well
        // inside 64 bits, however long the text is.
        value = std::min(NumberCap, value * 10 + (text.at(i).unicode() - u'0'));
        ++i;
    }
    return negative ? -value : value;
}

std::optional<QDate> parseDateText(const QString &text)
{
    // The back reference demands the same separator twice: 2001/2/3 matches, 2001/2-3 does not.
    static const QRegularExpression separated(
        QStringLiteral("^\\s*([0-9]{1,4})\\s*([/.-])\\s*([0-9]{1,2})\\s*\\2\\s*([0-9]{1,2})\\s*$"));
    static const QRegularExpression written(
        QStringLiteral("^\\s*([0-9]{1,4})\\s*年\\s*([0-9]{1,2})\\s*月\\s*([0-9]{1,2})\\s*日\\s*$"));
    QString yearText;
    QString monthText;
    QString dayText;
    if (const auto m = separated.match(text); m.hasMatch()) {
        yearText = m.captured(1);
        monthText = m.captured(3);
        dayText = m.captured(4);
    } else if (const auto w = written.match(text); w.hasMatch()) {
        yearText = w.captured(1);
        monthText = w.captured(2);
        dayText = w.captured(3);
    } else {
        return std::nullopt;
    }
    const int year = expandYear(yearText.toInt(), int(yearText.size()));
    const QDate date(year, monthText.toInt(), dayText.toInt());
    // One- and two-digit years were expanded above, so a year under 100 comes from a longer text
    // with leading zeros, such as "0050".
    if (!date.isValid() || year < 100)
        return std::nullopt;
    return date;
}

bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

Failure checkYear(const QString &year, int yearMode)
{
    // A mode other than 0 or 1 reaches neither test and lets the text pass.
    if (yearMode == 0 && year.size() != 4)
        return {QStringLiteral("4桁で年号を入力してください。"), titleInputErrorSpaced()};
    if (yearMode == 1 && year.size() != 2)
        return {QStringLiteral("2桁で年号を入力してください。"), titleInputError()};
    return {};
}

Failure checkMonth(const QString &month)
{
    const qint64 value = leadingNumber(month);
    // An empty text reads as 0 and is refused here with the other values below 1.
    if (value > 12 || value <= 0)
        return {QStringLiteral("1から12までの月を入力してください。"), QStringLiteral("Pelucan")};
    return {};
}

Failure checkDay(const QString &day, const QString &month, const QString &year)
{
    // The month is read as a number, so "02" and "04" are checked like "2" and "4": a host
    // turns the texts into a date by their numbers, and an unchecked 04/31 would become 05/01.
    const qint64 monthValue = leadingNumber(month);
    // Without a month from 1 to 12 there is no last day to compare with, and a blank day is
    // accepted.
    if (monthValue < 1 || monthValue > 12 || day.isEmpty())
        return {};
    const qint64 dayValue = leadingNumber(day);
    qint64 last = 31;
    Failure tooLarge{QStringLiteral("31までの数をを入力してください。"), titleInputError()};
    switch (monthValue) {
    case 4:
    case 6:
    case 9:
    case 11:
        last = 30;
        tooLarge = {QStringLiteral("30までの数を入力してください。"), titleInputErrorSpaced()};
        break;
    case 2:
        // The year is used as typed: "24" is a leap year just as 2024 is. An empty year reads as
        // 0, which also counts as leap, so day 29 passes.
        if (isLeapYear(leadingNumber(year))) {
            last = 29;
            tooLarge = {QStringLiteral("うるう年です。29までの数を入力してください。"),
                        titleInputError()};
        } else {
            last = 28;
            tooLarge = {QStringLiteral("うるう年ではありません。28までの数をを入力してください。"),
                        titleInputError()};
        }
        break;
    default:
        break;
    }
    if (dayValue > last)
        return tooLarge;
    // Day 0 (or a pasted text that is no number) would become the last day of the month before.
    if (dayValue < 1)
        return {QStringLiteral("1から%1までの数を入力してください。").arg(last), titleInputError()};
    return {};
}

} // namespace DateRules
