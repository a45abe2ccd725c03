/*
 * Saves records through four record classes with only a code or note number set, then asks the
 * database how it stored the columns left unset; a second test looks up an empty code among rows
 * put in by plain SQL. Each test's _data function supplies its rows, and each row gets a new
 * TestCompany. A record object is given the company's directory before CntDb connects it, and only
 * then is it filled, saved or searched.
 */
#include "BankClass.h"
#include "KivoraClass.h"
#include "KivoraKbns.h"
#include "RecordSet.h"
#include "SireCliantClass.h"
#include "TestCompany.h"

#include <QtTest>

#include <functional>

// An empty text is stored one way (''), and a look-up for an empty code also finds the NULLs
// that books written before that hold.
class TestEmptyTexts : public QObject
{
    Q_OBJECT

private slots:
    void emptyPropertiesAreStoredAsEmptyText_data();
    void emptyPropertiesAreStoredAsEmptyText();
    void emptyCodeFindsBothStoredForms_data();
    void emptyCodeFindsBothStoredForms();
};

using Save = std::function<void(const QString &dirPath)>;

void TestEmptyTexts::emptyPropertiesAreStoredAsEmptyText_data()
{
    QTest::addColumn<Save>("save");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("textColumns");

    // The lambda runs only when the test body calls it with a company's path. It sets nothing but
    // the key, so the columns listed after it are ones no setter touched.
    QTest::newRow("note") << Save([](const QString &dirPath) {
        KivoraClass note;
        note.setDirPath(dirPath);
        note.CntDb();
        note.setKivoraNo(QStringLiteral("100"));
        note.SaveRs();
    }) << "SiteTbl" << QStringList{"TBank", "TTo",      "Tkubun", "TYoto",
                                   "TCond", "TRemarks", "TKeiri"};
    QTest::newRow("supplier") << Save([](const QString &dirPath) {
        SireCliantClass supplier;
        supplier.setDirPath(dirPath);
        supplier.CntDb();
        supplier.setCliantCode(QStringLiteral("9"));
        supplier.SaveRs();
    }) << "SireCliant" << QStringList{"ClName",     "ClPdName",   "ClYomigana", "clAddress1",
                                      "claddress2", "claddress3", "claddress4", "clzip",
                                      "cltel",      "clfax",      "ClSime",     "Clpay"};
    QTest::newRow("category") << Save([](const QString &dirPath) {
        KivoraKbns kbn;
        kbn.setDirPath(dirPath);
        // The table number goes in before CntDb; number 1 is paired here with table kbn2.
        kbn.setKbnTblNo(1);
        kbn.CntDb();
        kbn.setKCode(QStringLiteral("9"));
        kbn.Mcsave();
    }) << "kbn2" << QStringList{"KbnName"};
    QTest::newRow("bank") << Save([](const QString &dirPath) {
        BankClass bank;
        bank.setDirPath(dirPath);
        bank.CntDb();
        bank.setKCode(QStringLiteral("9"));
        bank.Mcsave();
    }) << "kbn6" << QStringList{"KbnName"};
}

void TestEmptyTexts::emptyPropertiesAreStoredAsEmptyText()
{
    QFETCH(Save, save);
    QFETCH(QString, table);
    QFETCH(QStringList, textColumns);
    TestCompany company;
    save(company.dirPath());
    for (const QString &column : textColumns) {
        // The server's column is text whatever it holds: there, a NULL is what would show.
        const QString kind =
            company.onServer() ? QStringLiteral("CASE WHEN %1 IS NULL THEN 'null' ELSE 'text' END")
                               : QStringLiteral("group_concat(DISTINCT typeof(%1))");
        // The highest rowid picks the row just saved. The column goes into kind first, then the
        // two-argument arg fills the rest in one pass: for TBank in SiteTbl the embedded engine
        // runs SELECT group_concat(DISTINCT typeof(TBank)) FROM SiteTbl on that row, giving "text"
        // or, for a NULL, "null".
        const QVariant kinds = company.scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid = (SELECT max(rowid) FROM %2)")
                .arg(kind.arg(column), table));
        // The first failing column ends the row, so the message names it.
        QVERIFY2(kinds.toString() == QLatin1String("text"),
                 qPrintable(column + QStringLiteral(": ") + kinds.toString()));
    }
}

void TestEmptyTexts::emptyCodeFindsBothStoredForms_data()
{
    QTest::addColumn<QVariant>("stored");
    // A typed QVariant without a value binds as SQL NULL, while the next row's "" is a real,
    // zero-length text.
    QTest::newRow("NULL of an older book") << QVariant(QMetaType(QMetaType::QString));
    QTest::newRow("empty text") << QVariant(QStringLiteral(""));
}

void TestEmptyTexts::emptyCodeFindsBothStoredForms()
{
    QFETCH(QVariant, stored);
    TestCompany company;
    // A row with a code, so that a look-up matching just any row would stop here and show 'seven'.
    company.exec(QStringLiteral("INSERT INTO kbn2 (KbnCode, KbnName) VALUES ('7', 'seven')"));
    company.exec(QStringLiteral("INSERT INTO kbn2 (KbnCode, KbnName) VALUES (?, 'nameless')"),
                 {stored});

    KivoraKbns kbn;
    kbn.setDirPath(company.dirPath());
    kbn.setKbnTblNo(1);
    kbn.CntDb();
    // "X" is the answer for a code already present.
    QCOMPARE(kbn.DuplicateCodeCheck(QString()), QStringLiteral("X"));

    // A statement cursor compares the same way.
    RecordSet rs;
    rs.openQuery(company.connection(), QStringLiteral("SELECT KbnCode, KbnName FROM kbn2"));
    QVERIFY(rs.find(QStringLiteral("KbnCode"), QString()));
    QCOMPARE(rs.value(QStringLiteral("KbnName")).toString(), QStringLiteral("nameless"));
}

QTEST_GUILESS_MAIN(TestEmptyTexts)
#include "tst_emptytexts.moc"
