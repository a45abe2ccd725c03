// Every layout rendered to PDF from a small company, its text read back; the catalogue's
// numbers, files and formulas; and what the user is told when a report cannot be made.
#include "Connection.h"
#include "PdfFile.h"
#include "PrintingFixture.h"
#include "ReportBuilder.h"
#include "ReportCatalogue.h"
#include "ReportError.h"
#include "ReportLayout.h"
#include "ReportRenderer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

// Most slots run once per row, and each run makes its own PrintingFixture. The expected counts and
// sums rely on that fixture starting with the same five notes, A001 to A005, worth 3,160,000
// together. Reports are checked at three levels: the text of the finished PDF through printed(),
// the built document with its pages and bands, and the plain cells from ReportCatalogue::table().
class tst_Reports : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void layouts_data();
    void layouts();
    void orderAndTotals_data();
    void orderAndTotals();
    void pagesRepeatHeadings();
    void wideCrossTableContinues();
    void errors_data();
    void errors();
    void tables_data();
    void tables();

private:
    // The report printed to PDF from the fixture, and the PDF's text.
    QString printed(const PrintingFixture &fixture, int number, const QString &date,
                    const QString &keiri);
};

// Takes the whole path a user's report takes: build the document, write the PDF, extract its text.
// A text is found only if it was really drawn and can be read back. Callers check for pdftotext
// first and skip without it; a ReportError from build() is not caught here and fails the test.
QString tst_Reports::printed(const PrintingFixture &fixture, int number, const QString &date,
                             const QString &keiri)
{
    const auto document =
        ReportCatalogue::build(number, fixture.programDir(), fixture.dirPath(), date, keiri);
    const QString pdf = fixture.path(QStringLiteral("report.pdf"));
    PdfFile::write(*document, pdf);
    return PrintingFixture::pdfText(pdf);
}

void tst_Reports::catalogue_data()
{
    // The mode is a text, not a number, so the rows can also hold values that merely look like a
    // number. An empty file name means that the catalogue must have no entry.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1 suppliers") << "1"
                                 << "FridasiSaki1.rpt"
                                 << "印刷プレビュー";
    QTest::newRow("6 accounting categories") << "6"
                                             << "KVKeiriKbn.rpt"
                                             << "印刷プレビュー";
    QTest::newRow("9 explorer") << "9"
                                << "KVEX1.rpt"
                                << "印刷プレビュー";
    // The one row here with a caption of its own.
    QTest::newRow("10 note book") << "10"
                                  << "KVNote.rpt"
                                  << "手形帳印刷プレビュー";
    QTest::newRow("12 cross table") << "12"
                                    << "KVCross.rpt"
                                    << "印刷プレビュー";
    // 0 and 15 lie just outside the valid range 1 to 14.
    QTest::newRow("0") << "0"
                       << ""
                       << "";
    QTest::newRow("13 stamp duty") << "13"
                                   << "KVInshi.rpt"
                                   << "印刷プレビュー";
    QTest::newRow("14 end of clearing") << "14"
                                        << "KVKokan.rpt"
                                        << "印刷プレビュー";
    QTest::newRow("15") << "15"
                        << ""
                        << "";
    // "01" would become 1 if it were simply converted to a number, but it must not find report 1.
    QTest::newRow("leading zero") << "01"
                                  << ""
                                  << "";
    // A mode that is no number has to give an empty result too.
    QTest::newRow("save mode") << "R"
                               << ""
                               << "";
}

void tst_Reports::catalogue()
{
    QFETCH(QString, mode);
    QFETCH(QString, file);
    QFETCH(QString, caption);
    const auto entry = ReportCatalogue::entry(mode);
    // Covers both directions: a known mode must have an entry and an unknown one must not. The
    // block below then reads the entry only when there is one.
    QCOMPARE(entry.has_value(), !file.isEmpty());
    if (entry) {
        QCOMPARE(entry->layoutFile, file);
        QCOMPARE(entry->caption, caption);
        // Looks in the source tree's layouts folder, not in the fixture's program folder, so a
        // catalogue entry without a shipped layout is noticed.
        QVERIFY(QFile::exists(QStringLiteral(KIVORA_SOURCE_DIR "/layouts/") + file));
    }
    // The formulas the two selecting reports hand the engine.
    QCOMPARE(ReportCatalogue::formula(11, QStringLiteral("2001/10/24"), {}),
             QStringLiteral("{QRYKesai.TKDate} = #2001/10/24#"));
    // A business day after bank holidays takes in their notes; a holiday only its own.
    QCOMPARE(ReportCatalogue::formula(11, QStringLiteral("2001/10/22"), {}),
             QStringLiteral("{QRYKesai.TKDate} >= #2001/10/20# AND {QRYKesai.TKDate} <= "
                            "#2001/10/22#"));
    // 2001/10/21 is a Sunday and gets a plain equality. The Monday before this check gets a range
    // instead, beginning on Saturday the 20th, the first closed day after Friday the 19th.
    QCOMPARE(ReportCatalogue::formula(11, QStringLiteral("2001/10/21"), {}),
             QStringLiteral("{QRYKesai.TKDate} = #2001/10/21#"));
    // Report 12 combines two conditions: the category as quoted text, and the date as a lower
    // bound that includes the day itself.
    QCOMPARE(ReportCatalogue::formula(12, QStringLiteral("2001/10/24"), QStringLiteral("3")),
             QStringLiteral("{QRYKivora.TKeiri} = '3' AND {QRYKivora.TKDate} >= #2001/10/24#"));
    // The code's own text, quoted: "05" stays "05", a quote in it stays inside the text.
    QCOMPARE(ReportCatalogue::formula(12, QStringLiteral("2001/10/24"), QStringLiteral("05")),
             QStringLiteral("{QRYKivora.TKeiri} = '05' AND {QRYKivora.TKDate} >= #2001/10/24#"));
    // Each quote inside the code is doubled, so 3' OR '1 becomes 3'' OR ''1 between the outer
    // quotes and remains one text value.
    QCOMPARE(ReportCatalogue::formula(12, QStringLiteral("2001/10/24"), QStringLiteral("3' OR '1")),
             QStringLiteral("{QRYKivora.TKeiri} = '3'' OR ''1' AND {QRYKivora.TKDate} >= "
                            "#2001/10/24#"));
    // Report 10 selects nothing by date or category, so its formula is empty even when both are
    // passed.
    QCOMPARE(ReportCatalogue::formula(10, QStringLiteral("2001/10/24"), QStringLiteral("3")),
             QString());
}

// Each row names a report, its parameters, and the texts that must or must not occur somewhere in
// the PDF. Order and position on the page are not checked here; orderAndTotals() does that.
void tst_Reports::layouts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("keiri");
    // Matched as substrings, so a short text such as a heading can also be found inside a longer
    // one.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("1 suppliers") << 1 << ""
                                 << "" << QStringList{"仕入先一覧",
                                                      "コード",
                                                      "仕入先名",
                                                      "代表者名",
                                                      "よみがな",
                                                      "郵便番号",
                                                      "都道府県",
                                                      "市郡",
                                                      "区町村",
                                                      "字番地",
                                                      "電話番号",
                                                      "FAX番号",
                                                      "仕入先区分",
                                                      "1001",
                                                      "株式会社 北辰鋼材",
                                                      "山岸 隆",
                                                      "ほくしんこうざい",
                                                      "144-0033",
                                                      "東糀谷",
                                                      "3-12-5",
                                                      "03-5705-1122",
                                                      "原材料",
                                                      "外注加工",
                                                      "仕入先数 2件"}
                                 << QStringList{};
    QTest::newRow("2 banks")
        << 2 << ""
        << ""
        << QStringList{"銀行一覧",  "コード", "銀行名", "みなと銀行 本店", "東都信用金庫 蒲田支店",
                       "銀行数 2件"}
        << QStringList{};
    QTest::newRow("3 kinds") << 3 << ""
                             << "" << QStringList{"手形種類一覧", "手形種類コード",
                                                  "手形種類名",   "約束手形",
                                                  "為替手形",     "電子記録債権（でんさい）",
                                                  "件数 3件"}
                             << QStringList{};
    QTest::newRow("4 purposes") << 4 << ""
                                << ""
                                << QStringList{"手形目的一覧", "手形目的名", "仕入代金", "設備購入"}
                                << QStringList{};
    QTest::newRow("5 states") << 5 << ""
                              << ""
                              << QStringList{"手形状態一覧", "手形状態コード", "未決済", "決済済み"}
                              << QStringList{};
    QTest::newRow("6 accounting") << 6 << ""
                                  << "" << QStringList{"経理区分一覧", "経理区分コード", "仕入",
                                                       "設備",         "経費",           "件数 3件"}
                                  << QStringList{};
    QTest::newRow("7 supplier categories")
        << 7 << ""
        << "" << QStringList{"仕入先区分一覧", "仕入先区分名", "原材料", "外注加工"}
        << QStringList{};
    // The notes store codes for kind, state, bank and payee, while the names are expected here, so
    // the row also covers the lookups. The total is 1,500,000 + 250,000 + 1,000,000 + 80,000 +
    // 330,000 = 3,160,000.
    QTest::newRow("8 notes")
        << 8 << ""
        << "" << QStringList{"手形一覧",  "手形番号",   "種類",           "振出日",
                             "決済日",    "振出先",     "金額",           "支払銀行",
                             "用途",      "状態",       "経理区分",       "備考",
                             "A001",      "2001/08/24", "2001/10/24",     "株式会社 北辰鋼材",
                             "1,500,000", "約束手形",   "為替手形",       "仕入代金",
                             "決済済み",  "未決済",     "支払手形テスト", "合計 5件",
                             "3,160,000"}
        << QStringList{};
    // This report prints the rows of TMPTbl, not the notes themselves. The table holds A001 and
    // A002, so the sum is 1,500,000 + 250,000 = 1,750,000, and A003 must be absent although the
    // note exists.
    QTest::newRow("9 explorer print table") << 9 << ""
                                            << "" << QStringList{"手形エクスプローラー一覧",
                                                                 "振出日",
                                                                 "手形番号",
                                                                 "振出先",
                                                                 "金額",
                                                                 "決済日",
                                                                 "銀行",
                                                                 "備考",
                                                                 "東都信用金庫 蒲田支店",
                                                                 "1,500,000",
                                                                 "250,000",
                                                                 "金額計",
                                                                 "1,750,000"}
                                            << QStringList{"A003"};
    // Notes are grouped by the month they fall due: A004 in September, A001 and A002 in October
    // (1,750,000), A003 and A005 in November (1,000,000 + 330,000). The text 未登録の振出先 is the remark
    // on A005, whose payee has no name to show.
    QTest::newRow("10 note book") << 10 << ""
                                  << ""
                                  << QStringList{"手形帳",
                                                 "2001年9月 決済分",
                                                 "2001年9月 計（1件）",
                                                 "2001年10月 決済分",
                                                 "2001年10月 計（2件）",
                                                 "1,750,000",
                                                 "2001年11月 計（2件）",
                                                 "1,330,000",
                                                 "総合計（5件）",
                                                 "3,160,000",
                                                 "未登録の振出先",
                                                 "1 / 1 ページ"}
                                  << QStringList{};
    // 2001/10/24 is a Wednesday after an open day, so just its own notes count. The closing sums
    // split them by state: A001 is settled with 1,500,000, A002 is still open with 250,000.
    QTest::newRow("11 day's settlements") << 11 << "2001/10/24"
                                          << ""
                                          << QStringList{"本日の手形決済",
                                                         "決済日 2001/10/24",
                                                         "支払銀行 みなと銀行 本店",
                                                         "A001",
                                                         "A002",
                                                         "丸和紙器 株式会社",
                                                         "合計（2件）",
                                                         "1,750,000",
                                                         "決済済み金額",
                                                         "1,500,000",
                                                         "決済待ち金額",
                                                         "250,000"}
                                          << QStringList{"A003", "A004", "A005"};
    // A day without notes is not an error: the report is still made, says that there is no data,
    // and closes with a count of 0.
    QTest::newRow("11 a day without notes")
        << 11 << "2001/10/25"
        << "" << QStringList{"該当するデータはありません。", "合計（0件）", "決済待ち金額"}
        << QStringList{"A001"};
    // Category 3 from 2001/10/24 on: A002 and A003 (丸和紙器), not A004 (due earlier) nor the
    // notes of categories 1 and "05".
    QTest::newRow("12 cross table") << 12 << "2001/10/24"
                                    << "3" << QStringList{"振出先別一覧",
                                                          "経理区分 3 設備",
                                                          "2001/10/24 以降",
                                                          "振出先",
                                                          "小計",
                                                          "2001/10/24",
                                                          "2001/11/05",
                                                          "丸和紙器 株式会社",
                                                          "250,000",
                                                          "1,000,000",
                                                          "合計",
                                                          "1,250,000"}
                                    << QStringList{"北辰", "2001/09/30", "1,500,000", "330,000"};
    // The category is matched as the code's text: "5" is not "05", and "05" finds it.
    QTest::newRow("12 code 5 is not 05")
        << 12 << "2001/01/01"
        << "5" << QStringList{"該当するデータはありません。", "合計"} << QStringList{"330,000"};
    // Finds A005 alone, the one note in category "05". The amount of category 1 and the payee of
    // category 3 must stay out.
    QTest::newRow("12 code 05 is 05")
        << 12 << "2001/01/01"
        << "05" << QStringList{"経理区分 05", "330,000"} << QStringList{"1,500,000", "丸和紙器"};
    // If the quote in this code ended the text, the rest would become a condition that is true for
    // notes with a number, and their amounts would appear. Taken as a text, the code equals no
    // category, so the report is empty.
    QTest::newRow("12 code carrying a formula selects nothing")
        << 12 << "2001/01/01"
        << "3' OR {TNo} <> '" << QStringList{"該当するデータはありません。"}
        << QStringList{"330,000", "1,000,000"};
}

void tst_Reports::layouts()
{
    QFETCH(int, number);
    QFETCH(QString, date);
    QFETCH(QString, keiri);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // Skipping comes before the fixture is made, as nothing can be read back without the tool.
    // QSKIP leaves the function and marks the row as skipped, not passed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    PrintingFixture fixture;
    const QString text = printed(fixture, number, date, keiri);
    // An empty text would satisfy the checks for absent texts without proving anything, so it is
    // ruled out first.
    QVERIFY2(!text.isEmpty(), "no text in the PDF");
    // The failure message carries the missing text followed by the whole extracted text, which
    // shows what was printed instead.
    for (const QString &expected : present)
        QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text));
    for (const QString &unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + u'\n' + text));
}

// Rows first change the fixture with their own SQL, then state what the changed report must show:
// the order of texts, cells that share a line, and texts that must not occur.
void tst_Reports::orderAndTotals_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("keiri");
    QTest::addColumn<QStringList>("sql");     // run on the fixture first
    QTest::addColumn<QStringList>("ordered"); // texts found in this order
    QTest::addColumn<QStringList>("lines");   // "a|b": a and b on one printed line
    QTest::addColumn<QStringList>("absent");

    // Template for one more note: number, due date, bank code, payee code and category, in that
    // order. The amount is fixed at 100,000 and the state at '1', which the reports count as not
    // yet settled, so expected sums follow from the number of notes added.
    const QString note = QStringLiteral(
        "INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TYoto, TCond,"
        " TRemarks, TKeiri) VALUES ('%1', '2001-09-01', '%2', '%3', '%4', 100000, '1', '1', '1', "
        "'', '%5')");
    // Code 10 is inserted before code 9, so neither the order of insertion nor a comparison as
    // text, which puts "10" before "2", gives the expected 1, 2, 9, 10.
    QTest::newRow("2 banks by code, numbers in numeric order")
        << 2 << ""
        << ""
        << QStringList{"INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES ('10', '第10銀行 本店', "
                       "0)",
                       "INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES ('9', '第9銀行 本店', "
                       "0)"}
        << QStringList{"みなと銀行 本店", "東都信用金庫 蒲田支店", "第9銀行 本店", "第10銀行 本店"}
        << QStringList{"第10銀行 本店|10"} << QStringList{};
    // Two notes of 100,000 join the five: 7 notes, and 3,160,000 + 200,000 = 3,360,000. A005
    // counts as 5 and so comes before A9.
    QTest::newRow("8 notes by number")
        << 8 << ""
        << ""
        << QStringList{note.arg("A10", "2001-12-01", "1", "1001", "1"),
                       note.arg("A9", "2001-12-01", "1", "1001", "1")}
        << QStringList{"A001", "A005", "A9", "A10"} << QStringList{"合計 7件|3,360,000"}
        << QStringList{};
    // The names run against the codes: codes 1, 2 and 3 become 第10銀行, 第2銀行 and 第1銀行. Sorting by
    // code would give 10, 2, 1, so the expected 1, 2, 10 shows that the name decides. B1 gives the
    // third bank a note and raises the sum to 1,750,000 + 100,000 = 1,850,000.
    QTest::newRow("11 banks by name in natural order")
        << 11 << "2001/10/24"
        << ""
        << QStringList{"UPDATE kbn6 SET KbnName = '第10銀行' WHERE KbnCode = '1'",
                       "UPDATE kbn6 SET KbnName = '第2銀行' WHERE KbnCode = '2'",
                       "INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES ('3', '第1銀行', 0)",
                       note.arg("B1", "2001-10-24", "3", "1001", "1")}
        << QStringList{"支払銀行 第1銀行", "支払銀行 第2銀行", "支払銀行 第10銀行", "合計（3件）"}
        << QStringList{"合計（3件）|1,850,000"} << QStringList{};
    // The bank pays on Monday 2001/10/22 the notes due on the weekend before: each with its own
    // date, in the totals; a bank holiday lists its own notes and says when they are paid.
    const QStringList weekend{note.arg("W1", "2001-10-19", "1", "1001", "1"),
                              note.arg("W2", "2001-10-20", "1", "1001", "1"),
                              note.arg("W3", "2001-10-21", "1", "1001", "1"),
                              note.arg("W4", "2001-10-22", "1", "1001", "1")};
    // W2, W3 and W4 make 3 × 100,000 = 300,000, all still open. W1 fell due on Friday the 19th, an
    // open day, and must not be carried over to Monday.
    QTest::newRow("11 a Monday pays the weekend")
        << 11 << "2001/10/22"
        << "" << weekend
        << QStringList{"決済日 2001/10/22",
                       "銀行休業日 2001/10/20（土）〜2001/10/21（日）",
                       "の期日分を含む",
                       "W2",
                       "W3",
                       "W4",
                       "合計（3件）"}
        << QStringList{"W2|2001/10/20", "W3|2001/10/21", "W4|2001/10/22", "合計（3件）|300,000",
                       "決済待ち金額|300,000"}
        << QStringList{"W1", "A001"};
    // Asked for the Sunday, the report lists W3 alone. Saturday's W2 is not drawn in, even though
    // both are paid on the same Monday.
    QTest::newRow("11 a bank holiday says when its notes are paid")
        << 11 << "2001/10/21"
        << "" << weekend
        << QStringList{"決済日 2001/10/21", "銀行休業日のため銀行の支払は 2001/10/22（月）", "W3",
                       "合計（1件）"}
        << QStringList{"W3|2001/10/21"} << QStringList{"W2", "W4", "A001"};
    // Payee 1001 becomes 取引先10 and payee 1002 取引先9, so sorting by code or by character would both
    // put 取引先10 first. B1 is needed because the fixture's notes of category 3 from that date on
    // belong to payee 1002 alone.
    QTest::newRow("12 payees by name in natural order")
        << 12 << "2001/10/24"
        << "3"
        << QStringList{"UPDATE SireCliant SET ClName = '取引先10' WHERE ClCode = '1001'",
                       "UPDATE SireCliant SET ClName = '取引先9' WHERE ClCode = '1002'",
                       note.arg("B1", "2001-12-01", "1", "1001", "3")}
        << QStringList{"取引先9", "取引先10", "合計"} << QStringList{"取引先10|100,000"}
        << QStringList{};
    // Each month's subtotal and the grand total, with the open notes on a line of their own.
    QTest::newRow("10 open notes under every subtotal")
        << 10 << ""
        << "" << QStringList{}
        << QStringList{"2001年9月 計（1件）", "うち未決済（0件）",    "2001年10月 計（2件）",
                       "うち未決済（1件）",   "2001年11月 計（2件）", "うち未決済（2件）",
                       "総合計（5件）",       "うち未決済（3件）"}
        << QStringList{"2001年9月 計（1件）|80,000", "2001年10月 計（2件）|1,750,000",
                       "うち未決済（1件）|250,000",  "うち未決済（2件）|1,330,000",
                       "総合計（5件）|3,160,000",    "うち未決済（3件）|1,580,000"}
        << QStringList{};
    // The recursive query adds 1,200 open notes of 1,000 each, due in January 2002. That makes
    // 1,200 + 5 = 1,205 notes worth 1,200,000 + 3,160,000 = 4,360,000. Of the first five, three
    // are open with 1,580,000, which gives 1,203 open notes worth 2,780,000.
    QTest::newRow("10 counts with thousands separators")
        << 10 << ""
        << ""
        << QStringList{"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "1200)"
                       " INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun,"
                       " TYoto, TCond, TRemarks, TKeiri) SELECT 'N' || i, '2001-12-01',"
                       " '2002-01-15', '1', '1001', 1000, '1', '1', '1', '', '1' FROM n"}
        << QStringList{"2002年1月 計（1,200件）", "総合計（1,205件）", "うち未決済（1,203件）"}
        << QStringList{"2002年1月 計（1,200件）|1,200,000", "総合計（1,205件）|4,360,000",
                       "うち未決済（1,203件）|2,780,000"}
        << QStringList{};
    // The sum over no rows must be printed as 0 and not left blank.
    QTest::newRow("9 explorer without rows totals 0")
        << 9 << ""
        << "" << QStringList{"DELETE FROM TMPTbl"}
        << QStringList{"該当するデータはありません。", "金額計"} << QStringList{"金額計|0"}
        << QStringList{};
    // Columns share the paper by what they hold: a long name takes the room others leave.
    QTest::newRow("1 long name in full")
        << 1 << ""
        << ""
        << QStringList{"UPDATE SireCliant SET ClName = '株式会社 北辰鋼材 東日本営業本部 "
                       "第二製造部 資材調達課' WHERE ClCode = '1001'"}
        << QStringList{"1001", "1002"}
        << QStringList{"1001|株式会社 北辰鋼材 東日本営業本部 第二製造部 資材調達課|山岸 隆"}
        << QStringList{"…"};
    // Longer than any column may be: it takes a second line, still whole.
    QTest::newRow("1 name longer than a column wraps")
        << 1 << ""
        << ""
        << QStringList{"UPDATE SireCliant SET ClName = '株式会社北辰鋼材東日本営業本部第二製造部"
                       "資材調達課東京第一倉庫管理係北関東出張所駐在員事務所兼物流センター内"
                       "受付窓口担当者様宛' WHERE ClCode = '1001'"}
        << QStringList{"株式会社北辰鋼材", "受付窓口担当者様宛"} << QStringList{}
        << QStringList{"…"};
}

// Changes the fixture, prints the report once, and runs the three kinds of check on the same
// extracted text.
void tst_Reports::orderAndTotals()
{
    QFETCH(int, number);
    QFETCH(QString, date);
    QFETCH(QString, keiri);
    QFETCH(QStringList, sql);
    QFETCH(QStringList, ordered);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    PrintingFixture fixture;
    {
        // The inner block ends this connection's life before the report is built from the same
        // database. The statements run in the order listed.
        Connection c;
        c.open(fixture.dirPath());
        for (const QString &statement : sql)
            c.exec(statement);
    }
    const QString text = printed(fixture, number, date, keiri);
    QVERIFY2(!text.isEmpty(), "no text in the PDF");
    // Each search starts where the last match ended, so a text counts only after its predecessors.
    // For "A9" then "A10", an A10 printed earlier on the page is not accepted.
    qsizetype at = 0;
    for (const QString &expected : ordered) {
        const qsizetype found = text.indexOf(expected, at);
        QVERIFY2(found >= 0, qPrintable(expected + QStringLiteral(" (in order)\n") + text));
        at = found + expected.size();
    }
    // From here on this list hides the member function of the same name, which has already been
    // called above.
    const QStringList printed = text.split(u'\n');
    for (const QString &pair : lines) {
        const QStringList parts = pair.split(u'|');
        // One line must contain all the parts, in whatever order. This relies on the extracted
        // text keeping the cells of a printed row on one line.
        const bool together = std::any_of(printed.begin(), printed.end(), [&](const QString &l) {
            return std::all_of(parts.begin(), parts.end(),
                               [&](const QString &p) { return l.contains(p); });
        });
        QVERIFY2(together, qPrintable(pair + QStringLiteral(" (on one line)\n") + text));
    }
    // The rows that list "…" here demand that no text was shortened with an ellipsis.
    for (const QString &unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + u'\n' + text));
}

// Checks what happens at page breaks: headings and page numbers return, no note is lost or
// doubled, and the grand total comes at the end.
void tst_Reports::pagesRepeatHeadings()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    PrintingFixture fixture;
    // Joins the five notes already there, so 305 are expected. The new ones carry numbers
    // beginning with G00, which the count further down relies on.
    fixture.addNotes(300);
    const auto document = ReportCatalogue::build(10, fixture.programDir(), fixture.dirPath());
    const int pages = document->pageCount();
    // Ensures that page 2 and the last page, the two looked at below, are different pages and that
    // both follow a page break.
    QVERIFY(pages >= 8);
    const QString pdf = fixture.path(QStringLiteral("book.pdf"));
    PdfFile::write(*document, pdf);
    // Extracts one page at a time, so a heading found on the first page cannot stand in for one
    // missing here. Page numbers count from 1.
    for (int page : {2, pages}) {
        const QString text = PrintingFixture::pdfText(pdf, page);
        for (const QString &expected :
             {QStringLiteral("手形帳"), QStringLiteral("決済日"), QStringLiteral("手形番号"),
              QStringLiteral("支払銀行"), QStringLiteral("%1 / %2 ページ").arg(page).arg(pages)})
            QVERIFY2(text.contains(expected), qPrintable(expected + u'\n' + text));
    }
    // Every note is on some page, once; the last page closes with the grand total.
    QCOMPARE(document->plainText().count(QStringLiteral("\tG00")), 300);
    QVERIFY(PrintingFixture::pdfText(pdf, pages).contains(QStringLiteral("総合計（305件）")));
    // The 300 added notes are worth 1,000 each: 3,160,000 + 300,000 = 3,460,000.
    QVERIFY(PrintingFixture::pdfText(pdf, pages).contains(QStringLiteral("3,460,000")));
    // A page that starts inside a month repeats the month's header.
    QVERIFY(document->plainText().contains(QStringLiteral("決済分（続き）")));
}

// Works on the built document and writes no PDF, so it runs without pdftotext too.
void tst_Reports::wideCrossTableContinues()
{
    PrintingFixture fixture;
    fixture.addNotes(48); // 24 months of dates
    // The early start date lets in the whole of category 1: A001 from the fixture and the 48
    // generated notes.
    const auto document = ReportCatalogue::build(12, fixture.programDir(), fixture.dirPath(),
                                                 QStringLiteral("2001/01/01"), QStringLiteral("1"));
    // More date columns than one page holds: further pages carry the next dates, each with
    // the payee and subtotal columns again.
    QVERIFY(document->bandCount() >= 3);
    // Collects the date headings over the bands in sequence, so a date dropped or printed out of
    // order where one band gives way to the next shows up below.
    QStringList dates;
    for (int b = 0; b < document->bandCount(); ++b) {
        const auto band = document->band(b);
        // value() returns an empty column when a band is too short, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(band.value(0).heading, QStringLiteral("振出先"));
        QCOMPARE(band.value(1).heading, QStringLiteral("小計"));
        // Starts at 2 because the first two columns are the repeated payee and subtotal.
        for (qsizetype i = 2; i < band.size(); ++i)
            dates.append(band[i].heading);
    }
    // Sorting as text is sorting by date here, since yyyy/MM/dd has a fixed width and starts with
    // the year.
    QStringList sorted = dates;
    sorted.sort();
    QCOMPARE(dates, sorted);
    QCOMPARE(dates.size(), 49); // 2001/10/24 and the 48 generated dates
    QCOMPARE(dates.first(), QStringLiteral("2001/10/24"));
}

// Each row damages one thing, or passes one bad parameter, and gives the part of the message that
// must name the cause.
void tst_Reports::errors_data()
{
    // A small command: a verb (remove, write, garble or drop), its target, and for write the new
    // content of the file. An empty text damages nothing, and the parameters alone cause the
    // error.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("keiri");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing layout") << "remove KVBank1.rpt" << 2 << ""
                                    << ""
                                    << "帳票レイアウト KVBank1.rpt が見つかりません。";
    // The content stops after the first key, so it cannot be parsed as JSON.
    QTest::newRow("broken layout") << "write KVBank1.rpt {\"format\": " << 2 << ""
                                   << ""
                                   << "帳票レイアウト KVBank1.rpt が正しくありません";
    // Valid JSON, but without the format name and version that mark a layout.
    QTest::newRow("not our layout format")
        << "write KVBank1.rpt {\"title\": \"x\", \"source\": \"kbn6\"}" << 2 << ""
        << ""
        << "形式 kivora-layout 版 1 のファイルではありません。";
    // The message has to name the layout's title, the field and the table, so that the faulty
    // entry can be found.
    QTest::newRow("layout names a missing field")
        << "write KVBank1.rpt {\"format\": \"kivora-layout\", \"version\": 1, \"title\": \"銀行\","
           " \"source\": \"kbn6\", \"columns\": [{\"field\": \"KbnBogus\"}]}"
        << 2 << ""
        << ""
        << "帳票「銀行」の項目 KbnBogus がデータベースの kbn6 にありません。";
    // The source is taken as one table name, semicolon included, and the message quotes it in
    // full.
    QTest::newRow("layout names a missing table")
        << "write KVBank1.rpt {\"format\": \"kivora-layout\", \"version\": 1, \"title\": \"銀行\","
           " \"source\": \"kbn6; DROP TABLE kbn6\", \"columns\": [{\"field\": \"KbnCode\"}]}"
        << 2 << ""
        << ""
        << "データベースに表 kbn6; DROP TABLE kbn6 がありません";
    // The condition breaks off after the equals sign, with no value to compare with.
    QTest::newRow("layout formula of a summary")
        << "write KVBank1.rpt {\"format\": \"kivora-layout\", \"version\": 1, \"title\": \"銀行\","
           " \"source\": \"kbn6\", \"columns\": [{\"field\": \"KbnCode\"}], \"summaries\": [{"
           "\"label\": \"x\", \"field\": \"KbnZan\", \"where\": \"{KbnCode} = \"}]}"
        << 2 << ""
        << ""
        << "式が途中で終わっています。";
    // 150 + 150 = 300 mm is more than the 186 mm available. The widths set in the layout are
    // refused here, unlike wide contents, which are shrunk or wrapped to fit.
    QTest::newRow("columns wider than the paper")
        << "write KVBank1.rpt {\"format\": \"kivora-layout\", \"version\": 1, \"title\": \"銀行\","
           " \"source\": \"kbn6\", \"columns\": [{\"field\": \"KbnCode\", \"width\": 150},"
           " {\"field\": \"KbnName\", \"width\": 150}]}"
        << 2 << ""
        << ""
        << "列の幅の合計（300 mm）が用紙の幅（186 mm）を超えています。";
    // Well formed, but February has no 30th day, so checking the pattern alone is not enough.
    QTest::newRow("impossible date") << "" << 11 << "2001/02/30"
                                     << ""
                                     << "帳票の日付「2001/02/30」が正しくありません";
    // Begins with a valid date, so the text must be checked to its end and not just as far as a
    // date can be read.
    QTest::newRow("date carrying a formula") << "" << 11 << "2001/10/24# OR {TNo} <> #2001/10/24"
                                             << ""
                                             << "が正しくありません（yyyy/mm/dd）。";
    // Report 12 cannot do without a category, while the other reports accept an empty one.
    QTest::newRow("no category code") << "" << 12 << "2001/10/24"
                                      << ""
                                      << "経理区分コード「」が正しくありません。";
    QTest::newRow("database missing") << "remove db" << 2 << ""
                                      << ""
                                      << "データベースを読み取れません。";
    // A file that exists but holds no database gives the same message as a missing one.
    QTest::newRow("not a database") << "garble db" << 2 << ""
                                    << ""
                                    << "データベースを読み取れません。";
    // Report 11 reads through the view QRYKesai, so a database that opens normally can still lack
    // what the report needs.
    QTest::newRow("view missing") << "drop view" << 11 << "2001/10/24"
                                  << ""
                                  << "データベースに表 QRYKesai がありません";
    // One past the last report; the message states the valid range.
    QTest::newRow("no such report") << "" << 15 << ""
                                    << ""
                                    << "帳票番号 15 はありません（1〜14）。";
}

// Carries out the row's fault on a new fixture, then expects build() to throw a ReportError with
// the given text.
void tst_Reports::errors()
{
    QFETCH(QString, fault);
    QFETCH(int, number);
    QFETCH(QString, date);
    QFETCH(QString, keiri);
    QFETCH(QString, message);

    PrintingFixture fixture;
    // The name is appended directly, so dirPath() has to end with a separator.
    const QString database = fixture.dirPath() + QStringLiteral("dbKivora.mdb");
    const QString command = fault.section(u' ', 0, 0);
    const QString argument = fault.section(u' ', 1, 1);
    // On a server there is no database file to delete or overwrite. Dropping the view is plain SQL
    // and runs there as well.
    if (fixture.onServer() && (command == u"garble" || argument == u"db"))
        QSKIP("Uses what only the embedded file has: the file itself.");
    // Meaningful when the argument is a layout's file name; the other commands don't use it.
    const QString layout = QDir(fixture.programDir()).filePath(argument);
    // Must come before the general remove, which would look for a layout file called "db".
    if (command == u"remove" && argument == u"db") {
        QVERIFY(QFile::remove(database));
    } else if (command == u"remove") {
        QVERIFY(QFile::remove(layout));
    } else if (command == u"write") {
        // The file object ends with this block, which closes it and writes out its buffer before
        // build() reads the layout.
        QFile file(layout);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Takes everything from the third word on with its spaces kept, so the JSON may contain
        // spaces itself.
        file.write(fault.section(u' ', 2).toUtf8());
    } else if (command == u"garble") {
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4,096 equal bytes: the file is there and not empty, but has no database header.
        file.write(QByteArray(4096, 'x'));
    } else if (command == u"drop") {
        // The connection is gone again at the end of the block, before the report opens the
        // database.
        Connection c;
        c.open(fixture.dirPath());
        c.exec(QStringLiteral("DROP VIEW QRYKesai"));
    }
    try {
        ReportCatalogue::build(number, fixture.programDir(), fixture.dirPath(), date, keiri);
        // Reached when build() returns normally. An exception of another type is not caught below,
        // so it fails the test as well.
        QFAIL("no error");
    } catch (const ReportError &error) {
        // Compares a part of the message, since some messages go on after the expected text.
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

// A report as a table (its CSV): the headings, then one row per record in the report's order,
// amounts plain, dates yyyy/MM/dd, codes by name; no group headers, subtotals or totals.
void tst_Reports::tables_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("keiri");
    QTest::addColumn<QList<QStringList>>("rows");

    // Ordered by due date, then by number, with the month headers and subtotals of the printed
    // book left out. A005 has an empty payee cell because its payee is not registered.
    QTest::newRow("note book, grouped by month")
        << 10 << ""
        << ""
        << QList<QStringList>{{"決済日", "手形番号", "振出日", "振出先", "支払銀行", "金額", "種類",
                               "状態", "備考"},
                              {"2001/09/30", "A004", "2001/07/30", "株式会社 北辰鋼材",
                               "東都信用金庫 蒲田支店", "80000", "約束手形", "決済済み", ""},
                              {"2001/10/24", "A001", "2001/08/24", "株式会社 北辰鋼材",
                               "みなと銀行 本店", "1500000", "約束手形", "決済済み",
                               "支払手形テスト"},
                              {"2001/10/24", "A002", "2001/08/30", "丸和紙器 株式会社",
                               "東都信用金庫 蒲田支店", "250000", "為替手形", "未決済", ""},
                              {"2001/11/05", "A003", "2001/09/05", "丸和紙器 株式会社",
                               "みなと銀行 本店", "1000000", "約束手形", "未決済", ""},
                              {"2001/11/05", "A005", "2001/09/05", "", "みなと銀行 本店", "330000",
                               "約束手形", "未決済", "未登録の振出先"}};
    // The settled and open sums that close the printed report must not appear as rows.
    QTest::newRow("day's settlements, with closing sums")
        << 11 << "2001/10/24"
        << ""
        << QList<QStringList>{{"手形番号", "振出先", "金額", "支払銀行", "状態", "決済日"},
                              {"A001", "株式会社 北辰鋼材", "1500000", "みなと銀行 本店",
                               "決済済み", "2001/10/24"},
                              {"A002", "丸和紙器 株式会社", "250000", "東都信用金庫 蒲田支店",
                               "未決済", "2001/10/24"}};
    // The heading row is delivered even when nothing matches, and the printed notice about missing
    // data is not turned into a row.
    QTest::newRow("nothing selected: headings alone")
        << 11 << "2001/01/01"
        << "" << QList<QStringList>{{"手形番号", "振出先", "金額", "支払銀行", "状態", "決済日"}};
    // The amount is expected as 1500000 where the printed page shows 1,500,000, so that other
    // programs can read it as a number.
    QTest::newRow("explorer's print table, amounts shown with separators")
        << 9 << ""
        << ""
        << QList<QStringList>{{"振出日", "手形番号", "振出先", "金額", "決済日", "銀行", "備考"},
                              {"2001/08/24", "A001", "株式会社 北辰鋼材", "1500000", "2001/10/24",
                               "みなと銀行 本店", "支払手形テスト"},
                              {"2001/08/30", "A002", "丸和紙器 株式会社", "250000", "2001/10/24",
                               "東都信用金庫 蒲田支店", ""}};
    // The headings depend on the data: one column for each due date found. The subtotal is 250000
    // + 1000000 = 1250000, and the printed total line is left out.
    QTest::newRow("cross table: a row per payee, a column per day")
        << 12 << "2001/10/24"
        << "3"
        << QList<QStringList>{{"振出先", "小計", "2001/10/24", "2001/11/05"},
                              {"丸和紙器 株式会社", "1250000", "250000", "1000000"}};
}

void tst_Reports::tables()
{
    QFETCH(int, number);
    QFETCH(QString, date);
    QFETCH(QString, keiri);
    QFETCH(QList<QStringList>, rows);
    PrintingFixture fixture;
    QList<QStringList> table;
    // The rows arrive one by one through the callback, headings first. It holds a reference to the
    // local list, which is complete when the call returns.
    ReportCatalogue::table(
        number, fixture.programDir(), fixture.dirPath(), date, keiri,
        [&table](const QStringList &cells) { table.append(cells); }, nullptr);
    // Compares the whole table, so an extra row, a missing cell or a different order fails. No PDF
    // is involved, so this runs without pdftotext.
    QCOMPARE(table, rows);
}

// Supplies main() with the application object that Qt needs before fonts can be used. The moc file
// is included after it because a Q_OBJECT class defined in a .cpp file needs its generated code in
// the same unit.
QTEST_MAIN(tst_Reports)
#include "tst_reports.moc"
