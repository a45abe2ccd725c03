#include "ServerPool.h"

#include "PostgresEngine.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

#include <deque>
#include <optional>

#include <libpq-fe.h>

namespace ServerPool {

namespace {

struct Idle
{
    QString name;
    QString location;
    QPointer<QSqlDriver> driver;
};

// Moves the driver to thread (none: held by no thread); false when it would not go.
bool moveDriver(QSqlDriver *driver, QThread *thread)
{
    if (!driver)
        return false;
    driver->moveToThread(thread);
    return driver->thread() == thread;
}

QMutex mutex;

void closeIdle(const Idle &connection)
{
    if (moveDriver(connection.driver, QThread::currentThread()))
        discard(connection.name);
    else
        QSqlDatabase::removeDatabase(connection.name);
}

std::deque<Idle> idle;
bool cleanupAdded = false;

// True when the connection can serve the next user: open, and outside any transaction (one
// left open is rolled back; one with a statement still under way is not reused).
bool reusable(QSqlDatabase &db)
{
    PGconn *conn = PostgresEngine::handle(db);
    if (!db.isOpen() || !conn || PQstatus(conn) != CONNECTION_OK)
        return false;
    const PGTransactionStatusType state = PQtransactionStatus(conn);
    if (state == PQTRANS_INTRANS || state == PQTRANS_INERROR) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return PQtransactionStatus(conn) == PQTRANS_IDLE;
    }
    return state == PQTRANS_IDLE;
}

} // namespace

QString take(const QString &location)
{
    for (;;) {
        Idle found;
        {
            QMutexLocker lock(&mutex);
            for (auto it = idle.begin(); it != idle.end(); ++it) {
                if (it->location == location) {
                    found = *it;
                    idle.erase(it);
                    break;
                }
            }
        }
        if (found.name.isEmpty())
            return {};
        // A driver held by no thread may be pulled into the calling one.
        if (!moveDriver(found.driver, QThread::currentThread())) {
            QSqlDatabase::removeDatabase(found.name);
            continue;
        }
        // One the server dropped while it was idle is closed; the next is tried.
        if (QSqlQuery(QSqlDatabase::database(found.name, false))
                .exec(Engine::server().probeQuery()))
            return found.name;
        discard(found.name);
    }
}

void give(const QString &name, const QString &location)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (QCoreApplication::instance() && reusable(db)) {
            QSqlDriver *driver = db.driver();
            std::optional<Idle> oldest;
            {
                QMutexLocker lock(&mutex);
                if (!cleanupAdded) {
                    cleanupAdded = true;
                    qAddPostRoutine(&clear);
                }
                // Released by this thread, to be pulled by the next user's.
                if (moveDriver(driver, nullptr)) {
                    idle.push_back({name, location, driver});
                    // The one unused longest makes room.
                    if (int(idle.size()) > MaxIdle) {
                        oldest = idle.front();
                        idle.pop_front();
                    }
                    driver = nullptr;
                }
            }
            if (oldest)
                closeIdle(*oldest);
            if (!driver)
                return;
        }
    }
    discard(name);
}

void discard(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void clear()
{
    std::deque<Idle> all;
    {
        QMutexLocker lock(&mutex);
        all.swap(idle);
    }
    for (const Idle &connection : all)
        closeIdle(connection);
}

int idleCount()
{
    QMutexLocker lock(&mutex);
    return int(idle.size());
}

} // namespace ServerPool
