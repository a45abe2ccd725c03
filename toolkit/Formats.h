#pragma once

#include <QDate>
#include <QString>

// The number and date texts the screens show and read.
namespace Formats {

// A number in one of the program's patterns, rounded to a whole number (halves away from
// zero) with thousands separators: "##,###" and "###,###" show zero as the empty text,
// "##,##0" as "0". Any other pattern gives the plain decimal text.
QString format(double value, const QString &pattern);

// The number a text begins with, as a leading-number conversion reads it: blanks, tabs and
// line breaks anywhere are skipped; an optional sign, digits, one decimal point, an optional
// exponent (E or D); "&H" and "&O" introduce hexadecimal and octal whole numbers. Reading
// stops at the first other character (a comma too); no number at all gives 0.
double Val(const QString &text);

// A number as a user may type it, by the same rule as the record classes (Values::toNumber):
// thousands separators, a leading yen sign, full-width digits and commas accepted. ok is false
// for an empty text or anything else.
double toNumber(const QString &text, bool *ok = nullptr);

// "yyyy/mm/dd": four-digit year, two-digit month and day; the empty text for a null date.
QString dateText(const QDate &date);
// A "yyyy/mm/dd" text (one-digit month and day accepted) as a date; null when it is none.
QDate dateFromText(const QString &text);

} // namespace Formats
