// The tool on a company's layout version and settings: upgrade, setting, and a kill in the
// middle of an upgrade, which leaves the book old and whole.
#include "Backup.h"
#include "Connection.h"
#include "Schema.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Runs the real kivora-tool as a child process on throwaway company books, then opens each book to
// see what the run left behind. The table-driven tests build a book with makeBook, start the tool
// through run, and compare its exit code, its words and the version that versionOf reads back. The
// kill tests drive QProcess themselves, because they must act while the tool is still working.
// They wait for a sign that the upgrade is under way, kill the tool, and then check structure,
// rows and version through a fresh connection.
class TestToolBook : public QObject
{
    Q_OBJECT

private slots:
    void upgrade_data();
    void upgrade();
    void setting_data();
    void setting();
    void killDuringUpgradeLeavesTheBookOld();
    void killAtAnyPointLeavesOldOrNew();

private:
    struct Run
    {
        // Stays -1 when the tool could not be started, ran past the time limit or crashed, so such
        // a run matches none of the codes 0, 1 and 2 that the tables expect.
        int exitCode = -1;
        QString out;
        QString errors;
    };
    static Run run(const QStringList &args);
    // A company of a layout version in dir (version 3 stands for a later program's book).
    static QString makeBook(const QTemporaryDir &dir, int version, int notes = 3);
    static int versionOf(const QString &dirPath);
};

// Blocks until the tool ends, for at most two minutes. On a timeout the empty result is returned
// and the destructor of the QProcess kills the child, so no tool is left holding the book. Both
// streams are decoded as UTF-8, which the Japanese messages in the tables depend on.
TestToolBook::Run TestToolBook::run(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(KIVORA_PROGRAM_DIR "/kivora-tool"), args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString TestToolBook::makeBook(const QTemporaryDir &dir, int version, int notes)
{
    const QString dirPath = dir.path() + QLatin1Char('/');
    Connection c;
    c.createFile(Connection::databaseFileName(dirPath));
    // Schema can only create layouts up to CurrentVersion, so a later book is built as a current
    // one and then has its number raised: version 4 gives the layout of version 3 with 4 written
    // in KvInfo.
    Schema::create(c, std::min(version, Schema::CurrentVersion));
    if (version > Schema::CurrentVersion)
        c.exec("UPDATE KvInfo SET InfoValue = ? WHERE InfoKey = 'SchemaVersion'",
               {QString::number(version)});
    // One transaction around all the inserts; otherwise SQLite would commit each row by itself,
    // which is very slow for the 200000 rows of the last test.
    Transaction t(c);
    // The columns are named because the table differs by version: these eleven are all that a
    // version 1 book has, while a current one has a twelfth, which is left to its default.
    QSqlQuery q = c.prepare("INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, "
                            "Tkubun, TYoto, TCond, TRemarks, TKeiri) VALUES (?, '2026-01-05', "
                            "'2026-04-30', '01', '1001', ?, '1', '1', '1', '', '1')");
    for (int i = 0; i < notes; ++i) {
        // Numbers are padded to seven digits and so stay unique: i = 0 gives N0000000 and i = 42
        // gives N0000042. The amounts run from 10000 (i = 0) to 3000000 (i = 299) and start again
        // at i = 300.
        q.addBindValue(QStringLiteral("N%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(double(10000 * (1 + i % 300)));
        c.execPrepared(q);
    }
    t.commit();
    return dirPath;
}

// The connection is local, so it is gone on return and does not stand in the way of a later run of
// the tool on the same book.
int TestToolBook::versionOf(const QString &dirPath)
{
    Connection c;
    c.open(dirPath);
    return Schema::version(c);
}

void TestToolBook::upgrade_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("after");
    // A part of the message looked for on standard error, where the tool reports success as well
    // as refusal.
    QTest::addColumn<QString>("told");
    QTest::newRow("older book") << 1 << false << 0 << 3 << "版1から版3の形式にしました";
    QTest::newRow("version 2 book") << 2 << false << 0 << 3 << "版2から版3の形式にしました";
    QTest::newRow("current book") << 3 << false << 0 << 3 << "既に新しい形式（版3）です";
    QTest::newRow("older, read-only") << 1 << true << 1 << 1 << "読み取り専用";
    QTest::newRow("later book") << 4 << false << 1 << 4 << "新しい版のKivoraを使ってください";
}

void TestToolBook::upgrade()
{
    QFETCH(int, version);
    QFETCH(bool, readOnly);
    QFETCH(int, exitCode);
    QFETCH(int, after);
    QFETCH(QString, told);
    QTemporaryDir dir;
    const QString dirPath = makeBook(dir, version);
    const QString file = Connection::databaseFileName(dirPath);
    if (readOnly)
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    const Run r = run({"upgrade", dir.path()});
    QVERIFY2(r.exitCode == exitCode && r.errors.contains(told), qPrintable(r.errors));
    QCOMPARE(versionOf(dirPath), after);
    // The older book was backed up before it was changed.
    QCOMPARE(Backup::list(file).size(), after != version ? 1 : 0);
    // Gives back the write permission taken for the read-only row, since Windows does not delete a
    // read-only file and the temporary directory could not be removed.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

void TestToolBook::setting_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // standard output, or the message on errors
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("stored"); // the clearing end afterwards
    QTest::newRow("list, older book")
        << 1 << QStringList{} << 0 << "ClearingEndDate\t2027-04-01\t電子交換所" << 1
        << "2027-04-01";
    QTest::newRow("show") << 3 << QStringList{"ClearingEndDate"} << 0 << "2027-04-01\n"
                          << 3 << "2027-04-01";
    QTest::newRow("set") << 3 << QStringList{"ClearingEndDate", "2027/09/30"} << 0
                         << "ClearingEndDate を 2027-09-30 にしました" << 3 << "2027-09-30";
    QTest::newRow("set on an older book upgrades it first")
        << 1 << QStringList{"ClearingEndDate", "2027-05-01"} << 0 << "新しい形式（版3）にしています"
        << 3 << "2027-05-01";
    // A refused date must leave the book at version 1, so the tool has to judge the value before
    // it upgrades anything.
    QTest::newRow("no date, older book stays old")
        << 1 << QStringList{"ClearingEndDate", "来年"} << 1 << "「来年」は使えません" << 1
        << "2027-04-01";
    QTest::newRow("unknown setting")
        << 3 << QStringList{"Foo"} << 1 << "ClearingEndDate" << 3 << "2027-04-01";
    // Wrong usage ends with 2, whereas a refused value, setting or book ends with 1.
    QTest::newRow("too many words") << 3 << QStringList{"ClearingEndDate", "2027-05-01", "x"} << 2
                                    << "usage" << 3 << "2027-04-01";
    QTest::newRow("later book") << 4 << QStringList{} << 1 << "新しい版" << 4 << "2027-04-01";
}

void TestToolBook::setting()
{
    QFETCH(int, version);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(int, after);
    QFETCH(QString, stored);
    QTemporaryDir dir;
    const QString dirPath = makeBook(dir, version);
    const Run r = run(QStringList{"setting", dir.path()} + args);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.errors));
    // Only listing and showing (fewer than two words, exit code 0) answer on standard output. A
    // successful set reports on standard error, as the failures do.
    QVERIFY2((exitCode == 0 && args.size() < 2 ? r.out : r.errors).contains(output),
             qPrintable(r.out + r.errors));
    QCOMPARE(versionOf(dirPath), after);
    // The tool refuses a book of a later version, so the stored date is not read back for that
    // row.
    if (after <= Schema::CurrentVersion) {
        const Run shown = run({"setting", dir.path(), "ClearingEndDate"});
        QCOMPARE(shown.out.trimmed(), stored);
    }
}

// The tool killed while it upgrades: another user's read keeps the upgrade from committing, so
// the kill lands inside its transaction. The book stays of version 1, whole, with every row;
// the next run upgrades it.
void TestToolBook::killDuringUpgradeLeavesTheBookOld()
{
    QTemporaryDir dir;
    const int notes = 20000;
    const QString dirPath = makeBook(dir, 1, notes);
    const QString file = Connection::databaseFileName(dirPath);
    const QString journal = file + QStringLiteral("-journal");

    // Held by pointer so that the reader can be closed at a chosen moment, before the book is
    // opened again for checking.
    auto reader = std::make_unique<Connection>();
    reader->open(dirPath);
    // Without BEGIN the read lock would end with the SELECT. Inside the transaction it lasts until
    // ROLLBACK, even after the query object is gone, and SQLite cannot commit a rollback-journal
    // write while another connection holds it.
    reader->exec(QStringLiteral("BEGIN"));
    {
        QSqlQuery q = reader->exec(QStringLiteral("SELECT count(*) FROM SiteTbl"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), notes);
    }

    QProcess tool;
    tool.start(QStringLiteral(KIVORA_PROGRAM_DIR "/kivora-tool"), {"upgrade", dir.path()});
    QVERIFY(tool.waitForStarted());
    QByteArray errors;
    QElapsedTimer waited;
    waited.start();
    // The upgrade has begun writing once its journal exists; it cannot commit while the read
    // above is open.
    while (!QFile::exists(journal) && waited.elapsed() < 60000 &&
           tool.state() != QProcess::NotRunning) {
        tool.waitForReadyRead(5);
        errors += tool.readAllStandardError();
    }
    // The loop can end because the journal appeared or the tool stopped, with text still unread;
    // this collects it for the checks below.
    errors += tool.readAllStandardError();
    QVERIFY2(QFile::exists(journal), errors.constData());
    QVERIFY2(QString::fromUtf8(errors).contains(QStringLiteral("新しい形式（版3）にしています")),
             errors.constData());
    // Still running after a pause means that the tool is held up by the reader: had it committed
    // or given up, it would have ended.
    QTest::qSleep(50);
    QCOMPARE(tool.state(), QProcess::Running);
    tool.kill();
    QVERIFY(tool.waitForFinished());
    // The read lock must go before the book is opened again. SQLite rolls back a journal left by a
    // dead writer under an exclusive lock, which an open read would block.
    reader->exec(QStringLiteral("ROLLBACK"));
    reader.reset();

    {
        Connection c;
        c.open(dirPath);
        QSqlQuery check = c.exec(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        QCOMPARE(Schema::version(c), 1);
        Schema::verify(c);
        // Counts rows of kbn1, not its columns, and expects neither KvInfo nor QRYTegata, which a
        // version 1 book does not have.
        QSqlQuery counts = c.exec(QStringLiteral(
            "SELECT (SELECT count(*) FROM SiteTbl), (SELECT count(*) FROM kbn1),"
            " (SELECT count(*) FROM sqlite_master WHERE name IN ('KvInfo', 'QRYTegata'))"));
        QVERIFY(counts.next());
        QCOMPARE(counts.value(0).toInt(), notes);
        QCOMPARE(counts.value(1).toInt(), 2);
        QCOMPARE(counts.value(2).toInt(), 0);
    }
    // The backup made before the upgrade began is whole too, and of the old layout.
    const QStringList backups = Backup::list(file);
    QCOMPARE(backups.size(), 1);
    Backup::check(backups.first());

    // Shows that the interrupted run left nothing that hinders a new one: with the reader gone,
    // the same command now completes.
    const Run again = run({"upgrade", dir.path()});
    QVERIFY2(again.exitCode == 0, qPrintable(again.errors));
    QCOMPARE(versionOf(dirPath), Schema::CurrentVersion);
}

// The tool killed at several moments of the upgrade of a larger book, with nobody else in the
// way: each time the book is either of version 1 with nothing of version 2, or of version 2 with
// all of it; never some of the steps.
void TestToolBook::killAtAnyPointLeavesOldOrNew()
{
    QTemporaryDir dir;
    const int notes = 200000;
    // The large book is built once and copied for each delay, so every kill starts from the same
    // untouched version 1 file.
    const QString original = makeBook(dir, 1, notes);
    const QString originalFile = Connection::databaseFileName(original);
    bool interrupted = false;
    // Milliseconds between seeing the progress message and the kill, spread so that kills land at
    // different stages of the work.
    for (const int delayMs : {0, 20, 60, 150, 400}) {
        QTemporaryDir work;
        const QString dirPath = work.path() + QLatin1Char('/');
        QVERIFY(QFile::copy(originalFile, Connection::databaseFileName(dirPath)));
        QProcess tool;
        tool.start(QStringLiteral(KIVORA_PROGRAM_DIR "/kivora-tool"), {"upgrade", work.path()});
        QByteArray errors;
        QElapsedTimer waited;
        waited.start();
        // The searched ending belongs to the message that the upgrade is in progress; the one for
        // a finished upgrade ends in にしました and does not match.
        while (!errors.contains("にしています") && waited.elapsed() < 60000 &&
               tool.state() != QProcess::NotRunning) {
            tool.waitForReadyRead(2);
            errors += tool.readAllStandardError();
        }
        QVERIFY2(errors.contains("にしています"), errors.constData());
        if (delayMs > 0)
            QTest::qSleep(delayMs);
        // The tool may already have finished at the longer delays. That is a valid outcome, so its
        // exit code is not looked at and the book alone decides.
        tool.kill();
        QVERIFY(tool.waitForFinished());

        Connection c;
        c.open(dirPath);
        QSqlQuery check = c.exec(QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        const int version = Schema::version(c);
        QSqlQuery parts = c.exec(QStringLiteral(
            "SELECT (SELECT count(*) FROM sqlite_master WHERE name IN ('KvInfo', 'QRYTegata',"
            " 'SiteTbl_TFDate_TNo', 'SiteTbl_TCond_TBank_TKDate')),"
            " (SELECT count(*) FROM pragma_table_info('kbn1')),"
            " (SELECT count(*) FROM pragma_table_info('SiteTbl')),"
            " (SELECT count(*) FROM pragma_table_info('SireCliant')),"
            " (SELECT count(*) FROM SiteTbl)"));
        QVERIFY(parts.next());
        // Compared as one list, so a half-done upgrade fails whichever step is missing: {0, 2, 11,
        // 15} is the old layout, {4, 3, 12, 16} the new one with four more objects and one more
        // column in each table.
        const QList<int> found = {parts.value(0).toInt(), parts.value(1).toInt(),
                                  parts.value(2).toInt(), parts.value(3).toInt()};
        QCOMPARE(parts.value(4).toInt(), notes);
        if (version == 1) {
            QCOMPARE(found, (QList<int>{0, 2, 11, 15}));
            interrupted = true;
        } else {
            // Version 2 fails here too: the way from 1 to 3 must be committed as a whole, without
            // a stop in between.
            QCOMPARE(version, Schema::CurrentVersion);
            QCOMPARE(found, (QList<int>{4, 3, 12, 16}));
            Schema::verify(c);
        }
    }
    // At least one kill must have come before the commit; if every run had finished first, the
    // test would have shown nothing about interruption.
    QVERIFY(interrupted);
}

QTEST_GUILESS_MAIN(TestToolBook)
#include "tst_toolbook.moc"
