#include "BookSettings.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "Schema.h"

#include <QSqlQuery>

namespace BookSettings {

namespace {

QString known(const QString &key)
{
    for (const QString &k : keys()) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    }
    throw ConversionError(QStringLiteral("設定の名前"), key);
}

} // namespace

QStringList keys()
{
    return {QLatin1String(ClearingEndDate)};
}

QString description(const QString &key)
{
    if (known(key) == QLatin1String(ClearingEndDate))
        return QStringLiteral("電子交換所で紙の手形の交換が終わる日（この日以降が期日の手形は"
                              "でんさいか振込への切り替えが必要）");
    return QString();
}

QString defaultValue(const QString &key)
{
    if (known(key) == QLatin1String(ClearingEndDate))
        return QStringLiteral("2027-04-01");
    return QString();
}

QString normalized(const QString &key, const QString &value)
{
    const QString name = known(key);
    if (name == QLatin1String(ClearingEndDate)) {
        const QString text = value.trimmed();
        QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            date = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
        if (!date.isValid())
            throw ConversionError(QStringLiteral("交換終了日（yyyy-MM-dd）"), value);
        return date.toString(Qt::ISODate);
    }
    return value;
}

QString value(Connection &connection, const QString &key)
{
    const QString name = known(key);
    if (Schema::version(connection) < 2)
        return defaultValue(name);
    QSqlQuery q =
        connection.exec(QStringLiteral("SELECT InfoValue FROM KvInfo WHERE InfoKey = ?"), {name});
    return q.next() ? q.value(0).toString() : defaultValue(name);
}

void setValue(Connection &connection, const QString &key, const QString &value)
{
    const QString name = known(key);
    const QString stored = normalized(name, value);
    Transaction transaction(connection);
    if (Schema::version(connection) < 2)
        connection.fail(QStringLiteral("古い形式のデータベースには設定を記録できません。"
                                       "先に新しい形式にしてください（kivora-tool upgrade）。"),
                        DatabaseError::Kind::Other);
    connection.exec(QStringLiteral("DELETE FROM KvInfo WHERE InfoKey = ?"), {name});
    connection.exec(QStringLiteral("INSERT INTO KvInfo (InfoKey, InfoValue) VALUES (?, ?)"),
                    {name, stored});
    transaction.commit();
}

QDate clearingEndDate(Connection &connection)
{
    const QString text = value(connection, QLatin1String(ClearingEndDate));
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        connection.fail(
            QStringLiteral("設定 ClearingEndDate の値「%1」が日付ではありません。").arg(text),
            DatabaseError::Kind::Damaged);
    return date;
}

} // namespace BookSettings
