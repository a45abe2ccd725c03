#include "BookUpgrade.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "KivoraClass.h"
#include "RecordSet.h"
#include "Schema.h"
#include "TestCompany.h"
#include "engine/ServerPool.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

#include <array>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <functional>
#include <thread>

// The same book on the embedded engine and on a database server: the contract, the order of
// lists, and what several PCs on one server do to each other.
class TestEngines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void contractIsTheSameOnBothEngines_data();
    void contractIsTheSameOnBothEngines();
    void naturalOrder_data();
    void naturalOrder();
    void notesReadInTheirOrderFromAnIndex_data();
    void notesReadInTheirOrderFromAnIndex();
    void correctionAgainstDeletion_data();
    void correctionAgainstDeletion();
    void twoStartsSettleEachNoteOnce_data();
    void twoStartsSettleEachNoteOnce();
    void twoProgramsSettleEachNoteOnce_data();
    void twoProgramsSettleEachNoteOnce();
    void twoStartsUpgradeOnce();
    void droppedConnectionIsReportedAndKeepsCommits();
    void connectionGivenBackIsCleanAndAlive();
    void serverFailuresSayWhich_data();
    void serverFailuresSayWhich();
    void encryptedConnectionAsTheUrlSays_data();
    void encryptedConnectionAsTheUrlSays();
    void lockedRowIsReportedAsLocked();
    void statementStopsWhenAsked();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();

private:
    static void addEngineRows();
};

using On = TestCompany::On;
Q_DECLARE_METATYPE(TestCompany::On)

namespace {

// The columns a table or view shows, in order, without the server's row-order column, which
// must come after every column of the contract.
QStringList columnsOf(Connection &c, const QString &object)
{
    QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(c.quoted(object)));
    QStringList names;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i).toLower());
    if (c.engine().isServer() && !names.isEmpty() && names.last() == u"rowid")
        names.removeLast();
    return names;
}

QStringList objectsOf(Connection &c)
{
    QStringList names;
    QSqlQuery q = c.exec(c.engine().objectsQuery());
    while (q.next())
        names.append(q.value(0).toString().toLower());
    names.sort();
    return names;
}

qint64 count(TestCompany &company, const QString &sql, const QVariantList &values = {})
{
    return company.scalar(sql, values).toLongLong();
}

// Notes due on 2002-03-15 for two starts on 2002-03-20 to settle, beside one due later and one
// settled already.
constexpr int DueNotes = 300;

void addDueNotes(TestCompany &company)
{
    Transaction t(company.connection());
    for (int i = 0; i < DueNotes; ++i)
        company.addNote(QString::number(i), QStringLiteral("1"), QStringLiteral("2002-03-15"));
    company.addNote(QStringLiteral("later"), QStringLiteral("1"), QStringLiteral("2002-04-01"));
    company.addNote(QStringLiteral("settled"), QStringLiteral("2"), QStringLiteral("2002-03-01"));
    t.commit();
}

// Runs work as two PCs, each on a thread of its own (work's first argument, 0 or 1), released
// together where work calls its second; what each failed with, empty where nothing failed.
std::array<QString, 2> asTwoPcs(const std::function<void(int, const std::function<void()> &)> &work)
{
    std::barrier start(2);
    std::array<QString, 2> failures;
    auto pc = [&](int i) {
        try {
            work(i, [&start] { start.arrive_and_wait(); });
        } catch (const DatabaseError &e) {
            failures[i] = e.message() + e.detail();
        }
    };
    std::thread first(pc, 0);
    std::thread second(pc, 1);
    first.join();
    second.join();
    return failures;
}

// Every due note settled, by one start or the other, and nothing else.
void checkSettledOnce(TestCompany &company, qint64 settledByBoth)
{
    QCOMPARE(settledByBoth, qint64(DueNotes));
    QCOMPARE(count(company, QStringLiteral("SELECT count(*) FROM SiteTbl WHERE TCond = '2'")),
             qint64(DueNotes + 1));
    QCOMPARE(
        company.scalar(QStringLiteral("SELECT TCond FROM SiteTbl WHERE TNo = 'later'")).toString(),
        QStringLiteral("1"));
}

} // namespace

void TestEngines::initTestCase()
{
    if (!ServerDatabase::available())
        QSKIP("No test server (KIVORA_TEST_PG_URL): scripts/test.sh starts one.");
}

void TestEngines::addEngineRows()
{
    QTest::addColumn<On>("engine");
    QTest::newRow("embedded") << On::Embedded;
    QTest::newRow("server") << On::Server;
}

void TestEngines::contractIsTheSameOnBothEngines_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("upgraded");
    QTest::newRow("version 1") << 1 << false;
    QTest::newRow("version 2") << 2 << false;
    QTest::newRow("version 2 upgraded") << 2 << true;
    QTest::newRow("current version") << Schema::CurrentVersion << false;
    QTest::newRow("version 1 upgraded") << 1 << true;
}

void TestEngines::contractIsTheSameOnBothEngines()
{
    QFETCH(int, version);
    QFETCH(bool, upgraded);
    TestCompany embedded(On::Embedded, version);
    TestCompany server(On::Server, version);
    if (upgraded) {
        QCOMPARE(Schema::upgrade(embedded.connection()), version);
        QCOMPARE(Schema::upgrade(server.connection()), version);
        version = Schema::CurrentVersion;
    }
    QCOMPARE(Schema::version(server.connection()), version);
    QCOMPARE(Schema::missingParts(server.connection()), QStringList());
    QCOMPARE(objectsOf(server.connection()), objectsOf(embedded.connection()));
    for (const QString &object : Schema::requiredObjects(version))
        QCOMPARE(columnsOf(server.connection(), object), columnsOf(embedded.connection(), object));
    // One-row work reads and writes by the row order: on the server it must be indexed.
    for (const QString &table : Schema::tablesOf(version))
        QVERIFY2(count(server,
                       QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname ="
                                      " current_schema() AND tablename = lower(?) AND"
                                      " indexdef LIKE 'CREATE UNIQUE INDEX%(rowid)'"),
                       {table}) == 1,
                 qPrintable(table));
    // The rows a new company needs, and what the upgrade added, are the same too.
    const QString kinds = QStringLiteral("SELECT KbnCode, KbnName%1 FROM kbn1 ORDER BY KbnCode")
                              .arg(version >= 2 ? QStringLiteral(", KbnDensai") : QString());
    QCOMPARE(server.rows(kinds), embedded.rows(kinds));
    const QString states = QStringLiteral("SELECT KbnCode, KbnName FROM Kbn3 ORDER BY KbnCode");
    QCOMPARE(server.rows(states), embedded.rows(states));
}

void TestEngines::naturalOrder_data()
{
    QTest::addColumn<On>("engine");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    const QStringList banks{"第10銀行", "第2銀行", "第1銀行", "第100銀行"};
    const QStringList banksSorted{"第1銀行", "第2銀行", "第10銀行", "第100銀行"};
    const QStringList codes{"10", "9", "100", "1", "２"};
    const QStringList codesSorted{"1", "２", "9", "10", "100"};
    for (const auto &[name, engine] :
         {std::pair{"embedded", On::Embedded}, std::pair{"server", On::Server}}) {
        QTest::addRow("%s: banks", name) << engine << banks << banksSorted;
        QTest::addRow("%s: codes, full-width too", name) << engine << codes << codesSorted;
    }
}

void TestEngines::naturalOrder()
{
    QFETCH(On, engine);
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    TestCompany company(engine);
    for (const QString &name : names)
        company.exec(QStringLiteral("INSERT INTO kbn6 (KbnCode, KbnName) VALUES ('1', ?)"), {name});
    QStringList order;
    for (const QVariantList &row : company.rows(
             QStringLiteral("SELECT KbnName FROM kbn6 ORDER BY KbnName COLLATE kivora_natural")))
        order.append(row.at(0).toString());
    QCOMPARE(order, sorted);
}

void TestEngines::notesReadInTheirOrderFromAnIndex_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("book made now") << Schema::CurrentVersion;
    QTest::newRow("book upgraded from version 2") << 2;
}

// On the server the notes come by settlement day and note number, in the natural order, from
// an index: no step sorts them, so the first rows arrive before the rest are read.
void TestEngines::notesReadInTheirOrderFromAnIndex()
{
    QFETCH(int, version);
    TestCompany company(On::Server, version);
    company.addNote(QStringLiteral("A10"), QStringLiteral("1"), QStringLiteral("2026-06-01"));
    company.addNote(QStringLiteral("B1"), QStringLiteral("1"), QStringLiteral("2026-07-01"));
    company.addNote(QStringLiteral("A9"), QStringLiteral("1"), QStringLiteral("2026-06-01"));
    if (version < Schema::CurrentVersion)
        QCOMPARE(Schema::upgrade(company.connection()), version);
    const QString list = QStringLiteral("SELECT TKDate, TNo, ClName FROM QRYKivora"
                                        " ORDER BY TKDate, TNo COLLATE kivora_natural");
    QStringList order;
    for (const QVariantList &row : company.rows(list))
        order.append(row.at(1).toString());
    QCOMPARE(order, QStringList({"A9", "A10", "B1"}));
    // A sort the index cannot spare is still made when sorting is made costly; the index
    // spares it.
    company.exec(QStringLiteral("SET enable_sort = off"));
    QStringList plan;
    for (const QVariantList &row : company.rows(QStringLiteral("EXPLAIN ") + list))
        plan.append(row.at(0).toString());
    company.exec(QStringLiteral("RESET enable_sort"));
    const QString shown = plan.join(QLatin1Char('\n'));
    QVERIFY2(shown.contains(QStringLiteral("sitetbl_tkdate_tno")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Sort")), qPrintable(shown));
}

void TestEngines::correctionAgainstDeletion_data()
{
    QTest::addColumn<On>("engine");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("corrected");
    QTest::addColumn<qint64>("left");
    for (const auto &[name, engine] :
         {std::pair{"embedded", On::Embedded}, std::pair{"server", On::Server}}) {
        QTest::addRow("%s: deleted before the correction", name)
            << engine << "delete, correct" << false << qint64(0);
        QTest::addRow("%s: deleted between finding and writing", name)
            << engine << "find, delete, write" << false << qint64(0);
        QTest::addRow("%s: deleted after the correction", name)
            << engine << "correct, delete" << true << qint64(0);
    }
}

void TestEngines::correctionAgainstDeletion()
{
    QFETCH(On, engine);
    QFETCH(QString, order);
    QFETCH(bool, corrected);
    QFETCH(qint64, left);
    TestCompany company(engine);
    company.addNote(QStringLiteral("100"));
    company.addNote(QStringLiteral("200"));

    auto deleteOnOtherPc = [&company] {
        KivoraClass other;
        other.setDirPath(company.dirPath());
        other.CntDb();
        other.setKivoraNo2(QStringLiteral("100"));
        QVERIFY(other.DeleteRs());
    };
    bool edited = false;
    if (order == u"find, delete, write") {
        // The correction's own steps, with the other PC's deletion in between.
        Connection c;
        c.open(company.dirPath());
        RecordSet rs;
        rs.openTable(c, QStringLiteral("SiteTbl"));
        QVERIFY(rs.find(QStringLiteral("TNo"), QStringLiteral("100")));
        deleteOnOtherPc();
        rs.setValue(QStringLiteral("TRemarks"), QStringLiteral("訂正"));
        edited = rs.update();
        QVERIFY(rs.eof());
    } else {
        if (order.startsWith(u"delete"))
            deleteOnOtherPc();
        KivoraClass note;
        note.setDirPath(company.dirPath());
        note.CntDb();
        note.setKivoraNo(QStringLiteral("100"));
        note.setKivoraNo2(QStringLiteral("100"));
        note.setKivoraFDate(QStringLiteral("2002/01/10"));
        note.setKivoraKDate(QStringLiteral("2002/03/15"));
        note.setBiko(QStringLiteral("訂正"));
        edited = note.EditRs();
        if (order.endsWith(u"delete"))
            deleteOnOtherPc();
    }
    QCOMPARE(edited, corrected);
    QCOMPARE(count(company, QStringLiteral("SELECT count(*) FROM SiteTbl WHERE TNo = '100'")),
             left);
    // The other note is untouched, and nothing was written twice.
    QCOMPARE(count(company, QStringLiteral("SELECT count(*) FROM SiteTbl WHERE TNo = '200' AND "
                                           "TRemarks = 'メモ'")),
             qint64(1));
    QCOMPARE(count(company, QStringLiteral("SELECT count(*) FROM SiteTbl")), qint64(1));
}

void TestEngines::twoStartsSettleEachNoteOnce_data()
{
    addEngineRows();
}

void TestEngines::twoStartsSettleEachNoteOnce()
{
    QFETCH(On, engine);
    TestCompany company(engine);
    addDueNotes(company);
    // Two PCs started at the same moment: both connect, then both settle at once.
    qint64 settled[2] = {0, 0};
    const auto failures = asTwoPcs([&](int i, const std::function<void()> &together) {
        KivoraClass note;
        note.setDirPath(company.dirPath());
        note.CntDb();
        note.setKivoraKDate(QStringLiteral("2002/03/20"));
        together();
        note.HenkoJ();
        settled[i] = note.SettledCount();
    });
    QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
    QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
    checkSettledOnce(company, settled[0] + settled[1]);
}

namespace {

const char *const SettleBook = "KIVORA_TEST_SETTLE_BOOK";
const char *const SettleGate = "KIVORA_TEST_SETTLE_GATE";

// This test program started again as another PC's program: it connects to the book, waits for
// the gate file, settles what is due and prints how many notes it settled.
int settleAsAnotherProgram()
{
    try {
        KivoraClass note;
        note.setDirPath(qEnvironmentVariable(SettleBook));
        note.CntDb();
        note.setKivoraKDate(QStringLiteral("2002/03/20"));
        const QString gate = qEnvironmentVariable(SettleGate);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(gate) && waited.elapsed() < 60000)
            QThread::usleep(200);
        note.HenkoJ();
        std::printf("%lld\n", static_cast<long long>(note.SettledCount()));
        return 0;
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message() + e.detail()));
        return 1;
    }
}

} // namespace

void TestEngines::twoProgramsSettleEachNoteOnce_data()
{
    addEngineRows();
}

// As above, with two programs of their own, as two PCs run them.
void TestEngines::twoProgramsSettleEachNoteOnce()
{
    QFETCH(On, engine);
    TestCompany company(engine);
    addDueNotes(company);
    QTemporaryDir dir;
    const QString gate = dir.filePath(QStringLiteral("start"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(SettleBook), company.dirPath());
    environment.insert(QLatin1String(SettleGate), gate);
    QProcess programs[2];
    for (QProcess &program : programs) {
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(program.waitForStarted());
    }
    // Both connected and waiting: then both settle at once.
    QTest::qWait(1500);
    QFile open(gate);
    QVERIFY(open.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    open.close();
    qint64 settled = 0;
    for (QProcess &program : programs) {
        QVERIFY(program.waitForFinished(60000));
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
        settled += program.readAllStandardOutput().trimmed().toLongLong();
    }
    checkSettledOnce(company, settled);
}

void TestEngines::twoStartsUpgradeOnce()
{
    // Two PCs open an older book at the same moment: one upgrades, the other finds it done.
    TestCompany company(On::Server, 1);
    company.addNote(QStringLiteral("100"));
    int versions[2] = {0, 0};
    const auto failures = asTwoPcs([&](int i, const std::function<void()> &together) {
        together();
        versions[i] = BookUpgrade::run(company.dirPath());
    });
    QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
    QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
    QCOMPARE(versions[0], Schema::CurrentVersion);
    QCOMPARE(versions[1], Schema::CurrentVersion);
    QCOMPARE(Schema::missingParts(company.connection()), QStringList());
    QCOMPARE(count(company, QStringLiteral("SELECT count(*) FROM kbn1 WHERE KbnDensai = 1")),
             qint64(1));
    QCOMPARE(count(company, QStringLiteral("SELECT count(*) FROM SiteTbl")), qint64(1));
}

// A server connection is kept when its user is done and taken by the next user, on any
// thread: never with the first user's unfinished transaction, and never once the server
// dropped it.
void TestEngines::connectionGivenBackIsCleanAndAlive()
{
    TestCompany company(On::Server);
    ServerPool::clear();
    const auto pidOf = [](Connection &c) {
        QSqlQuery q = c.exec(QStringLiteral("SELECT pg_backend_pid()"));
        return q.next() ? q.value(0).toLongLong() : 0;
    };
    qint64 first = 0;
    {
        Connection c;
        c.open(company.dirPath());
        first = pidOf(c);
        c.beginTransaction();
        c.exec(QStringLiteral("INSERT INTO SiteTbl (TNo, TCond) VALUES ('unfinished', '1')"));
    }
    QCOMPARE(ServerPool::idleCount(), 1);
    qint64 second = 0;
    qint64 rows = -1;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        Connection c;
        c.open(company.dirPath());
        second = pidOf(c);
        QSqlQuery q = c.exec(QStringLiteral("SELECT count(*) FROM SiteTbl"));
        rows = q.next() ? q.value(0).toLongLong() : -1;
    }));
    thread->start();
    QVERIFY(thread->wait(30000));
    QCOMPARE(second, first);
    QCOMPARE(rows, 0);
    QCOMPARE(ServerPool::idleCount(), 1);
    // Dropped while idle: the next user gets a new connection that works.
    company.exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {first});
    Connection c;
    c.open(company.dirPath());
    QVERIFY(pidOf(c) != first);
    c.exec(QStringLiteral("INSERT INTO SiteTbl (TNo, TCond) VALUES ('after', '1')"));
    QCOMPARE(count(company, QStringLiteral("SELECT count(*) FROM SiteTbl")), 1);
}

void TestEngines::droppedConnectionIsReportedAndKeepsCommits()
{
    TestCompany company(On::Server);
    Connection pc;
    pc.open(company.dirPath());
    pc.exec(QStringLiteral("INSERT INTO SiteTbl (TNo, TCond) VALUES ('committed', '1')"));
    const qint64 pid = [&pc] {
        QSqlQuery q = pc.exec(QStringLiteral("SELECT pg_backend_pid()"));
        return q.next() ? q.value(0).toLongLong() : 0;
    }();
    pc.beginTransaction();
    pc.exec(QStringLiteral("INSERT INTO SiteTbl (TNo, TCond) VALUES ('half', '1')"));
    // The server (or the network) drops this PC part way through its work.
    company.exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    try {
        pc.exec(QStringLiteral("UPDATE SiteTbl SET TCond = '2' WHERE TNo = 'half'"));
        pc.commit();
        QFAIL("work went on on a dropped connection");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.kind(), DatabaseError::Kind::ConnectionLost);
        QVERIFY2(e.message().contains(QStringLiteral("接続が切れました")), qPrintable(e.message()));
        QVERIFY(e.message().contains(company.fileName()));
    }
    QCOMPARE(company.rows(QStringLiteral("SELECT TNo, TCond FROM SiteTbl")),
             QList<QVariantList>({{QStringLiteral("committed"), QStringLiteral("1")}}));
    // A record object on a dropped connection says the same, and the next one works again.
    KivoraClass note;
    note.setDirPath(company.dirPath());
    note.CntDb();
    company.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                "datname = current_database() AND pid <> pg_backend_pid()"));
    note.setKivoraNo(QStringLiteral("committed"));
    try {
        note.SearchRs();
        QFAIL("a dropped connection was read");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.kind(), DatabaseError::Kind::ConnectionLost);
    }
    KivoraClass again;
    again.setDirPath(company.dirPath());
    again.CntDb();
    again.setKivoraNo(QStringLiteral("committed"));
    again.SearchRs();
    QCOMPARE(again.Jyotai(), QStringLiteral("1"));
}

void TestEngines::serverFailuresSayWhich_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<DatabaseError::Kind>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("server not answering")
        << "port" << DatabaseError::Kind::Unreachable << "接続できません";
    QTest::newRow("wrong password")
        << "password" << DatabaseError::Kind::Authentication << "パスワード";
    QTest::newRow("no password at all")
        << "no password" << DatabaseError::Kind::Authentication << "パスワード";
    QTest::newRow("missing database") << "database" << DatabaseError::Kind::Missing
                                      << "データベース「kivora_nowhere」がありません";
    QTest::newRow("encryption checked by a certificate file that is not there")
        << "tls" << DatabaseError::Kind::Encryption << "暗号化（TLS/SSL）";
    QTest::newRow("password in the location file")
        << "url password" << DatabaseError::Kind::BadLocation << "~/.pgpass";
    QTest::newRow("option not passed on")
        << "option" << DatabaseError::Kind::BadLocation << "使えません";
    QTest::newRow("no database name")
        << "no name" << DatabaseError::Kind::BadLocation << "データベース名がありません";
}

void TestEngines::serverFailuresSayWhich()
{
    QFETCH(QString, change);
    QFETCH(DatabaseError::Kind, kind);
    QFETCH(QString, says);
    QUrl url(ServerDatabase::serverUrl());
    const QByteArray password = qgetenv("PGPASSWORD");
    const QByteArray passFile = qgetenv("PGPASSFILE");
    const QString secret = QStringLiteral("s3cret-Never-Shown");
    if (change == u"port") {
        // A privileged port no test machine serves a database on.
        url.setPort(1);
    } else if (change == u"password") {
        qputenv("PGPASSWORD", secret.toUtf8());
    } else if (change == u"no password") {
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", "/nonexistent/pgpass");
    } else if (change == u"database") {
        url.setPath(QStringLiteral("/kivora_nowhere"));
    } else if (change == u"tls") {
        // Refused by the client library, or before that by a server without TLS.
        url.setQuery(QStringLiteral("sslmode=verify-full&sslrootcert=/nonexistent/root.crt"));
    } else if (change == u"url password") {
        url.setPassword(secret);
    } else if (change == u"option") {
        url.setQuery(QStringLiteral("sslmode=disable&options=-csearch_path%3Devil"));
    } else if (change == u"no name") {
        url.setPath(QString());
    }
    auto restore = qScopeGuard([&] {
        qputenv("PGPASSWORD", password);
        if (passFile.isNull())
            qunsetenv("PGPASSFILE");
        else
            qputenv("PGPASSFILE", passFile);
    });
    // A connection this process already made is reused without logging in again, as a
    // server keeps a session whose password changed meanwhile: the login is checked on a new
    // one.
    ServerPool::clear();
    Connection c;
    try {
        c.open(url.toString());
        QFAIL("the server was used");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.kind(), kind);
        // What the user reads: the message and its detail line.
        const QString shown = e.message() + u'\n' + e.detail();
        QVERIFY2(shown.contains(says), qPrintable(shown));
        // The password is never repeated, whichever way it came.
        QVERIFY(!e.message().contains(secret));
        QVERIFY(!e.detail().contains(secret));
        QVERIFY(!e.fileName().contains(secret));
    }
    QVERIFY(!c.isOpen());
}

void TestEngines::encryptedConnectionAsTheUrlSays_data()
{
    // ROOT: the test server's certificate; CERT and KEY: a client certificate of the user, which
    // the database kivora_cert asks for instead of a password; OPENKEY: that key readable by all.
    QTest::addColumn<QString>("database"); // empty: the test database
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("opens");
    QTest::newRow("encrypted") << QString() << "sslmode=require" << true;
    QTest::newRow("encrypted, the server's certificate and name checked")
        << QString() << "sslmode=verify-full&sslrootcert=ROOT" << true;
    QTest::newRow("a certificate to check by that is none")
        << QString() << "sslmode=verify-full&sslrootcert=NONE" << false;
    QTest::newRow("a client certificate instead of a password")
        << "kivora_cert"
        << "sslmode=verify-full&sslrootcert=ROOT&sslcert=CERT&sslkey=KEY" << true;
    QTest::newRow("no client certificate where the server asks for one")
        << "kivora_cert"
        << "sslmode=verify-full&sslrootcert=ROOT" << false;
    QTest::newRow("a client key others can read")
        << "kivora_cert"
        << "sslmode=verify-full&sslrootcert=ROOT&sslcert=CERT&sslkey=OPENKEY" << false;
}

// The URL's TLS options reach the client library: an encrypted connection where it asks for
// one, the server's certificate checked by the file it names, and the user's own certificate
// shown where the server asks for it. What fails is reported as a problem of encryption.
void TestEngines::encryptedConnectionAsTheUrlSays()
{
    QFETCH(QString, database);
    QFETCH(QString, options);
    QFETCH(bool, opens);
    const QString root = qEnvironmentVariable("KIVORA_TEST_PG_ROOTCERT");
    if (root.isEmpty() || !QFile::exists(root))
        QSKIP("The test server has no TLS (scripts/pg-cluster.sh makes it with openssl).");
    const QString cert = QFileInfo(root).absolutePath() + QStringLiteral("/client.crt");
    const QString key = QFileInfo(root).absolutePath() + QStringLiteral("/client.key");
    if (!database.isEmpty() && !QFile::exists(cert))
        QSKIP("The test server has no client certificate (scripts/pg-cluster.sh makes it).");
    QTemporaryDir dir;
    const QString none = dir.filePath(QStringLiteral("none.crt"));
    QFile empty(none);
    QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    empty.close();
    const QString openKey = dir.filePath(QStringLiteral("open.key"));
    if (options.contains(QStringLiteral("OPENKEY"))) {
        QVERIFY(QFile::copy(key, openKey));
        QVERIFY(QFile::setPermissions(openKey, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadGroup | QFile::ReadOther));
    }
    const QHash<QString, QString> files{{QStringLiteral("ROOT"), root},
                                        {QStringLiteral("NONE"), none},
                                        {QStringLiteral("CERT"), cert},
                                        {QStringLiteral("KEY"), key},
                                        {QStringLiteral("OPENKEY"), openKey}};
    QUrlQuery query;
    for (const auto &[name, value] : QUrlQuery(options).queryItems())
        query.addQueryItem(name, files.value(value, value));
    QUrl url(ServerDatabase::serverUrl());
    url.setQuery(query);
    if (!database.isEmpty())
        url.setPath(QLatin1Char('/') + database);
    // The certificate alone lets the user in: no password is at hand.
    const QByteArray password = qgetenv("PGPASSWORD");
    if (!database.isEmpty())
        qunsetenv("PGPASSWORD");
    const auto restorePassword = qScopeGuard([&] { qputenv("PGPASSWORD", password); });
    ServerPool::clear();
    Connection c;
    try {
        c.openServer(url.toString());
        QVERIFY2(opens, "opened");
        QSqlQuery q = c.exec(
            QStringLiteral("SELECT ssl, client_dn FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toBool());
        if (!database.isEmpty())
            QCOMPARE(q.value(1).toString(), QStringLiteral("/CN=kivora"));
    } catch (const DatabaseError &e) {
        QVERIFY2(!opens, qPrintable(e.message() + e.detail()));
        QCOMPARE(e.kind(), DatabaseError::Kind::Encryption);
    }
}

void TestEngines::lockedRowIsReportedAsLocked()
{
    TestCompany company(On::Server);
    company.addNote(QStringLiteral("100"));
    Connection other;
    other.open(company.dirPath());
    other.beginTransaction();
    other.exec(QStringLiteral("UPDATE SiteTbl SET TRemarks = 'other' WHERE TNo = '100'"));
    KivoraClass note;
    note.setDirPath(company.dirPath());
    note.CntDb();
    note.setKivoraNo2(QStringLiteral("100"));
    note.setJyotai(QStringLiteral("2"));
    try {
        (void)note.EditRsJ();
        QFAIL("a row another PC holds was written");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.kind(), DatabaseError::Kind::Locked);
        QVERIFY(e.canRetry());
        QVERIFY2(e.message().contains(QStringLiteral("使用中")), qPrintable(e.message()));
    }
    other.rollback();
    QVERIFY(note.EditRsJ());
    QCOMPARE(
        company.scalar(QStringLiteral("SELECT TCond FROM SiteTbl WHERE TNo = '100'")).toString(),
        QStringLiteral("2"));
}

void TestEngines::statementStopsWhenAsked()
{
    TestCompany company(On::Server);
    Connection c;
    std::atomic<bool> stop{false};
    c.stopWhen(&stop);
    c.open(company.dirPath());
    std::thread asker([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    bool stopped = false;
    try {
        // Far longer than any test may run: only a stop ends it in time.
        c.exec(QStringLiteral("SELECT pg_sleep(600)"));
    } catch (const DatabaseError &) {
        stopped = true;
    }
    asker.join();
    QVERIFY(stopped);
    // Further statements are refused while the flag stands, and run once it is taken back.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, c.exec(QStringLiteral("SELECT 1")));
    stop = false;
    c.stopWhen(nullptr);
    QVERIFY(c.exec(QStringLiteral("SELECT 1")).next());
}

// On the server, values are written into the statement (its driver streams only statements
// that are not prepared): whatever a user can type comes back as it went in, a question mark in
// the statement's own text is no placeholder, and a value the engine cannot write is bound.
void TestEngines::valuesReadBackAsWritten_data()
{
    QTest::addColumn<On>("engine");
    QTest::addColumn<QVariant>("value");
    const QList<QPair<const char *, QVariant>> values = {
        {"quote", QStringLiteral("O'Brien''s")},
        {"backslash before a quote", QStringLiteral("C:\\\\'; DROP TABLE kbn1; --")},
        {"question mark", QStringLiteral("?")},
        {"Japanese", QStringLiteral("株式会社　北辰鋼材（本店）")},
        {"empty text", QStringLiteral("")},
        {"null", QVariant(QMetaType(QMetaType::QString))},
        {"negative whole number", QVariant(qint64(-42))},
        {"negative amount", QVariant(-1234567.5)},
        {"large amount", QVariant(9999999999.0)},
        {"not a number", QVariant(std::nan(""))},
    };
    for (const On engine : {On::Embedded, On::Server}) {
        for (const auto &[name, value] : values)
            QTest::addRow("%s, %s", engine == On::Server ? "server" : "embedded", name)
                << engine << value;
    }
}

void TestEngines::valuesReadBackAsWritten()
{
    QFETCH(On, engine);
    QFETCH(QVariant, value);
    TestCompany company(engine);
    const bool isNumber =
        value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong;
    if (isNumber && std::isnan(value.toDouble())) {
        // Not a number: the server's driver has no way to bind it either; only no harm.
        try {
            company.exec("INSERT INTO SiteTbl (TNo, TKingaku) VALUES ('nan', ?)", {value});
        } catch (const DatabaseError &) {
        }
        QCOMPARE(count(company, "SELECT count(*) FROM kbn1"), 3);
        return;
    }
    if (isNumber) {
        // Subtracted: a negative value must not turn "- ?" into a comment.
        company.exec("INSERT INTO SiteTbl (TNo, TKingaku) VALUES ('a?''b', 0 - ?)", {value});
        QCOMPARE(company.scalar("SELECT TKingaku FROM SiteTbl WHERE TNo = 'a?''b'").toDouble(),
                 -value.toDouble());
        QCOMPARE(count(company, "SELECT count(*) FROM SiteTbl WHERE TKingaku = 0 - ?", {value}), 1);
        return;
    }
    company.exec("INSERT INTO SiteTbl (TNo, TRemarks) VALUES ('a?''b', ?)", {value});
    const auto rows = company.rows("SELECT TNo, TRemarks FROM SiteTbl WHERE TNo = 'a?''b'");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("a?'b"));
    QCOMPARE(rows[0][1].isNull(), value.isNull());
    QCOMPARE(rows[0][1].toString(), value.toString());
    QCOMPARE(count(company, "SELECT count(*) FROM SiteTbl WHERE TRemarks IS NOT DISTINCT FROM ?",
                   {value}),
             1);
    QCOMPARE(count(company, "SELECT count(*) FROM kbn1"), 3);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(SettleBook))
        return settleAsAnotherProgram();
    TestEngines test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_engines.moc"
