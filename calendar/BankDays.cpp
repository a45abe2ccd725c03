#include "BankDays.h"

#include "CalendarError.h"
#include "Holidays.h"

namespace BankDays {

namespace {

void check(const QDate &date)
{
    if (!Holidays::covers(date))
        throw CalendarError(date.year());
}

bool yearEnd(const QDate &date)
{
    return (date.month() == 12 && date.day() == 31) || (date.month() == 1 && date.day() <= 3);
}

} // namespace

bool isBankHoliday(const QDate &date)
{
    check(date);
    return date.dayOfWeek() >= 6 || yearEnd(date) || Holidays::isHoliday(date);
}

QString reason(const QDate &date)
{
    const QString holiday = Holidays::name(date);
    if (!holiday.isEmpty())
        return holiday;
    if (date.dayOfWeek() == 6)
        return QStringLiteral("土曜日");
    if (date.dayOfWeek() == 7)
        return QStringLiteral("日曜日");
    if (yearEnd(date))
        return date.month() == 12 ? QStringLiteral("年末") : QStringLiteral("年始");
    return QString();
}

QDate paymentDay(const QDate &due)
{
    QDate day = due;
    while (isBankHoliday(day))
        day = day.addDays(1);
    return day;
}

QDate previousBusinessDay(const QDate &date)
{
    check(date);
    QDate day = date.addDays(-1);
    while (isBankHoliday(day))
        day = day.addDays(-1);
    return day;
}

QDate businessDaysAfter(const QDate &date, int days)
{
    check(date);
    QDate day = date;
    for (int counted = 0; counted < days;) {
        day = day.addDays(1);
        if (!isBankHoliday(day))
            ++counted;
    }
    return day;
}

Span notesPaidOn(const QDate &day)
{
    if (isBankHoliday(day))
        return {day, day, paymentDay(day)};
    return {previousBusinessDay(day).addDays(1), day, day};
}

QString paymentNotice(const Span &span)
{
    if (span.isBankHoliday())
        return QStringLiteral("%1は銀行休業日です。一覧の手形の銀行の支払は %2です。")
            .arg(dayText(span.lastDue), dayText(span.payDay));
    if (!span.includesHolidays())
        return QString();
    const QDate lastHoliday = span.lastDue.addDays(-1);
    const QString holidays = span.firstDue == lastHoliday
                                 ? dayText(lastHoliday)
                                 : dayText(span.firstDue) + u'〜' + dayText(lastHoliday);
    return QStringLiteral("銀行休業日 %1が決済日の手形も含みます。銀行の支払は %2です。")
        .arg(holidays, dayText(span.payDay));
}

QString dayText(const QDate &date)
{
    static const char16_t Weekdays[] = u"月火水木金土日";
    if (!date.isValid())
        return QString();
    return date.toString(QStringLiteral("yyyy/MM/dd")) + u'（' +
           QChar(Weekdays[date.dayOfWeek() - 1]) + u'）';
}

QString holidayNotice(const QDate &due)
{
    if (!isBankHoliday(due))
        return QString();
    return QStringLiteral("%1は銀行休業日です。銀行の支払は %2です。")
        .arg(dayText(due), dayText(paymentDay(due)));
}

} // namespace BankDays
