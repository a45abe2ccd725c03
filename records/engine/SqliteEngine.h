#pragma once

#include "Engine.h"

struct sqlite3;

// The embedded engine: one database file in the company's folder, reached through Qt's
// QSQLITE driver and, where Qt has no word for it, the engine's own handle.
class SqliteEngine : public Engine
{
public:
    // How long a statement waits for another user's lock before it fails as locked.
    static constexpr int BusyTimeoutMs = 5000;

    // The engine's own handle behind a Qt connection; null for another driver.
    static sqlite3 *handle(const QSqlDatabase &database);

    bool isServer() const override { return false; }
    void open(QSqlDatabase &db, const QString &location, bool readOnly,
              const QString &shownName) const override;
    std::unique_ptr<Stopper> stopWhen(const QSqlDatabase &db,
                                      const std::atomic<bool> *stop) const override;
    QString quoted(const QString &identifier) const override;
    QString beginStatement() const override;
    QString returningRowId() const override { return QString(); }
    QString snapshotStatement() const override { return QStringLiteral("BEGIN"); }
    QString indexesQuery() const override;
    QString objectsQuery() const override;
    QString infoTableQuery() const override;
    QString probeQuery() const override;
    QString sourceQuery() const override;
    QString schemaStatement(const QString &sql) const override { return sql; }
    QStringList schemaPrelude() const override { return {}; }
    // An index in the natural order would need the program's own collation to write the
    // book at all; other programs could no longer change the file.
    QStringList stepStatements(int) const override { return {}; }
    // Every table has its rowid already, outside its columns.
    void finishSchema(Connection &, const QStringList &) const override {}
    std::optional<QString> withValues(const QString &, const QVariantList &) const override
    {
        return std::nullopt;
    }
    DatabaseError::Kind kindOf(const QSqlError &error) const override;
};
