// The book's layout version: a new book is of the current version; an older one is upgraded
// in one transaction without changing anything it held; a later one is refused. What version 2
// adds: the electronic kind (never under a code in use), the stamp duty of the kind view, the
// marks of the record classes, the company's settings, and the upgrade after today's backup.
#include "Backup.h"
#include "BookSettings.h"
#include "BookUpgrade.h"
#include "DatabaseError.h"
#include "KivoraKbns.h"
#include "NoteRules.h"
#include "SireCliantClass.h"
#include "TestCompany.h"

#include <QtTest>

#include <memory>

class TestSchemaVersion : public QObject
{
    Q_OBJECT

private slots:
    void newBookIsOfTheCurrentVersion();
    void upgradeKeepsWhatTheBookHeld();
    void failingUpgradeLeavesTheBookOld();
    void stampDutyListReadsOneIndex();
    void electronicKindNeverTakesACodeInUse_data();
    void electronicKindNeverTakesACodeInUse();
    void laterOrUnreadableVersion_data();
    void laterOrUnreadableVersion();
    void contractOfTheVersion_data();
    void contractOfTheVersion();
    void kindViewChargesTheDutyOfTheRule();
    void recordClassesReadAndWriteTheMarks_data();
    void recordClassesReadAndWriteTheMarks();
    void settings_data();
    void settings();
    void upgradeOnOpeningForWriting_data();
    void upgradeOnOpeningForWriting();

private:
    // A version 1 book with a little of everything, as books made so far hold it.
    static void fill(TestCompany &company);
    // Every row of the tables and views of version 1, by their version 1 columns.
    static QStringList snapshot(TestCompany &company);
};

namespace {
const QStringList Version1Tables = {"SiteTbl", "kbn1",      "kbn2",    "Kbn3",
                                    "Kbn4",    "Kbn5",      "kbn6",    "SireCliant",
                                    "TMPTbl",  "QRYKivora", "QRYKesai"};
const QStringList Version1Columns = {
    "TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TYoto, TCond, TRemarks, TKeiri",
    "KbnCode, KbnName",
    "KbnCode, KbnName",
    "KbnCode, KbnName",
    "KbnCode, KbnName",
    "KbnCode, KbnName",
    "KbnCode, KbnName, KbnZan",
    "ClCode, ClName, ClPdName, ClYomigana, clAddress1, claddress2, claddress3, claddress4, "
    "clzip, cltel, clfax, ClSime, ClZan, Clpay, ClTokuiKbn",
    "F1, F2, F3, F4, F5, F6, F7",
    "*",
    "*"};
} // namespace

void TestSchemaVersion::fill(TestCompany &company)
{
    company.exec("INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES ('01', 'みなと銀行', 0),"
                 " ('02', '東都信金', 1500)");
    company.exec("INSERT INTO SireCliant (ClCode, ClName, ClZan, ClTokuiKbn) VALUES"
                 " ('1001', '北辰鋼材', 0, 1), ('1002', '青葉精工', 250, 2)");
    company.exec("INSERT INTO Kbn4 (KbnCode, KbnName) VALUES ('3', '設備')");
    company.exec("INSERT INTO TMPTbl (F1, F2) VALUES ('2002/01/10', '100')");
    company.addNote("100", "1", "2002-03-15", 1500000);
    company.addNote("101", "2", "2002-02-15", 99999);
    company.addNote("102", "1", "", 250000);
}

QStringList TestSchemaVersion::snapshot(TestCompany &company)
{
    QStringList rows;
    for (int i = 0; i < Version1Tables.size(); ++i) {
        const QString &table = Version1Tables.at(i);
        const bool view = table.startsWith(QLatin1String("QRY"));
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                .arg(Version1Columns.at(i), table,
                                     view ? QStringLiteral("TNo") : QStringLiteral("rowid"));
        for (const QVariantList &row : company.rows(sql)) {
            QStringList cells;
            for (const QVariant &v : row)
                cells.append(v.isNull() ? QStringLiteral("<null>") : v.toString());
            rows.append(table + QLatin1Char(':') + cells.join(QLatin1Char('|')));
        }
    }
    return rows;
}

void TestSchemaVersion::newBookIsOfTheCurrentVersion()
{
    TestCompany company;
    QCOMPARE(Schema::version(company.connection()), Schema::CurrentVersion);
    QCOMPARE(company.rows("SELECT InfoKey, InfoValue FROM KvInfo ORDER BY InfoKey"),
             QList<QVariantList>({{"ClearingEndDate", "2027-04-01"},
                                  {"SchemaVersion", QString::number(Schema::CurrentVersion)}}));
    QCOMPARE(
        company.rows("SELECT KbnCode, KbnName, KbnDensai FROM kbn1 ORDER BY rowid"),
        QList<QVariantList>(
            {{"1", "約束手形", 0}, {"2", "為替手形", 0}, {"3", "電子記録債権（でんさい）", 1}}));
    QVERIFY(Schema::missingParts(company.connection()).isEmpty());
    Schema::verify(company.connection());
    // Nothing to do on a book that is up to date.
    QCOMPARE(Schema::upgrade(company.connection()), Schema::CurrentVersion);
    QCOMPARE(company.scalar("SELECT count(*) FROM kbn1").toInt(), 3);
}

void TestSchemaVersion::upgradeKeepsWhatTheBookHeld()
{
    TestCompany company(QStringLiteral("会社"), 1);
    fill(company);
    QCOMPARE(Schema::version(company.connection()), 1);
    Schema::verify(company.connection());
    const QStringList before = snapshot(company);

    QCOMPARE(Schema::upgrade(company.connection()), 1);
    QCOMPARE(Schema::version(company.connection()), Schema::CurrentVersion);
    Schema::verify(company.connection());
    // Every row of version 1 reads as before (the electronic kind is a new row).
    QStringList after = snapshot(company);
    QVERIFY(after.removeOne(QStringLiteral("kbn1:3|電子記録債権（でんさい）")));
    QCOMPARE(after, before);
    // The new columns hold their default on the rows the book had.
    QCOMPARE(company.scalar("SELECT count(*) FROM SiteTbl WHERE TStampKbn = 0").toInt(), 3);
    QCOMPARE(company.scalar("SELECT count(*) FROM SireCliant WHERE ClTorite = 0").toInt(), 2);
    QCOMPARE(company.scalar("SELECT KbnDensai FROM kbn1 WHERE KbnCode = '1'").toInt(), 0);
    // Once only.
    QCOMPARE(Schema::upgrade(company.connection()), Schema::CurrentVersion);
    QCOMPARE(company.scalar("SELECT count(*) FROM kbn1").toInt(), 3);
}

// Version 3 puts the issue-date index of version 2 aside for one that holds every column the
// stamp duty list reads: a day of issue dates is sorted by note number from the index alone.
void TestSchemaVersion::stampDutyListReadsOneIndex()
{
    TestCompany company(QStringLiteral("会社"), 2);
    company.exec("INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TCond)"
                 " VALUES ('A10', '2026-03-02', '2026-06-01', '01', '1001', 500000, '1', '1'),"
                 " ('A9', '2026-03-02', '2026-06-01', '01', '1001', 2500000, '1', '1'),"
                 " ('A1', '2026-04-01', '2026-07-01', '01', '1001', 300000, '1', '1')");
    QCOMPARE(Schema::upgrade(company.connection()), 2);
    QCOMPARE(company.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND"
                          " name LIKE 'SiteTbl_TFDate%'"),
             QList<QVariantList>({{"SiteTbl_TFDate_TNo"}}));
    Schema::verify(company.connection());
    const QString list = QStringLiteral(
        "SELECT TFDate, TNo, ClName, Ginko, TKDate, TKubun, TKingaku, TInshi FROM QRYTegata"
        " WHERE TFDate >= '2026-03-01' AND TFDate <= '2026-03-31' AND KbnDensai = 0"
        " ORDER BY TFDate, TNo COLLATE kivora_natural");
    QCOMPARE(company.rows(list),
             QList<QVariantList>({{"2026-03-02", "A9", "", "", "2026-06-01", "1", 2500000, 600},
                                  {"2026-03-02", "A10", "", "", "2026-06-01", "1", 500000, 200}}));
    const auto plan = company.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + list);
    QStringList steps;
    for (const QVariantList &row : plan)
        steps.append(row.last().toString());
    QVERIFY2(steps.contains(QStringLiteral("SEARCH s USING COVERING INDEX SiteTbl_TFDate_TNo"
                                           " (TFDate>? AND TFDate<?)")),
             qPrintable(steps.join(u'\n')));
}

// A step that fails part way (here an index the book already has under the new name) takes
// back every step before it.
void TestSchemaVersion::failingUpgradeLeavesTheBookOld()
{
    TestCompany company(QStringLiteral("会社"), 1);
    fill(company);
    company.exec("CREATE INDEX SiteTbl_TFDate ON SiteTbl (TFDate)");
    const QStringList before = snapshot(company);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, Schema::upgrade(company.connection()));
    QCOMPARE(Schema::version(company.connection()), 1);
    QCOMPARE(company.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'KvInfo'").toInt(), 0);
    const auto columns = company.rows("PRAGMA table_info(kbn1)");
    QCOMPARE(columns.size(), 2);
    QCOMPARE(snapshot(company), before);
}

void TestSchemaVersion::electronicKindNeverTakesACodeInUse_data()
{
    QTest::addColumn<QStringList>("kinds"); // code=name
    QTest::addColumn<QStringList>("noteKinds");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<int>("kindCount");
    QTest::newRow("a company of two kinds")
        << QStringList{} << QStringList{"1", "2"} << QStringList{"3"} << 3;
    QTest::newRow("3 is a kind") << QStringList{"3=小切手"} << QStringList{} << QStringList{"4"}
                                 << 4;
    QTest::newRow("3 written as 03")
        << QStringList{"03=小切手"} << QStringList{} << QStringList{"4"} << 4;
    QTest::newRow("3 only on notes of a deleted kind")
        << QStringList{} << QStringList{"1", "3"} << QStringList{"4"} << 3;
    QTest::newRow("3 and 4 taken, letters beside")
        << QStringList{"3=小切手", "A=その他"} << QStringList{"4"} << QStringList{"5"} << 5;
    QTest::newRow("a kind already kept for でんさい")
        << QStringList{"7=でんさい"} << QStringList{"7"} << QStringList{"7"} << 3;
    QTest::newRow("two kinds named 電子記録債権")
        << QStringList{"8=電子記録債権（A銀行）", "9=電子記録債権（B銀行）"} << QStringList{}
        << QStringList{"8", "9"} << 4;
}

void TestSchemaVersion::electronicKindNeverTakesACodeInUse()
{
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, noteKinds);
    QFETCH(QStringList, marked);
    QFETCH(int, kindCount);
    TestCompany company(QStringLiteral("会社"), 1);
    for (const QString &kind : kinds)
        company.exec("INSERT INTO kbn1 (KbnCode, KbnName) VALUES (?, ?)",
                     {kind.section('=', 0, 0), kind.section('=', 1)});
    for (const QString &kind : noteKinds)
        company.exec("INSERT INTO SiteTbl (TNo, Tkubun) VALUES (?, ?)", {"N" + kind, kind});
    Schema::upgrade(company.connection());
    QStringList found;
    for (const QVariantList &row :
         company.rows("SELECT KbnCode FROM kbn1 WHERE KbnDensai = 1 ORDER BY rowid"))
        found.append(row.at(0).toString());
    QCOMPARE(found, marked);
    QCOMPARE(company.scalar("SELECT count(*) FROM kbn1").toInt(), kindCount);
    // No note changed its kind: those of kind 3 are still paper.
    QCOMPARE(company
                 .scalar("SELECT count(*) FROM QRYTegata WHERE KbnDensai = 1 AND TKubun <> ?",
                         {marked.value(0)})
                 .toInt(),
             0);
}

void TestSchemaVersion::laterOrUnreadableVersion_data()
{
    QTest::addColumn<QString>("recorded"); // empty: no row
    QTest::addColumn<int>("kind");
    QTest::newRow("the next version")
        << QString::number(Schema::CurrentVersion + 1) << int(DatabaseError::Kind::NewerVersion);
    QTest::newRow("version 10") << "10" << int(DatabaseError::Kind::NewerVersion);
    QTest::newRow("not a number") << "二" << int(DatabaseError::Kind::Damaged);
    QTest::newRow("version 1 recorded") << "1" << int(DatabaseError::Kind::Damaged);
    QTest::newRow("no version row") << "" << int(DatabaseError::Kind::Damaged);
}

void TestSchemaVersion::laterOrUnreadableVersion()
{
    QFETCH(QString, recorded);
    QFETCH(int, kind);
    TestCompany company;
    if (recorded.isEmpty())
        company.exec("DELETE FROM KvInfo WHERE InfoKey = 'SchemaVersion'");
    else
        company.exec("UPDATE KvInfo SET InfoValue = ? WHERE InfoKey = 'SchemaVersion'", {recorded});
    const auto check = [&](const std::function<void()> &step) {
        try {
            step();
            QFAIL("accepted");
        } catch (const DatabaseError &e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY(e.message().contains(company.fileName()));
            if (kind == int(DatabaseError::Kind::NewerVersion)) {
                QVERIFY2(e.message().contains(QStringLiteral("新しい版のKivoraを使ってください")),
                         qPrintable(e.message()));
                QVERIFY2(e.detail().contains(QStringLiteral("版") + recorded),
                         qPrintable(e.detail()));
            }
        }
    };
    check([&] { Schema::verify(company.connection()); });
    check([&] { Schema::upgrade(company.connection()); });
    // Refused before anything was written.
    QCOMPARE(company.scalar("SELECT count(*) FROM kbn1").toInt(), 3);
}

void TestSchemaVersion::contractOfTheVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("version 1 as made") << 1 << QStringList{} << QStringList{};
    QTest::newRow("version 2 as made") << 2 << QStringList{} << QStringList{};
    QTest::newRow("supplier mark gone")
        << 2 << QStringList{"ALTER TABLE SireCliant DROP COLUMN ClTorite"}
        << QStringList{"SireCliant.ClTorite"};
    QTest::newRow("kind view and kind mark gone")
        << 2 << QStringList{"DROP VIEW QRYTegata", "ALTER TABLE kbn1 DROP COLUMN KbnDensai"}
        << QStringList{"QRYTegata", "kbn1.KbnDensai"};
    QTest::newRow("settings table gone, version 1 again")
        << 2 << QStringList{"DROP TABLE KvInfo"} << QStringList{};
}

void TestSchemaVersion::contractOfTheVersion()
{
    QFETCH(int, version);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, missing);
    TestCompany company(QStringLiteral("会社"), version);
    for (const QString &sql : statements)
        company.exec(sql);
    const QStringList found = Schema::missingParts(company.connection());
    QVERIFY2(found == missing, qPrintable(found.join(QLatin1Char('|'))));
    if (missing.isEmpty()) {
        Schema::verify(company.connection());
    } else {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Schema::verify(company.connection()));
    }
}

// The view's duty and the rule's agree at every bound, for paper, flat-rate and electronic
// notes alike, and for a note whose kind is not in the list.
void TestSchemaVersion::kindViewChargesTheDutyOfTheRule()
{
    TestCompany company;
    const double bounds[] = {0,         99999,     100000,    1000000,   2000000,  3000000,
                             5000000,   10000000,  20000000,  30000000,  50000000, 100000000,
                             200000000, 300000000, 500000000, 1000000000};
    struct Case
    {
        QString no;
        double amount;
        bool flat;
        bool electronic;
    };
    QList<Case> cases;
    for (double bound : bounds) {
        for (double amount : {bound, bound + 1}) {
            for (int variant = 0; variant < 4; ++variant) {
                const Case c{QStringLiteral("N%1").arg(cases.size()), amount, variant == 1,
                             variant == 2};
                // Variant 3: a kind the list lacks counts as paper.
                const QString kind = c.electronic ? "3" : variant == 3 ? "9" : "1";
                company.exec("INSERT INTO SiteTbl (TNo, TKingaku, Tkubun, TStampKbn) "
                             "VALUES (?, ?, ?, ?)",
                             {c.no, c.amount, kind, c.flat ? 1 : 0});
                cases.append(c);
            }
        }
    }
    for (const Case &c : cases) {
        const qint64 duty =
            company.scalar("SELECT TInshi FROM QRYTegata WHERE TNo = ?", {c.no}).toLongLong();
        QVERIFY2(duty == NoteRules::stampDuty(c.amount, c.flat, c.electronic),
                 qPrintable(QStringLiteral("%1 %2 flat %3 electronic %4: %5")
                                .arg(c.no)
                                .arg(c.amount, 0, 'f', 0)
                                .arg(c.flat)
                                .arg(c.electronic)
                                .arg(duty)));
    }
    // A note without an amount owes nothing.
    company.exec("INSERT INTO SiteTbl (TNo, Tkubun) VALUES ('NULL', '1')");
    QCOMPARE(company.scalar("SELECT TInshi FROM QRYTegata WHERE TNo = 'NULL'").toInt(), 0);
    // A kind code listed twice: every note still once, with the first row's mark.
    company.exec("INSERT INTO kbn1 (KbnCode, KbnName, KbnDensai) VALUES ('1', '重複', 1)");
    QCOMPARE(company.scalar("SELECT count(*) FROM QRYTegata").toInt(), cases.size() + 1);
    QCOMPARE(company
                 .scalar("SELECT count(*) FROM QRYTegata WHERE TKubun = '1' AND "
                         "KbnDensai = 1")
                 .toInt(),
             0);
}

void TestSchemaVersion::recordClassesReadAndWriteTheMarks_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 2") << 2;
    QTest::newRow("version 1: no marks, no failure") << 1;
}

void TestSchemaVersion::recordClassesReadAndWriteTheMarks()
{
    QFETCH(int, version);
    TestCompany company(QStringLiteral("会社"), version);
    const bool marks = version >= 2;
    const auto kinds = [&company](qint16 list) {
        auto k = std::make_unique<KivoraKbns>();
        k->setDirPath(company.dirPath());
        k->setKbnTblNo(list);
        k->CntDb();
        return k;
    };
    {
        auto k = kinds(0);
        QCOMPARE(k->HasDensai(), marks);
        k->setKCode("5");
        k->setKName("でんさい（B銀行）");
        k->setDensai(true);
        k->Mcsave();
    }
    {
        auto k = kinds(0);
        k->setKCode("5");
        k->McEDsearch();
        QCOMPARE(k->KName(), QStringLiteral("でんさい（B銀行）"));
        QCOMPARE(k->Densai(), marks);
        // Correcting without the mark takes it away.
        auto e = kinds(0);
        e->setKCode2("5");
        e->setKCode("5");
        e->setKName("でんさい（B銀行）");
        e->setDensai(false);
        QVERIFY(e->Mcedit());
    }
    if (marks)
        QCOMPARE(company.scalar("SELECT KbnDensai FROM kbn1 WHERE KbnCode = '5'").toInt(), 0);
    // Only the note kinds carry the mark.
    QVERIFY(!kinds(1)->HasDensai());

    {
        SireCliantClass s;
        s.setDirPath(company.dirPath());
        s.CntDb();
        QCOMPARE(s.HasTorite(), marks);
        s.setCliantCode("2001");
        s.setCliantname("小林製作所");
        s.setCliantTorite(true);
        s.SaveRs();
    }
    if (marks)
        QCOMPARE(company.scalar("SELECT ClTorite FROM SireCliant WHERE ClCode = '2001'").toInt(),
                 1);
    SireCliantClass s;
    s.setDirPath(company.dirPath());
    s.CntDb();
    s.setCliantCode("2001");
    s.SearchRs();
    QCOMPARE(s.Cliantname(), QStringLiteral("小林製作所"));
    QCOMPARE(s.CliantTorite(), marks);
}

void TestSchemaVersion::settings_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::newRow("ISO date") << 2 << "ClearingEndDate"
                              << "2027-09-30"
                              << "2027-09-30";
    QTest::newRow("slashes") << 2 << "ClearingEndDate"
                             << "2027/10/01"
                             << "2027-10-01";
    QTest::newRow("key in other case") << 2 << "clearingenddate"
                                       << "2027-05-06"
                                       << "2027-05-06";
    QTest::newRow("no date") << 2 << "ClearingEndDate"
                             << "2027-02-30"
                             << "";
    QTest::newRow("unknown setting") << 2 << "SchemaVersion"
                                     << "3"
                                     << "";
    QTest::newRow("version 1 book") << 1 << "ClearingEndDate"
                                    << "2027-09-30"
                                    << "";
}

void TestSchemaVersion::settings()
{
    QFETCH(int, version);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestCompany company(QStringLiteral("会社"), version);
    // A book of any version reads the default until one is set.
    QCOMPARE(BookSettings::clearingEndDate(company.connection()), QDate(2027, 4, 1));
    try {
        BookSettings::setValue(company.connection(), key, typed);
        QVERIFY2(!stored.isEmpty(), "accepted");
        QCOMPARE(BookSettings::value(company.connection(), key), stored);
        QCOMPARE(BookSettings::clearingEndDate(company.connection()),
                 QDate::fromString(stored, Qt::ISODate));
    } catch (const ConversionError &e) {
        QVERIFY2(stored.isEmpty(), qPrintable(e.message()));
        QVERIFY(e.message().contains(typed == "3" ? key : typed));
    } catch (const DatabaseError &e) {
        QVERIFY2(stored.isEmpty() && version == 1, qPrintable(e.message()));
    }
    QCOMPARE(Schema::version(company.connection()), version);
    if (stored.isEmpty())
        QCOMPARE(BookSettings::clearingEndDate(company.connection()), QDate(2027, 4, 1));
}

void TestSchemaVersion::upgradeOnOpeningForWriting_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("backups");
    const int current = Schema::CurrentVersion;
    QTest::newRow("older, writable: backed up, then upgraded") << 1 << false << current << 1;
    QTest::newRow("version 2, writable: backed up, then upgraded") << 2 << false << current << 1;
    QTest::newRow("older, read-only: left as it is") << 1 << true << 1 << 0;
    QTest::newRow("current: nothing to do") << current << false << current << 0;
}

void TestSchemaVersion::upgradeOnOpeningForWriting()
{
    QFETCH(int, version);
    QFETCH(bool, readOnly);
    QFETCH(int, after);
    QFETCH(int, backups);
    TestCompany company(QStringLiteral("会社"), version);
    fill(company);
    company.connection().close();
    const QString file = company.fileName();
    if (readOnly)
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    const auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    QList<BookUpgrade::Step> steps;
    QCOMPARE(BookUpgrade::run(company.dirPath(),
                              [&steps](BookUpgrade::Step step) { steps.append(step); }),
             after);
    const QStringList made = Backup::list(file);
    QCOMPARE(made.size(), backups);
    if (after != version) {
        QCOMPARE(steps,
                 QList<BookUpgrade::Step>({BookUpgrade::Step::Backup, BookUpgrade::Step::Upgrade}));
        // The backup is the book as it was.
        Connection copy;
        copy.openFile(made.first());
        QCOMPARE(Schema::version(copy), version);
    } else {
        QVERIFY(steps.isEmpty());
        QVERIFY(bytes() == before);
    }
    Connection c;
    c.open(company.dirPath());
    QCOMPARE(Schema::version(c), after);
    c.close();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_GUILESS_MAIN(TestSchemaVersion)
#include "tst_schemaversion.moc"
