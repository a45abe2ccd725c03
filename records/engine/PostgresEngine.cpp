#include "PostgresEngine.h"

#include "Connection.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Options of the URL passed on to the client library; anything else is refused, so that no
// text of the location file reaches the connection string unchecked.
const char *const PassedOptions[] = {
    "sslmode",          "sslrootcert",         "sslcert",    "sslkey",
    "sslcrl",           "connect_timeout",     "gssencmode", "channel_binding",
    "application_name", "target_session_attrs"};

bool isPassedOption(const QString &key)
{
    for (const char *o : PassedOptions) {
        if (key == QLatin1String(o))
            return true;
    }
    return false;
}

// A value as a connection string holds it: quoted, with quotes and backslashes escaped.
QString connValue(const QString &value)
{
    QString s = value;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

PGconn *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the handle by the library's own struct name.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

[[noreturn]] void refuse(const QString &shown, const QString &cause)
{
    throw DatabaseError(shown, cause, DatabaseError::Kind::BadLocation);
}

// Why a connection could not be made: asked again through the client library, which tells a
// server that does not answer from one that refused the user or lacks the database.
DatabaseError::Kind connectFailure(const QString &conninfo)
{
    const QByteArray info = conninfo.toUtf8();
    const PGPing ping = PQping(info.constData());
    if (ping == PQPING_NO_RESPONSE || ping == PQPING_REJECT)
        return DatabaseError::Kind::Unreachable;
    if (ping == PQPING_NO_ATTEMPT)
        return DatabaseError::Kind::BadLocation;
    PGconn *conn = PQconnectdb(info.constData());
    DatabaseError::Kind kind = DatabaseError::Kind::Other;
    if (PQstatus(conn) == CONNECTION_OK) {
        kind = DatabaseError::Kind::Other;
    } else if (PQconnectionNeedsPassword(conn)) {
        kind = DatabaseError::Kind::Authentication;
    } else {
        // The server's words (in its language, or the client's) are all that tells these apart.
        const QString text = QString::fromUtf8(PQerrorMessage(conn));
        static const QRegularExpression missing(
            QStringLiteral("database .* does not exist|データベース.*存在しません"));
        static const QRegularExpression auth(
            QStringLiteral(
                "password|authentication|no pg_hba.conf entry|パスワード|認証|pg_hba.conf"),
            QRegularExpression::CaseInsensitiveOption);
        if (missing.match(text).hasMatch())
            kind = DatabaseError::Kind::Missing;
        else if (auth.match(text).hasMatch())
            kind = DatabaseError::Kind::Authentication;
    }
    PQfinish(conn);
    return kind;
}

class ServerStopper : public Engine::Stopper
{
public:
    ServerStopper(PGconn *conn, const std::atomic<bool> *stop)
        : m_cancel(PQgetCancel(conn)), m_stop(stop)
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~ServerStopper() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
        PQfreeCancel(m_cancel);
    }

private:
    // The server has no hook inside a statement: a watcher asks it to cancel the one under
    // way as soon as the flag turns true (statements begun later are refused before they run).
    void watch()
    {
        bool was = false;
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            m_wake.wait_for(lock, std::chrono::milliseconds(20));
            const bool now = m_stop->load();
            if (now && !was && m_cancel) {
                char message[256];
                PQcancel(m_cancel, message, int(sizeof message));
            }
            was = now;
        }
    }

    PGcancel *m_cancel;
    const std::atomic<bool> *m_stop;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

bool PostgresEngine::isUrl(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString PostgresEngine::shownName(const QString &location)
{
    const QUrl url(location.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("postgresql://（URLの形式が正しくありません）");
    return url.toString(QUrl::RemovePassword | QUrl::RemoveFragment);
}

QString PostgresEngine::connectionString(const QString &location)
{
    const QString shown = shownName(location);
    const QUrl url(location.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        refuse(shown, QStringLiteral("サーバーのURLの形式が正しくありません。"
                                     "postgresql://ユーザー名@サーバー名:ポート番号/データベース名"
                                     " の形で書いてください。"));
    if (!url.password().isEmpty())
        refuse(shown, QStringLiteral("URLにパスワードが書かれています。パスワードはKivorada.sysに"
                                     "書かず、~/.pgpass または環境変数 PGPASSWORD に設定して"
                                     "ください。"));
    const QString dbName = url.path().mid(1);
    if (dbName.isEmpty() || dbName.contains(QLatin1Char('/')) ||
        (url.host() + url.userName() + dbName).contains(QLatin1Char(';')))
        refuse(shown, QStringLiteral("URLにデータベース名がありません。"));
    QStringList parts;
    parts << QStringLiteral("host=") + connValue(url.host());
    if (url.port() > 0)
        parts << QStringLiteral("port=%1").arg(url.port());
    parts << QStringLiteral("dbname=") + connValue(dbName);
    if (!url.userName().isEmpty())
        parts << QStringLiteral("user=") + connValue(url.userName());
    bool timeout = false;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[key, value] : items) {
        if (!isPassedOption(key))
            refuse(shown, QStringLiteral("URLの指定「%1」は使えません。").arg(key));
        timeout = timeout || key == QLatin1String("connect_timeout");
        if (value.contains(QLatin1Char(';')))
            refuse(shown, QStringLiteral("URLの指定「%1」の値は使えません。").arg(key));
        parts << key + QLatin1Char('=') + connValue(value);
    }
    if (!timeout)
        parts << QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutS);
    return parts.join(QLatin1Char(' '));
}

void PostgresEngine::open(QSqlDatabase &db, const QString &location, bool,
                          const QString &shownName) const
{
    const QString conninfo = connectionString(location);
    // The driver joins its own fields and these options into one connection string; every
    // field is given here, already quoted (the driver reads ';' as a separator: the URL may
    // hold none).
    db.setDatabaseName(QString());
    db.setConnectOptions(conninfo);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        const QString text = error.databaseText().trimmed().isEmpty()
                                 ? error.text().trimmed()
                                 : error.databaseText().trimmed();
        DatabaseError::Kind kind = connectFailure(conninfo);
        // The client library's words for a TLS handshake, a certificate or its key file, or a
        // server without TLS where the URL asks for it (a refusal by the server's rules stays a
        // refusal).
        static const QRegularExpression tls(
            QStringLiteral("SSL|TLS|certificate|private key|証明書|秘密鍵"),
            QRegularExpression::CaseInsensitiveOption);
        if ((kind == DatabaseError::Kind::Unreachable || kind == DatabaseError::Kind::Other) &&
            tls.match(text).hasMatch())
            kind = DatabaseError::Kind::Encryption;
        throw DatabaseError(shownName, text, kind, true);
    }
    QSqlQuery(db).exec(QStringLiteral("SET lock_timeout = %1").arg(LockTimeoutMs));
    // Values are written into statements as standard strings (quotes doubled, backslashes as
    // they are). The program reads rows as they come; compiling a long statement first (JIT)
    // only delays the first of them.
    QSqlQuery(db).exec(QStringLiteral("SET standard_conforming_strings = on"));
    QSqlQuery(db).exec(QStringLiteral("SET jit = off"));
}

pg_conn *PostgresEngine::handle(const QSqlDatabase &db)
{
    return handleOf(db);
}

std::optional<QString> PostgresEngine::literal(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong: {
        // Negative numbers in parentheses: "- -1" would begin a comment.
        const qint64 n = value.toLongLong();
        return n < 0 ? u'(' + QString::number(n) + u')' : QString::number(n);
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        const QString n = QString::number(d, 'g', 17);
        return d < 0 ? u'(' + n + u')' : n;
    }
    case QMetaType::QDate:
        return u'\'' + value.toDate().toString(Qt::ISODate) + u'\'';
    default:
        break;
    }
    QString text = value.toString();
    if (text.contains(QChar(0)))
        return std::nullopt;
    text.replace(u'\'', QStringLiteral("''"));
    return u'\'' + text + u'\'';
}

std::optional<QString> PostgresEngine::withValues(const QString &sql,
                                                  const QVariantList &values) const
{
    // The server prepares no schema, transaction or session statement: one without values
    // runs as it is.
    if (values.isEmpty())
        return sql;
    QString out;
    out.reserve(sql.size() + 16 * values.size());
    qsizetype next = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            // A doubled quote inside a quoted text or name is the quote itself.
            if (c == quote)
                quote = QChar();
            out.append(c);
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out.append(c);
            continue;
        }
        if (c != u'?') {
            out.append(c);
            continue;
        }
        if (next >= values.size())
            return std::nullopt;
        const std::optional<QString> written = literal(values.at(next++));
        if (!written)
            return std::nullopt;
        out.append(*written);
    }
    if (!quote.isNull() || next != values.size())
        return std::nullopt;
    return out;
}

std::unique_ptr<Engine::Stopper> PostgresEngine::stopWhen(const QSqlDatabase &db,
                                                          const std::atomic<bool> *stop) const
{
    PGconn *conn = handleOf(db);
    if (!conn || !stop)
        return nullptr;
    return std::make_unique<ServerStopper>(conn, stop);
}

QString PostgresEngine::quoted(const QString &identifier) const
{
    // Unquoted names are folded to lower case when the schema is made and whenever a statement
    // names them; a quoted name must be written so too.
    QString s = identifier.toLower();
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString PostgresEngine::objectsQuery() const
{
    // The system catalogue itself: its information_schema views take milliseconds each.
    return QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace ="
                          " current_schema()::regnamespace AND relkind IN ('r', 'v', 'p', 'f')");
}

QString PostgresEngine::infoTableQuery() const
{
    return QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace ="
                          " current_schema()::regnamespace AND relkind IN ('r', 'p')"
                          " AND relname = 'kvinfo'");
}

QString PostgresEngine::indexesQuery() const
{
    // Not the indexes behind a constraint (the row order's): they go with the constraint only.
    return QStringLiteral("SELECT i.indexname, i.indexdef FROM pg_indexes i WHERE i.schemaname ="
                          " current_schema() AND i.tablename = lower(?) AND NOT EXISTS"
                          " (SELECT 1 FROM pg_constraint k WHERE k.conname = i.indexname AND"
                          " k.connamespace = current_schema()::regnamespace)");
}

QString PostgresEngine::sourceQuery() const
{
    // The row-order column is the engine's, not one of the table's fields.
    return QStringLiteral(
        "SELECT c.relname, CASE c.relkind WHEN 'v' THEN 'view' ELSE 'table' END,"
        " a.attname::text FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid"
        " WHERE c.relnamespace = current_schema()::regnamespace"
        " AND c.relkind IN ('r', 'v', 'p', 'f') AND lower(c.relname) = lower(?)"
        " AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'rowid'"
        " ORDER BY c.relname, a.attnum");
}

QString PostgresEngine::schemaStatement(const QString &sql) const
{
    if (!sql.startsWith(QLatin1String("CREATE TABLE ")))
        return sql;
    // The server's REAL is single precision; amounts need the embedded engine's double.
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
    QString s = sql;
    s.replace(real, QStringLiteral("DOUBLE PRECISION"));
    // Every table keeps its rows' order as the embedded engine does with its rowid: finds take
    // the first match in that order, and the views' look-ups the first row of a code.
    const qsizetype close = s.lastIndexOf(QLatin1Char(')'));
    // Indexed: a row is written and read back by it, and a table is walked in its order.
    s.insert(close, QStringLiteral(", rowid BIGINT GENERATED ALWAYS AS IDENTITY UNIQUE"));
    return s;
}

void PostgresEngine::finishSchema(Connection &connection, const QStringList &tables) const
{
    // Columns added after the row order (by an upgrade) go before it: the order is carried
    // over to a new last column. The views read it, so they are made again around the move.
    QStringList moved;
    for (const QString &table : tables) {
        QSqlQuery q = connection.exec(
            QStringLiteral("SELECT column_name FROM information_schema.columns WHERE"
                           " table_schema = current_schema() AND table_name = ?"
                           " ORDER BY ordinal_position DESC LIMIT 1"),
            {table.toLower()});
        if (q.next() && q.value(0).toString() != QLatin1String("rowid"))
            moved.append(table.toLower());
    }
    if (moved.isEmpty())
        return;
    QList<QPair<QString, QString>> views;
    {
        QSqlQuery q = connection.exec(QStringLiteral(
            "SELECT c.relname, pg_get_viewdef(c.oid) FROM pg_class c"
            " WHERE c.relkind = 'v' AND c.relnamespace = current_schema()::regnamespace"
            " ORDER BY c.oid"));
        while (q.next())
            views.append({q.value(0).toString(), q.value(1).toString()});
    }
    for (auto it = views.crbegin(); it != views.crend(); ++it)
        connection.exec(QStringLiteral("DROP VIEW %1").arg(quoted(it->first)));
    for (const QString &table : std::as_const(moved)) {
        const QString t = quoted(table);
        connection.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN kivora_order BIGINT").arg(t));
        connection.exec(QStringLiteral("UPDATE %1 SET kivora_order = rowid").arg(t));
        connection.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN rowid").arg(t));
        connection.exec(
            QStringLiteral("ALTER TABLE %1 RENAME COLUMN kivora_order TO rowid").arg(t));
        connection.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN rowid SET NOT NULL").arg(t));
        connection.exec(
            QStringLiteral("ALTER TABLE %1 ALTER COLUMN rowid ADD GENERATED ALWAYS AS IDENTITY")
                .arg(t));
        connection.exec(QStringLiteral("ALTER TABLE %1 ADD UNIQUE (rowid)").arg(t));
        connection.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'rowid'),"
                                       " COALESCE((SELECT max(rowid) FROM %2), 0) + 1, false)")
                            .arg(table, t));
    }
    for (const auto &[name, definition] : std::as_const(views))
        connection.exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(quoted(name), definition));
}

QStringList PostgresEngine::schemaPrelude() const
{
    // Runs of digits compare by their value, as NaturalOrder does on the embedded engine.
    return {QStringLiteral("CREATE COLLATION IF NOT EXISTS kivora_natural"
                           " (provider = icu, locale = 'und-u-kn-true')")};
}

QStringList PostgresEngine::stepStatements(int version) const
{
    // The note book and the lists run by settlement day and note number: read in that order
    // from an index, the first page needs the rows it shows, not the whole first day sorted
    // with each row's look-ups made first.
    if (version == 3)
        return {QStringLiteral("CREATE INDEX SiteTbl_TKDate_TNo ON SiteTbl"
                               " (TKDate, TNo COLLATE kivora_natural)")};
    return {};
}

DatabaseError::Kind PostgresEngine::kindOf(const QSqlError &error) const
{
    return kindOf(error, QSqlDatabase());
}

DatabaseError::Kind PostgresEngine::kindOf(const QSqlError &error, const QSqlDatabase &db)
{
    // The driver appends the SQLSTATE to the server's words, "(57P01)"; it does not always
    // hand it over as the error's code.
    QString state = error.nativeErrorCode();
    if (state.isEmpty()) {
        static const QRegularExpression code(QStringLiteral("\\(([0-9A-Z]{5})\\)\\s*$"));
        const QRegularExpressionMatch m = code.match(error.databaseText());
        if (m.hasMatch())
            state = m.captured(1);
    }
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return DatabaseError::Kind::ConnectionLost;
    if (PGconn *conn = db.isValid() ? handleOf(db) : nullptr) {
        if (PQstatus(conn) == CONNECTION_BAD)
            return DatabaseError::Kind::ConnectionLost;
    }
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") ||
        state == QLatin1String("40001") || state == QLatin1String("55006"))
        return DatabaseError::Kind::Locked;
    if (state == QLatin1String("42P01") || state == QLatin1String("42703"))
        return DatabaseError::Kind::Damaged;
    if (state == QLatin1String("25006"))
        return DatabaseError::Kind::ReadOnly;
    if (state == QLatin1String("42501"))
        return DatabaseError::Kind::Denied;
    if (state == QLatin1String("53100"))
        return DatabaseError::Kind::DiskFull;
    if (state.startsWith(QLatin1String("28")))
        return DatabaseError::Kind::Authentication;
    if (state == QLatin1String("3D000"))
        return DatabaseError::Kind::Missing;
    return DatabaseError::Kind::Other;
}
