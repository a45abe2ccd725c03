/*
 * Tests the code-list records KivoraKbns and BankClass against the tables of a temporary company.
 * KivoraKbns picks one of five tables by number, while BankClass works on kbn6 whatever number it
 * is given. A typical test inserts rows through the company, drives a freshly connected record
 * object, then reads the outcome back through the company or a second object. Record objects carry
 * state between calls: KCode2 names the row to change, and KCode and KName hold the new values or
 * the search result.
 */
#include "BankClass.h"
#include "DatabaseError.h"
#include "KivoraKbns.h"
#include "TestCompany.h"

#include <QtTest>

#include <memory>

class TestKbns : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test runs the private slots as tests, apart from init, cleanup and those ending in _data,
    // which supply the rows for the slot of the same name. Renaming one half of a pair breaks the
    // link.
    void tableByNumber_data();
    void tableByNumber();
    void numberOutsideListsOpensNoTable();
    void lookUps_data();
    void lookUps();
    void editChangesCodeAndName();
    void editAndDeleteWithUnknownCodeChangeNothing();
    void deleteRemovesOneRow();
    void walkingRsEdListsEveryRowInOrder();
    void bankIgnoresListNumber();
    void bankBalance_data();
    void bankBalance();
    void bankEditRewritesBalance();
    void bankSearchLoadsBalance();

private:
    template <class T> std::unique_ptr<T> connected(qint16 tblNo);
    // Lives for one test run only; record objects take their directory from it, so it must exist
    // before connected() is called.
    std::unique_ptr<TestCompany> m_company;
};

// Qt Test calls this before each test function and again before each data row, so rows inserted
// for one case cannot reach the next.
void TestKbns::init()
{
    m_company = std::make_unique<TestCompany>();
}

void TestKbns::cleanup()
{
    m_company.reset();
}

// The directory and the list number are set before CntDb, since they decide which database and
// table the object works on. The caller owns the result and gets a new object with no fields left
// over from an earlier one.
template <class T> std::unique_ptr<T> TestKbns::connected(qint16 tblNo)
{
    auto k = std::make_unique<T>();
    k->setDirPath(m_company->dirPath());
    k->setKbnTblNo(tblNo);
    k->CntDb();
    return k;
}

void TestKbns::tableByNumber_data()
{
    // Table numbers run one ahead of list numbers, so list 2 is Kbn3. The name comparison is
    // case-sensitive, hence the mix of kbn and Kbn.
    QTest::addColumn<int>("no");
    QTest::addColumn<QString>("table");
    QTest::newRow("0 note kinds") << 0 << "kbn1";
    QTest::newRow("1 purposes") << 1 << "kbn2";
    QTest::newRow("2 note states") << 2 << "Kbn3";
    QTest::newRow("3 accounting") << 3 << "Kbn4";
    QTest::newRow("4 supplier categories") << 4 << "Kbn5";
}

void TestKbns::tableByNumber()
{
    QFETCH(int, no);
    QFETCH(QString, table);
    QCOMPARE(KivoraKbns::tableName(no), table);
    {
        // The inner block destroys the record object before the checks, so they see what Mcsave
        // stored and not what the object holds.
        auto k = connected<KivoraKbns>(qint16(no));
        k->setKCode(QStringLiteral("77"));
        k->setKName(QStringLiteral("テスト区分"));
        k->Mcsave();
    }
    QCOMPARE(
        m_company->scalar(QStringLiteral("SELECT KbnName FROM %1 WHERE KbnCode = '77'").arg(table))
            .toString(),
        QStringLiteral("テスト区分"));
    // Counts the new code across all five tables to prove that it landed in one only. UNION ALL
    // matters: plain UNION would merge equal codes and still give 1 if the row had been written
    // twice.
    QCOMPARE(m_company
                 ->scalar("SELECT count(*) FROM (SELECT KbnCode FROM kbn1 UNION ALL SELECT "
                          "KbnCode FROM kbn2 UNION ALL SELECT KbnCode FROM Kbn3 UNION ALL "
                          "SELECT KbnCode FROM Kbn4 UNION ALL SELECT KbnCode FROM Kbn5) AS q "
                          "WHERE KbnCode = '77'")
                 .toInt(),
             1);
}

void TestKbns::numberOutsideListsOpensNoTable()
{
    // Valid lists are 0 to 4, so -1 and 5 sit just outside both ends. By the numbering pattern 5
    // would lead to kbn6, the bank table, which this class must not open. RsEd still returns an
    // object, but a closed one, and searching or saving throws.
    for (qint16 no : {qint16(-1), qint16(5), qint16(6), qint16(32767)}) {
        auto k = connected<KivoraKbns>(no);
        QVERIFY(k->RsEd());
        QVERIFY(!k->RsEd()->isOpen());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, k->McEDsearch());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, k->Mcsave());
    }
}

void TestKbns::lookUps_data()
{
    // "X" has opposite meanings here: from DispName, or in KCode after a search, it means not
    // found, while DuplicateCodeCheck returns it when the code exists and an empty string when it
    // is free.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<QString>("dispName");
    QTest::addColumn<QString>("duplicate");
    // Kbn4 holds: 1 仕入, 01 ゼロ付き, O'K 引用符, 9 X
    QTest::newRow("found") << "1"
                           << "1"
                           << "仕入"
                           << "X";
    // Codes are compared as text, so a leading zero makes a different code.
    QTest::newRow("01 is not 1") << "01"
                                 << "01"
                                 << "ゼロ付き"
                                 << "X";
    QTest::newRow("missing") << "2"
                             << "X"
                             << "X"
                             << "";
    QTest::newRow("apostrophe") << "O'K"
                                << "O'K"
                                << "引用符"
                                << "X";
    // DispName alone cannot tell this row from a missing one; the searched code "9" and the
    // duplicate result show that it was found.
    QTest::newRow("name X looks missing") << "9"
                                          << "9"
                                          << "X"
                                          << "X";
    // The whole text must be treated as one code. If its quotes ended the SQL literal, the
    // condition would hold for every row and a name would come back.
    QTest::newRow("injection finds nothing") << "1' OR '1'='1"
                                             << "X"
                                             << "X"
                                             << "";
}

void TestKbns::lookUps()
{
    QFETCH(QString, code);
    QFETCH(QString, searched);
    QFETCH(QString, dispName);
    QFETCH(QString, duplicate);
    m_company->exec("INSERT INTO Kbn4 VALUES ('1', '仕入'), ('01', 'ゼロ付き'), "
                    "('O''K', '引用符'), ('9', 'X')");
    QCOMPARE(connected<KivoraKbns>(3)->DispName(code), dispName);
    QCOMPARE(connected<KivoraKbns>(3)->DuplicateCodeCheck(code), duplicate);
    auto k = connected<KivoraKbns>(3);
    k->setKCode(code);
    // Set beforehand to show that a failed search replaces KCode with "X" but leaves KName alone.
    k->setKName(QStringLiteral("前の名前"));
    k->McEDsearch();
    QCOMPARE(k->KCode(), searched);
    QCOMPARE(k->KName(), searched == QLatin1String("X") ? QStringLiteral("前の名前") : dispName);
    // A bank look-up never sees category codes.
    QCOMPARE(connected<BankClass>(3)->DuplicateCodeCheck(code), QString());
}

void TestKbns::editChangesCodeAndName()
{
    m_company->exec("INSERT INTO kbn2 VALUES ('1', '仕入代金'), ('2', '経費')");
    auto k = connected<KivoraKbns>(1);
    // KCode2 locates the existing row and KCode is what it becomes, so code 1 turns into 10. New
    // objects then read the table back, and row 2 must be unchanged.
    k->setKCode2(QStringLiteral("1"));
    k->setKCode(QStringLiteral("10"));
    k->setKName(QStringLiteral("原材料仕入"));
    QVERIFY(k->Mcedit());
    QCOMPARE(connected<KivoraKbns>(1)->DispName(QStringLiteral("1")), QStringLiteral("X"));
    QCOMPARE(connected<KivoraKbns>(1)->DispName(QStringLiteral("10")),
             QStringLiteral("原材料仕入"));
    QCOMPARE(connected<KivoraKbns>(1)->DispName(QStringLiteral("2")), QStringLiteral("経費"));
}

void TestKbns::editAndDeleteWithUnknownCodeChangeNothing()
{
    // Rows of an older book whose code is empty or NULL: an empty KCode2 names none of them.
    m_company->exec("INSERT INTO kbn2 VALUES ('1', '仕入代金'), ('', '空'), (NULL, 'なし')");
    m_company->exec("INSERT INTO kbn6 VALUES ('', '空銀行', 5), (NULL, 'なし銀行', 7)");
    // Full snapshots in rowid order, so a change to any column, or a lost or added row, shows up
    // in the final comparison.
    const auto kbn2 = m_company->rows("SELECT * FROM kbn2 ORDER BY rowid");
    const auto kbn6 = m_company->rows("SELECT * FROM kbn6 ORDER BY rowid");
    // "01" must not match the stored '1', and the empty locator must match neither the '' row nor
    // the NULL row. Edit and delete report this by returning false, not by throwing.
    for (const QString &locator : {QStringLiteral("01"), QString()}) {
        auto k = connected<KivoraKbns>(1);
        k->setKCode2(locator);
        k->setKCode(QStringLiteral("5"));
        QVERIFY(!k->Mcedit());
        auto d = connected<KivoraKbns>(1);
        d->setKCode2(locator);
        QVERIFY(!d->Mcdelete());
        auto b = connected<BankClass>(0);
        b->setKCode2(locator);
        b->setKCode(QStringLiteral("9"));
        QVERIFY(!b->Mcedit());
        auto bd = connected<BankClass>(0);
        bd->setKCode2(locator);
        QVERIFY(!bd->Mcdelete());
    }
    QCOMPARE(m_company->rows("SELECT * FROM kbn2 ORDER BY rowid"), kbn2);
    QCOMPARE(m_company->rows("SELECT * FROM kbn6 ORDER BY rowid"), kbn6);
}

void TestKbns::deleteRemovesOneRow()
{
    // Code 2 is there twice on purpose: one delete takes the earlier row, b, and leaves c.
    m_company->exec("INSERT INTO Kbn5 VALUES ('1', 'a'), ('2', 'b'), ('2', 'c')");
    auto k = connected<KivoraKbns>(4);
    k->setKCode2(QStringLiteral("2"));
    QVERIFY(k->Mcdelete());
    QCOMPARE(m_company->rows("SELECT KbnName FROM Kbn5 ORDER BY rowid"),
             QList<QVariantList>({{"a"}, {"c"}}));
}

void TestKbns::walkingRsEdListsEveryRowInOrder()
{
    // How the screens fill a list: not BOF-and-EOF, move first, read until EOF.
    auto empty = connected<KivoraKbns>(3);
    // An empty list is at both ends at once, which is how a caller recognises it before moving.
    QVERIFY(empty->RsEd()->bof() && empty->RsEd()->eof());

    // Nothing is inserted here: the two rows expected from list 2 come with the new company.
    auto k = connected<KivoraKbns>(2);
    RecordSet *rs = k->RsEd();
    QVERIFY(!(rs->bof() && rs->eof()));
    rs->moveFirst();
    QStringList seen;
    while (!rs->eof()) {
        seen << rs->value(QStringLiteral("KbnCode")).toString() + QLatin1Char(':') +
                    rs->value(QStringLiteral("KbnName")).toString();
        rs->moveNext();
    }
    QCOMPARE(seen, QStringList({"1:未決済", "2:決済済み"}));
}

void TestKbns::bankIgnoresListNumber()
{
    m_company->exec("INSERT INTO kbn6 VALUES ('01', 'みなと銀行', 0)");
    // 99 lies outside the KivoraKbns lists, yet the bank table still opens and finds its row.
    for (qint16 no : {qint16(0), qint16(3), qint16(99)}) {
        auto b = connected<BankClass>(no);
        QVERIFY(b->RsEd()->isOpen());
        QCOMPARE(b->DispName(QStringLiteral("01")), QStringLiteral("みなと銀行"));
    }
}

void TestKbns::bankBalance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("separator") << "1,500" << true << "1500";
    QTest::newRow("plain") << "1500" << true << "1500";
    QTest::newRow("zero") << "0" << true << "0";
    QTest::newRow("not a number keeps old") << "abc" << false << "42";
    QTest::newRow("empty keeps old") << "" << false << "42";
}

void TestKbns::bankBalance()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, readBack);
    // No connection is needed, as only the conversion in the setter and getter is tested. The 42
    // set first makes a refused text visible: "abc" throws and 42 stays, while "1,500" reads back
    // as 1500 without its separator.
    BankClass b;
    QCOMPARE(b.BZan(), QStringLiteral("0"));
    b.setBZan(QStringLiteral("42"));
    if (accepted)
        b.setBZan(text);
    else
        QVERIFY_THROWS_EXCEPTION(ConversionError, b.setBZan(text));
    QCOMPARE(b.BZan(), readBack);
}

void TestKbns::bankEditRewritesBalance()
{
    m_company->exec("INSERT INTO kbn6 VALUES ('01', 'みなと銀行', 5000)");
    auto b = connected<BankClass>(0);
    // The balance is never set on this object, so it still has its starting 0, and Mcedit writes
    // that over the stored 5000 along with the name.
    b->setKCode2(QStringLiteral("01"));
    b->setKCode(QStringLiteral("01"));
    b->setKName(QStringLiteral("みなと銀行 本店"));
    QVERIFY(b->Mcedit());
    QCOMPARE(m_company->rows("SELECT * FROM kbn6"),
             QList<QVariantList>({{"01", "みなと銀行 本店", 0.0}}));
}

void TestKbns::bankSearchLoadsBalance()
{
    // The NULL balance of the second bank must read as "0" although the row is found.
    m_company->exec("INSERT INTO kbn6 VALUES ('01', 'みなと銀行', 1500), ('02', '東都信金', NULL)");
    auto b = connected<BankClass>(0);
    b->setKCode(QStringLiteral("01"));
    b->McEDsearch();
    QCOMPARE(b->BZan(), QStringLiteral("1500"));
    auto empty = connected<BankClass>(0);
    empty->setKCode(QStringLiteral("02"));
    empty->McEDsearch();
    QCOMPARE(empty->KName(), QStringLiteral("東都信金"));
    QCOMPARE(empty->BZan(), QStringLiteral("0"));
    auto missing = connected<BankClass>(0);
    // The 7 shows that a search without a match leaves the balance as it was, just as it leaves
    // the name.
    missing->setBZan(QStringLiteral("7"));
    missing->setKCode(QStringLiteral("03"));
    missing->McEDsearch();
    QCOMPARE(missing->KCode(), QStringLiteral("X"));
    QCOMPARE(missing->BZan(), QStringLiteral("7"));
}

// Supplies main() with no GUI application, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestKbns)
#include "tst_kbns.moc"
