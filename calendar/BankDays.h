#pragma once

#include <QDate>
#include <QString>

// The days banks are closed (銀行法施行令: Saturdays, Sundays, the holidays of the national
// holidays act and 31 December to 3 January) and the day a bank pays a note that falls due on
// one of them: the next bank business day. Every function throws CalendarError for a date
// (or a search that runs into a year) the calendar does not cover.
namespace BankDays {

bool isBankHoliday(const QDate &date);
// Why the bank is closed that day: the holiday's name, "土曜日", "日曜日", "年末" or "年始";
// the empty text on a business day.
QString reason(const QDate &date);

// The day the bank pays a note due on that date: the date itself on a business day, the next
// business day otherwise.
QDate paymentDay(const QDate &due);
// The last business day before the date.
QDate previousBusinessDay(const QDate &date);
// The business day that many bank business days after the date, the date itself not counted:
// the 1st is the next business day.
QDate businessDaysAfter(const QDate &date, int days);

// The settlement dates of the notes a bank pays on one day, and that day. On a business day:
// from the day after the previous business day up to the day itself (the bank holidays just
// before it, then the day). On a bank holiday: that day alone, paid on the next business day.
struct Span
{
    QDate firstDue;
    QDate lastDue;
    QDate payDay;

    bool isBankHoliday() const { return payDay != lastDue; }
    bool includesHolidays() const { return firstDue != lastDue; }
};
Span notesPaidOn(const QDate &day);
// What a list of the notes paid on one day tells its reader: on a bank holiday the day the bank
// pays them, on a business day after bank holidays which days it takes in; empty otherwise.
QString paymentNotice(const Span &span);

// A date as the screens show it, with its day of the week: "2027/03/21（日）".
QString dayText(const QDate &date);
// What the user is told of a settlement date that is a bank holiday:
// "2027/03/21（日）は銀行休業日です。銀行の支払は 2027/03/23（火）です。"; empty on a business day.
QString holidayNotice(const QDate &due);

} // namespace BankDays
