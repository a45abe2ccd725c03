#include "Engine.h"

#include "PostgresEngine.h"
#include "SqliteEngine.h"

#include <QSqlQuery>

const Engine &Engine::embedded()
{
    static const SqliteEngine engine;
    return engine;
}

const Engine &Engine::server()
{
    static const PostgresEngine engine;
    return engine;
}

bool Engine::isServerLocation(const QString &location)
{
    return PostgresEngine::isUrl(location);
}

bool Engine::run(QSqlQuery &query, const QString &sql, const QVariantList &values) const
{
    if (const std::optional<QString> written = withValues(sql, values))
        return query.exec(*written);
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

const Engine &Engine::forLocation(const QString &location)
{
    return isServerLocation(location) ? server() : embedded();
}
