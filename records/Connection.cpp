#include "Connection.h"

#include "DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "engine/PostgresEngine.h"
#include "engine/ServerPool.h"
#include "engine/SqliteEngine.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString engineText(const QSqlError &error)
{
    // The engine's own words first; Qt's driver text only says which call failed.
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

QString Connection::databaseFileName(const QString &dirPath)
{
    if (Engine::isServerLocation(dirPath))
        return PostgresEngine::shownName(dirPath);
    return dirPath + QLatin1String(FileName);
}

void Connection::open(const QString &dirPath)
{
    if (Engine::isServerLocation(dirPath))
        openServer(dirPath);
    else
        openFile(databaseFileName(dirPath));
}

void Connection::openFile(const QString &fileName)
{
    close();
    m_fileName = fileName;
    const QFileInfo info(fileName);
    if (!info.exists())
        fail(QStringLiteral("ファイルが見つかりません。"), DatabaseError::Kind::Missing);
    if (info.isDir())
        fail(QStringLiteral("フォルダーです。データベースファイルではありません。"),
             DatabaseError::Kind::Missing);

    // A file marked read-only stays unchanged even for a user the system would let write it.
    // (WriteUser is left out: it reports what this user may do, which for root is anything.)
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const bool readOnly = !info.isWritable() || !(info.permissions() & writeBits);
    openWith(Engine::embedded(), fileName, readOnly);
    m_readOnly = readOnly;
}

void Connection::createFile(const QString &fileName)
{
    close();
    m_fileName = fileName;
    // Made here, exclusively: never over a file or through a link that has the name. The
    // engine then opens the new, empty file as a database.
    const QByteArray name = QFile::encodeName(fileName);
    const int fd =
        ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST)
            fail(QStringLiteral("ファイルが既にあります。上書きはしません。"));
        fail(qt_error_string(error),
             error == ENOSPC || error == EDQUOT    ? DatabaseError::Kind::DiskFull
             : error == ENOENT || error == ENOTDIR ? DatabaseError::Kind::Missing
                                                   : DatabaseError::Kind::ReadOnly);
    }
    ::close(fd);
    try {
        openWith(Engine::embedded(), fileName, false);
    } catch (...) {
        ::unlink(name.constData());
        throw;
    }
}

void Connection::openWith(const Engine &engine, const QString &location, bool readOnly)
{
    m_engine = &engine;
    const QString name = m_fileName;
    if (engine.isServer()) {
        m_location = location;
        // A connection an earlier user gave back, if the server still answers on it.
        m_name = ServerPool::take(location);
        if (!m_name.isEmpty()) {
            applyStop();
            return;
        }
    }
    static std::atomic<quint64> counter{0};
    m_name = QStringLiteral("kivora-%1").arg(++counter);
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                engine.isServer() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_name);
            engine.open(db, location, readOnly, QDir::toNativeSeparators(name));
        }
        applyStop();
        // Opening is lazy in the embedded engine: read the header and schema now, so that a
        // file that is no database is reported here and not at some later statement.
        exec(engine.probeQuery());
    } catch (...) {
        close();
        m_fileName = name;
        throw;
    }
}

void Connection::openServer(const QString &url)
{
    close();
    m_fileName = PostgresEngine::shownName(url);
    openWith(Engine::server(), url, false);
}

void Connection::close()
{
    m_stopper.reset();
    if (m_name.isEmpty())
        return;
    if (m_engine->isServer() && !m_location.isEmpty())
        ServerPool::give(m_name, m_location);
    else
        ServerPool::discard(m_name);
    m_name.clear();
    m_location.clear();
    m_readOnly = false;
    m_depth = 0;
    m_engine = &Engine::embedded();
}

bool Connection::isOpen() const
{
    return !m_name.isEmpty() && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

sqlite3 *Connection::engineHandle(const QSqlDatabase &database)
{
    return SqliteEngine::handle(database);
}

void Connection::stopWhen(const std::atomic<bool> *stop)
{
    m_stop = stop;
    applyStop();
}

void Connection::applyStop()
{
    m_stopper.reset();
    if (isOpen())
        m_stopper = m_engine->stopWhen(database(), m_stop);
}

QSqlQuery Connection::prepare(const QString &sql) const
{
    if (!isOpen())
        fail(QStringLiteral("データベースに接続していません。"));
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        failEngine(query.lastError());
    return query;
}

void Connection::execPrepared(QSqlQuery &query) const
{
    // The server is asked to stop a statement under way; one not yet begun is not sent.
    if (m_engine->isServer() && m_stop && m_stop->load())
        fail(QStringLiteral("処理を中止しました。"));
    if (!query.exec())
        failEngine(query.lastError());
}

QSqlQuery Connection::exec(const QString &sql, const QVariantList &values) const
{
    // The server prepares no schema, transaction or session statement, and its driver hands
    // over the rows of a prepared statement only once it has them all: on the server a
    // statement runs as it is, its values written in (Engine::withValues), and its rows come
    // as the server finds them.
    if (!isOpen())
        fail(QStringLiteral("データベースに接続していません。"));
    // The server is asked to stop a statement under way; one not yet begun is not sent.
    if (m_engine->isServer() && m_stop && m_stop->load())
        fail(QStringLiteral("処理を中止しました。"));
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!m_engine->run(query, sql, values))
        failEngine(query.lastError());
    return query;
}

void Connection::fail(const QString &cause, DatabaseError::Kind kind) const
{
    throw DatabaseError(QDir::toNativeSeparators(m_fileName), cause, kind);
}

void Connection::failEngine(const QSqlError &error) const
{
    const QString text = engineText(error);
    const DatabaseError::Kind kind =
        m_engine->isServer() ? PostgresEngine::kindOf(error, database()) : m_engine->kindOf(error);
    throw DatabaseError(QDir::toNativeSeparators(m_fileName), text, kind, true);
}

void Connection::beginTransaction()
{
    if (!m_engine->isServer()) {
        exec(m_engine->beginStatement());
        return;
    }
    if (m_depth > 0) {
        exec(QStringLiteral("SAVEPOINT kivora_%1").arg(m_depth));
    } else {
        exec(m_engine->beginStatement());
        try {
            exec(QLatin1String(PostgresEngine::WriteLock));
        } catch (...) {
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (const DatabaseError &) {
            }
            throw;
        }
    }
    ++m_depth;
}

void Connection::commit()
{
    if (m_engine->isServer() && m_depth > 1) {
        exec(QStringLiteral("RELEASE SAVEPOINT kivora_%1").arg(m_depth - 1));
        --m_depth;
        return;
    }
    exec(QStringLiteral("COMMIT"));
    m_depth = 0;
}

void Connection::rollback()
{
    if (m_engine->isServer() && m_depth > 1) {
        --m_depth;
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT kivora_%1").arg(m_depth));
        return;
    }
    m_depth = 0;
    exec(QStringLiteral("ROLLBACK"));
}

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    m_connection.beginTransaction();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_connection.rollback();
    } catch (...) {
        // The engine has already rolled back when a statement failed this badly.
    }
}

void Transaction::commit()
{
    m_connection.commit();
    m_done = true;
}
