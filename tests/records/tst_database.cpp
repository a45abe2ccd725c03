#include "Connection.h"
#include "DatabaseError.h"
#include "KivoraClass.h"
#include "KivoraKbns.h"
#include "RecordSet.h"
#include "Schema.h"
#include "TestCompany.h"

#include <QFile>
#include <QSqlRecord>
#include <QtTest>

#include <unistd.h>

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void fileNameIsFolderTextFollowedByName_data();
    void fileNameIsFolderTextFollowedByName();
    void unusableDatabaseNamesFileAndCause_data();
    void unusableDatabaseNamesFileAndCause();
    void readOnlyFileRefusesWritesAndKeepsRows();
    void lockedDatabaseFailsWriteWithoutHalfWriting();
    void openingNeverCreatesAFile();
    void foldersWithUnusualCharactersWork_data();
    void foldersWithUnusualCharactersWork();
    void viewColumnsFollowContract();
    void viewsKeepEveryNoteOnce();
    void recordSetWalksAcrossPagesAndFindsFromCurrentRow();
    void recordSetStatementIsReadOnly();
};

void TestDatabase::fileNameIsFolderTextFollowedByName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::newRow("trailing separator") << "/data/kivora/"
                                        << "/data/kivora/dbKivora.mdb";
    QTest::newRow("no separator is added") << "/data/kivora"
                                           << "/data/kivoradbKivora.mdb";
    QTest::newRow("empty folder: working directory") << ""
                                                     << "dbKivora.mdb";
}

void TestDatabase::fileNameIsFolderTextFollowedByName()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QCOMPARE(Connection::databaseFileName(folder), file);
}

void TestDatabase::unusableDatabaseNamesFileAndCause_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing file") << "missing"
                                  << "見つかりません";
    QTest::newRow("folder instead of file") << "folder"
                                            << "フォルダー";
    QTest::newRow("text file") << "text"
                               << "not a database";
    QTest::newRow("empty file has no tables") << "empty"
                                              << "no such table";
    QTest::newRow("table missing") << "no-table"
                                   << "no such table";
}

void TestDatabase::unusableDatabaseNamesFileAndCause()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString dirPath = dir.path() + QLatin1Char('/');
    const QString file = Connection::databaseFileName(dirPath);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    } else if (kind == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("これはデータベースではありません。\nnot a database at all, just some text\n");
    } else if (kind == QLatin1String("empty")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("no-table")) {
        Connection c;
        c.createFile(file);
        Schema::create(c);
        c.exec(QStringLiteral("DROP VIEW QRYKivora"));
        c.exec(QStringLiteral("DROP VIEW QRYKesai"));
        c.exec(QStringLiteral("DROP TABLE SiteTbl"));
        QCOMPARE(Schema::missingObjects(c), QStringList({"SiteTbl", "QRYKivora", "QRYKesai"}));
    }
    KivoraClass note;
    note.setDirPath(dirPath);
    try {
        note.CntDb();
        QFAIL("CntDb accepted an unusable database");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.fileName(), file);
        QVERIFY2(e.cause().contains(cause, Qt::CaseInsensitive), qPrintable(e.cause()));
        QVERIFY(e.message().contains(file));
        QVERIFY(e.message().contains(e.cause()));
    }
    // Nothing was made where nothing was.
    if (kind == QLatin1String("missing"))
        QVERIFY(!QFile::exists(file));
}

void TestDatabase::readOnlyFileRefusesWritesAndKeepsRows()
{
    TestCompany company;
    company.addNote(QStringLiteral("100"));
    company.connection().close();
    QFile::setPermissions(company.fileName(), QFile::ReadOwner | QFile::ReadGroup);
    KivoraClass note;
    note.setDirPath(company.dirPath());
    note.CntDb();
    note.setKivoraNo2(QStringLiteral("100"));
    note.setJyotai(QStringLiteral("2"));
    try {
        (void)note.EditRsJ();
        QFAIL("a read-only database took a write");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.fileName(), company.fileName());
        QVERIFY2(e.cause().contains(QLatin1String("readonly")), qPrintable(e.cause()));
    }
    QFile::setPermissions(company.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    Connection check;
    check.open(company.dirPath());
    QSqlQuery q = check.exec(QStringLiteral("SELECT TCond FROM SiteTbl"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("1"));
}

void TestDatabase::lockedDatabaseFailsWriteWithoutHalfWriting()
{
    TestCompany company;
    company.addNote(QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("2002-03-01"));
    company.addNote(QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("2002-03-02"));
    // Another program holds the write lock for longer than the busy timeout.
    Connection other;
    other.open(company.dirPath());
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    KivoraClass note;
    note.setDirPath(company.dirPath());
    try {
        note.CntDb();
        note.setKivoraKDate(QStringLiteral("2002/03/15"));
        note.HenkoJ();
        QFAIL("HenkoJ wrote through an exclusive lock");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.cause().contains(QLatin1String("locked")), qPrintable(e.cause()));
        QCOMPARE(e.fileName(), company.fileName());
    }
    other.exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(company.scalar("SELECT count(*) FROM SiteTbl WHERE TCond = '1'").toInt(), 2);
}

void TestDatabase::openingNeverCreatesAFile()
{
    QTemporaryDir dir;
    Connection c;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c.open(dir.path() + QStringLiteral("/nowhere/")));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/nowhere/dbKivora.mdb")));
    QVERIFY(!c.isOpen());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c.createFile(QFINDTESTDATA("tst_database.cpp")));
}

void TestDatabase::foldersWithUnusualCharactersWork_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("japanese") << "支払手形 データ";
    QTest::newRow("uri characters") << "a#b?c%20d&e=f";
    QTest::newRow("apostrophe and comma") << "O'Brien, 経理";
}

void TestDatabase::foldersWithUnusualCharactersWork()
{
    QFETCH(QString, folder);
    TestCompany company(folder);
    company.addNote(QStringLiteral("7"));
    KivoraClass note;
    note.setDirPath(company.dirPath());
    note.CntDb();
    QCOMPARE(note.KivoraBangoCheck(QStringLiteral("7")), QStringLiteral("X"));
    // The file opened is the one in that folder, not some other name the URI made.
    QCOMPARE(QDir(company.tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{folder});
}

void TestDatabase::viewColumnsFollowContract()
{
    TestCompany company;
    auto columns = [&company](const char *view) {
        QStringList names;
        for (const QVariantList &row :
             company.rows(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(view))))
            names.append(row.at(1).toString());
        return names;
    };
    QCOMPARE(columns("QRYKivora"), Schema::notesViewColumns());
    QCOMPARE(columns("QRYKesai"), Schema::settlementViewColumns());
    QCOMPARE(Schema::settlementViewColumns(),
             QStringList({"TNo", "ClName", "TKingaku", "Ginko", "KbnName", "TKDate"}));
    QCOMPARE(Schema::notesViewColumns().mid(0, 11),
             QStringList({"TNo", "TFDate", "TKDate", "TBank", "TTo", "TKingaku", "TKubun", "TYoto",
                          "TCond", "TRemarks", "TKeiri"}));
    QCOMPARE(Schema::notesViewColumns().mid(11), QStringList({"ClName", "Ginko"}));
    QVERIFY(Schema::missingObjects(company.connection()).isEmpty());
    Schema::verify(company.connection());
}

void TestDatabase::viewsKeepEveryNoteOnce()
{
    TestCompany company;
    company.exec("INSERT INTO kbn6 VALUES ('01', 'みなと銀行 本店', 0)");
    company.exec("INSERT INTO SireCliant (ClCode, ClName) VALUES ('1001', '北辰鋼材')");
    // A second supplier under the same code must not double the note.
    company.exec("INSERT INTO SireCliant (ClCode, ClName) VALUES ('1001', '別名')");
    company.addNote(QStringLiteral("A1"), QStringLiteral("2"));
    company.exec("INSERT INTO SiteTbl (TNo, TKDate, TBank, TTo, TKingaku, TCond) "
                 "VALUES ('A2', '2002-03-16', '99', '9999', 5000, '7')");

    const auto kivora = company.rows("SELECT TNo, ClName, Ginko FROM QRYKivora ORDER BY TNo");
    QCOMPARE(kivora.size(), 2);
    QCOMPARE(kivora.at(0), QVariantList({"A1", "北辰鋼材", "みなと銀行 本店"}));
    QCOMPARE(kivora.at(1), QVariantList({"A2", "", ""}));

    const auto kesai = company.rows("SELECT * FROM QRYKesai ORDER BY TNo");
    QCOMPARE(kesai.size(), 2);
    QCOMPARE(kesai.at(0), QVariantList({"A1", "北辰鋼材", 10000.0, "みなと銀行 本店", "決済済み",
                                        "2002-03-15"}));
    QCOMPARE(kesai.at(1), QVariantList({"A2", "", 5000.0, "", "", "2002-03-16"}));
}

void TestDatabase::recordSetWalksAcrossPagesAndFindsFromCurrentRow()
{
    TestCompany company;
    {
        Transaction t(company.connection());
        for (int i = 0; i < 600; ++i)
            company.exec("INSERT INTO Kbn4 VALUES (?, ?)",
                         {QString::number(i % 300), QStringLiteral("区分%1").arg(i)});
        t.commit();
    }
    Connection c;
    c.open(company.dirPath());
    RecordSet rs;
    rs.openTable(c, QStringLiteral("kbn4")); // names are matched without regard to case
    QVERIFY(!rs.bof() && !rs.eof());
    QCOMPARE(rs.recordCount(), 600);
    int n = 0;
    while (!rs.eof()) {
        QCOMPARE(rs.value(QStringLiteral("kbnname")).toString(), QStringLiteral("区分%1").arg(n));
        rs.moveNext();
        ++n;
    }
    QCOMPARE(n, 600);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, rs.moveNext());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, rs.value(QStringLiteral("KbnName")));

    // Finds run forward from the current row: the second "5" is found after the first.
    rs.moveFirst();
    QVERIFY(rs.find(QStringLiteral("KbnCode"), QStringLiteral("5")));
    QCOMPARE(rs.value(QStringLiteral("KbnName")).toString(), QStringLiteral("区分5"));
    rs.moveNext();
    QVERIFY(rs.find(QStringLiteral("KbnCode"), QStringLiteral("5")));
    QCOMPARE(rs.value(QStringLiteral("KbnName")).toString(), QStringLiteral("区分305"));
    rs.moveNext();
    QVERIFY(!rs.find(QStringLiteral("KbnCode"), QStringLiteral("5")));
    QVERIFY(rs.eof());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, rs.value(QStringLiteral("NoSuchField")));
}

void TestDatabase::recordSetStatementIsReadOnly()
{
    TestCompany company;
    company.addNote(QStringLiteral("1"));
    company.addNote(QStringLiteral("2"));
    Connection c;
    c.open(company.dirPath());
    RecordSet rs;
    rs.openQuery(c, QStringLiteral("SELECT * FROM QRYKivora WHERE TNo = ?"), {QStringLiteral("2")});
    QCOMPARE(rs.recordCount(), 1);
    QCOMPARE(rs.value(QStringLiteral("tno")).toString(), QStringLiteral("2"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, rs.addNew());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, rs.deleteCurrent());
    rs.moveNext();
    QVERIFY(rs.eof());
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
