#include "Schema.h"

#include "Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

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

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

QStringList requiredObjects()
{
    return {QStringLiteral("SiteTbl"),   QStringLiteral("kbn1"),       QStringLiteral("kbn2"),
            QStringLiteral("Kbn3"),      QStringLiteral("Kbn4"),       QStringLiteral("Kbn5"),
            QStringLiteral("kbn6"),      QStringLiteral("SireCliant"), QStringLiteral("TMPTbl"),
            QStringLiteral("QRYKivora"), QStringLiteral("QRYKesai")};
}

void create(Connection &connection)
{
    Transaction transaction(connection);
    for (const char *sql : CreateStatements)
        connection.exec(QString::fromUtf8(sql));
    for (const char *sql : StartRows)
        connection.exec(QString::fromUtf8(sql));
    transaction.commit();
}

QStringList missingObjects(Connection &connection)
{
    QStringList present;
    QSqlQuery q = connection.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
    while (q.next())
        present.append(q.value(0).toString());
    QStringList missing;
    for (const QString &name : requiredObjects()) {
        if (!present.contains(name, Qt::CaseInsensitive))
            missing.append(name);
    }
    return missing;
}

QStringList missingParts(Connection &connection)
{
    QStringList missing = missingObjects(connection);
    for (const QString &object : requiredObjects()) {
        if (missing.contains(object))
            continue;
        QStringList present;
        try {
            // Reading no rows still makes the engine resolve a view against its tables.
            QSqlQuery q =
                connection.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted(object)));
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                present.append(record.fieldName(i));
        } catch (const DatabaseError &) {
            missing.append(QStringLiteral("%1（読み取れません）").arg(object));
            continue;
        }
        const QStringList wanted = tableColumns(object);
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
    const QStringList missing = missingParts(connection);
    if (!missing.isEmpty())
        connection.fail(QStringLiteral("必要なテーブル、クエリまたは項目がありません: %1")
                            .arg(missing.join(QStringLiteral(", "))),
                        DatabaseError::Kind::Damaged);
}

} // namespace Schema
