// The selection formula becomes a condition with bound values, or a Japanese message; nothing
// of its text reaches SQL but the names of known columns.
#include "ReportError.h"
#include "SelectionFormula.h"

#include <QSqlDatabase>
#include <QSqlError>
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
    void selectsOnSqlite_data();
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
                                  << "括弧の入れ子が深すぎます。";
    QTest::newRow("over long") << "{TNo} = '" + QString(1000000, u'x') + "'"
                               << "選択式が長すぎます（1000010 文字。1000000 文字までです）。";
    QStringList many;
    for (int i = 0; i <= 30000; ++i)
        many.append(QStringLiteral("{TNo}='%1'").arg(i));
    QTest::newRow("too many values")
        << many.join(QStringLiteral(" OR ")) << "値が多すぎます（30000 個までです）。";
    // AND inside OR inside AND …: every level is a level of parentheses for the engine.
    QString alternating = QStringLiteral("{TNo} = 'A'");
    for (int i = 0; i < 40; ++i)
        alternating = QStringLiteral("{TNo} = 'A' %1 (%2)").arg(i % 2 ? "OR" : "AND", alternating);
    QTest::newRow("alternation too deep for the database")
        << alternating << "AND、OR、NOT と括弧の入れ子が深すぎます（20 段まで）。";
}

void tst_SelectionFormula::rejects()
{
    QFETCH(QString, formula);
    QFETCH(QString, message);
    try {
        SelectionFormula::parse(formula, Source, Columns);
        QFAIL("no error");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("選択式")), qPrintable(error.message()));
        QVERIFY2(error.message().endsWith(message), qPrintable(error.message()));
    }
}

namespace {

QString repeated(int count, const QString &term, const QString &op)
{
    QStringList terms;
    for (int i = 0; i < count; ++i)
        terms.append(term.arg(i));
    return terms.join(op);
}

// AND inside OR inside AND … levels deep around {TNo} = 'A1'; only A1 is selected.
QString alternating(int levels)
{
    QString formula = QStringLiteral("{TNo} = 'A1'");
    for (int i = 0; i < levels; ++i)
        formula = QStringLiteral("{TNo} = 'A1' %1 (%2)").arg(i % 2 ? "OR" : "AND", formula);
    return QStringLiteral("{TNo} = 'A1' AND (%1)").arg(formula);
}

// NOT and OR interleaved levels deep; selects what the engine says it selects.
QString negated(int levels)
{
    QString formula = QStringLiteral("{TNo} = 'A1'");
    for (int i = 0; i < levels; ++i)
        formula = QStringLiteral("NOT ({TNo} = 'Z' OR %1)").arg(formula);
    return formula;
}

} // namespace

// The condition runs as written on the database, however large it is.
void tst_SelectionFormula::selectsOnSqlite_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("found");
    // The quote inside the text selects the rows holding it.
    QTest::newRow("quote, NOT and OR")
        << "{ClName} = 'O''Brien' AND NOT ({TKDate} > #2001/10/24#) OR {TKingaku} = 200"
        << QStringList{"A1", "A2"};
    // A run of NOTs keeps only its parity, whatever its length.
    QTest::newRow("46 NOTs") << QString(QStringLiteral("NOT ")).repeated(46) + "({TNo} = 'A1')"
                             << QStringList{"A1"};
    QTest::newRow("47 NOTs in parentheses")
        << QString(QStringLiteral("NOT (")).repeated(47) + "{TNo} = 'A1'" + QString(47, u')')
        << QStringList{"A2", "A3"};
    QTest::newRow("90 ANDs") << repeated(91, QStringLiteral("{TKingaku} > %1"), " AND ")
                             << QStringList{"A1", "A2", "A3"};
    QTest::newRow("10,000 ORs") << repeated(10000, QStringLiteral("{TNo} = 'X%1'"), " OR ") +
                                       " OR {TNo} = 'A2'"
                                << QStringList{"A2"};
    QTest::newRow("10,000 ANDs") << repeated(10000, QStringLiteral("{TNo} <> 'X%1'"), " AND ") +
                                        " AND {TNo} <> 'A2'"
                                 << QStringList{"A1", "A3"};
    // The deepest nesting the reader lets through runs on the database.
    for (int levels = 1;; ++levels) {
        try {
            SelectionFormula::parse(alternating(levels + 1), Source, Columns);
        } catch (const ReportError &) {
            QTest::newRow("deepest AND/OR nesting accepted")
                << alternating(levels) << QStringList{"A1"};
            break;
        }
    }
    for (int levels = 1;; ++levels) {
        try {
            SelectionFormula::parse(negated(levels + 1), Source, Columns);
        } catch (const ReportError &) {
            QTest::newRow("deepest NOT/OR nesting accepted")
                << negated(levels) << (levels % 2 ? QStringList{"A2", "A3"} : QStringList{"A1"});
            break;
        }
    }
}

void tst_SelectionFormula::selectsOnSqlite()
{
    QFETCH(QString, formula);
    QFETCH(QStringList, found);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("g"));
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
        const SelectionFormula condition = SelectionFormula::parse(formula, Source, Columns);
        QVERIFY(q.prepare(QStringLiteral("SELECT TNo FROM QRYKesai WHERE ") + condition.sql() +
                          QStringLiteral(" ORDER BY TNo")));
        for (const QVariant &v : condition.values())
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QStringList rows;
        while (q.next())
            rows.append(q.value(0).toString());
        QCOMPARE(rows, found);
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("g"));
}

QTEST_GUILESS_MAIN(tst_SelectionFormula)
#include "tst_selectionformula.moc"
