#include "Engine.h"

#include "PostgresEngine.h"
#include "SqliteEngine.h"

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

const Engine &Engine::forLocation(const QString &location)
{
    return isServerLocation(location) ? server() : embedded();
}
