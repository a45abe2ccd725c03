#include "../ServerDatabase.h"
#include "Connection.h"
#include "Schema.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// kivora-tool against a database server, driven from the program folder as an administrator
// does: a company made there, moved there from a folder and back, dumped and restored.
class TestToolServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copyRoundTripKeepsEveryRow_data();
    void copyRoundTripKeepsEveryRow();
    void copyIsAllOrNothing_data();
    void copyIsAllOrNothing();
    void createRefusesADatabaseInUse();
    void generateFillsAServerBookAsAFolder();
    void dumpAndRestoreRoundTrip();

private:
    struct Result
    {
        int code = -1;
        QString err;
    };
    static Result tool(const QStringList &arguments);
    // Every table of the contract, row by row in row order, without the server's own column.
    static QMap<QString, QList<QVariantList>> book(const QString &location);
};

Q_DECLARE_METATYPE(QList<QVariantList>)

TestToolServer::Result TestToolServer::tool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(KIVORA_PROGRAM_DIR "/kivora-tool"), arguments);
    if (!p.waitForFinished(300000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

QMap<QString, QList<QVariantList>> TestToolServer::book(const QString &location)
{
    Connection c;
    c.open(location);
    QMap<QString, QList<QVariantList>> tables;
    for (const QString &table : Schema::tablesOf(Schema::version(c))) {
        QSqlQuery q =
            c.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(c.quoted(table)));
        int columns = q.record().count();
        if (c.engine().isServer() && q.record().fieldName(columns - 1) == u"rowid")
            --columns;
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i) {
                // Numbers come back as numbers, and an empty field as null, from either engine
                // (each in its own type); compare them so.
                const QVariant v = q.value(i);
                if (v.isNull())
                    row.append(QVariant());
                else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                         v.typeId() == QMetaType::LongLong)
                    row.append(v.toDouble());
                else
                    row.append(v.toString());
            }
            rows.append(row);
        }
        tables.insert(table, rows);
    }
    return tables;
}

void TestToolServer::initTestCase()
{
    if (!ServerDatabase::available())
        QSKIP("No test server (KIVORA_TEST_PG_URL): scripts/test.sh starts one.");
}

void TestToolServer::copyRoundTripKeepsEveryRow_data()
{
    QTest::addColumn<QStringList>("fill");
    QTest::newRow("demo company") << QStringList{"demo"};
    QTest::newRow("generated book") << QStringList{"generate", "--notes", "3000"};
    QTest::newRow("empty company") << QStringList{"create"};
}

void TestToolServer::copyRoundTripKeepsEveryRow()
{
    QFETCH(QStringList, fill);
    QTemporaryDir dir;
    const QString first = dir.path() + QStringLiteral("/元/");
    const QString back = dir.path() + QStringLiteral("/戻り/");
    QStringList make = fill;
    make.insert(1, first);
    Result r = tool(make);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Rows a user could have written that the tool never writes: NULLs, empty texts, quotes.
    {
        Connection c;
        c.open(first);
        c.exec(QStringLiteral("INSERT INTO SiteTbl (TNo, TFDate, TKDate, TKingaku, TRemarks,"
                              " TCond) VALUES ('Q''1', NULL, '2030-01-31', 1234567.5, '', '1')"));
        c.exec(QStringLiteral(
            "INSERT INTO SireCliant (ClCode, ClName) VALUES ('9', '第10銀行 \"本店\"')"));
    }
    ServerDatabase server;
    r = tool({QStringLiteral("copy"), first, server.url()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = tool({QStringLiteral("copy"), server.url(), back});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const auto original = book(first);
    QCOMPARE(book(server.url()), original);
    QCOMPARE(book(back), original);
}

void TestToolServer::copyIsAllOrNothing_data()
{
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<QString>("says");
    // A value the server's column cannot hold, part way through the notes.
    QTest::newRow("amount that is no number")
        << "UPDATE SiteTbl SET TKingaku = 'abc' WHERE TNo = 'AB10995'"
        << "abc";
    QTest::newRow("older layout") << "older"
                                  << "upgrade";
}

void TestToolServer::copyIsAllOrNothing()
{
    QFETCH(QString, spoil);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString first = dir.path() + QStringLiteral("/元/");
    Result r = tool({QStringLiteral("demo"), first});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    if (spoil == u"older") {
        QVERIFY(QFile::remove(Connection::databaseFileName(first)));
        Connection c;
        c.createFile(Connection::databaseFileName(first));
        Schema::create(c, 1);
    } else {
        Connection c;
        c.open(first);
        c.exec(spoil);
    }
    ServerDatabase server;
    r = tool({QStringLiteral("copy"), first, server.url()});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // Nothing of the company reached the server: it is as empty as before.
    Connection c;
    c.open(server.url());
    QVERIFY(!c.exec(c.engine().objectsQuery()).next());
}

void TestToolServer::createRefusesADatabaseInUse()
{
    ServerDatabase server;
    Result r = tool({QStringLiteral("demo"), server.url()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const auto made = book(server.url());
    QVERIFY(!made.value(QStringLiteral("SiteTbl")).isEmpty());
    for (const QString &command : {QStringLiteral("create"), QStringLiteral("demo")}) {
        r = tool({command, server.url()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("空ではありません")), qPrintable(r.err));
    }
    QCOMPARE(book(server.url()), made);
}

// The generated book is the same on a server as in a folder, and keeps every index of the
// layout (the row order's too, which belongs to its constraint).
void TestToolServer::generateFillsAServerBookAsAFolder()
{
    QTemporaryDir dir;
    ServerDatabase server;
    const QString folder = dir.path() + QStringLiteral("/元/");
    for (const QString &where : {folder, server.url()}) {
        const Result r = tool(
            {QStringLiteral("generate"), where, QStringLiteral("--notes"), QStringLiteral("2000")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }
    const auto made = book(folder);
    QCOMPARE(made.value(QStringLiteral("SiteTbl")).size(), 2000);
    QCOMPARE(book(server.url()), made);
    ServerDatabase empty;
    QVERIFY2(tool({QStringLiteral("create"), empty.url()}).code == 0, "create");
    const auto indexes = [](const QString &location) {
        Connection c;
        c.open(location);
        QSqlQuery q = c.exec(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname ="
                                            " current_schema() ORDER BY indexname"));
        QStringList names;
        while (q.next())
            names.append(q.value(0).toString());
        return names;
    };
    const QStringList layout = indexes(empty.url());
    QVERIFY(layout.contains(QStringLiteral("sitetbl_rowid_key")));
    QCOMPARE(indexes(server.url()), layout);
}

void TestToolServer::dumpAndRestoreRoundTrip()
{
    QTemporaryDir dir;
    ServerDatabase server;
    Result r = tool({QStringLiteral("demo"), server.url()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const auto made = book(server.url());
    const QString dump = dir.path() + QStringLiteral("/会社.dump");
    r = tool({QStringLiteral("backup"), server.url(), dump});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // A dump is never written over.
    r = tool({QStringLiteral("backup"), server.url(), dump});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("既にあります")), qPrintable(r.err));
    {
        Connection c;
        c.open(server.url());
        c.exec(QStringLiteral("DELETE FROM SiteTbl"));
        c.exec(QStringLiteral("UPDATE kbn6 SET KbnName = 'changed'"));
    }
    r = tool({QStringLiteral("restore"), server.url(), dump});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(book(server.url()), made);
    // The restored book is the program's: one more note goes in after the restored ones.
    Connection c;
    c.open(server.url());
    Schema::verify(c);
    c.exec(QStringLiteral("INSERT INTO SiteTbl (TNo) VALUES (?)"), {QStringLiteral("new")});
}

QTEST_GUILESS_MAIN(TestToolServer)
#include "tst_toolserver.moc"
