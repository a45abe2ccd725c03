#include "Schema.h"

#include "Connection.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <iterator>

namespace Schema {

namespace {

// Table layouts. Text columns hold codes and numbers as written ("01" is not "1"); dates are
// ISO text; amounts are REAL (whole yen held exactly up to 2^53).
const char *const CreateStatements[] = {
    "CREATE TABLE SiteTbl ("
    " TNo TEXT, TFDate TEXT, TKDate TEXT, TBank TEXT, TTo TEXT, TKingaku REAL,"
    " Tkubun TEXT, TYoto TEXT, TCond TEXT, TRemarks TEXT, TKeiri TEXT)",
    "CREATE TABLE kbn1 (KbnCode TEXT, KbnName TEXT)",
    "CREATE TABLE kbn2 (KbnCode TEXT, KbnName TEXT)",
    "CREATE TABLE Kbn3 (KbnCode TEXT, KbnName TEXT)",
    "CREATE TABLE Kbn4 (KbnCode TEXT, KbnName TEXT)",
    "CREATE TABLE Kbn5 (KbnCode TEXT, KbnName TEXT)",
    "CREATE TABLE kbn6 (KbnCode TEXT, KbnName TEXT, KbnZan REAL)",
    "CREATE TABLE SireCliant ("
    " ClCode TEXT, ClName TEXT, ClPdName TEXT, ClYomigana TEXT,"
    " clAddress1 TEXT, claddress2 TEXT, claddress3 TEXT, claddress4 TEXT,"
    " clzip TEXT, cltel TEXT, clfax TEXT, ClSime TEXT, ClZan REAL, Clpay TEXT,"
    " ClTokuiKbn INTEGER)",
    "CREATE TABLE TMPTbl (F1 TEXT, F2 TEXT, F3 TEXT, F4 TEXT, F5 TEXT, F6 TEXT, F7 TEXT)",

    // Every look-up of one row goes through one of these; codes are not unique on purpose
    // (the screens check), and a find takes the first match in row order.
    "CREATE INDEX SiteTbl_TNo ON SiteTbl (TNo)",
    "CREATE INDEX SiteTbl_TKDate ON SiteTbl (TKDate)",
    "CREATE INDEX SiteTbl_TCond_TKDate ON SiteTbl (TCond, TKDate)",
    "CREATE INDEX SiteTbl_TTo ON SiteTbl (TTo)",
    "CREATE INDEX kbn1_KbnCode ON kbn1 (KbnCode)",
    "CREATE INDEX kbn2_KbnCode ON kbn2 (KbnCode)",
    "CREATE INDEX Kbn3_KbnCode ON Kbn3 (KbnCode)",
    "CREATE INDEX Kbn4_KbnCode ON Kbn4 (KbnCode)",
    "CREATE INDEX Kbn5_KbnCode ON Kbn5 (KbnCode)",
    "CREATE INDEX kbn6_KbnCode ON kbn6 (KbnCode)",
    "CREATE INDEX kbn6_KbnName ON kbn6 (KbnName)",
    "CREATE INDEX SireCliant_ClCode ON SireCliant (ClCode)",

    // Every note appears once, whether or not its payee, bank or state exists: the names are
    // looked up one row each (the first in row order) and are empty where nothing matches.
    "CREATE VIEW QRYKivora AS SELECT"
    " s.TNo AS TNo, s.TFDate AS TFDate, s.TKDate AS TKDate, s.TBank AS TBank, s.TTo AS TTo,"
    " s.TKingaku AS TKingaku, s.Tkubun AS TKubun, s.TYoto AS TYoto, s.TCond AS TCond,"
    " s.TRemarks AS TRemarks, s.TKeiri AS TKeiri,"
    " COALESCE((SELECT c.ClName FROM SireCliant c WHERE c.ClCode = s.TTo"
    " ORDER BY c.rowid LIMIT 1), '') AS ClName,"
    " COALESCE((SELECT b.KbnName FROM kbn6 b WHERE b.KbnCode = s.TBank"
    " ORDER BY b.rowid LIMIT 1), '') AS Ginko"
    " FROM SiteTbl s",
    "CREATE VIEW QRYKesai AS SELECT"
    " s.TNo AS TNo,"
    " COALESCE((SELECT c.ClName FROM SireCliant c WHERE c.ClCode = s.TTo"
    " ORDER BY c.rowid LIMIT 1), '') AS ClName,"
    " s.TKingaku AS TKingaku,"
    " COALESCE((SELECT b.KbnName FROM kbn6 b WHERE b.KbnCode = s.TBank"
    " ORDER BY b.rowid LIMIT 1), '') AS Ginko,"
    " COALESCE((SELECT k.KbnName FROM Kbn3 k WHERE k.KbnCode = s.TCond"
    " ORDER BY k.rowid LIMIT 1), '') AS KbnName,"
    " s.TKDate AS TKDate"
    " FROM SiteTbl s",
};

const char *const StartRows[] = {
    "INSERT INTO Kbn3 (KbnCode, KbnName) VALUES ('1', '未決済')",
    "INSERT INTO Kbn3 (KbnCode, KbnName) VALUES ('2', '決済済み')",
    "INSERT INTO kbn1 (KbnCode, KbnName) VALUES ('1', '約束手形')",
    "INSERT INTO kbn1 (KbnCode, KbnName) VALUES ('2', '為替手形')",
};

// Version 2: electronically recorded claims beside paper notes, the stamp duty of paper notes,
// suppliers covered by the subcontracting act, and the company's own settings. Written in SQL
// that other engines accept as well (the views' first-match look-ups aside, as in version 1).
const char *const Version2[] = {
    "CREATE TABLE KvInfo (InfoKey TEXT PRIMARY KEY, InfoValue TEXT)",
    "INSERT INTO KvInfo (InfoKey, InfoValue) VALUES ('SchemaVersion', '2')",
    // The day the clearing houses stop exchanging paper notes; the company may move it.
    "INSERT INTO KvInfo (InfoKey, InfoValue) VALUES ('ClearingEndDate', '2027-04-01')",
    // 1: the kind is an electronically recorded claim (でんさい), not paper.
    "ALTER TABLE kbn1 ADD COLUMN KbnDensai INTEGER NOT NULL DEFAULT 0",
    // 1: a note of the flat-rate kinds (payable at sight and the like), 200 yen of duty.
    "ALTER TABLE SiteTbl ADD COLUMN TStampKbn INTEGER NOT NULL DEFAULT 0",
    // 1: the supplier is covered by the subcontracting act (中小受託事業者).
    "ALTER TABLE SireCliant ADD COLUMN ClTorite INTEGER NOT NULL DEFAULT 0",
    // The stamp duty list reads a month of issue dates; the list of notes due after the end of
    // clearing reads the open notes of one bank at a time.
    "CREATE INDEX SiteTbl_TFDate ON SiteTbl (TFDate)",
    "CREATE INDEX SiteTbl_TCond_TBank_TKDate ON SiteTbl (TCond, TBank, TKDate)",
    // Every note once, as in QRYKivora, with its kind's mark and its stamp duty: none for an
    // electronic claim or an amount under 100,000 yen, 200 yen for the flat-rate kinds, else by
    // the amount (each bound inclusive). NoteRules::stampDuty is the same table.
    "CREATE VIEW QRYTegata AS SELECT"
    " s.TNo AS TNo, s.TFDate AS TFDate, s.TKDate AS TKDate, s.TBank AS TBank, s.TTo AS TTo,"
    " s.TKingaku AS TKingaku, s.Tkubun AS TKubun, s.TYoto AS TYoto, s.TCond AS TCond,"
    " s.TRemarks AS TRemarks, s.TKeiri AS TKeiri, s.TStampKbn AS TStampKbn,"
    " COALESCE(k.KbnDensai, 0) AS KbnDensai,"
    " CASE WHEN k.KbnDensai = 1 OR s.TKingaku IS NULL OR s.TKingaku < 100000 THEN 0"
    " WHEN s.TStampKbn = 1 THEN 200"
    " WHEN s.TKingaku <= 1000000 THEN 200 WHEN s.TKingaku <= 2000000 THEN 400"
    " WHEN s.TKingaku <= 3000000 THEN 600 WHEN s.TKingaku <= 5000000 THEN 1000"
    " WHEN s.TKingaku <= 10000000 THEN 2000 WHEN s.TKingaku <= 20000000 THEN 4000"
    " WHEN s.TKingaku <= 30000000 THEN 6000 WHEN s.TKingaku <= 50000000 THEN 10000"
    " WHEN s.TKingaku <= 100000000 THEN 20000 WHEN s.TKingaku <= 200000000 THEN 40000"
    " WHEN s.TKingaku <= 300000000 THEN 60000 WHEN s.TKingaku <= 500000000 THEN 100000"
    " WHEN s.TKingaku <= 1000000000 THEN 150000 ELSE 200000 END AS TInshi,"
    " COALESCE((SELECT c.ClName FROM SireCliant c WHERE c.ClCode = s.TTo"
    " ORDER BY c.rowid LIMIT 1), '') AS ClName,"
    " COALESCE((SELECT b.KbnName FROM kbn6 b WHERE b.KbnCode = s.TBank"
    " ORDER BY b.rowid LIMIT 1), '') AS Ginko"
    // The first row of each kind code, joined once: no note appears twice.
    " FROM SiteTbl s LEFT JOIN (SELECT k1.KbnCode AS KbnCode, k1.KbnDensai AS KbnDensai"
    " FROM kbn1 k1 WHERE NOT EXISTS (SELECT 1 FROM kbn1 k2 WHERE k2.KbnCode = k1.KbnCode"
    " AND k2.rowid < k1.rowid)) k ON k.KbnCode = s.Tkubun",
};

// Version 3: the stamp duty list reads a day of issue dates from one index alone, sorting it by
// note number there, instead of fetching each note's row from its own page first.
const char *const Version3[] = {
    "DROP INDEX SiteTbl_TFDate",
    "CREATE INDEX SiteTbl_TFDate_TNo ON SiteTbl"
    " (TFDate, TNo, TKDate, TBank, TTo, TKingaku, Tkubun, TStampKbn)",
};

const QString ElectronicKindName = QStringLiteral("電子記録債権（でんさい）");

// A code as a whole number ("03" is 3); -1 for a code that is none.
qint64 codeNumber(const QString &code)
{
    bool ok = false;
    const qint64 n = code.trimmed().toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

// The electronic kind. Kinds the company already keeps for electronic claims (named so) are
// marked; otherwise the kind is added under the first code from 3 on that no kind and no note
// uses, not even written another way ("03"), so that no note changes its kind.
void addElectronicKind(Connection &connection)
{
    QStringList codes;
    QStringList named;
    {
        QSqlQuery q = connection.exec(QStringLiteral("SELECT KbnCode, KbnName FROM kbn1"));
        while (q.next()) {
            const QString code = q.value(0).toString();
            const QString name = q.value(1).toString();
            codes.append(code);
            if (name.contains(QStringLiteral("でんさい")) ||
                name.contains(QStringLiteral("電子記録債権")))
                named.append(code);
        }
    }
    if (!named.isEmpty()) {
        for (const QString &code : std::as_const(named))
            connection.exec(QStringLiteral("UPDATE kbn1 SET KbnDensai = 1 WHERE KbnCode = ?"),
                            {code});
        return;
    }
    {
        QSqlQuery q = connection.exec(QStringLiteral("SELECT DISTINCT Tkubun FROM SiteTbl"));
        while (q.next())
            codes.append(q.value(0).toString());
    }
    QSet<qint64> taken;
    for (const QString &code : std::as_const(codes))
        taken.insert(codeNumber(code));
    qint64 n = 3;
    while (taken.contains(n))
        ++n;
    connection.exec(
        QStringLiteral("INSERT INTO kbn1 (KbnCode, KbnName, KbnDensai) VALUES (?, ?, 1)"),
        {QString::number(n), ElectronicKindName});
}

struct Step
{
    int version;
    const char *const *begin;
    const char *const *end;
    // Rows that depend on what the book holds.
    void (*rows)(Connection &);
};

const Step Steps[] = {
    {2, std::begin(Version2), std::end(Version2), &addElectronicKind},
    {3, std::begin(Version3), std::end(Version3), nullptr},
};

// Applies the steps after version from up to version to, in the caller's transaction.
void applySteps(Connection &connection, int from, int to)
{
    for (const Step &step : Steps) {
        if (step.version <= from || step.version > to)
            continue;
        for (const char *const *sql = step.begin; sql != step.end; ++sql)
            connection.exec(connection.engine().schemaStatement(QString::fromUtf8(*sql)));
        for (const QString &sql : connection.engine().stepStatements(step.version))
            connection.exec(sql);
        if (step.rows)
            step.rows(connection);
        connection.exec(QStringLiteral("UPDATE KvInfo SET InfoValue = ? WHERE InfoKey = ?"),
                        {QString::number(step.version), QLatin1String(VersionKey)});
    }
}

} // namespace

QStringList notesViewColumns()
{
    return {QStringLiteral("TNo"),      QStringLiteral("TFDate"), QStringLiteral("TKDate"),
            QStringLiteral("TBank"),    QStringLiteral("TTo"),    QStringLiteral("TKingaku"),
            QStringLiteral("TKubun"),   QStringLiteral("TYoto"),  QStringLiteral("TCond"),
            QStringLiteral("TRemarks"), QStringLiteral("TKeiri"), QStringLiteral("ClName"),
            QStringLiteral("Ginko")};
}

QStringList settlementViewColumns()
{
    return {QStringLiteral("TNo"),   QStringLiteral("ClName"),  QStringLiteral("TKingaku"),
            QStringLiteral("Ginko"), QStringLiteral("KbnName"), QStringLiteral("TKDate")};
}

namespace {

// The columns every table must have, as the record classes, screens and layouts name them.
QStringList tableColumns(const QString &table)
{
    const QString t = table.toLower();
    if (t == QLatin1String("sitetbl"))
        return {QStringLiteral("TNo"),      QStringLiteral("TFDate"), QStringLiteral("TKDate"),
                QStringLiteral("TBank"),    QStringLiteral("TTo"),    QStringLiteral("TKingaku"),
                QStringLiteral("Tkubun"),   QStringLiteral("TYoto"),  QStringLiteral("TCond"),
                QStringLiteral("TRemarks"), QStringLiteral("TKeiri")};
    if (t == QLatin1String("kbn6"))
        return {QStringLiteral("KbnCode"), QStringLiteral("KbnName"), QStringLiteral("KbnZan")};
    if (t.startsWith(QLatin1String("kbn")))
        return {QStringLiteral("KbnCode"), QStringLiteral("KbnName")};
    if (t == QLatin1String("sirecliant"))
        return {QStringLiteral("ClCode"),     QStringLiteral("ClName"),
                QStringLiteral("ClPdName"),   QStringLiteral("ClYomigana"),
                QStringLiteral("clAddress1"), QStringLiteral("claddress2"),
                QStringLiteral("claddress3"), QStringLiteral("claddress4"),
                QStringLiteral("clzip"),      QStringLiteral("cltel"),
                QStringLiteral("clfax"),      QStringLiteral("ClSime"),
                QStringLiteral("ClZan"),      QStringLiteral("Clpay"),
                QStringLiteral("ClTokuiKbn")};
    if (t == QLatin1String("tmptbl"))
        return {QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                QStringLiteral("F4"), QStringLiteral("F5"), QStringLiteral("F6"),
                QStringLiteral("F7")};
    if (t == QLatin1String("qrykivora"))
        return notesViewColumns();
    if (t == QLatin1String("qrykesai"))
        return settlementViewColumns();
    return {};
}

} // namespace

QStringList requiredObjects(int version)
{
    QStringList objects{
        QStringLiteral("SiteTbl"),   QStringLiteral("kbn1"),       QStringLiteral("kbn2"),
        QStringLiteral("Kbn3"),      QStringLiteral("Kbn4"),       QStringLiteral("Kbn5"),
        QStringLiteral("kbn6"),      QStringLiteral("SireCliant"), QStringLiteral("TMPTbl"),
        QStringLiteral("QRYKivora"), QStringLiteral("QRYKesai")};
    if (version >= 2)
        objects << QLatin1String(InfoTable) << QLatin1String(KindView);
    return objects;
}

QStringList tablesOf(int version)
{
    QStringList tables;
    for (const QString &name : requiredObjects(version)) {
        if (!name.startsWith(QLatin1String("QRY")))
            tables.append(name);
    }
    return tables;
}

QStringList addedColumns(int version)
{
    if (version >= 2)
        return {QStringLiteral("kbn1.KbnDensai"), QStringLiteral("SiteTbl.TStampKbn"),
                QStringLiteral("SireCliant.ClTorite")};
    return {};
}

int parseVersion(const QVariant &recorded)
{
    bool ok = false;
    const int n = recorded.toString().trimmed().toInt(&ok);
    return ok && n >= 2 ? n : 0;
}

QString newerVersionCause(int version)
{
    return QStringLiteral("データベースの形式は版%1です。このKivoraが扱えるのは版%2までです。")
        .arg(version)
        .arg(CurrentVersion);
}

void create(Connection &connection, int version)
{
    Transaction transaction(connection);
    for (const QString &sql : connection.engine().schemaPrelude())
        connection.exec(sql);
    for (const char *sql : CreateStatements)
        connection.exec(connection.engine().schemaStatement(QString::fromUtf8(sql)));
    for (const char *sql : StartRows)
        connection.exec(QString::fromUtf8(sql));
    applySteps(connection, 1, version);
    connection.engine().finishSchema(connection, tablesOf(version));
    transaction.commit();
}

int version(Connection &connection)
{
    QSqlQuery info = connection.exec(connection.engine().infoTableQuery());
    if (!info.next() || info.value(0).toInt() == 0)
        return 1;
    QSqlQuery recorded = connection.exec(QString::fromLatin1(VersionQuery));
    const int n = parseVersion(recorded.next() ? recorded.value(0) : QVariant());
    if (n == 0)
        connection.fail(QStringLiteral("データベースの形式の版（KvInfo の SchemaVersion）が"
                                       "読み取れません。"),
                        DatabaseError::Kind::Damaged);
    return n;
}

int upgrade(Connection &connection)
{
    // Read inside the transaction: a second copy that upgraded meanwhile leaves nothing to do.
    Transaction transaction(connection);
    const int from = version(connection);
    if (from > CurrentVersion)
        connection.fail(newerVersionCause(from), DatabaseError::Kind::NewerVersion);
    if (from == CurrentVersion)
        return from;
    applySteps(connection, from, CurrentVersion);
    connection.engine().finishSchema(connection, tablesOf(CurrentVersion));
    transaction.commit();
    return from;
}

QStringList missingObjects(Connection &connection, int version)
{
    QStringList present;
    QSqlQuery q = connection.exec(connection.engine().objectsQuery());
    while (q.next())
        present.append(q.value(0).toString());
    QStringList missing;
    for (const QString &name : requiredObjects(version)) {
        if (!present.contains(name, Qt::CaseInsensitive))
            missing.append(name);
    }
    return missing;
}

QStringList missingParts(Connection &connection)
{
    const int bookVersion = version(connection);
    QStringList missing = missingObjects(connection, bookVersion);
    for (const QString &object : requiredObjects(bookVersion)) {
        if (missing.contains(object))
            continue;
        QStringList present;
        try {
            // Reading no rows still makes the engine resolve a view against its tables.
            QSqlQuery q = connection.exec(
                QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(connection.quoted(object)));
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                present.append(record.fieldName(i));
        } catch (const DatabaseError &) {
            missing.append(QStringLiteral("%1（読み取れません）").arg(object));
            continue;
        }
        QStringList wanted = tableColumns(object);
        for (const QString &added : addedColumns(bookVersion)) {
            if (added.section(QLatin1Char('.'), 0, 0).compare(object, Qt::CaseInsensitive) == 0)
                wanted.append(added.section(QLatin1Char('.'), 1));
        }
        bool allThere = true;
        for (const QString &column : wanted) {
            if (!present.contains(column, Qt::CaseInsensitive)) {
                missing.append(object + QLatin1Char('.') + column);
                allThere = false;
            }
        }
        // The daily settlement screen shows this view's columns as they come.
        if (allThere && object == QLatin1String(SettlementView)) {
            for (int i = 0; i < wanted.size(); ++i) {
                if (present.at(i).compare(wanted.at(i), Qt::CaseInsensitive) != 0) {
                    missing.append(QStringLiteral("%1（列の順序）").arg(object));
                    break;
                }
            }
        }
    }
    return missing;
}

void verify(Connection &connection)
{
    const int bookVersion = version(connection);
    if (bookVersion > CurrentVersion)
        connection.fail(newerVersionCause(bookVersion), DatabaseError::Kind::NewerVersion);
    const QStringList missing = missingParts(connection);
    // A server's database is made empty by its administrator: one that holds nothing yet is
    // a company still to be made there, not a damaged one.
    if (!missing.isEmpty() && connection.engine().isServer() &&
        !connection.exec(connection.engine().objectsQuery()).next())
        throw DatabaseError::withMessage(
            connection.fileName(),
            QStringLiteral("データベース「%1」には、会社のデータがまだありません。\n"
                           "新しい会社は kivora-tool create で、ファイルにある会社は kivora-tool "
                           "copy で、このデータベースに作ってください。")
                .arg(DatabaseError::shownPath(connection.fileName())),
            QStringLiteral("表もクエリもありません。"), DatabaseError::Kind::Missing);
    if (!missing.isEmpty())
        connection.fail(QStringLiteral("必要なテーブル、クエリまたは項目がありません: %1")
                            .arg(missing.join(QStringLiteral(", "))),
                        DatabaseError::Kind::Damaged);
}

} // namespace Schema
