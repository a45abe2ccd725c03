// kivora-tool report: the engine from the command line, with its exit codes and messages.
#include "PrintingFixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

class tst_ReportCommand : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
};

void tst_ReportCommand::run_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("note book") << QStringList{"10"} << 0 << "report 10, 1 pages";
    QTest::newRow("day's settlements")
        << QStringList{"11", "--date", "2001/10/24"} << 0 << "report 11, 1 pages";
    QTest::newRow("cross table") << QStringList{"12", "--date", "2001/10/24", "--keiri", "3"} << 0
                                 << "report 12, 1 pages";
    QTest::newRow("cross table without category") << QStringList{"12"} << 2 << "usage:";
    QTest::newRow("number out of range") << QStringList{"13"} << 2 << "usage:";
    QTest::newRow("unknown option") << QStringList{"2", "--color", "red"} << 2 << "usage:";
    QTest::newRow("impossible date")
        << QStringList{"11", "--date", "2001/02/29"} << 1
        << "kivora-tool: 帳票の日付「2001/02/29」が正しくありません（yyyy/mm/dd）。";
    QTest::newRow("folder without database")
        << QStringList{"2", "--folder", "nowhere"} << 1 << "データベースを読み取れません。";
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
    if (!args.contains(QStringLiteral("--folder")))
        arguments << QStringLiteral("--folder") << fixture.dirPath();
    for (qsizetype i = 1; i < args.size(); i += 2) {
        arguments << args[i];
        arguments << (args[i] == u"--folder" ? fixture.path(args[i + 1]) : args[i + 1]);
    }
    arguments << QStringLiteral("--out") << out;

    QProcess tool;
    tool.start(QStringLiteral(KIVORA_PROGRAM_DIR "/kivora-tool"), arguments);
    QVERIFY(tool.waitForFinished(60000));
    const QString stderrText = QString::fromUtf8(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), exitCode);
    QVERIFY2(stderrText.contains(error), qPrintable(stderrText));
    QFile pdf(out);
    QCOMPARE(pdf.open(QIODevice::ReadOnly), exitCode == 0);
    if (exitCode == 0)
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
}

QTEST_GUILESS_MAIN(tst_ReportCommand)
#include "tst_reportcommand.moc"
