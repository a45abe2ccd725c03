#include "ReportDatabase.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "NaturalOrder.h"
#include "ReportControl.h"
#include "ReportError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>
#include <QUrl>

#include "engine/PostgresEngine.h"
#include "engine/ServerPool.h"

#include <sqlite3.h>

#include <atomic>

struct ReportDatabase::Hooks
{
    ReportControl *control = nullptr;
    QElapsedTimer waited;
    bool waiting = false;
    bool gaveUp = false;

    bool cancelled() const { return control && control->cancelled.load(); }

    // The engine asks whether to try a locked book again (count: tries so far).
    static int busy(void *context, int count)
    {
        auto *hooks = static_cast<Hooks *>(context);
        if (hooks->cancelled())
            return 0;
        if (count == 0)
            hooks->waited.start();
        const qint64 elapsed = hooks->waited.elapsed();
        // A lock that is gone within a moment is not worth a word.
        if (!hooks->waiting && elapsed >= 300) {
            hooks->waiting = true;
            if (hooks->control && hooks->control->waiting)
                hooks->control->waiting(true);
        }
        const int limit = hooks->control ? hooks->control->waitLimitMs : 5000;
        if (limit > 0 && elapsed >= limit) {
            hooks->gaveUp = true;
            return 0;
        }
        QThread::msleep(count < 10 ? 10 : 50);
        return 1;
    }

    // Called by the engine every so many steps of a statement: a nonzero answer stops it.
    static int progress(void *context) { return static_cast<Hooks *>(context)->cancelled(); }

    void done()
    {
        if (waiting && control && control->waiting)
            control->waiting(false);
        waiting = false;
    }
};

namespace {

QString engineText(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

DatabaseError engineError(const QString &fileName, const QSqlError &error, const Engine &engine,
                          const QString &connectionName)
{
    const QString text = engineText(error);
    if (engine.isServer())
        return DatabaseError(
            fileName, text,
            PostgresEngine::kindOf(error, QSqlDatabase::database(connectionName, false)), true);
    return DatabaseError(fileName, text,
                         DatabaseError::kindOf(error.nativeErrorCode().toInt(), text), true);
}

} // namespace

ReportDatabase::ReportDatabase(const QString &fileName, ReportControl *control)
    : m_fileName(fileName), m_hooks(std::make_unique<Hooks>())
{
    m_hooks->control = control;
    m_engine = &Engine::forLocation(fileName);
    if (m_engine->isServer()) {
        openServer();
        return;
    }
    const QFileInfo info(fileName);
    const QString file = QDir::toNativeSeparators(fileName);
    if (!info.exists())
        fail(DatabaseError(file, QStringLiteral("ファイルが見つかりません。"),
                           DatabaseError::Kind::Missing));
    if (info.isDir())
        fail(DatabaseError(file,
                           QStringLiteral("フォルダーです。データベースファイルではありません。"),
                           DatabaseError::Kind::Missing));

    static std::atomic<quint64> counter{0};
    m_name = QStringLiteral("kivora-report-%1").arg(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // A report only reads; a file the user may not write is opened for reading alone.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(info.isWritable() ? QStringLiteral("mode=rw") : QStringLiteral("mode=ro"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!db.open())
        fail(engineError(file, db.lastError(), *m_engine, m_name));
    // Without the engine's handle (another driver) reports still come out, sorted by
    // character code and failing at once on a locked book.
    if (sqlite3 *handle = Connection::engineHandle(db)) {
        sqlite3_busy_handler(handle, &Hooks::busy, m_hooks.get());
        sqlite3_progress_handler(handle, 4000, &Hooks::progress, m_hooks.get());
        m_natural = NaturalOrder::install(handle);
    }
    // The engine opens lazily: read the schema now, so that a file that is no database is
    // reported here.
    QSqlQuery probe = run(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    next(probe);
}

void ReportDatabase::openServer()
{
    // A connection an earlier user gave back, if the server still answers on it.
    m_name = ServerPool::take(m_fileName);
    static std::atomic<quint64> counter{0};
    const bool pooled = !m_name.isEmpty();
    if (!pooled)
        m_name = QStringLiteral("kivora-report-server-%1").arg(++counter);
    try {
        QSqlDatabase db = pooled ? QSqlDatabase::database(m_name, false)
                                 : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        if (!pooled)
            m_engine->open(db, m_fileName, true, PostgresEngine::shownName(m_fileName));
        // The server waits for a row lock up to its lock timeout, then fails as locked; a
        // cancel stops the statement under way.
        if (m_hooks->control)
            m_stopper = m_engine->stopWhen(db, &m_hooks->control->cancelled);
        m_natural = true;
    } catch (const DatabaseError &error) {
        fail(error);
    }
}

ReportDatabase::~ReportDatabase()
{
    m_stopper.reset();
    if (m_name.isEmpty())
        return;
    if (m_engine->isServer())
        ServerPool::give(m_name, m_fileName);
    else
        ServerPool::discard(m_name);
}

void ReportDatabase::fail(const DatabaseError &error)
{
    if (m_hooks->cancelled())
        throw ReportError(QStringLiteral("帳票の作成を中止しました。"),
                          ReportError::Kind::Cancelled);
    const QString file = error.fileName();
    if (m_hooks->gaveUp ||
        (m_engine && m_engine->isServer() && error.kind() == DatabaseError::Kind::Locked)) {
        m_hooks->gaveUp = false;
        throw ReportError(
            QStringLiteral("データベース「%1」は、ほかの利用者かプログラムが使用中のため読み取れ"
                           "ませんでした。\nその処理が終わってから、もう一度お試しください。")
                .arg(DatabaseError::shownPath(file)),
            ReportError::Kind::Busy);
    }
    throw ReportError(QStringLiteral("データベースを読み取れません。\n%1\n%2")
                          .arg(error.message(), error.detail()));
}

QSqlQuery ReportDatabase::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    query.setForwardOnly(true);
    // On the server the rows come as the server finds them only from a statement that is not
    // prepared: the engine writes the values in.
    const bool ok = m_engine->run(query, sql, values);
    m_hooks->done();
    if (!ok)
        fail(engineError(QDir::toNativeSeparators(m_fileName), query.lastError(), *m_engine,
                         m_name));
    return query;
}

bool ReportDatabase::next(QSqlQuery &query)
{
    if (query.next())
        return true;
    m_hooks->done();
    if (query.lastError().isValid())
        fail(engineError(QDir::toNativeSeparators(m_fileName), query.lastError(), *m_engine,
                         m_name));
    return false;
}

QString ReportDatabase::orderTerm(const QString &quotedColumn, bool natural) const
{
    if (natural && m_natural)
        return quotedColumn + QStringLiteral(" COLLATE ") + QLatin1String(NaturalOrder::Collation);
    return quotedColumn;
}
