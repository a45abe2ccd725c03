// kivora-tool report: the engine from the command line, with its exit codes and messages; the
// PDF and the CSV written whole or not at all (refused targets, a full disk, a kill, a stop); a
// locked book; the CSV read back by a real reader.
#include "BookLock.h"
#include "CsvReadBack.h"
#include "PrintingFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

// Runs the built kivora-tool as a child process and judges it by its exit code, its standard error
// and the files it leaves behind. Each test sets up its own PrintingFixture, prepares the book or
// an earlier output file, starts the tool with "report" and compares the result with the state
// recorded before. Qt Test calls a slot ending in _data first and then runs the slot of the same
// name once per row. The tests agree on the codes: 0 for a written report, 1 for a refused or
// failed one, 2 for wrong usage, 130 for a stopped one.
class tst_ReportCommand : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
    void keepsEarlierFile_data();
    void keepsEarlierFile();
    void killedWhileWriting();
    void lockedBook_data();
    void lockedBook();
    void csvReadBack();
    void csvStoppedWhileWaiting();

private:
    // The directory is a string literal set by the build and joined to the name at compile time,
    // so the tests run the tool of that directory and not one found through PATH.
    static QString tool() { return QStringLiteral(KIVORA_PROGRAM_DIR "/kivora-tool"); }
    static QByteArray read(const QString &file);
};

// Gives an empty array for a file that is missing or cannot be opened, the same as for an empty
// file. Tests that must tell these apart also compare directory listings or call QFile::exists.
QByteArray tst_ReportCommand::read(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void tst_ReportCommand::run_data()
{
    // The first element of args is the report number. The others are options for the tool, apart
    // from --drop, which run() carries out itself.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("note book") << QStringList{"10"} << 0 << "report 10, 1 pages";
    QTest::newRow("day's settlements")
        << QStringList{"11", "--date", "2001/10/24"} << 0 << "report 11, 1 pages";
    QTest::newRow("cross table") << QStringList{"12", "--date", "2001/10/24", "--keiri", "3"} << 0
                                 << "report 12, 1 pages";
    QTest::newRow("progress on request")
        << QStringList{"2", "--progress"} << 0 << "PDF 1 / 1 ページ";
    QTest::newRow("cross table without category") << QStringList{"12"} << 2 << "usage:";
    QTest::newRow("number out of range") << QStringList{"15"} << 2 << "usage:";
    QTest::newRow("unknown option") << QStringList{"2", "--color", "red"} << 2 << "usage:";
    QTest::newRow("wait not a number") << QStringList{"2", "--wait", "long"} << 2 << "usage:";
    // 2001 is not a leap year, so the date has the right form but no such day. It ends with 1 and
    // a message about the date, not with 2 and the usage text.
    QTest::newRow("impossible date")
        << QStringList{"11", "--date", "2001/02/29"} << 1
        << "kivora-tool: 帳票の日付「2001/02/29」が正しくありません（yyyy/mm/dd）。";
    QTest::newRow("folder without database")
        << QStringList{"2", "--folder", "nowhere"} << 1 << "データベースを読み取れません。";
    // The category's name cannot be read: no report with a heading that lacks it.
    QTest::newRow("category list unreadable")
        << QStringList{"12", "--keiri", "3", "--date", "2001/10/24", "--drop", "Kbn4"} << 1
        << "データベースを読み取れません。";
}

void tst_ReportCommand::run()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    PrintingFixture fixture;
    const QString out = fixture.path(QStringLiteral("out.pdf"));
    QStringList arguments{QStringLiteral("report")};
    arguments << args.value(0);
    // A row that names its own folder must not get the fixture's as well, or the tool would see
    // --folder twice.
    if (!args.contains(QStringLiteral("--folder")))
        arguments << QStringLiteral("--folder") << fixture.dirPath();
    // Starts at 1 because the report number is already in place. --progress stands alone; the
    // other options take the next element as their value, so the loop steps over it, and a row
    // that ended in such an option would index past the list.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--progress") {
            // --drop never reaches the tool: it removes the named table from the fixture's
            // database before the tool starts.
            arguments << args[i];
        } else if (args[i] == u"--drop") {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("d"));
            db.setDatabaseName(fixture.dirPath() + QStringLiteral("dbKivora.mdb"));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE ") + args[++i]));
            db.close();
        } else {
            arguments << args[i];
            // A folder value is relative to the fixture: "nowhere" becomes a path inside it, so
            // the row does not depend on the current directory.
            arguments << (args[i] == u"--folder" ? fixture.path(args[i + 1]) : args[i + 1]);
            ++i;
        }
    }
    // Done after the loop, when no QSqlDatabase object refers to the connection any more, as Qt
    // requires. For rows without --drop the name is unknown and the call does nothing.
    QSqlDatabase::removeDatabase(QStringLiteral("d"));
    arguments << QStringLiteral("--out") << out;

    QProcess process;
    process.start(tool(), arguments);
    QVERIFY(process.waitForFinished(60000));
    const QString stderrText = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(stderrText.contains(error), qPrintable(stderrText));
    // Works in both directions: success must leave a PDF, and a failure with 1 or 2 must leave no
    // file at all.
    QCOMPARE(QFile::exists(out), exitCode == 0);
    if (exitCode == 0)
        QCOMPARE(read(out).left(5), QByteArray("%PDF-"));
}

void tst_ReportCommand::keepsEarlierFile_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("target");
    QTest::addColumn<qint64>("fileSizeLimit");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("detail"); // the system's reason, on the detail line
    // Five targets for each of the two options, plus the journal row below, make 11 rows.
    for (const char *option : {"--out", "--csv"}) {
        // Fills the option column and hands the row back, so the caller streams the other four
        // columns in order. The row names come out like "--csv: full disk".
        auto row = [option](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", option, name) << QString::fromLatin1(option);
        };
        row("the company's database")
            << "db/dbKivora.mdb" << qint64(0) << "は会社のデータベースです。上書きはしません。"
            << "";
        // The same file as in the row above, spelt with detours; comparing the path as typed with
        // the database's path would not recognise it.
        row("the database by another path")
            << "db/../db/./dbKivora.mdb" << qint64(0) << "は会社のデータベースです。"
            << "";
        // This copy lies outside the folder given with --folder, so the tool has to recognise it
        // as a database without its being the open book.
        row("another company's database")
            << "copy.mdb" << qint64(0) << "はデータベースのファイルです。上書きはしません。"
            << "";
        row("a folder") << "db" << qint64(0) << "はフォルダーです。"
                        << "";
        // A full disk: every write past 24 KB fails, as it does on a disk that has filled up.
        // The first write that fails comes back short, without a reason of its own.
        row("full disk") << "earlier.pdf" << qint64(24 * 1024)
                         << "を保存できませんでした。\nディスクの空きと、フォルダーに書き込め"
                         << QStringLiteral("\n詳細: ") + qt_error_string(EFBIG) + QLatin1Char('\n');
    }
    QTest::newRow("--csv: the book's journal")
        << "--csv"
        << "db/dbKivora.mdb-journal" << qint64(0)
        << "は会社のデータベースが使うファイルです。上書きはしません。"
        << "";
}

// Whatever stops the tool, the file of the chosen name is what it was before, and nothing is
// left beside it.
void tst_ReportCommand::keepsEarlierFile()
{
    QFETCH(QString, option);
    QFETCH(QString, target);
    QFETCH(qint64, fileSizeLimit);
    QFETCH(QString, error);
    QFETCH(QString, detail);
    PrintingFixture fixture;
    // The full-disk rows need more than 24 KB (24,576 bytes) of output. With 300 added notes about
    // 82 bytes a note are enough; with far fewer the limit might not be reached and the tool would
    // end with 0.
    fixture.addNotes(300);
    const QString database = fixture.dirPath() + QStringLiteral("dbKivora.mdb");
    QVERIFY(QFile::copy(database, fixture.path(QStringLiteral("copy.mdb"))));
    {
        // The inner block closes the file, which flushes it, before its content is read as the
        // state to keep.
        QFile earlier(fixture.path(QStringLiteral("earlier.pdf")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("%PDF-1.4 the earlier one\n");
    }
    const QString path = fixture.path(target);
    const QByteArray before = read(path);
    // entryList does not descend into subfolders, so the target's folder and the book's folder are
    // listed separately. Hidden files are included so that a leftover temporary file with a
    // leading dot is noticed too.
    const QStringList files = QDir(fixture.path(QString())).entryList(QDir::Files | QDir::Hidden);
    const QStringList dbFiles = QDir(fixture.dirPath()).entryList(QDir::Files | QDir::Hidden);

    QProcess process;
    if (fileSizeLimit > 0) {
        // Runs in the child between fork and exec, so the limit binds the tool and not the test.
        // Both the limit and the ignored signal survive exec. It has to be set before start().
        process.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
            // Writes past the limit then fail with an error instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
        });
    }
    process.start(tool(), {QStringLiteral("report"), QStringLiteral("10"),
                           QStringLiteral("--folder"), fixture.dirPath(), option, path});
    QVERIFY(process.waitForFinished(120000));
    const QString stderrText = QString::fromUtf8(process.readAllStandardError());
    // Checked before the exit code, which means something only if the process was not ended by a
    // signal.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(stderrText.contains(error), qPrintable(stderrText));
    // An empty detail is contained in any text, so this check has an effect only for the full-disk
    // rows. There the line breaks on both sides make the reason a complete line.
    QVERIFY2(stderrText.contains(detail), qPrintable(stderrText));
    QCOMPARE(read(path), before);
    // For the journal target, which read() reports as empty both when missing and when empty, the
    // listings are what show that no file was created.
    QCOMPARE(QDir(fixture.path(QString())).entryList(QDir::Files | QDir::Hidden), files);
    QCOMPARE(QDir(fixture.dirPath()).entryList(QDir::Files | QDir::Hidden), dbFiles);
}

// Killed in the middle of writing: the earlier PDF of that name is intact and no half-written
// file lies beside it.
void tst_ReportCommand::killedWhileWriting()
{
    PrintingFixture fixture;
    // Writing must last well beyond one 200 ms progress interval, so that a line with pages still
    // to come appears before the tool is done.
    fixture.addNotes(20000);
    // A folder of its own lets the last check name its whole content: book.pdf and nothing else.
    const QString folder = fixture.path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString pdf = folder + QStringLiteral("/book.pdf");
    {
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("%PDF-1.4 the earlier one\n");
    }
    QProcess process;
    process.start(tool(),
                  {QStringLiteral("report"), QStringLiteral("10"), QStringLiteral("--folder"),
                   fixture.dirPath(), QStringLiteral("--out"), pdf, QStringLiteral("--progress")});
    QVERIFY(process.waitForStarted());
    // Wait until some pages of the PDF are written and others are not, then kill it. The
    // progress line comes every 200 ms, so the page numbers it shows depend on the machine.
    QByteArray progress;
    const QRegularExpression pdfLine(QStringLiteral("kivora-tool: PDF (\\d+) / (\\d+)"));
    // True once a line shows fewer pages done than in total: "PDF 3 / 40" counts, "PDF 40 / 40"
    // does not. It searches all the text so far because a line may arrive in pieces. A total cut
    // short, such as "3 / 4" from "3 / 40", is only smaller than the real one, so it cannot give a
    // false yes.
    auto writingPdf = [&] {
        auto lines = pdfLine.globalMatch(QString::fromUtf8(progress));
        while (lines.hasNext()) {
            const QRegularExpressionMatch line = lines.next();
            if (line.captured(1).toInt() < line.captured(2).toInt())
                return true;
        }
        return false;
    };
    // Also ends when the tool has exited, so that a tool that fails early is reported at once by
    // the next check, with its output, and not after two minutes.
    QVERIFY(QTest::qWaitFor(
        [&] {
            progress += process.readAllStandardError();
            return writingPdf() || process.state() == QProcess::NotRunning;
        },
        120000));
    QVERIFY2(process.state() == QProcess::Running,
             qPrintable(QStringLiteral("finished before it was killed: ") +
                        QString::fromUtf8(progress)));
    // On Unix this is SIGKILL, which a process cannot catch. The tool gets no chance to clean up,
    // so the folder must be in order at every moment of the writing.
    process.kill();
    QVERIFY(process.waitForFinished(10000));
    // Confirms that the signal ended the tool. Had it finished first, the checks below would say
    // nothing about an interrupted write.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(read(pdf), QByteArray("%PDF-1.4 the earlier one\n"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"book.pdf"});
}

void tst_ReportCommand::lockedBook_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("bank list") << QStringList{"2"};
    // The category's name is read first: under a lock it waits too, and fails with the rest.
    QTest::newRow("cross table") << QStringList{"12", "--keiri", "3", "--date", "2001/10/24"};
}

// Another user holds the book: the tool says so on a line of its own, waits as long as it is
// told, and then gives up with a Japanese message and no file.
void tst_ReportCommand::lockedBook()
{
    QFETCH(QStringList, args);
    PrintingFixture fixture;
    const QString out = fixture.path(QStringLiteral("out.pdf"));
    {
        // The block ends the life of the query and the connection object before removeDatabase is
        // called after it.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
        other.setDatabaseName(fixture.dirPath() + QStringLiteral("dbKivora.mdb"));
        QVERIFY(other.open());
        QSqlQuery lock(other);
        // A plain BEGIN takes no lock until the first access. EXCLUSIVE takes it at once and, with
        // SQLite's rollback journal, keeps other connections from reading as well.
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        QProcess process;
        process.start(tool(), QStringList{QStringLiteral("report")}
                                  << args
                                  << QStringList{QStringLiteral("--folder"), fixture.dirPath(),
                                                 QStringLiteral("--out"), out,
                                                 QStringLiteral("--wait"), QStringLiteral("2")});
        QVERIFY(process.waitForFinished(60000));
        const QString stderrText = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1);
        // The 2 in the message is the value passed to --wait above; change them together.
        QVERIFY2(stderrText.contains(QStringLiteral(
                     "kivora-tool: データベースをほかの利用者かプログラムが使用しています。"
                     "使い終わるのを待っています（最大 2 秒）…\n")),
                 qPrintable(stderrText));
        QVERIFY2(stderrText.contains(QStringLiteral("使用中のため読み取れませんでした")),
                 qPrintable(stderrText));
        QVERIFY(!QFile::exists(out));
        lock.exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
}

// Names and remarks with commas, quotes, line breaks and Japanese come back from a real
// reader as they were stored; amounts plain, dates yyyy/MM/dd, one line a note.
void tst_ReportCommand::csvReadBack()
{
    if (!CsvReadBack::available())
        QSKIP("python3 is not installed");
    PrintingFixture fixture;
    // The name holds a CR LF and the remarks a lone LF, so both kinds of line break have to
    // survive inside a quoted field.
    const QString name = QStringLiteral("山田,\"鈴木\"\r\n商店");
    const QString remarks = QStringLiteral("備考,\"引用\"\n2行目");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("d"));
        db.setDatabaseName(fixture.dirPath() + QStringLiteral("dbKivora.mdb"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral(
            "INSERT INTO SireCliant (ClCode, ClName, ClTokuiKbn) VALUES ('1003', ?, 1)")));
        q.addBindValue(name);
        QVERIFY(q.exec());
        // TTo '1003' points to the client inserted just before, which is how the name with the
        // difficult characters reaches the report.
        QVERIFY(q.prepare(QStringLiteral(
            "INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TYoto, "
            "TCond, TRemarks, TKeiri) VALUES ('B001', '2002-01-04', '2002-03-31', '2', '1003', "
            "12345678, '2', '1', '1', ?, '1')")));
        q.addBindValue(remarks);
        QVERIFY(q.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("d"));
    const QString csv = fixture.path(QStringLiteral("手形帳.csv"));
    QProcess process;
    process.start(tool(),
                  {QStringLiteral("report"), QStringLiteral("10"), QStringLiteral("--folder"),
                   fixture.dirPath(), QStringLiteral("--csv"), csv});
    QVERIFY(process.waitForFinished(60000));
    const QString stderrText = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(stderrText.contains(QStringLiteral("report 10, 6 rows")), qPrintable(stderrText));
    QString error;
    const QList<QStringList> rows = CsvReadBack::read(csv, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Six notes, as the message says, and the heading line. Line breaks inside fields must not add
    // rows.
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows.first(), (QStringList{"決済日", "手形番号", "振出日", "振出先", "支払銀行",
                                        "金額", "種類", "状態", "備考"}));
    // The inserted note is expected last. TKDate comes out in the first column and TFDate in the
    // third, codes such as the bank '2' come out as text, and the amount has no thousands
    // separators.
    QCOMPARE(rows.last(),
             (QStringList{"2002/03/31", "B001", "2002/01/04", name, "東都信用金庫 蒲田支店",
                          "12345678", "為替手形", "未決済", remarks}));
}

// Stopped (Ctrl+C, SIGTERM) while it waits for a locked book: no file, the earlier one intact.
void tst_ReportCommand::csvStoppedWhileWaiting()
{
    PrintingFixture fixture;
    const QString csv = fixture.path(QStringLiteral("list.csv"));
    {
        QFile earlier(csv);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\r\n");
    }
    // Taken after the earlier file is written and compared again once the lock's block has ended.
    const QStringList files = QDir(fixture.path(QString())).entryList(QDir::Files | QDir::Hidden);
    {
        // Declared before the process, so it is destroyed after it and the book stays locked for
        // as long as the tool runs.
        const BookLock lock(fixture.dirPath() + QStringLiteral("dbKivora.mdb"));
        QVERIFY(lock.held());
        QProcess process;
        // The wait of 60 seconds is longer than either 30-second limit below, so the tool should
        // still be waiting when it is stopped.
        process.start(tool(),
                      {QStringLiteral("report"), QStringLiteral("10"), QStringLiteral("--folder"),
                       fixture.dirPath(), QStringLiteral("--csv"), csv, QStringLiteral("--wait"),
                       QStringLiteral("60")});
        QByteArray progress;
        // The signal is sent only after the waiting message has appeared; sent earlier, it could
        // hit the tool while it is still starting and test something else.
        QVERIFY(QTest::qWaitFor(
            [&] {
                progress += process.readAllStandardError();
                return progress.contains("使い終わるのを待っています");
            },
            30000));
        // On Unix this sends SIGTERM, which the tool can handle, unlike the kill() in
        // killedWhileWriting.
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
        progress += process.readAllStandardError();
        // A normal exit shows that the tool handled the signal and ended by itself. The code 130
        // sets this apart from a wait that ran out, which lockedBook expects to end with 1.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        QVERIFY2(QString::fromUtf8(progress).contains(QStringLiteral("中止しました")),
                 progress.constData());
    }
    QCOMPARE(read(csv), QByteArray("earlier\r\n"));
    QCOMPARE(QDir(fixture.path(QString())).entryList(QDir::Files | QDir::Hidden), files);
}

// Creates a QCoreApplication, so the tests need no display but still have the event handling that
// qWaitFor relies on.
QTEST_GUILESS_MAIN(tst_ReportCommand)
#include "tst_reportcommand.moc"
