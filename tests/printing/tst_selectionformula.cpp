// The selection formula becomes a condition with bound values, or a Japanese message; nothing
// of its text reaches SQL but the names of known columns.
#include "ReportError.h"
#include "SelectionFormula.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

class tst_SelectionFormula : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void rejects_data();
    void rejects();
    void selectsOnSqlite();
};

namespace {

const QStringList Columns = {QStringLiteral("TNo"),      QStringLiteral("ClName"),
                             QStringLiteral("TKingaku"), QStringLiteral("Ginko"),
                             QStringLiteral("KbnName"),  QStringLiteral("TKDate")};
const QString Source = QStringLiteral("QRYKesai");

QString show(const QVariantList &values)
{
    QStringList texts;
    for (const QVariant &v : values)
        texts.append(QString::fromLatin1(v.typeName()) + u':' + v.toString());
    return texts.join(u'|');
}

} // namespace

void tst_SelectionFormula::parse_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("values");

    QTest::newRow("empty") << "  "
                           << ""
                           << "";
    QTest::newRow("settlement date") << "{QRYKesai.TKDate} = #2001/10/24#"
                                     << "(\"TKDate\" = ?)"
                                     << "QString:2001-10-24";
    QTest::newRow("names in any case, short date") << "{qrykesai.tkdate} >= #2001/1/5#"
                                                   << "(\"TKDate\" >= ?)"
                                                   << "QString:2001-01-05";
    QTest::newRow("field without table") << "{TNo} <> 'A1'"
                                         << "(\"TNo\" <> ?)"
                                         << "QString:A1";
    QTest::newRow("AND binds tighter than OR")
        << "{TNo} = '1' or {TNo} = \"2\" AND {TKingaku} > 100"
        << "((\"TNo\" = ?) OR ((\"TNo\" = ?) AND (\"TKingaku\" > ?)))"
        << "QString:1|QString:2|qlonglong:100";
    QTest::newRow("NOT and parentheses")
        << "NOT ({Ginko} = 'みなと銀行' OR {KbnName} <= '決済済み')"
        << "(NOT ((\"Ginko\" = ?) OR (\"KbnName\" <= ?)))"
        << "QString:みなと銀行|QString:決済済み";
    QTest::newRow("doubled quotes") << "{ClName} = 'O''Brien' AND {ClName} < \"say \"\"hi\"\"\""
                                    << "((\"ClName\" = ?) AND (\"ClName\" < ?))"
                                    << "QString:O'Brien|QString:say \"hi\"";
    QTest::newRow("negative decimal") << "{TKingaku}>=-1500.5"
                                      << "(\"TKingaku\" >= ?)"
                                      << "double:-1500.5";
    QTest::newRow("report 12") << "{QRYKesai.KbnName} = '3' AND {QRYKesai.TKDate} >= #2001/10/24#"
                               << "((\"KbnName\" = ?) AND (\"TKDate\" >= ?))"
                               << "QString:3|QString:2001-10-24";
    // Attempts to break out of a text stay inside one bound value.
    QTest::newRow("injection in a text") << "{TNo} = '1'' OR ''1''=''1'"
                                         << "(\"TNo\" = ?)"
                                         << "QString:1' OR '1'='1";
    QTest::newRow("SQL comment in a text") << "{TNo} = '--' AND {TNo} <> '; DROP TABLE SiteTbl'"
                                           << "((\"TNo\" = ?) AND (\"TNo\" <> ?))"
                                           << "QString:--|QString:; DROP TABLE SiteTbl";
    QTest::newRow("literals on both sides are bound") << "{TNo} = 1 OR 1 = 1"
                                                      << "((\"TNo\" = ?) OR (? = ?))"
                                                      << "qlonglong:1|qlonglong:1|qlonglong:1";
}

void tst_SelectionFormula::parse()
{
    QFETCH(QString, formula);
    QFETCH(QString, sql);
    QFETCH(QString, values);
    const SelectionFormula condition = SelectionFormula::parse(formula, Source, Columns);
    QCOMPARE(condition.sql(), sql);
    QCOMPARE(show(condition.values()), values);
    QCOMPARE(condition.isEmpty(), sql.isEmpty());
}

void tst_SelectionFormula::rejects_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("message");

    QTest::newRow("statement after a text") << "{TNo} = '1'; DROP TABLE SiteTbl; --"
                                            << "（12文字目）：「;」は使えません。";
    QTest::newRow("SQL in a field name")
        << "{TNo; DROP TABLE SiteTbl} = 1"
        << "項目 {TNo; DROP TABLE SiteTbl} はデータベースにありません。";
    QTest::newRow("unknown field") << "{TBank} = '1'"
                                   << "項目 {TBank} はデータベースにありません。";
    QTest::newRow("another table")
        << "{SiteTbl.TNo} = '1'"
        << "項目 {SiteTbl.TNo} はこの帳票のデータ（QRYKesai）にありません。";
    QTest::newRow("brace not closed") << "{TNo = 1"
                                      << "項目名の「}」がありません。";
    QTest::newRow("impossible date") << "{TKDate} = #2001/02/30#"
                                     << "日付 #2001/02/30# が正しくありません。";
    QTest::newRow("not a date") << "{TKDate} = #Date(2001,1,1)#"
                                << "日付 #Date(2001,1,1)# が正しくありません。";
    QTest::newRow("date not closed") << "{TKDate} = #2001/10/24"
                                     << "日付の「#」が閉じていません。";
    QTest::newRow("text not closed") << "{TNo} = 'A1"
                                     << "（9文字目）：文字列の引用符が閉じていません。";
    QTest::newRow("parenthesis not closed") << "({TNo} = 'A1'"
                                            << "「)」がありません。";
    QTest::newRow("stray parenthesis") << "{TNo} = 'A1')"
                                       << "余分な記述があります。";
    QTest::newRow("no comparison") << "{TNo}"
                                   << "比較（=、<>、<、<=、>、>=）がありません。";
    QTest::newRow("missing value") << "{TNo} = "
                                   << "式が途中で終わっています。";
    QTest::newRow("two operators") << "{TNo} == 'A'"
                                   << "項目か値がありません。";
    QTest::newRow("C operator") << "{TNo} != 'A'"
                                << "「!」は使えません。";
    QTest::newRow("other keyword") << "{TNo} LIKE 'A%'"
                                   << "「LIKE」は使えません。";
    QTest::newRow("function call") << "UpperCase({TNo}) = 'A'"
                                   << "「UpperCase」は使えません。";
    QTest::newRow("number glued to a word") << "{TKingaku} = 12abc"
                                            << "数値が正しくありません。";
    QTest::newRow("AND without right side") << "{TNo} = 'A' AND"
                                            << "式が途中で終わっています。";
    QTest::newRow("deep nesting") << QString(5000, u'(') + "{TNo} = 'A'" + QString(5000, u')')
                                  << "括弧や NOT の入れ子が深すぎます。";
}

void tst_SelectionFormula::rejects()
{
    QFETCH(QString, formula);
    QFETCH(QString, message);
    try {
        SelectionFormula::parse(formula, Source, Columns);
        QFAIL("no error");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("選択式を読み取れません（")),
                 qPrintable(error.message()));
        QVERIFY2(error.message().endsWith(message), qPrintable(error.message()));
    }
}

// The condition runs as written: the quote inside the text selects the one row holding it.
void tst_SelectionFormula::selectsOnSqlite()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("f"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE QRYKesai (TNo TEXT, ClName TEXT, TKingaku REAL,"
                                      " Ginko TEXT, KbnName TEXT, TKDate TEXT)")));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO QRYKesai VALUES ('A1', 'O''Brien', 100, 'x', '決済済み', '2001-10-24'),"
            " ('A2', 'Other', 200, 'x', '未決済', '2001-10-24'),"
            " ('A3', 'O''Brien', 300, 'x', '未決済', '2001-10-25')")));
        const SelectionFormula condition = SelectionFormula::parse(
            QStringLiteral("{ClName} = 'O''Brien' AND NOT ({TKDate} > #2001/10/24#) OR "
                           "{TKingaku} = 200"),
            Source, Columns);
        QVERIFY(q.prepare(QStringLiteral("SELECT TNo FROM QRYKesai WHERE ") + condition.sql() +
                          QStringLiteral(" ORDER BY TNo")));
        for (const QVariant &v : condition.values())
            q.addBindValue(v);
        QVERIFY(q.exec());
        QStringList found;
        while (q.next())
            found.append(q.value(0).toString());
        QCOMPARE(found, QStringList({"A1", "A2"}));
    }
    db.close();
}

QTEST_GUILESS_MAIN(tst_SelectionFormula)
#include "tst_selectionformula.moc"
