#pragma once

#include "Engine.h"

#include <QUrl>

// The database server an office shares between its PCs, named in the location file as
// postgresql://user@host:port/dbname?sslmode=… The password never comes from there: libpq
// reads it from ~/.pgpass or PGPASSWORD. Reached through Qt's QPSQL driver; libpq itself only
// to stop a statement and to tell why a connection failed.
struct pg_conn;

class PostgresEngine : public Engine
{
public:
    // The client library's connection behind an open connection of the driver (or null).
    static pg_conn *handle(const QSqlDatabase &db);

    // How long a statement waits for another user's row lock before it fails as locked.
    static constexpr int LockTimeoutMs = 5000;
    // How long opening waits for a server that does not answer (unless the URL says).
    static constexpr int ConnectTimeoutS = 10;

    // Taken after BEGIN by every transaction of the program: one writing transaction at a time
    // per book, as the embedded engine's write lock gives, so that two PCs starting at once do
    // not upgrade or settle side by side. Waiting for it ends at the lock timeout, as locked.
    static constexpr const char *WriteLock = "SELECT pg_advisory_xact_lock(7406169923)";

    static bool isUrl(const QString &location);
    // The URL as messages show it and as it is opened again: never with a password.
    static QString shownName(const QString &location);
    // The libpq connection string for the URL. Throws DatabaseError for a URL that names a
    // password, lacks a database name or carries an option this program does not pass on.
    static QString connectionString(const QString &location);

    bool isServer() const override { return true; }
    void open(QSqlDatabase &db, const QString &location, bool readOnly,
              const QString &shownName) const override;
    std::unique_ptr<Stopper> stopWhen(const QSqlDatabase &db,
                                      const std::atomic<bool> *stop) const override;
    QString quoted(const QString &identifier) const override;
    QString beginStatement() const override { return QStringLiteral("BEGIN"); }
    QString returningRowId() const override { return QStringLiteral(" RETURNING rowid"); }
    QString snapshotStatement() const override
    {
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
    QString indexesQuery() const override;
    QString objectsQuery() const override;
    QString infoTableQuery() const override;
    QString probeQuery() const override { return QStringLiteral("SELECT 1"); }
    QString sourceQuery() const override;
    QString schemaStatement(const QString &sql) const override;
    QStringList schemaPrelude() const override;
    QStringList stepStatements(int version) const override;
    void finishSchema(Connection &connection, const QStringList &tables) const override;
    std::optional<QString> withValues(const QString &sql,
                                      const QVariantList &values) const override;
    // A value as a literal of a statement (strings as standard-conforming strings, which
    // every connection turns on); nothing for one that has none (a NUL, a number that is none).
    static std::optional<QString> literal(const QVariant &value);
    DatabaseError::Kind kindOf(const QSqlError &error) const override;
    // The same, knowing the connection: a connection the server dropped is told apart.
    static DatabaseError::Kind kindOf(const QSqlError &error, const QSqlDatabase &db);
};
