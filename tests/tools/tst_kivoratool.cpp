#include "Connection.h"
#include "Schema.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Drives the built kivora-tool from the program folder, as a user or a script does.
class TestKivoraTool : public QObject
{
    Q_OBJECT

private slots:
    void commandLines_data();
    void commandLines();
    void neverOverwritesADatabase();
    void demoCompanyIsComplete();
    void generatedBookHasTheAskedSize();

private:
    static int run(const QStringList &args, QString *errors = nullptr);
    static QVariant scalar(const QString &dir, const QString &sql);
};

int TestKivoraTool::run(const QStringList &args, QString *errors)
{
    QProcess p;
    p.start(QStringLiteral(KIVORA_PROGRAM_DIR "/kivora-tool"), args);
    if (!p.waitForFinished(120000))
        return -1;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QVariant TestKivoraTool::scalar(const QString &dir, const QString &sql)
{
    Connection c;
    c.open(dir + QLatin1Char('/'));
    QSqlQuery q = c.exec(sql);
    return q.next() ? q.value(0) : QVariant();
}

void TestKivoraTool::commandLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("makesDatabase");
    QTest::newRow("create") << QStringList{"create", "@"} << 0 << true;
    QTest::newRow("no arguments") << QStringList{} << 2 << false;
    QTest::newRow("unknown command") << QStringList{"erase", "@"} << 2 << false;
    QTest::newRow("generate without count") << QStringList{"generate", "@"} << 2 << false;
    QTest::newRow("generate, count not a number")
        << QStringList{"generate", "@", "--notes", "many"} << 2 << false;
    QTest::newRow("generate, count too large")
        << QStringList{"generate", "@", "--notes", "1000001"} << 2 << false;
    QTest::newRow("generate, negative count")
        << QStringList{"generate", "@", "--notes", "-5"} << 2 << false;
}

void TestKivoraTool::commandLines()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(bool, makesDatabase);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/新会社");
    args.replaceInStrings(QStringLiteral("@"), folder);
    QCOMPARE(run(args), exitCode);
    QCOMPARE(QFile::exists(folder + QStringLiteral("/dbKivora.mdb")), makesDatabase);
    if (makesDatabase) {
        Connection c;
        c.open(folder + QLatin1Char('/'));
        Schema::verify(c);
        QCOMPARE(scalar(folder, "SELECT KbnName FROM Kbn3 WHERE KbnCode = '2'").toString(),
                 QStringLiteral("決済済み"));
        QCOMPARE(scalar(folder, "SELECT group_concat(KbnName, ',') FROM kbn1").toString(),
                 QStringLiteral("約束手形,為替手形"));
        QCOMPARE(scalar(folder, "SELECT count(*) FROM SiteTbl").toInt(), 0);
    }
}

void TestKivoraTool::neverOverwritesADatabase()
{
    QTemporaryDir dir;
    QCOMPARE(run({"demo", dir.path()}), 0);
    const int notes = scalar(dir.path(), "SELECT count(*) FROM SiteTbl").toInt();
    for (const QStringList &again :
         {QStringList{"create", dir.path()}, QStringList{"demo", dir.path()},
          QStringList{"generate", dir.path(), "--notes", "10"}}) {
        QString errors;
        QCOMPARE(run(again, &errors), 1);
        QVERIFY2(errors.contains(QStringLiteral("dbKivora.mdb")), qPrintable(errors));
        QCOMPARE(scalar(dir.path(), "SELECT count(*) FROM SiteTbl").toInt(), notes);
    }
}

void TestKivoraTool::demoCompanyIsComplete()
{
    QTemporaryDir dir;
    QCOMPARE(run({"demo", dir.path()}), 0);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const char *table : {"kbn1", "kbn2", "Kbn3", "Kbn4", "Kbn5", "kbn6", "SireCliant"})
        QVERIFY2(scalar(dir.path(), QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt() >=
                     2,
                 table);
    const QString due = QStringLiteral("SELECT count(*) FROM SiteTbl WHERE TKDate %1 '%2'");
    QVERIFY(scalar(dir.path(), due.arg("<=", today)).toInt() >= 10);
    QVERIFY(scalar(dir.path(), due.arg(">", today)).toInt() >= 10);
    // Every note names a payee, a bank and a state the lists hold.
    QCOMPARE(scalar(dir.path(), "SELECT count(*) FROM QRYKesai WHERE ClName = '' OR Ginko = '' "
                                "OR KbnName = ''")
                 .toInt(),
             0);
}

void TestKivoraTool::generatedBookHasTheAskedSize()
{
    QTemporaryDir dir;
    QCOMPARE(run({"generate", dir.path(), "--notes", "2000"}), 0);
    QCOMPARE(scalar(dir.path(), "SELECT count(*) FROM SiteTbl").toInt(), 2000);
    QCOMPARE(scalar(dir.path(), "SELECT count(DISTINCT TNo) FROM SiteTbl").toInt(), 2000);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(scalar(dir.path(), QStringLiteral("SELECT count(*) FROM SiteTbl WHERE TCond = '1' "
                                               "AND TKDate <= '%1'")
                                    .arg(today))
                 .toInt(),
             200);
    QCOMPARE(scalar(dir.path(), "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                                "tbl_name = 'SiteTbl'")
                 .toInt(),
             4);
}

QTEST_GUILESS_MAIN(TestKivoraTool)
#include "tst_kivoratool.moc"
