#include "SqliteEngine.h"

#include "NaturalOrder.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

namespace {

class SqliteStopper : public Engine::Stopper
{
public:
    SqliteStopper(sqlite3 *handle, const std::atomic<bool> *stop) : m_handle(handle)
    {
        void *flag = const_cast<std::atomic<bool> *>(stop);
        // The engine asks every so many steps; a nonzero answer ends the statement.
        sqlite3_progress_handler(
            handle, 1000,
            [](void *flag) -> int { return static_cast<const std::atomic<bool> *>(flag)->load(); },
            flag);
        // Waiting for another user's lock ends as soon as the flag is set, not at the timeout.
        sqlite3_busy_handler(
            handle,
            [](void *flag, int tries) -> int {
                constexpr int StepMs = 10;
                if (static_cast<const std::atomic<bool> *>(flag)->load() ||
                    tries >= SqliteEngine::BusyTimeoutMs / StepMs)
                    return 0;
                sqlite3_sleep(StepMs);
                return 1;
            },
            flag);
    }
    ~SqliteStopper() override
    {
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
        sqlite3_busy_timeout(m_handle, SqliteEngine::BusyTimeoutMs);
    }

private:
    sqlite3 *m_handle;
};

} // namespace

sqlite3 *SqliteEngine::handle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

void SqliteEngine::open(QSqlDatabase &db, const QString &location, bool readOnly,
                        const QString &shownName) const
{
    // mode=rw: never create a database where none is; the busy timeout lets a second copy of
    // the program wait for the first instead of failing.
    QUrl url = QUrl::fromLocalFile(QFileInfo(location).absoluteFilePath());
    url.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        const QString db = error.databaseText().trimmed();
        const QString text = db.isEmpty() ? error.text().trimmed() : db;
        throw DatabaseError(shownName, text, kindOf(error), true);
    }
    // Lists sort names and numbers as a user reads them, as the reports do.
    if (sqlite3 *h = handle(db))
        NaturalOrder::install(h);
}

std::unique_ptr<Engine::Stopper> SqliteEngine::stopWhen(const QSqlDatabase &db,
                                                        const std::atomic<bool> *stop) const
{
    sqlite3 *h = handle(db);
    if (!h || !stop)
        return nullptr;
    return std::make_unique<SqliteStopper>(h, stop);
}

QString SqliteEngine::quoted(const QString &identifier) const
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString SqliteEngine::beginStatement() const
{
    // IMMEDIATE takes the write lock now, so a busy database waits here, before any row moves.
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString SqliteEngine::objectsQuery() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')");
}

QString SqliteEngine::infoTableQuery() const
{
    return QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = 'kvinfo'");
}

QString SqliteEngine::probeQuery() const
{
    return QStringLiteral("SELECT count(*) FROM sqlite_master");
}

DatabaseError::Kind SqliteEngine::kindOf(const QSqlError &error) const
{
    const QString db = error.databaseText().trimmed();
    const QString text = db.isEmpty() ? error.text().trimmed() : db;
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return DatabaseError::kindOf(ok ? code : 0, text);
}

QString SqliteEngine::sourceQuery() const
{
    return QStringLiteral("SELECT m.name, m.type, c.name FROM sqlite_master m,"
                          " pragma_table_info(m.name) c WHERE m.type IN ('table', 'view')"
                          " AND lower(m.name) = lower(?) ORDER BY m.name, c.cid");
}

QString SqliteEngine::indexesQuery() const
{
    return QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND"
                          " tbl_name = ? AND sql IS NOT NULL");
}
