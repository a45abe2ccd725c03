#include "PrintingFixture.h"

#include "Connection.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

PrintingFixture::PrintingFixture(int version)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("db"));
    QDir(m_dir.path()).mkpath(QStringLiteral("program"));
    Connection c;
    if (ServerDatabase::chosen()) {
        m_server = std::make_unique<ServerDatabase>();
        c.openServer(m_server->url());
    } else {
        c.createFile(Connection::databaseFileName(dirPath()));
    }
    Schema::create(c, version > 0 ? version : Schema::CurrentVersion);
    const QString bank =
        QStringLiteral("INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES (?, ?, 0)");
    c.exec(bank, {"1", "みなと銀行 本店"});
    c.exec(bank, {"2", "東都信用金庫 蒲田支店"});
    auto codes = [&c](const char *table, const QList<QPair<QString, QString>> &list) {
        for (const auto &code : list)
            c.exec(QStringLiteral("INSERT INTO %1 (KbnCode, KbnName) VALUES (?, ?)")
                       .arg(QLatin1String(table)),
                   {code.first, code.second});
    };
    codes("kbn2", {{"1", "仕入代金"}, {"2", "設備購入"}});
    codes("Kbn4", {{"1", "仕入"}, {"3", "設備"}, {"5", "経費"}});
    codes("Kbn5", {{"1", "原材料"}, {"2", "外注加工"}});
    const QString supplier = QStringLiteral(
        "INSERT INTO SireCliant (ClCode, ClName, ClPdName, ClYomigana, clAddress1, claddress2,"
        " claddress3, claddress4, clzip, cltel, clfax, ClSime, ClZan, Clpay, ClTokuiKbn)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', 0, '', ?)");
    c.exec(supplier, {"1001", "株式会社 北辰鋼材", "山岸 隆", "ほくしんこうざい", "東京都",
                      "大田区", "東糀谷", "3-12-5", "144-0033", "03-5705-1121", "03-5705-1122", 1});
    c.exec(supplier, {"1002", "丸和紙器 株式会社", "和田 恵子", "まるわしき", "東京都", "足立区",
                      "入谷", "7-11-3", "121-0836", "03-3857-0808", "03-3857-0809", 2});
    const QString note = QStringLiteral(
        "INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TYoto, TCond,"
        " TRemarks, TKeiri) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    c.exec(note, {"A001", "2001-08-24", "2001-10-24", "1", "1001", 1500000.0, "1", "1", "2",
                  "支払手形テスト", "1"});
    c.exec(note,
           {"A002", "2001-08-30", "2001-10-24", "2", "1002", 250000.0, "2", "2", "1", "", "3"});
    c.exec(note,
           {"A003", "2001-09-05", "2001-11-05", "1", "1002", 1000000.0, "1", "1", "1", "", "3"});
    c.exec(note,
           {"A004", "2001-07-30", "2001-09-30", "2", "1001", 80000.0, "1", "1", "2", "", "3"});
    c.exec(note, {"A005", "2001-09-05", "2001-11-05", "1", "9999", 330000.0, "1", "1", "1",
                  "未登録の振出先", "05"});
    const QString print = QStringLiteral(
        "INSERT INTO TMPTbl (F1, F2, F3, F4, F5, F6, F7) VALUES (?, ?, ?, ?, ?, ?, ?)");
    c.exec(print, {"2001/08/24", "A001", "株式会社 北辰鋼材", "1,500,000", "2001/10/24",
                   "みなと銀行 本店", "支払手形テスト"});
    c.exec(print, {"2001/08/30", "A002", "丸和紙器 株式会社", "250,000", "2001/10/24",
                   "東都信用金庫 蒲田支店", ""});

    const QDir layouts(QStringLiteral(KIVORA_SOURCE_DIR "/layouts"));
    for (const QString &file : layouts.entryList({QStringLiteral("*.rpt")}, QDir::Files))
        QFile::copy(layouts.filePath(file), QDir(programDir()).filePath(file));
}

QString PrintingFixture::dirPath() const
{
    if (m_server)
        return m_server->url();
    return m_dir.filePath(QStringLiteral("db")) + u'/';
}

QString PrintingFixture::programDir() const
{
    return m_dir.filePath(QStringLiteral("program"));
}

void PrintingFixture::addNotes(int count)
{
    Connection c;
    c.open(dirPath());
    Transaction transaction(c);
    QSqlQuery query = c.prepare(QStringLiteral(
        "INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TYoto, TCond,"
        " TRemarks, TKeiri) VALUES (?, '2001-12-01', ?, '1', '1001', 1000, '1', '1', '1', '', "
        "'1')"));
    for (int i = 0; i < count; ++i) {
        query.addBindValue(QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')));
        query.addBindValue(
            QDate(2002, 1, 1).addMonths(i % 24).addDays(i % 28).toString(Qt::ISODate));
        c.execPrepared(query);
    }
    transaction.commit();
}

QString PrintingFixture::pdfText(const QString &pdf, int page)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << QStringLiteral("-layout") << pdf << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}
