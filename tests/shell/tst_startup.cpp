#include "Connection.h"
#include "Schema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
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
    void settlesDueNotesAndShowsMenu_data();
    void settlesDueNotesAndShowsMenu();
    void failures_data();
    void failures();

private:
    struct Run
    {
        int exitCode = -1;
        QStringList lines;
    };
    Run runProgram(const QString &programFolder, const QString &workingFolder);
    static QString installProgram(const QString &folder);
    static void writeFile(const QString &path, const QByteArray &content);
    static void createCompany(const QString &dirPath);
    static QMap<QString, QString> states(const QString &dirPath);
};

namespace {
const QString MenuLine = QStringLiteral("WINDOW\tFrmMain\t支払手形管理\t1");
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
void tst_Startup::createCompany(const QString &dirPath)
{
    QDir().mkpath(dirPath);
    Connection c;
    c.createFile(Connection::databaseFileName(dirPath));
    Schema::create(c);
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

QMap<QString, QString> tst_Startup::states(const QString &dirPath)
{
    Connection c;
    c.open(dirPath);
    QSqlQuery q = c.exec(QStringLiteral("SELECT TNo, TCond FROM SiteTbl"));
    QMap<QString, QString> out;
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

tst_Startup::Run tst_Startup::runProgram(const QString &programFolder, const QString &workingFolder)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIVORA_TEST_AUTOPILOT"), QStringLiteral("1"));
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString program = programFolder + QStringLiteral("/Kivora");
    if (!xvfb.isEmpty()) {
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

    const QMap<QString, QString> settled = {
        {QStringLiteral("YESTERDAY"), QStringLiteral("2")},
        {QStringLiteral("TODAY"), QStringLiteral("2")},
        {QStringLiteral("TOMORROW"), QStringLiteral("1")},
        {QStringLiteral("OLD-3"), QStringLiteral("3")},
        {QStringLiteral("LONG-AGO"), QStringLiteral("2")},
        {QStringLiteral("NO-DATE"), QStringLiteral("1")},
    };
    // The second start finds nothing left to settle and changes nothing.
    for (int start = 1; start <= 2; ++start) {
        const Run run = runProgram(program, temp.path());
        QVERIFY2(run.lines.contains(MenuLine), qPrintable(run.lines.join(QLatin1Char('\n'))));
        QVERIFY2(!run.lines.join(QLatin1Char('\n')).contains(QStringLiteral("MSGBOX")),
                 qPrintable(run.lines.join(QLatin1Char('\n'))));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(states(company), settled);
    }
}

void tst_Startup::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // how the line of the box begins
    QTest::addColumn<bool>("menu");

    QTest::newRow("location file missing")
        << "no location file" << 1
        << "MSGBOX\texclamation\t警告\tファイルを開くときにエラーが発生しました。\\n"
           "Config.txtをZuKivora.exeと同じ場所に置いてください。"
        << false;
    QTest::newRow("database missing")
        << "no database" << 1
        << "MSGBOX\tcritical\t警告\tデータベースを開けません。プログラムを終了します。\\n\\n"
        << false;
    QTest::newRow("not a database")
        << "not a database" << 1
        << "MSGBOX\tcritical\t警告\tデータベースを開けません。プログラムを終了します。\\n\\n"
        << false;
    QTest::newRow("database without a view")
        << "incomplete database" << 1
        << "MSGBOX\tcritical\t警告\tデータベースを開けません。プログラムを終了します。\\n\\n"
        << false;
    // An empty first item leaves the folder empty: the database of the working folder.
    QTest::newRow("empty first item")
        << "empty item" << 0 << "MSGBOX\tcritical\t警告\tファイルが見つかりません。" << true;
}

void tst_Startup::failures()
{
    QFETCH(QString, setup);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, menu);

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
        createCompany(working + QLatin1Char('/'));
    }

    const Run run = runProgram(program, working);
    const QString output = run.lines.join(QLatin1Char('\n'));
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
    if (setup == QLatin1String("empty item"))
        QCOMPARE(states(working + QLatin1Char('/')).value(QStringLiteral("TODAY")),
                 QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
