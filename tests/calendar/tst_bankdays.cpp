// Bank holidays and the day a bank pays a note: weekends, holidays with their 振替休日, the
// year end, long runs of holidays, the notes a business day pays, the user's notice, and the
// edges of the calendar.
#include "BankDays.h"
#include "CalendarError.h"

#include <QtTest>

class tst_BankDays : public QObject
{
    Q_OBJECT

private slots:
    void paymentDay_data();
    void paymentDay();
    void notesPaidOn_data();
    void notesPaidOn();
    void businessDaysAfter_data();
    void businessDaysAfter();
    void texts_data();
    void texts();
    void refusesOtherYears_data();
    void refusesOtherYears();
};

void tst_BankDays::paymentDay_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QDate>("paid");
    QTest::addColumn<QString>("reason"); // why the bank is closed on the due date

    QTest::newRow("a business day") << QDate(2027, 3, 24) << QDate(2027, 3, 24) << "";
    QTest::newRow("a Saturday") << QDate(2027, 3, 27) << QDate(2027, 3, 29) << "土曜日";
    QTest::newRow("a Sunday") << QDate(2027, 3, 28) << QDate(2027, 3, 29) << "日曜日";
    QTest::newRow("a Sunday holiday and its 振替休日")
        << QDate(2027, 3, 21) << QDate(2027, 3, 23) << "春分の日";
    QTest::newRow("a 振替休日") << QDate(2027, 3, 22) << QDate(2027, 3, 23) << "振替休日";
    QTest::newRow("a weekday holiday")
        << QDate(2027, 2, 11) << QDate(2027, 2, 12) << "建国記念の日";
    QTest::newRow("国民の休日") << QDate(2026, 9, 22) << QDate(2026, 9, 24) << "国民の休日";
    QTest::newRow("year end on a Friday") << QDate(2027, 12, 31) << QDate(2028, 1, 4) << "年末";
    QTest::newRow("3 January on a Monday") << QDate(2028, 1, 3) << QDate(2028, 1, 4) << "年始";
    QTest::newRow("30 December is a business day")
        << QDate(2027, 12, 30) << QDate(2027, 12, 30) << "";
    QTest::newRow("4 January is a business day") << QDate(2027, 1, 4) << QDate(2027, 1, 4) << "";
    QTest::newRow("the ten days of 2019") << QDate(2019, 4, 27) << QDate(2019, 5, 7) << "土曜日";
    QTest::newRow("2021: moved 山の日 on a Sunday")
        << QDate(2021, 8, 8) << QDate(2021, 8, 10) << "山の日";
    QTest::newRow("2021: 11 August is a business day")
        << QDate(2021, 8, 11) << QDate(2021, 8, 11) << "";
    QTest::newRow("the first business day of the calendar")
        << QDate(1980, 1, 1) << QDate(1980, 1, 4) << "元日";
}

void tst_BankDays::paymentDay()
{
    QFETCH(QDate, due);
    QFETCH(QDate, paid);
    QFETCH(QString, reason);
    QCOMPARE(BankDays::paymentDay(due), paid);
    QCOMPARE(BankDays::isBankHoliday(due), paid != due);
    QCOMPARE(BankDays::reason(due), reason);
    QVERIFY(!BankDays::isBankHoliday(paid));
}

void tst_BankDays::notesPaidOn_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("firstDue");
    QTest::addColumn<QDate>("lastDue");
    QTest::addColumn<QDate>("payDay");

    QTest::newRow("a Wednesday pays its own day")
        << QDate(2027, 3, 24) << QDate(2027, 3, 24) << QDate(2027, 3, 24) << QDate(2027, 3, 24);
    QTest::newRow("a Monday pays the weekend")
        << QDate(2027, 3, 29) << QDate(2027, 3, 27) << QDate(2027, 3, 29) << QDate(2027, 3, 29);
    QTest::newRow("a Tuesday after a weekend, a holiday and its 振替休日")
        << QDate(2027, 3, 23) << QDate(2027, 3, 20) << QDate(2027, 3, 23) << QDate(2027, 3, 23);
    QTest::newRow("the first business day of the year")
        << QDate(2028, 1, 4) << QDate(2027, 12, 31) << QDate(2028, 1, 4) << QDate(2028, 1, 4);
    QTest::newRow("a bank holiday shows its own day, paid later")
        << QDate(2027, 3, 21) << QDate(2027, 3, 21) << QDate(2027, 3, 21) << QDate(2027, 3, 23);
    QTest::newRow("after the ten days of 2019")
        << QDate(2019, 5, 7) << QDate(2019, 4, 27) << QDate(2019, 5, 7) << QDate(2019, 5, 7);
}

void tst_BankDays::notesPaidOn()
{
    QFETCH(QDate, day);
    QFETCH(QDate, firstDue);
    QFETCH(QDate, lastDue);
    QFETCH(QDate, payDay);
    const BankDays::Span span = BankDays::notesPaidOn(day);
    QCOMPARE(span.firstDue, firstDue);
    QCOMPARE(span.lastDue, lastDue);
    QCOMPARE(span.payDay, payDay);
    QCOMPARE(span.isBankHoliday(), BankDays::isBankHoliday(day));
    // Every day of the span is paid on the pay day.
    for (QDate d = firstDue; d <= lastDue; d = d.addDays(1))
        QCOMPARE(BankDays::paymentDay(d), payDay);
}

void tst_BankDays::businessDaysAfter_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("day");
    QTest::newRow("the next business day") << QDate(2027, 3, 24) << 1 << QDate(2027, 3, 25);
    QTest::newRow("a Friday: Monday") << QDate(2027, 3, 26) << 1 << QDate(2027, 3, 29);
    // 春分の日 on Sunday 21 March, its 振替休日 on Monday 22: Tuesday is the 1st.
    QTest::newRow("7 over a holiday weekend") << QDate(2027, 3, 19) << 7 << QDate(2027, 3, 31);
    QTest::newRow("counted from a holiday") << QDate(2027, 3, 21) << 1 << QDate(2027, 3, 23);
    QTest::newRow("over the year end") << QDate(2027, 12, 28) << 3 << QDate(2028, 1, 4);
    QTest::newRow("none: the day itself") << QDate(2027, 3, 27) << 0 << QDate(2027, 3, 27);
}

void tst_BankDays::businessDaysAfter()
{
    QFETCH(QDate, from);
    QFETCH(int, days);
    QFETCH(QDate, day);
    QCOMPARE(BankDays::businessDaysAfter(from, days), day);
    // A count that runs past the calendar is refused, not guessed.
    QVERIFY_THROWS_EXCEPTION(CalendarError, BankDays::businessDaysAfter(QDate(2099, 12, 30), 1));
}

void tst_BankDays::texts_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("notice");

    QTest::newRow("a Sunday holiday followed by its 振替休日")
        << QDate(2027, 3, 21) << "2027/03/21（日）"
        << "2027/03/21（日）は銀行休業日です。銀行の支払は 2027/03/23（火）です。";
    QTest::newRow("a Saturday")
        << QDate(2027, 3, 27) << "2027/03/27（土）"
        << "2027/03/27（土）は銀行休業日です。銀行の支払は 2027/03/29（月）です。";
    QTest::newRow("the year end")
        << QDate(2027, 12, 31) << "2027/12/31（金）"
        << "2027/12/31（金）は銀行休業日です。銀行の支払は 2028/01/04（火）です。";
    QTest::newRow("a business day: nothing to say") << QDate(2027, 3, 24) << "2027/03/24（水）"
                                                    << "";
}

void tst_BankDays::texts()
{
    QFETCH(QDate, due);
    QFETCH(QString, day);
    QFETCH(QString, notice);
    QCOMPARE(BankDays::dayText(due), day);
    QCOMPARE(BankDays::holidayNotice(due), notice);
}

void tst_BankDays::refusesOtherYears_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("year"); // the year the error names
    QTest::newRow("before the calendar") << QDate(1979, 12, 28) << 1979;
    QTest::newRow("after it") << QDate(2100, 1, 4) << 2100;
    // The bank pays a note due on the last day in a year the calendar does not know.
    QTest::newRow("paid beyond the calendar") << QDate(2099, 12, 31) << 2100;
    // The Friday after New Year: the holidays before it reach back into 1979.
    QTest::newRow("span beyond the calendar") << QDate(1980, 1, 4) << 1979;
}

void tst_BankDays::refusesOtherYears()
{
    QFETCH(QDate, date);
    QFETCH(int, year);
    try {
        BankDays::notesPaidOn(date);
        BankDays::paymentDay(date);
        QFAIL("a date outside the calendar was answered");
    } catch (const CalendarError &e) {
        QCOMPARE(e.year(), year);
        QVERIFY2(e.message().contains(QStringLiteral("1980年から2099年")), qPrintable(e.message()));
    }
}

QTEST_APPLESS_MAIN(tst_BankDays)
#include "tst_bankdays.moc"
