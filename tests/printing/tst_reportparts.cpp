// The pieces a page is set with: the natural order of codes and names, how columns share the
// paper, and how a text is fitted into its cell.
#include "NaturalOrder.h"
#include "ReportBuilder.h"
#include "TextFit.h"

#include <QTest>

// Qt Test calls the private slots. A slot ending in _data fills a table, and the slot of the same
// name then runs once per row.
class tst_ReportParts : public QObject
{
    Q_OBJECT

private slots:
    void naturalOrder_data();
    void naturalOrder();
    void shareWidths_data();
    void shareWidths();
    void textFit_data();
    void textFit();
};

void tst_ReportParts::naturalOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // -1: a before b, 0: equal, 1: a after b
    QTest::newRow("bank 2 before bank 10") << "第2銀行"
                                           << "第10銀行" << -1;
    QTest::newRow("bank 10 after bank 9") << "第10銀行 本店"
                                          << "第9銀行 本店" << 1;
    QTest::newRow("codes as numbers") << "9"
                                      << "10" << -1;
    QTest::newRow("numbers inside codes") << "A9"
                                          << "A10" << -1;
    QTest::newRow("leading zeros as values") << "A007"
                                             << "A10" << -1;
    QTest::newRow("full-width digits") << "第２銀行"
                                       << "第１０銀行" << -1;
    // い is U+3044 and あ is U+3042, so the first text sorts after the second.
    QTest::newRow("texts by character code") << "いわき"
                                             << "あおば" << 1;
    QTest::newRow("number before letter") << "1"
                                          << "A" << -1;
    QTest::newRow("shorter first") << "取引先"
                                   << "取引先1" << -1;
    QTest::newRow("equal") << "取引先12"
                           << "取引先12" << 0;
    // Both read as the number 3, yet the result must be -1 and not 0: the spelling with the
    // leading zero goes first.
    QTest::newRow("03 and 3 differ but stay apart from 4") << "03"
                                                           << "3" << -1;
    QTest::newRow("empty first") << ""
                                 << "0" << -1;
    // Both exceed the largest unsigned 64-bit value, 18446744073709551615, so digits can't be
    // compared by parsing them into an integer. Comparing character by character would fail too,
    // as it puts 1 before 9.
    QTest::newRow("numbers beyond 64 bits") << "99999999999999999999999"
                                            << "100000000000000000000000" << -1;
}

void tst_ReportParts::naturalOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(NaturalOrder::compare(a, b), order);
    // Swapping the arguments must flip the sign, as a sort needs. The result must be exactly -1, 0
    // or 1, not just negative or positive.
    QCOMPARE(NaturalOrder::compare(b, a), -order);
}

void tst_ReportParts::shareWidths_data()
{
    QTest::addColumn<QVector<double>>("layout");
    QTest::addColumn<QVector<double>>("content");
    QTest::addColumn<QVector<double>>("widths");
    // Room left: each column gets what it needs and the rest in the layout's proportions.
    QTest::newRow("room left") << QVector<double>{20, 60} << QVector<double>{10, 30}
                               << QVector<double>{20, 60};
    // The contents need 50 + 10 = 60 of the layout's 80. The 20 left are split 40:40, so 10 goes
    // to each column: 60 and 20.
    QTest::newRow("room taken from a column with room to give")
        << QVector<double>{40, 40} << QVector<double>{50, 10} << QVector<double>{60, 20};
    // More than the layout's width: the table grows to the content, within the paper.
    QTest::newRow("wider than the layout")
        << QVector<double>{40, 40} << QVector<double>{70, 50} << QVector<double>{70, 50};
    // More than the paper: only the widest columns give way, to a common width.
    QTest::newRow("wider than the paper")
        << QVector<double>{40, 40, 40} << QVector<double>{20, 150, 100}
        << QVector<double>{20, 90, 90};
}

void tst_ReportParts::shareWidths()
{
    QFETCH(QVector<double>, layout);
    QFETCH(QVector<double>, content);
    QFETCH(QVector<double>, widths);
    // 200 is the paper's width. In the last row the contents ask for 20 + 150 + 100 = 270, so the
    // two widest columns are capped at (200 - 20) / 2 = 90.
    const QVector<double> shared = ReportBuilder::shareWidths(layout, content, 200);
    // Checked first because the loop indexes both lists by the expected size.
    QCOMPARE(shared.size(), widths.size());
    for (qsizetype i = 0; i < widths.size(); ++i)
        QVERIFY2(
            qAbs(shared[i] - widths[i]) < 0.01,
            qPrintable(
                QStringLiteral("column %1: %2, expected %3").arg(i).arg(shared[i]).arg(widths[i])));
}

void tst_ReportParts::textFit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("roomInEms"); // the cell's room in full-width characters
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("shrunk");
    QTest::addColumn<bool>("cut");
    QTest::newRow("fits") << "丸和紙器 株式会社" << 12.0 << true << 1 << false << false;
    QTest::newRow("a little too long: smaller")
        << "丸和紙器株式会社" << 7.0 << true << 1 << true << false;
    // 15 characters in a room of 9: two lines hold 18 at full size, so nothing needs to shrink.
    QTest::newRow("too long: two lines")
        << "株式会社北辰鋼材東日本営業本部" << 9.0 << true << 2 << false << false;
    // 25 characters against two lines of 11, which hold 22 at full size: wrapping alone isn't
    // enough, so the text must shrink as well.
    QTest::newRow("far too long: two smaller lines")
        << "株式会社北辰鋼材東日本営業本部第二製造部資材調達課" << 11.0 << true << 2 << true
        << false;
    QTest::newRow("longer than two small lines: cut last")
        << QString(60, QChar(0x6f22)) << 10.0 << true << 2 << true << true;
    // With wrap false a number stays on one line, and shrinking is the first remedy.
    QTest::newRow("number: smaller, never broken")
        << "123,456,789,012" << 5.0 << false << 1 << true << false;
    QTest::newRow("number far too long: cut")
        << "123,456,789,012,345,678" << 3.0 << false << 1 << true << true;
}

void tst_ReportParts::textFit()
{
    QFETCH(QString, text);
    QFETCH(double, roomInEms);
    QFETCH(bool, wrap);
    QFETCH(int, lines);
    QFETCH(bool, shrunk);
    QFETCH(bool, cut);
    const double pointSize = 9;
    const TextFit fitter(pointSize, false);
    // The room is measured with the fitter's own font, so the rows don't depend on the width of
    // the font installed.
    const double em = fitter.width(QStringLiteral("漢"));
    const double room = roomInEms * em;
    const TextFit::Result fit = fitter.fit(text, room, wrap);
    QCOMPARE(fit.lines(), lines);
    QCOMPARE(fit.scale < 1, shrunk);
    QCOMPARE(fit.cut, cut);
    // What is set fits its room, and nothing is lost unless it says it cut.
    QVERIFY(fitter.width(fit.first) * fit.scale <= room + 0.01);
    // width() measures at full size, so the scale has to be applied before comparing with the
    // room.
    QVERIFY(fitter.width(fit.second) * fit.scale <= room + 0.01);
    // Spaces are left out of the comparison because one may be dropped where the line breaks.
    if (!cut)
        QCOMPARE(QString(fit.first + fit.second).remove(u' '), QString(text).remove(u' '));
}

QTEST_MAIN(tst_ReportParts)
#include "tst_reportparts.moc"
