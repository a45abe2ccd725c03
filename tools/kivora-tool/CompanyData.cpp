#include "CompanyData.h"

#include "BookSettings.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "DiskSync.h"
#include "Schema.h"
#include "ScratchFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cerrno>
#include <unistd.h>

namespace CompanyData {

namespace {

QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

void insertCodes(Connection &c, const QString &table, const QList<QPair<QString, QString>> &rows)
{
    QSqlQuery q =
        c.prepare(QStringLiteral("INSERT INTO %1 (KbnCode, KbnName) VALUES (?, ?)").arg(table));
    for (const auto &[code, name] : rows) {
        q.addBindValue(code);
        q.addBindValue(name);
        c.execPrepared(q);
    }
}

struct Supplier
{
    const char *code, *name, *person, *kana, *pref, *city, *town, *street, *zip, *tel, *fax;
    int kbn;
};

const Supplier Suppliers[] = {
    {"1001", "株式会社 北辰鋼材", "山岸 隆", "ほくしんこうざい", "東京都", "大田区", "東糀谷",
     "3-12-5", "144-0033", "03-5705-1121", "03-5705-1122", 1},
    {"1002", "有限会社 青葉精工", "青木 和彦", "あおばせいこう", "神奈川県", "川崎市", "高津区久本",
     "2-4-18", "213-0011", "044-811-2030", "044-811-2031", 2},
    {"1003", "東邦化成工業 株式会社", "村田 健一", "とうほうかせいこうぎょう", "埼玉県", "川口市",
     "領家", "5-8-21", "332-0004", "048-222-6410", "048-222-6411", 1},
    {"1004", "株式会社 三ツ星機械", "星野 修", "みつぼしきかい", "千葉県", "市川市", "二俣新町",
     "17", "272-0001", "047-328-5501", "047-328-5502", 3},
    {"1005", "丸和紙器 株式会社", "和田 恵子", "まるわしき", "東京都", "足立区", "入谷", "7-11-3",
     "121-0836", "03-3857-0808", "03-3857-0809", 4},
    {"1006", "有限会社 協和運輸", "小川 誠", "きょうわうんゆ", "東京都", "江戸川区", "臨海町",
     "3-6-2", "134-0086", "03-3687-4400", "", 4},
    {"1007", "株式会社 日の出電機", "日野 直樹", "ひのででんき", "神奈川県", "横浜市",
     "都筑区池辺町", "4520", "224-0053", "045-931-7700", "045-931-7701", 2},
    {"1008", "中央塗装 株式会社", "中田 弘", "ちゅうおうとそう", "東京都", "板橋区", "舟渡",
     "1-9-14", "174-0041", "03-3558-2323", "03-3558-2324", 2},
};

} // namespace

namespace {

// A company on a server: the database exists (the server's administrator makes it) and must
// be empty; the schema and what fills it are one transaction.
void createOnServer(const QString &url, const std::function<void(Connection &)> &fill)
{
    Connection c;
    c.openServer(url);
    {
        QSqlQuery q = c.exec(c.engine().objectsQuery());
        if (q.next())
            throw DatabaseError::withMessage(
                c.fileName(),
                QStringLiteral("データベース「%1」は空ではありません。上書きはしません。\n"
                               "新しい会社は、空のデータベースに作ってください。")
                    .arg(c.fileName()),
                QStringLiteral("表またはクエリ「%1」があります。").arg(q.value(0).toString()),
                DatabaseError::Kind::Other);
    }
    Transaction t(c);
    Schema::create(c);
    if (fill)
        fill(c);
    t.commit();
}

} // namespace

void create(const QString &dirPath, const std::function<void(Connection &)> &fill)
{
    if (Connection::isServer(dirPath)) {
        createOnServer(dirPath, fill);
        return;
    }
    const QString file = Connection::databaseFileName(dirPath);
    const QString folder = QFileInfo(file).absolutePath();
    const auto exists = [&file](const QString &cause) {
        throw DatabaseError::withMessage(
            QDir::toNativeSeparators(file),
            QStringLiteral("データベース「%1」は既にあります。上書きはしません。\n"
                           "新しい会社は別のフォルダーに作ってください。")
                .arg(DatabaseError::shownPath(QDir::toNativeSeparators(file))),
            cause, DatabaseError::Kind::Other);
    };
    // A link of that name counts: the company would be written wherever it leads.
    if (QFileInfo(file).exists() || QFileInfo(file).isSymLink())
        exists(QStringLiteral("ファイルが既にあります。"));
    // Built under a work name of its own in the same folder and renamed into place when
    // complete: a killed or failing run leaves no half-made company. What a killed run left
    // goes now; the file of a run under way is locked and stays.
    ScratchFile::clearLeftovers(folder, QStringLiteral(".dbKivora.mdb.*.part"));
    // Made with the usual permissions (the umask decides, so a share's other users can open
    // it), exclusively.
    ScratchFile part(folder, QStringLiteral(".dbKivora.mdb."), QStringLiteral(".part"), 0666);
    if (!part.isOpen())
        throw DatabaseError(QDir::toNativeSeparators(file), qt_error_string(part.error()),
                            part.error() == ENOSPC || part.error() == EDQUOT
                                ? DatabaseError::Kind::DiskFull
                                : DatabaseError::Kind::ReadOnly);
    try {
        {
            Connection c;
            c.openFile(part.fileName());
            if (!part.isInPlace())
                throw DatabaseError(QDir::toNativeSeparators(file),
                                    QStringLiteral("作業用のファイルが置き換えられました。"));
            // The work file is thrown away if anything fails: no journal beside it.
            c.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
            Schema::create(c);
            if (fill)
                fill(c);
        }
        if (::fsync(part.handle()) != 0)
            throw DatabaseError(QDir::toNativeSeparators(file), qt_error_string(errno),
                                DatabaseError::Kind::DiskFull);
        // Nothing of that name is replaced, a company made meanwhile or a link.
        if (!part.putInPlace(file)) {
            if (errno == EEXIST)
                exists(QStringLiteral("ファイルが既にあります。"));
            throw DatabaseError(QDir::toNativeSeparators(file), qt_error_string(errno),
                                DatabaseError::Kind::ReadOnly);
        }
        DiskSync::folder(folder);
    } catch (const DatabaseError &error) {
        if (error.fileName() == QDir::toNativeSeparators(file))
            throw;
        // The user asked for the company's file; the work file's name means nothing to them.
        throw DatabaseError(QDir::toNativeSeparators(file), error.cause(), error.kind(),
                            error.engineCause());
    }
}

void createEmpty(const QString &dirPath)
{
    create(dirPath, {});
}

void fillDemo(Connection &c, const QDate &today)
{
    Transaction t(c);
    insertCodes(c, QStringLiteral("kbn2"),
                {{"1", "仕入代金"}, {"2", "外注加工費"}, {"3", "設備代金"}, {"4", "諸経費"}});
    insertCodes(c, QStringLiteral("Kbn3"), {{"3", "書換え"}, {"4", "取消"}});
    insertCodes(c, QStringLiteral("Kbn4"),
                {{"1", "仕入"}, {"2", "外注費"}, {"3", "設備投資"}, {"4", "一般経費"}});
    insertCodes(c, QStringLiteral("Kbn5"),
                {{"1", "原材料"}, {"2", "外注加工"}, {"3", "設備機械"}, {"4", "その他"}});

    QSqlQuery bank =
        c.prepare(QStringLiteral("INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES (?, ?, 0)"));
    const QList<QPair<QString, QString>> banks = {{"01", "みなと銀行 本店"},
                                                  {"02", "東都信用金庫 蒲田支店"},
                                                  {"03", "さくら台銀行 川崎支店"},
                                                  {"04", "関東中央銀行 大森支店"}};
    for (const auto &[code, name] : banks) {
        bank.addBindValue(code);
        bank.addBindValue(name);
        c.execPrepared(bank);
    }

    QSqlQuery sup = c.prepare(QStringLiteral(
        "INSERT INTO SireCliant (ClCode, ClName, ClPdName, ClYomigana, clAddress1, claddress2,"
        " claddress3, claddress4, clzip, cltel, clfax, ClSime, ClZan, Clpay, ClTokuiKbn)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Supplier &s : Suppliers) {
        for (const char *v : {s.code, s.name, s.person, s.kana, s.pref, s.city, s.town, s.street,
                              s.zip, s.tel, s.fax})
            sup.addBindValue(QString::fromUtf8(v));
        sup.addBindValue(QStringLiteral("20"));
        sup.addBindValue(0.0);
        sup.addBindValue(QStringLiteral("31"));
        sup.addBindValue(s.kbn);
        c.execPrepared(sup);
    }

    QSqlQuery note = c.prepare(QStringLiteral(
        "INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TYoto, TCond,"
        " TRemarks, TKeiri) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Notes of the last five months and the next four: the older ones settled, a few open ones
    // due in the past (settled at the next start), the rest falling due in the coming months.
    const int amounts[] = {350000,  1280000, 546000, 2000000, 87500,  735000,
                           1650000, 420000,  98000,  3300000, 512400, 264000};
    const char *remarks[] = {"",         "3月分仕入", "金型修理", "",         "分割2回目",  "",
                             "外注加工", "",          "梱包資材", "設備更新", "運賃まとめ", ""};
    int n = 0;
    for (int month = -5; month <= 4; ++month) {
        for (int k = 0; k < 4; ++k, ++n) {
            const Supplier &s = Suppliers[(n * 3) % 8];
            const QDate due =
                QDate(today.year(), today.month(), 1).addMonths(month).addDays(k * 7 + 4 + (n % 3));
            const QDate issued = due.addDays(-90 - (n % 4) * 15);
            QString state = due <= today ? QStringLiteral("2") : QStringLiteral("1");
            if (month == 0 && k < 2)
                state = QStringLiteral("1"); // due already, still open: settled at start-up
            if (n == 13)
                state = QStringLiteral("3");
            note.addBindValue(QStringLiteral("AB%1").arg(10231 + n * 7));
            note.addBindValue(iso(issued));
            note.addBindValue(iso(due));
            note.addBindValue(banks.at(n % 4).first);
            note.addBindValue(QString::fromUtf8(s.code));
            note.addBindValue(double(amounts[n % 12] + (n / 12) * 10000));
            note.addBindValue(n % 9 == 0 ? QStringLiteral("2") : QStringLiteral("1"));
            note.addBindValue(QString::number(s.kbn <= 2 ? s.kbn : 3 + (n % 2)));
            note.addBindValue(state);
            note.addBindValue(QString::fromUtf8(remarks[n % 12]));
            note.addBindValue(QString::number(1 + (n % 4)));
            c.execPrepared(note);
        }
    }

    // The company is moving to electronic claims: two suppliers covered by the subcontracting
    // act, a few でんさい (numbered by their record numbers), a note payable at sight with its
    // flat duty, and paper notes that fall due after the clearing houses stop exchanging them.
    c.exec(QStringLiteral("UPDATE SireCliant SET ClTorite = 1 WHERE ClCode IN ('1002', '1006')"));
    // Open notes, all of purpose 1; dates from today, or from the end of clearing.
    const QDate clearingEnd = BookSettings::clearingEndDate(c);
    const struct
    {
        const char *no;
        bool fromClearingEnd;
        int issued; // days from the day above
        int days;   // from issue to settlement
        const char *bank;
        const char *supplier;
        double amount;
        const char *kind;
        const char *remarks;
        const char *keiri;
        int flat;
    } later[] = {
        {"K7M2Q9RD4X8T6W3N5P1B", false, -20, 40, "01", "1002", 842000, "3", "でんさい 外注加工",
         "2", 0},
        {"K7M2Q9RD4X8T6W3N5P2C", false, -5, 55, "02", "1006", 126500, "3", "でんさい 運賃", "4", 0},
        {"K7M2Q9RD4X8T6W3N5P3D", false, 0, 90, "03", "1003", 2350000, "3", "でんさい", "1", 0},
        {"K7M2Q9RD4X8T6W3N5P4E", false, 10, 100, "01", "1007", 618000, "3", "でんさい", "2", 0},
        {"AB10988", false, -3, 30, "04", "1005", 480000, "1", "一覧払", "1", 1},
        {"AB10995", true, -114, 120, "01", "1001", 1870000, "1", "交換終了後の期日", "1", 0},
        {"AB11002", true, -100, 120, "02", "1004", 5400000, "1", "交換終了後の期日", "3", 0},
        {"AB11009", true, -86, 120, "01", "1008", 760000, "1", "交換終了後の期日", "1", 0},
    };
    QSqlQuery open = c.prepare(QStringLiteral(
        "INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TYoto, TCond,"
        " TRemarks, TKeiri, TStampKbn) VALUES (?, ?, ?, ?, ?, ?, ?, '1', '1', ?, ?, ?)"));
    for (const auto &l : later) {
        const QDate issued = (l.fromClearingEnd ? clearingEnd : today).addDays(l.issued);
        for (const QVariant &v :
             {QVariant(QString::fromLatin1(l.no)), QVariant(iso(issued)),
              QVariant(iso(issued.addDays(l.days))), QVariant(QString::fromLatin1(l.bank)),
              QVariant(QString::fromLatin1(l.supplier)), QVariant(l.amount),
              QVariant(QString::fromLatin1(l.kind)), QVariant(QString::fromUtf8(l.remarks)),
              QVariant(QString::fromLatin1(l.keiri)), QVariant(l.flat)})
            open.addBindValue(v);
        c.execPrepared(open);
    }
    t.commit();
}

void fillGenerated(Connection &c, qint64 notes, const QDate &today)
{
    // A large book is written into a file made moments ago: keep the pages in memory and skip
    // the journal's syncs. The program's own connections keep the engine's safe defaults.
    if (!c.engine().isServer()) {
        c.exec(QStringLiteral("PRAGMA cache_size = -262144"));
        c.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    }
    Transaction t(c);
    // Indexes are cheaper built once over the finished table than kept up row by row.
    QStringList indexes;
    QStringList names;
    {
        QSqlQuery q = c.exec(c.engine().indexesQuery(), {QStringLiteral("SiteTbl")});
        while (q.next()) {
            names.append(q.value(0).toString());
            indexes.append(q.value(1).toString());
        }
    }
    for (const QString &name : std::as_const(names))
        c.exec(QStringLiteral("DROP INDEX %1").arg(c.quoted(name)));
    const int bankCount = 20;
    const int supplierCount = 500;
    {
        QSqlQuery bank = c.prepare(
            QStringLiteral("INSERT INTO kbn6 (KbnCode, KbnName, KbnZan) VALUES (?, ?, 0)"));
        for (int i = 1; i <= bankCount; ++i) {
            bank.addBindValue(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
            bank.addBindValue(QStringLiteral("第%1銀行 本店").arg(i));
            c.execPrepared(bank);
        }
        QSqlQuery sup = c.prepare(
            QStringLiteral("INSERT INTO SireCliant (ClCode, ClName, ClYomigana, ClZan, ClTokuiKbn)"
                           " VALUES (?, ?, ?, 0, ?)"));
        for (int i = 1; i <= supplierCount; ++i) {
            sup.addBindValue(QString::number(2000 + i));
            sup.addBindValue(QStringLiteral("取引先%1 株式会社").arg(i));
            sup.addBindValue(QStringLiteral("とりひきさき%1").arg(i));
            sup.addBindValue(1 + i % 4);
            c.execPrepared(sup);
        }
    }
    QSqlQuery note = c.prepare(QStringLiteral(
        "INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, Tkubun, TYoto, TCond,"
        " TRemarks, TKeiri) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Every value a note can take is made once; the loop only picks and binds.
    const int span = 800;
    QVector<QVariant> dates;
    for (int d = -span; d <= span; ++d)
        dates.append(iso(today.addDays(d)));
    auto date = [&dates, span](int offset) { return dates.at(offset + span); };
    QVector<QVariant> bankCodes, supplierCodes, smallCodes;
    for (int i = 1; i <= bankCount; ++i)
        bankCodes.append(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 1; i <= supplierCount; ++i)
        supplierCodes.append(QString::number(2000 + i));
    for (int i = 1; i <= 4; ++i)
        smallCodes.append(QString::number(i));
    const QVariant open = QStringLiteral("1"), settled = QStringLiteral("2"), empty = QString();
    for (qint64 i = 0; i < notes; ++i) {
        const bool due = i % 10 == 0;
        const bool past = !due && (next() % 2 == 0);
        const int days = 1 + int(next() % 700);
        const int offset = due ? -(days - 1) : past ? -days : days;
        note.bindValue(0, QStringLiteral("G%1").arg(i, 8, 10, QLatin1Char('0')));
        note.bindValue(1, date(offset - 90));
        note.bindValue(2, date(offset));
        note.bindValue(3, bankCodes.at(int(next() % bankCount)));
        note.bindValue(4, supplierCodes.at(int(next() % supplierCount)));
        note.bindValue(5, double(10000 * (1 + next() % 500)));
        note.bindValue(6, open);
        note.bindValue(7, smallCodes.at(int(next() % 4)));
        note.bindValue(8, past ? settled : open);
        note.bindValue(9, empty);
        note.bindValue(10, smallCodes.at(int(next() % 4)));
        c.execPrepared(note);
    }
    note.finish();
    for (const QString &sql : indexes)
        c.exec(sql);
    t.commit();
}

} // namespace CompanyData
