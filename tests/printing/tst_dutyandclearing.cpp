// The stamp duty list of a month (report 13) and the list of open paper notes due after the
// clearing of paper notes ends (report 14), through the text of their PDFs; what an older or
// a later book is told; and the tool's month.
#include "BookSettings.h"
#include "Connection.h"
#include "PdfFile.h"
#include "PrintingFixture.h"
#include "ReportCatalogue.h"
#include "ReportError.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

class tst_DutyAndClearing : public QObject
{
    Q_OBJECT

private slots:
    void stampDutyOfAMonth();
    void notesDueAfterTheEndOfClearing();
    void clearingEndIsTheCompanysSetting();
    void otherVersions_data();
    void otherVersions();
    void toolTakesTheMonth_data();
    void toolTakesTheMonth();
    void reportsReadTheSameAfterTheUpgrade();

private:
    // The fixture's company with the notes these reports are about.
    static void addNotes(const PrintingFixture &fixture);
    static QString printed(const PrintingFixture &fixture, int number, const QString &date = {});
    // The lines of a text, blanks between words made single.
    static QStringList lines(const QString &text);
};

void tst_DutyAndClearing::addNotes(const PrintingFixture &fixture)
{
    Connection c;
    c.open(fixture.dirPath());
    c.exec("INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES ('3', '第10銀行', 0),"
           " ('4', '第2銀行', 0)");
    const QString note = QStringLiteral(
        "INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TYoto, TCond,"
        " TRemarks, TKeiri, TStampKbn) VALUES (?, ?, ?, ?, '1001', ?, ?, '1', ?, '', '1', ?)");
    const struct
    {
        const char *no, *issued, *due, *bank;
        double amount;
        const char *kind, *state;
        int flat;
    } notes[] = {
        // September 2001, beside the fixture's A003 and A005 (5 September, 200 yen each).
        {"S01", "2001-09-01", "2001-12-01", "1", 99999, "1", "1", 0},      // exempt
        {"S02", "2001-09-01", "2001-12-01", "2", 1000001, "2", "1", 0},    // 400
        {"S03", "2001-09-05", "2001-12-05", "1", 5000000, "1", "1", 1},    // flat 200
        {"S04", "2001-09-30", "2001-12-28", "2", 1000000001, "1", "2", 0}, // 200,000
        {"E01", "2001-09-10", "2001-11-10", "1", 3000000, "3", "1", 0},    // でんさい: none
        {"S05", "2001-08-31", "2001-11-30", "1", 500000, "1", "1", 0},     // August
        {"S06", "2001-10-01", "2001-12-31", "1", 500000, "1", "1", 0},     // October
        // Due on or after the end of clearing (2027/04/01 unless set otherwise).
        {"K01", "2026-12-01", "2027-04-01", "1", 1200000, "1", "1", 0},
        {"K02", "2026-12-10", "2027-04-20", "1", 800000, "2", "1", 0},
        {"K03", "2026-12-15", "2027-05-10", "2", 450000, "1", "1", 0},
        {"K04", "2026-12-20", "2027-04-15", "3", 300000, "1", "1", 0},
        {"K05", "2026-12-20", "2027-04-16", "4", 600000, "1", "1", 0},
        {"K06", "2026-12-20", "2027-04-17", "77", 700000, "1", "1", 0}, // a bank not listed
        {"K07", "2026-12-01", "2027-03-31", "1", 900000, "1", "1", 0},  // due before the end
        {"K08", "2026-12-01", "2027-04-05", "1", 900000, "1", "2", 0},  // settled
        {"K09", "2026-12-01", "2027-04-05", "1", 900000, "3", "1", 0},  // でんさい
    };
    for (const auto &n : notes)
        c.exec(note, {n.no, n.issued, n.due, n.bank, n.amount, n.kind, n.state, n.flat});
}

QString tst_DutyAndClearing::printed(const PrintingFixture &fixture, int number,
                                     const QString &date)
{
    const auto document =
        ReportCatalogue::build(number, fixture.programDir(), fixture.dirPath(), date, {});
    const QString pdf = fixture.path(QStringLiteral("report.pdf"));
    PdfFile::write(*document, pdf);
    return PrintingFixture::pdfText(pdf);
}

QStringList tst_DutyAndClearing::lines(const QString &text)
{
    QStringList result;
    for (QString line : text.split(u'\n')) {
        line = line.simplified();
        if (!line.isEmpty())
            result.append(line);
    }
    return result;
}

namespace {
// The index of the first line containing every one of the words; -1 when none does.
qsizetype lineWith(const QStringList &lines, const QStringList &words, qsizetype from = 0)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        bool all = true;
        for (const QString &w : words)
            all = all && lines.at(i).contains(w);
        if (all)
            return i;
    }
    return -1;
}
} // namespace

void tst_DutyAndClearing::stampDutyOfAMonth()
{
    PrintingFixture fixture;
    QVERIFY(fixture.isValid());
    addNotes(fixture);
    const QStringList text = lines(printed(fixture, 13, QStringLiteral("2001/09/17")));
    const QString all = text.join(u'\n');
    QVERIFY2(all.contains(QStringLiteral("印紙税一覧")) &&
                 all.contains(QStringLiteral("振出月 2001年9月")),
             qPrintable(all));
    // Each paper note of the month with its duty, by day.
    const struct
    {
        const char *no, *amount, *duty;
    } expected[] = {{"S01", "99,999", "0"},       {"S02", "1,000,001", "400"},
                    {"A003", "1,000,000", "200"}, {"A005", "330,000", "200"},
                    {"S03", "5,000,000", "200"},  {"S04", "1,000,000,001", "200,000"}};
    qsizetype at = 0;
    for (const auto &e : expected) {
        const qsizetype found =
            lineWith(text, {QString::fromLatin1(e.no), QString::fromLatin1(e.amount)}, at);
        QVERIFY2(found >= 0, e.no);
        QVERIFY2(text.at(found).endsWith(QLatin1Char(' ') + QString::fromLatin1(e.duty)),
                 qPrintable(text.at(found)));
        at = found;
    }
    // Electronic claims and other months are not listed.
    for (const char *absent : {"E01", "S05", "S06", "A001", "A002"})
        QVERIFY2(!all.contains(QString::fromLatin1(absent)), absent);
    // Day subtotals and the month's total, with counts.
    QVERIFY(lineWith(text, {"2001/09/01 計（2件）", "1,100,000", "400"}) >= 0);
    QVERIFY(lineWith(text, {"2001/09/05 計（3件）", "6,330,000", "600"}) >= 0);
    QVERIFY(lineWith(text, {"2001/09/30 計（1件）", "1,000,000,001", "200,000"}) >= 0);
    QVERIFY2(lineWith(text, {"月合計（6件）", "1,007,430,001", "201,000"}) >= 0, qPrintable(all));
    // A month without paper notes says so, with a total of nothing.
    const QString empty = printed(fixture, 13, QStringLiteral("2001/06/01"));
    QVERIFY(empty.contains(QStringLiteral("該当するデータはありません。")));
    QVERIFY(lineWith(lines(empty), {"月合計（0件）", "0"}) >= 0);
}

void tst_DutyAndClearing::notesDueAfterTheEndOfClearing()
{
    PrintingFixture fixture;
    addNotes(fixture);
    const QStringList text = lines(printed(fixture, 14));
    const QString all = text.join(u'\n');
    QVERIFY2(all.contains(QStringLiteral("電子交換所終了後の期日")) &&
                 all.contains(QStringLiteral("決済日が 2027/04/01 以降")),
             qPrintable(all));
    // Banks in the order of their names (第2 before 第10), the bank the list lacks last; in
    // each, the notes by settlement date, with the bank's total and count.
    const struct
    {
        QStringList header;
        QStringList notes;
        QStringList footer;
    } banks[] = {
        {{"支払銀行 みなと銀行 本店"}, {"K01", "K02"}, {"みなと銀行 本店 計（2件）", "2,000,000"}},
        {{"支払銀行 東都信用金庫 蒲田支店"},
         {"K03"},
         {"東都信用金庫 蒲田支店 計（1件）", "450,000"}},
        {{"支払銀行 第2銀行"}, {"K05"}, {"第2銀行 計（1件）", "600,000"}},
        {{"支払銀行 第10銀行"}, {"K04"}, {"第10銀行 計（1件）", "300,000"}},
        {{"支払銀行 77"}, {"K06"}, {"77 計（1件）", "700,000"}},
    };
    qsizetype at = 0;
    for (const auto &bank : banks) {
        const qsizetype header = lineWith(text, bank.header, at);
        QVERIFY2(header >= 0, qPrintable(bank.header.join(' ') + "\n" + all));
        at = header;
        for (const QString &no : bank.notes) {
            const qsizetype line = lineWith(text, {no}, at);
            QVERIFY2(line == at + 1, qPrintable(no));
            at = line;
        }
        QCOMPARE(lineWith(text, bank.footer, at), at + 1);
        ++at;
    }
    QVERIFY(lineWith(text, {"合計（6件）", "4,050,000"}, at) >= 0);
    for (const char *absent : {"K07", "K08", "K09", "A003", "S01"})
        QVERIFY2(!all.contains(QString::fromLatin1(absent)), absent);
}

void tst_DutyAndClearing::clearingEndIsTheCompanysSetting()
{
    PrintingFixture fixture;
    addNotes(fixture);
    {
        Connection c;
        c.open(fixture.dirPath());
        BookSettings::setValue(c, QLatin1String(BookSettings::ClearingEndDate),
                               QStringLiteral("2027-04-16"));
    }
    const QString all = printed(fixture, 14);
    QVERIFY2(all.contains(QStringLiteral("決済日が 2027/04/16 以降")), qPrintable(all));
    for (const char *listed : {"K02", "K03", "K05", "K06"})
        QVERIFY2(all.contains(QString::fromLatin1(listed)), listed);
    for (const char *absent : {"K01", "K04"})
        QVERIFY2(!all.contains(QString::fromLatin1(absent)), absent);
    QVERIFY(lineWith(lines(all), {"合計（4件）", "2,550,000"}) >= 0);
}

void tst_DutyAndClearing::otherVersions_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("told"); // empty: the report is made
    QTest::newRow("older book, stamp duty") << 1 << 13 << "kivora-tool upgrade";
    QTest::newRow("older book, end of clearing") << 1 << 14 << "kivora-tool upgrade";
    QTest::newRow("older book, note book") << 1 << 10 << "";
    QTest::newRow("version 2 book, stamp duty") << 2 << 13 << "";
    QTest::newRow("later book") << Schema::CurrentVersion + 1 << 10
                                << "新しい版のKivoraで印刷してください";
}

void tst_DutyAndClearing::otherVersions()
{
    QFETCH(int, version);
    QFETCH(int, number);
    QFETCH(QString, told);
    PrintingFixture fixture;
    const QString other = fixture.path(QStringLiteral("other")) + u'/';
    QDir().mkpath(other);
    {
        Connection c;
        c.createFile(Connection::databaseFileName(other));
        Schema::create(c, std::min(version, Schema::CurrentVersion));
        if (version > Schema::CurrentVersion)
            c.exec("UPDATE KvInfo SET InfoValue = ? WHERE InfoKey = 'SchemaVersion'",
                   {QString::number(version)});
        c.exec("INSERT INTO SiteTbl (TNo, TFDate, TKDate, TKingaku, Tkubun, TCond) VALUES "
               "('OLD1', '2001-09-01', '2027-05-01', 500000, '1', '1')");
    }
    try {
        const auto document = ReportCatalogue::build(number, fixture.programDir(), other,
                                                     QStringLiteral("2001/09/01"), {});
        QVERIFY2(told.isEmpty(), "made");
        QVERIFY(document->pageCount() > 0);
    } catch (const ReportError &e) {
        QVERIFY2(!told.isEmpty() && e.message().contains(told), qPrintable(e.message()));
        QVERIFY(
            e.message().contains(QDir::toNativeSeparators(Connection::databaseFileName(other))));
        if (version < Schema::CurrentVersion)
            QVERIFY(e.message().contains(QStringLiteral("古い形式（版1）")));
    }
    // Reading never upgrades.
    Connection c;
    c.open(other);
    QCOMPARE(Schema::version(c), version);
}

void tst_DutyAndClearing::toolTakesTheMonth_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("listed");
    QTest::newRow("September") << QStringList{"13", "--month", "2001-09"} << 0 << "S04";
    QTest::newRow("October") << QStringList{"13", "--month", "2001-10"} << 0 << "S06";
    QTest::newRow("not a month") << QStringList{"13", "--month", "2001-13"} << 2 << "";
    QTest::newRow("a day, not a month") << QStringList{"13", "--month", "2001-09-01"} << 2 << "";
    QTest::newRow("month of another report") << QStringList{"10", "--month", "2001-09"} << 2 << "";
    QTest::newRow("end of clearing") << QStringList{"14"} << 0 << "K06";
}

void tst_DutyAndClearing::toolTakesTheMonth()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, listed);
    PrintingFixture fixture;
    addNotes(fixture);
    const QString pdf = fixture.path(QStringLiteral("tool.pdf"));
    QProcess tool;
    tool.start(QStringLiteral(KIVORA_PROGRAM_DIR "/kivora-tool"),
               QStringList{"report"} + args +
                   QStringList{"--folder", fixture.dirPath(), "--out", pdf});
    QVERIFY(tool.waitForFinished(120000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(tool.exitCode() == exitCode, qPrintable(errors));
    QCOMPARE(QFile::exists(pdf), exitCode == 0);
    if (exitCode == 0)
        QVERIFY(PrintingFixture::pdfText(pdf).contains(listed));
    else
        QVERIFY2(errors.contains(QStringLiteral("--month")), qPrintable(errors));
}

// A book made before layouts had versions prints every report of the catalogue the same once
// it is upgraded; the list of note kinds gains the electronic kind, and nothing else changes.
void tst_DutyAndClearing::reportsReadTheSameAfterTheUpgrade()
{
    PrintingFixture fixture(1);
    QVERIFY(fixture.isValid());
    const auto all = [&fixture] {
        QStringList texts;
        for (int number = 1; number <= 12; ++number) {
            const QString keiri = number == 12 ? QStringLiteral("3") : QString();
            const auto document =
                ReportCatalogue::build(number, fixture.programDir(), fixture.dirPath(),
                                       QStringLiteral("2001/10/24"), keiri);
            const QString pdf = fixture.path(QStringLiteral("same.pdf"));
            PdfFile::write(*document, pdf);
            texts.append(PrintingFixture::pdfText(pdf));
        }
        return texts;
    };
    const QStringList before = all();
    {
        Connection c;
        c.open(fixture.dirPath());
        QCOMPARE(Schema::upgrade(c), 1);
    }
    QStringList after = all();
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        QVERIFY2(!before.at(i).isEmpty(), qPrintable(QString::number(i + 1)));
        if (i + 1 == 3) {
            QStringList kinds = lines(after.at(i));
            const qsizetype added = lineWith(kinds, {"3", "電子記録債権（でんさい）"});
            QVERIFY(added >= 0);
            kinds.removeAt(added);
            QCOMPARE(kinds.join(u'\n'),
                     lines(before.at(i)).join(u'\n').replace("件数 2件", "件数 3件"));
        } else {
            QCOMPARE(after.at(i), before.at(i));
        }
    }
}

QTEST_MAIN(tst_DutyAndClearing)
#include "tst_dutyandclearing.moc"
