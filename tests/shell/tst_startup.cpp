#include "../OtherUser.h"
#include "../ServerDatabase.h"
#include "Backup.h"
#include "BookInUse.h"
#include "CompanyData.h"
#include "Connection.h"
#include "Schema.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The real program, started as a user starts it: its binary copied into a program folder of
// its own with a location file and a database. Under xvfb-run when it is installed (a real X
// server, so "exposed" means the window system shows the menu), else on the offscreen platform.
// KIVORA_TEST_AUTOPILOT makes the program print its message boxes and, once the main menu is
// up, its visible windows, and then press "終わり(&Q)".
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void bookOnAServer_data();
    void bookOnAServer();
    void initTestCase();
    void settlesDueNotesAndShowsMenu_data();
    void settlesDueNotesAndShowsMenu();
    void failures_data();
    void failures();
    void readOnlyBook_data();
    void readOnlyBook();
    void waitsForALockedBook();
    void waitsForARestore();
    void damagedBookStopsBeforeWriting_data();
    void damagedBookStopsBeforeWriting();
    void killDuringSettlementIsAllOrNothing();
    void bookOfAnotherVersion_data();
    void bookOfAnotherVersion();
    void remembersForItsUser_data();
    void remembersForItsUser();

private:
    struct Run
    {
        int exitCode = -1;
        QStringList lines;
        // The lines without the start-up's progress lines.
        QStringList shown() const;
        // The start-up's phases in their order, comma-separated.
        QString phases() const;
    };
    // Offscreen forces the program itself (no xvfb-run around it), so that it can be killed.
    // otherUser runs it (offscreen) as a user file permissions hold for (see OtherUser).
    static void startProgram(QProcess &process, const QString &programFolder,
                             const QString &workingFolder, bool offscreen = false,
                             bool otherUser = false);
    Run runProgram(const QString &programFolder, const QString &workingFolder,
                   bool otherUser = false);
    // Every file and folder under folder.
    static QStringList tree(const QString &folder);
    static QString installProgram(const QString &folder);
    static void writeFile(const QString &path, const QByteArray &content);
    // A version above the current one stands for a book of a later program; dirPath may be a
    // server URL.
    static void createCompany(const QString &dirPath, int version = Schema::CurrentVersion);
    // A program folder with the binary and a location file naming the company folder, which
    // holds a new company unless withCompany is false.
    struct Place
    {
        QTemporaryDir temp;
        QString program;
        QString company; // with its separator
    };
    static bool setUp(Place &place, bool withCompany = true);
    static QByteArray fileBytes(const QString &file);
    static QMap<QString, QString> states(const QString &dirPath);
    static QMap<QString, QString> statesOfFile(const QString &file);

    QTemporaryDir m_config;
};

namespace {
const QString MenuLine = QStringLiteral("WINDOW\tFrmMain\t支払手形管理\t1");
// The states of createCompany's notes once the start-up has settled what is due.
QMap<QString, QString> settledStates()
{
    return {
        {QStringLiteral("YESTERDAY"), QStringLiteral("2")},
        {QStringLiteral("TODAY"), QStringLiteral("2")},
        {QStringLiteral("TOMORROW"), QStringLiteral("1")},
        {QStringLiteral("OLD-3"), QStringLiteral("3")},
        {QStringLiteral("LONG-AGO"), QStringLiteral("2")},
        {QStringLiteral("NO-DATE"), QStringLiteral("1")},
    };
}
// The user's configuration folder the program is started with: never the real user's.
QString g_configHome;
} // namespace

void tst_Startup::initTestCase()
{
    QVERIFY(m_config.isValid());
    g_configHome = m_config.path();
}

QString tst_Startup::installProgram(const QString &folder)
{
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/Kivora");
    if (!QFile::copy(QStringLiteral(KIVORA_PROGRAM_DIR "/Kivora"), target))
        return QString();
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
    return target;
}

void tst_Startup::writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// An empty company with notes around today: the start-up settlement's edge cases.
void tst_Startup::createCompany(const QString &dirPath, int version)
{
    Connection c;
    if (Connection::isServer(dirPath)) {
        c.openServer(dirPath);
    } else {
        QDir().mkpath(dirPath);
        c.createFile(Connection::databaseFileName(dirPath));
    }
    Schema::create(c, std::min(version, Schema::CurrentVersion));
    if (version > Schema::CurrentVersion)
        c.exec(QStringLiteral("UPDATE KvInfo SET InfoValue = ? WHERE InfoKey = 'SchemaVersion'"),
               {QString::number(version)});
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *no;
        const char *state;
        QDate due;
    } notes[] = {
        {"YESTERDAY", "1", today.addDays(-1)}, {"TODAY", "1", today},
        {"TOMORROW", "1", today.addDays(1)},   {"OLD-3", "3", today.addYears(-1)},
        {"LONG-AGO", "1", today.addYears(-2)}, {"NO-DATE", "1", QDate()},
    };
    for (const auto &note : notes) {
        c.exec(QStringLiteral("INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, "
                              "TKubun, TYoto, TCond, TRemarks, TKeiri) "
                              "VALUES (?, ?, ?, '01', '1001', 10000, '1', '1', ?, '', '1')"),
               {QString::fromLatin1(note.no), today.addMonths(-3).toString(Qt::ISODate),
                note.due.isValid() ? QVariant(note.due.toString(Qt::ISODate)) : QVariant(),
                QString::fromLatin1(note.state)});
    }
}

bool tst_Startup::setUp(Place &place, bool withCompany)
{
    place.program = place.temp.filePath(QStringLiteral("program"));
    place.company = place.temp.filePath(QStringLiteral("company")) + QLatin1Char('/');
    if (!place.temp.isValid() || installProgram(place.program).isEmpty() ||
        !QDir().mkpath(place.company))
        return false;
    if (withCompany)
        createCompany(place.company);
    QFile location(place.program + QStringLiteral("/Kivorada.sys"));
    return location.open(QIODevice::WriteOnly) && location.write(place.company.toUtf8()) > 0;
}

QByteArray tst_Startup::fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QMap<QString, QString> tst_Startup::states(const QString &dirPath)
{
    if (Connection::isServer(dirPath))
        return statesOfFile(dirPath);
    return statesOfFile(Connection::databaseFileName(dirPath));
}

QMap<QString, QString> tst_Startup::statesOfFile(const QString &file)
{
    Connection c;
    if (Connection::isServer(file))
        c.openServer(file);
    else
        c.openFile(file);
    QSqlQuery q = c.exec(QStringLiteral("SELECT TNo, TCond FROM SiteTbl"));
    QMap<QString, QString> out;
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

QStringList tst_Startup::Run::shown() const
{
    QStringList out;
    for (const QString &line : lines)
        if (!line.startsWith(QLatin1String("PHASE\t")))
            out.append(line);
    return out;
}

QString tst_Startup::Run::phases() const
{
    QStringList seen;
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("PHASE\t")))
            seen.append(line.section(QLatin1Char('\t'), 1, 1));
    return seen.join(QLatin1Char(','));
}

QStringList tst_Startup::tree(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(it.next());
    out.sort();
    return out;
}

void tst_Startup::startProgram(QProcess &process, const QString &programFolder,
                               const QString &workingFolder, bool offscreen, bool otherUser)
{
    if (otherUser) {
        offscreen = true;
        OtherUser::runAs(process);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIVORA_TEST_AUTOPILOT"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), g_configHome);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString program = programFolder + QStringLiteral("/Kivora");
    if (!xvfb.isEmpty() && !offscreen) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProgram(xvfb);
        process.setArguments({QStringLiteral("-a"), program});
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProgram(program);
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
}

tst_Startup::Run tst_Startup::runProgram(const QString &programFolder, const QString &workingFolder,
                                         bool otherUser)
{
    QProcess process;
    startProgram(process, programFolder, workingFolder, false, otherUser);
    Run run;
    if (!process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished();
        qWarning() << "program did not end:" << process.readAllStandardOutput();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.lines = QString::fromUtf8(process.readAllStandardOutput())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

void tst_Startup::settlesDueNotesAndShowsMenu_data()
{
    QTest::addColumn<QString>("programFolder"); // under the temporary folder
    QTest::addColumn<QString>("companyFolder"); // "" = the program folder
    QTest::addColumn<QString>("locationFileName");
    QTest::addColumn<QByteArray>("location"); // "<COMPANY>" stands for the company folder

    QTest::newRow("App.Path") << "program"
                              << ""
                              << "Kivorada.sys" << QByteArray("App.Path\r\n");
    QTest::newRow("japanese folders in utf-8")
        << "支払手形"
        << "共有/データ 2026"
        << "KIVORADA.SYS" << QByteArray("\"<COMPANY>\",ignored\n");
}

void tst_Startup::settlesDueNotesAndShowsMenu()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, companyFolder);
    QFETCH(QString, locationFileName);
    QFETCH(QByteArray, location);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString program = temp.filePath(programFolder);
    QVERIFY(!installProgram(program).isEmpty());
    const QString company =
        (companyFolder.isEmpty() ? program : temp.filePath(companyFolder)) + QLatin1Char('/');
    createCompany(company);
    location.replace("<COMPANY>", company.toUtf8());
    writeFile(program + QLatin1Char('/') + locationFileName, location);

    const QMap<QString, QString> settled = settledStates();
    const QMap<QString, QString> before = states(company);
    // The second start finds nothing left to settle and changes nothing.
    for (int start = 1; start <= 2; ++start) {
        const Run run = runProgram(program, temp.path());
        QVERIFY2(run.lines.contains(MenuLine), qPrintable(run.lines.join(QLatin1Char('\n'))));
        QVERIFY2(!run.lines.join(QLatin1Char('\n')).contains(QStringLiteral("MSGBOX")),
                 qPrintable(run.lines.join(QLatin1Char('\n'))));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(states(company), settled);
        // The book as it was before the settlement wrote, once a day.
        const QStringList backups = Backup::list(Connection::databaseFileName(company));
        QCOMPARE(backups.size(), 1);
        QVERIFY(QFileInfo(backups.first())
                    .fileName()
                    .startsWith(QStringLiteral("dbKivora-") +
                                QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
        QCOMPARE(statesOfFile(backups.first()), before);
    }
}

void tst_Startup::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // how the line of the box begins
    QTest::addColumn<bool>("menu");
    QTest::addColumn<QString>("cause"); // what else the box must say

    QTest::newRow("location file missing")
        << "no location file" << 1
        << "MSGBOX\texclamation\t警告\tファイルを開くときにエラーが発生しました。\\n"
           "Kivorada.sysをKivoraと同じ場所に置いてください。"
        << false << "";
    QTest::newRow("database missing")
        << "no database" << 1
        << "MSGBOX\tcritical\t警告\tデータベースを開けません。プログラムを終了します。\\n\\n"
        << false << "";
    QTest::newRow("not a database")
        << "not a database" << 1
        << "MSGBOX\tcritical\t警告\tデータベースを開けません。プログラムを終了します。\\n\\n"
        << false << "";
    QTest::newRow("database without a view")
        << "incomplete database" << 1
        << "MSGBOX\tcritical\t警告\tデータベースを開けません。プログラムを終了します。\\n\\n"
        << false << "";
    // An empty first item warns, then means the program folder, never the working folder.
    QTest::newRow("empty first item")
        << "empty item" << 0 << "MSGBOX\tcritical\t警告\tファイルが見つかりません。" << true << "";
    // A user who may not read the book is told so, not that the book is missing.
    QTest::newRow("database the user may not read")
        << "unreadable database" << 1
        << "MSGBOX\tcritical\t警告\tデータベースを開けません。プログラムを終了します。\\n\\n"
        << false << "を開く権限がありません。";
    // A NUL would cut the folder's name short: refused, and nothing is made anywhere.
    QTest::newRow("control character in the folder")
        << "control character" << 1
        << "MSGBOX\texclamation\t警告\tKivorada.sysに書かれたフォルダー「" << false
        << "には、フォルダーの名前に使えない文字（制御文字）が含まれています。";
    QTest::newRow("folder of thousands of characters")
        << "long folder" << 1
        << "MSGBOX\tcritical\t警告\tデータベースを開けません。プログラムを終了します。\\n\\n"
        << false << "が見つかりません。";
}

void tst_Startup::failures()
{
    QFETCH(QString, setup);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, menu);
    QFETCH(QString, cause);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString program = temp.filePath(QStringLiteral("program"));
    QVERIFY(!installProgram(program).isEmpty());
    const QString company = temp.filePath(QStringLiteral("company")) + QLatin1Char('/');
    const QString working = temp.filePath(QStringLiteral("working"));
    QVERIFY(QDir().mkpath(company));
    QVERIFY(QDir().mkpath(working));
    const QString locationFile = program + QStringLiteral("/Kivorada.sys");

    if (setup == QLatin1String("no database")) {
        writeFile(locationFile, company.toUtf8());
    } else if (setup == QLatin1String("not a database")) {
        writeFile(locationFile, company.toUtf8());
        writeFile(company + QStringLiteral("dbKivora.mdb"), "Standard Jet DB, or not.");
    } else if (setup == QLatin1String("incomplete database")) {
        writeFile(locationFile, company.toUtf8());
        createCompany(company);
        Connection c;
        c.open(company);
        c.exec(QStringLiteral("DROP VIEW QRYKesai"));
    } else if (setup == QLatin1String("empty item")) {
        writeFile(locationFile, ",App.Path\r\n");
        createCompany(program + QLatin1Char('/'));
        createCompany(working + QLatin1Char('/'));
    } else if (setup == QLatin1String("unreadable database")) {
        writeFile(locationFile, company.toUtf8());
        createCompany(company);
        QVERIFY(OtherUser::handOver(temp.path()));
        QVERIFY(QFile::setPermissions(company + QStringLiteral("dbKivora.mdb"), {}));
    } else if (setup == QLatin1String("control character")) {
        createCompany(company);
        // Cut at the NUL, the name would be the folder "compan" beside the company.
        writeFile(locationFile,
                  temp.filePath(QStringLiteral("compan")).toUtf8() + QByteArray("\0y/", 3));
    } else if (setup == QLatin1String("long folder")) {
        writeFile(locationFile, temp.filePath(QString(5000, QLatin1Char('x'))).toUtf8() + "/");
    }
    const QStringList before = tree(temp.path());

    const Run run0 = runProgram(program, working, setup == QLatin1String("unreadable database"));
    const QString output = run0.lines.join(QLatin1Char('\n'));
    const Run run{run0.exitCode, run0.shown()};
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.lines.size() >= 2 && run.lines[0] == QLatin1String("BEEP") &&
                 run.lines[1].startsWith(message),
             qPrintable(output));
    QCOMPARE(run.lines.contains(MenuLine), menu);
    // The database's failures name the file (the engine's cause follows it).
    if (setup.endsWith(QLatin1String("database")))
        QVERIFY2(run.lines[1].contains(company + QStringLiteral("dbKivora.mdb")),
                 qPrintable(output));
    if (setup == QLatin1String("incomplete database"))
        QVERIFY2(run.lines[1].contains(QLatin1String("QRYKesai")), qPrintable(output));
    if (setup == QLatin1String("empty item")) {
        QCOMPARE(states(program + QLatin1Char('/')).value(QStringLiteral("TODAY")),
                 QStringLiteral("2"));
        QCOMPARE(states(working + QLatin1Char('/')).value(QStringLiteral("TODAY")),
                 QStringLiteral("1"));
    }
    // The engine's words stand only on the detail line, after the Japanese message.
    if (setup.endsWith(QLatin1String("database")))
        QVERIFY2(run.lines[1].contains(QStringLiteral("\\n\\n詳細: ")), qPrintable(output));
    QVERIFY2(run.lines[1].contains(cause), qPrintable(output));
    if (setup == QLatin1String("control character"))
        QCOMPARE(tree(temp.path()), before);
    // A message quotes a few hundred characters of the folder at most.
    if (setup == QLatin1String("long folder"))
        QVERIFY2(run.lines[1].size() < 1000, qPrintable(QString::number(run.lines[1].size())));
}

// A company file marked read-only (an archive, a locked share): with nothing due the start
// writes nothing and shows the menu; with notes due it says the book is read-only and ends.
void tst_Startup::readOnlyBook_data()
{
    QTest::addColumn<bool>("due");
    QTest::newRow("nothing due") << false;
    QTest::newRow("notes due") << true;
}

void tst_Startup::readOnlyBook()
{
    QFETCH(bool, due);
    Place place;
    QVERIFY(setUp(place));
    const QString &company = place.company;
    if (!due) {
        Connection c;
        c.open(company);
        c.exec(QStringLiteral("UPDATE SiteTbl SET TCond = '2' WHERE TNo <> 'TOMORROW'"));
    }
    const QString file = Connection::databaseFileName(company);
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fileBytes(file);

    const Run run = runProgram(place.program, place.temp.path());
    const QString output = run.lines.join(QLatin1Char('\n'));
    QVERIFY(fileBytes(file) == before);
    QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    if (!due) {
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.lines.contains(MenuLine), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("MSGBOX")), qPrintable(output));
    } else {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(!run.lines.contains(MenuLine), qPrintable(output));
        QVERIFY2(
            output.contains(QStringLiteral("MSGBOX\tcritical\t警告\tデータベースを開けません。"
                                           "プログラムを終了します。\\n\\nデータベース「%1」は"
                                           "読み取り専用で開かれているため、変更を保存できません。")
                                .arg(file)),
            qPrintable(output));
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

// A second copy that finds the book locked by another program waits, says so on its splash,
// and goes on by itself once the book is free.
void tst_Startup::waitsForALockedBook()
{
    Place place;
    QVERIFY(setUp(place));
    const QString &company = place.company;

    Connection other;
    other.open(company);
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    QProcess process;
    startProgram(process, place.program, place.temp.path());
    QByteArray output;
    // Longer than the engine's own wait: the old program gave up after five seconds.
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 8000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(200);
        output += process.readAllStandardOutput();
    }
    QVERIFY2(process.state() != QProcess::NotRunning, output.constData());
    QVERIFY2(output.contains("PHASE\tWaiting\tデータベース「" + company.toUtf8() +
                             "dbKivora.mdb」は他のユーザーまたはプログラムが使用中です。"),
             output.constData());
    QVERIFY(!output.contains("WINDOW\tFrmMain"));
    other.exec(QStringLiteral("ROLLBACK"));
    other.close();
    QVERIFY(process.waitForFinished(60000));
    output += process.readAllStandardOutput();
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(output.contains(MenuLine.toUtf8()), output.constData());
    QVERIFY2(!output.contains("MSGBOX"), output.constData());
    QCOMPARE(states(company).value(QStringLiteral("TODAY")), QStringLiteral("2"));
}

// A start while a backup is being restored waits for the restore, says so on its splash, and
// goes on by itself once the restore is over; nothing is settled in the meantime.
void tst_Startup::waitsForARestore()
{
    Place place;
    QVERIFY(setUp(place));
    const QString book = Connection::databaseFileName(place.company);
    // What a restore holds while it replaces the book.
    auto restoring = std::make_unique<BookInUse>(book, BookInUse::Mode::Exclusive);
    QVERIFY(restoring->held());
    QProcess process;
    startProgram(process, place.program, place.temp.path());
    const QByteArray waiting =
        "PHASE\tWaiting\tデータベース「" + book.toUtf8() + "」はバックアップから復元中です。";
    QByteArray output;
    QElapsedTimer held;
    held.start();
    while (!output.contains(waiting) && held.elapsed() < 30000 &&
           process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(200);
        output += process.readAllStandardOutput();
    }
    QVERIFY2(output.contains(waiting), output.constData());
    QVERIFY(process.state() != QProcess::NotRunning);
    QVERIFY(!output.contains("WINDOW\tFrmMain"));
    QCOMPARE(states(place.company).value(QStringLiteral("TODAY")), QStringLiteral("1"));
    restoring.reset();
    QVERIFY(process.waitForFinished(60000));
    output += process.readAllStandardOutput();
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(output.contains(MenuLine.toUtf8()), output.constData());
    QCOMPARE(states(place.company).value(QStringLiteral("TODAY")), QStringLiteral("2"));
}

// A book the engine's check finds damaged is not written to; the message names the newest
// backup and the command that restores it.
void tst_Startup::damagedBookStopsBeforeWriting_data()
{
    QTest::addColumn<bool>("withBackup");
    QTest::newRow("with backups") << true;
    QTest::newRow("no backup yet") << false;
}

void tst_Startup::damagedBookStopsBeforeWriting()
{
    QFETCH(bool, withBackup);
    Place place;
    QVERIFY(setUp(place));
    const QString &company = place.company;
    const QString file = Connection::databaseFileName(company);
    {
        Connection c;
        c.open(company);
        Transaction t(c);
        for (int i = 0; i < 3000; ++i)
            c.exec(QStringLiteral("INSERT INTO SiteTbl (TNo, TKDate, TCond, TRemarks) "
                                  "VALUES (?, '2001-01-01', '1', 'ある程度の長さの備考')"),
                   {QStringLiteral("D%1").arg(i)});
        t.commit();
    }
    QString newest;
    if (withBackup) {
        Backup::make(file);
        QTest::qSleep(1100); // a second backup of a later second
        newest = Backup::make(file);
    }
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        for (qint64 at = 3 * 4096; at + 4096 < f.size(); at += 2 * 4096) {
            f.seek(at + 8);
            f.write(QByteArray(512, '\x5A'));
        }
    }
    const QByteArray before = fileBytes(file);

    const Run run = runProgram(place.program, place.temp.path());
    const QString output = run.lines.join(QLatin1Char('\n'));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.lines.contains(MenuLine), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("データベース「%1」が壊れているか").arg(file)),
             qPrintable(output));
    if (withBackup)
        QVERIFY2(output.contains(QStringLiteral("最新のバックアップ: %1").arg(newest)) &&
                     output.contains(QStringLiteral("kivora-tool restore \"%1\" %2")
                                         .arg(place.temp.filePath(QStringLiteral("company")),
                                              QFileInfo(newest).fileName())),
                 qPrintable(output));
    else
        QVERIFY2(output.contains(QStringLiteral("バックアップはまだありません。")),
                 qPrintable(output));
    QVERIFY(fileBytes(file) == before);
    QCOMPARE(Backup::list(file).size(), withBackup ? 2 : 0);
}

// The real program killed at several points of the start-up settlement of a large book: the
// book is never damaged and the notes due are either all settled or all still open.
void tst_Startup::killDuringSettlementIsAllOrNothing()
{
    Place place;
    QVERIFY(setUp(place, false));
    const QString &company = place.company;
    const qint64 notes = 50000;
    CompanyData::create(company, [notes](Connection &c) {
        CompanyData::fillGenerated(c, notes, QDate::currentDate());
    });
    const auto openDue = [&company] {
        Connection c;
        c.open(company);
        QSqlQuery q = c.exec(QStringLiteral("SELECT count(*) FROM SiteTbl "
                                            "WHERE TCond = '1' AND TKDate <= ?"),
                             {QDate::currentDate().toString(Qt::ISODate)});
        return q.next() ? q.value(0).toLongLong() : -1;
    };
    const auto integrity = [&company] {
        Connection c;
        c.open(company);
        QSqlQuery q = c.exec(QStringLiteral("PRAGMA integrity_check"));
        return q.next() ? q.value(0).toString() : QString();
    };
    const qint64 due = openDue();
    QCOMPARE(due, notes / 10);

    const struct
    {
        const char *phase;
        int delayMs;
    } kills[] = {{"PHASE\tBackup", 0},
                 {"PHASE\tSettle", 0},
                 {"PHASE\tSettle", 15},
                 {"PHASE\tSettle", 40},
                 {"PHASE\tSettle", 120}};
    bool interrupted = false; // at least one kill landed inside the settlement
    for (const auto &kill : kills) {
        if (openDue() == 0)
            break; // a kill came too late: the settlement had committed
        QProcess process;
        startProgram(process, place.program, place.temp.path(), true);
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        while (!output.contains(kill.phase) && waited.elapsed() < 60000 &&
               process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(5);
            output += process.readAllStandardOutput();
        }
        QVERIFY2(output.contains(kill.phase) || output.contains("PHASE\tSettle"),
                 output.constData());
        if (kill.delayMs > 0)
            QTest::qSleep(kill.delayMs);
        process.kill();
        process.waitForFinished();
        QCOMPARE(integrity(), QStringLiteral("ok"));
        const qint64 left = openDue();
        QVERIFY2(left == due || left == 0, qPrintable(QString::number(left)));
        interrupted = interrupted || (left == due && QByteArray(kill.phase).endsWith("Settle"));
    }
    QVERIFY(interrupted);
    // A start after the kills settles everything, and the backups left are whole.
    const Run run = runProgram(place.program, place.temp.path());
    QVERIFY2(run.lines.contains(MenuLine), qPrintable(run.lines.join(QLatin1Char('\n'))));
    QCOMPARE(openDue(), 0);
    QCOMPARE(integrity(), QStringLiteral("ok"));
    for (const QString &backup : Backup::list(Connection::databaseFileName(company)))
        Backup::check(backup);
}

// A book of an earlier layout is upgraded at the start, after the day's backup and before the
// settlement; one that cannot be written opens as it is; one of a later program is refused.
void tst_Startup::bookOfAnotherVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("phases");
    QTest::newRow("older book") << 1 << false << Schema::CurrentVersion
                                << "Check,Backup,Upgrade,Settle";
    QTest::newRow("older book, read-only") << 1 << true << 1 << "Check";
    QTest::newRow("later book") << Schema::CurrentVersion + 1 << false << Schema::CurrentVersion + 1
                                << "Check";
}

void tst_Startup::bookOfAnotherVersion()
{
    QFETCH(int, version);
    QFETCH(bool, readOnly);
    QFETCH(int, after);
    QFETCH(QString, phases);
    Place place;
    QVERIFY(setUp(place, false));
    createCompany(place.company, version);
    const QString file = Connection::databaseFileName(place.company);
    if (readOnly) {
        // Nothing due: a read-only book opens.
        Connection c;
        c.open(place.company);
        c.exec(QStringLiteral("UPDATE SiteTbl SET TCond = '2' WHERE TNo <> 'TOMORROW'"));
        c.close();
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    }
    const QByteArray before = fileBytes(file);
    const Run run = runProgram(place.program, place.temp.path());
    const QString output = run.lines.join(QLatin1Char('\n'));
    QVERIFY2(run.phases() == phases, qPrintable(output));
    Connection c;
    c.open(place.company);
    QCOMPARE(Schema::version(c), after);
    c.close();
    if (version > Schema::CurrentVersion) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            output.contains(QStringLiteral("MSGBOX\tcritical\t警告\tデータベースを開けません。"
                                           "プログラムを終了します。\\n\\nデータベース「%1」は、"
                                           "このKivoraより新しい版のKivoraで作られた形式です。")
                                .arg(file)) &&
                output.contains(QStringLiteral("新しい版のKivoraを使ってください")),
            qPrintable(output));
    } else {
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.lines.contains(MenuLine), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("MSGBOX")), qPrintable(output));
    }
    if (after == version) {
        QVERIFY(fileBytes(file) == before);
        QVERIFY(Backup::list(file).isEmpty());
    } else {
        // The day's backup holds the book as it was, before the upgrade and the settlement.
        const QStringList backups = Backup::list(file);
        QCOMPARE(backups.size(), 1);
        Connection copy;
        copy.openFile(backups.first());
        QCOMPARE(Schema::version(copy), version);
        QCOMPARE(statesOfFile(backups.first()).value(QStringLiteral("TODAY")), QStringLiteral("1"));
        QCOMPARE(states(place.company).value(QStringLiteral("TODAY")), QStringLiteral("2"));
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_Startup::bookOnAServer_data()
{
    QTest::addColumn<int>("version");     // 0: nothing made in the database
    QTest::addColumn<QString>("dropped"); // a table taken from the book made
    QTest::addColumn<QString>("phases");
    QTest::addColumn<QString>("refusal"); // what the message says; empty where the program starts
    QTest::newRow("current book") << Schema::CurrentVersion << QString() << "Check,Settle"
                                  << QString();
    QTest::newRow("older book") << 1 << QString() << "Check,Upgrade,Settle" << QString();
    QTest::newRow("later book") << Schema::CurrentVersion + 1 << QString() << "Check"
                                << "新しい版のKivoraを使ってください";
    QTest::newRow("database the company is not made in yet") << 0 << QString() << "Check"
                                                             << "会社のデータがまだありません。";
    QTest::newRow("book without a table") << Schema::CurrentVersion << "Kbn3"
                                          << "Check"
                                          << "サーバーの管理者に、バックアップからの復元を依頼";
}

// The location file names a server: the program starts on it as on a file, without the
// file's daily backup (the server keeps its own), upgrading an older book and settling what is
// due. A book of a later program, a database still empty and a damaged book are refused
// without a word of file backups and without settling anything.
void tst_Startup::bookOnAServer()
{
    QFETCH(int, version);
    QFETCH(QString, dropped);
    QFETCH(QString, phases);
    QFETCH(QString, refusal);
    if (!ServerDatabase::available())
        QSKIP("No test server (KIVORA_TEST_PG_URL): scripts/test.sh starts one.");
    Place place;
    QVERIFY(setUp(place, false));
    ServerDatabase server;
    if (version > 0)
        createCompany(server.url(), version);
    Connection c;
    c.openServer(server.url());
    if (!dropped.isEmpty())
        c.exec(QStringLiteral("DROP TABLE %1 CASCADE").arg(c.quoted(dropped)));
    writeFile(place.program + QStringLiteral("/Kivorada.sys"), server.url().toUtf8());
    const Run run = runProgram(place.program, place.temp.path());
    const QString output = run.lines.join(QLatin1Char('\n'));
    QVERIFY2(run.phases() == phases, qPrintable(output));
    if (!refusal.isEmpty()) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(output.contains(refusal), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("バックアップはまだありません")) &&
                     !output.contains(QStringLiteral("kivora-tool restore")),
                 qPrintable(output));
        if (version > 0) {
            if (dropped.isEmpty())
                QCOMPARE(Schema::version(c), version);
            QCOMPARE(states(server.url()).value(QStringLiteral("TODAY")), QStringLiteral("1"));
        } else {
            QVERIFY(!c.exec(c.engine().objectsQuery()).next());
        }
        return;
    }
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.lines.contains(MenuLine), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("MSGBOX")), qPrintable(output));
    QCOMPARE(Schema::version(c), Schema::CurrentVersion);
    const QMap<QString, QString> settled = settledStates();
    QCOMPARE(states(server.url()), settled);
    // Nothing was made beside the program for the server's book.
    QCOMPARE(tree(place.temp.path()).filter(QStringLiteral("backup")), QStringList());
}

void tst_Startup::remembersForItsUser_data()
{
    QTest::addColumn<bool>("usable");
    QTest::newRow("configuration folder") << true;
    QTest::newRow("configuration folder that is a file") << false;
}

void tst_Startup::remembersForItsUser()
{
    QFETCH(bool, usable);
    Place place;
    QVERIFY(setUp(place));
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QString home = config.filePath(QStringLiteral("config"));
    if (usable) {
        QVERIFY(QDir().mkpath(home));
    } else {
        QFile blocker(home);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    g_configHome = home;
    const auto back = qScopeGuard([this] { g_configHome = m_config.path(); });

    // Settings that cannot be written change nothing the user sees.
    const Run run = runProgram(place.program, place.temp.path());
    QVERIFY2(run.lines.contains(MenuLine), qPrintable(run.lines.join(QLatin1Char('\n'))));
    QVERIFY2(!run.lines.join(QLatin1Char('\n')).contains(QStringLiteral("MSGBOX")),
             qPrintable(run.lines.join(QLatin1Char('\n'))));
    QCOMPARE(run.exitCode, 0);
    // The menu's place, kept for this user, under the configuration folder given.
    const QByteArray settings = fileBytes(home + QStringLiteral("/Kivora/Kivora.ini"));
    if (usable) {
        QVERIFY2(settings.contains("[FrmMain]") && settings.contains("Place=@Point("),
                 settings.constData());
    } else {
        QVERIFY(settings.isEmpty());
    }
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
