#pragma once

#include "DatabaseError.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>
#include <optional>

class Connection;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;

// What differs between the engines a company's book can live in: the embedded file (the
// default) and a database server shared by several PCs. Everything above the connection
// speaks the same SQL to both; the few places where the engines part ways ask this.
class Engine
{
public:
    virtual ~Engine() = default;

    // A statement stopper: while it lives, statements of its connection end soon after the
    // flag turns true.
    class Stopper
    {
    public:
        virtual ~Stopper() = default;
    };

    static const Engine &embedded();
    static const Engine &server();
    // The engine a location names: a server URL (postgresql://…) or a folder.
    static const Engine &forLocation(const QString &location);
    static bool isServerLocation(const QString &location);

    virtual bool isServer() const = 0;

    // Opens db (added by the caller under its connection name) for location: a database file
    // or a server URL. Throws DatabaseError naming shownName on failure.
    virtual void open(QSqlDatabase &db, const QString &location, bool readOnly,
                      const QString &shownName) const = 0;
    // Makes a stop flag take effect on an open connection; null when the engine cannot.
    virtual std::unique_ptr<Stopper> stopWhen(const QSqlDatabase &db,
                                              const std::atomic<bool> *stop) const = 0;

    // An identifier as a statement names it, exactly as the schema made it.
    virtual QString quoted(const QString &identifier) const = 0;
    // Starts a transaction that will write.
    virtual QString beginStatement() const = 0;
    // Starts a transaction that only reads, seeing one moment of the book throughout.
    virtual QString snapshotStatement() const = 0;
    // The indexes of a table (bound value: its name): their names and the statements that
    // make them.
    virtual QString indexesQuery() const = 0;
    // Appended to an INSERT so that the statement returns the new row's rowid (empty when the
    // driver reports it by itself).
    virtual QString returningRowId() const = 0;
    // Names of the tables and views of the book, one a row.
    virtual QString objectsQuery() const = 0;
    // The count of info tables (0 or 1).
    virtual QString infoTableQuery() const = 0;
    // The table or view whose name, without regard to case, is the one bound value: a row for
    // each of its columns in their order, with the object's name, its kind ("table" or "view")
    // and the column's name. One statement, as each costs a round trip to a server.
    virtual QString sourceQuery() const = 0;
    // A statement that reads the schema: a file that is no database fails it.
    virtual QString probeQuery() const = 0;
    // A statement of the common schema text in this engine's words; the statements the engine
    // needs before it (the natural order) come from schemaPrelude().
    virtual QString schemaStatement(const QString &sql) const = 0;
    virtual QStringList schemaPrelude() const = 0;
    // Statements of the layout step to version that this engine alone runs, after the common
    // ones.
    virtual QStringList stepStatements(int version) const = 0;
    // Called after the schema was made or upgraded, in the same transaction: where the engine
    // keeps its row order in a column of its own, that column ends up last in every table,
    // after every column of the contract (also after an upgrade added some).
    virtual void finishSchema(Connection &connection, const QStringList &tables) const = 0;

    // The statement to run unprepared, its values written in as literals, for an engine whose
    // driver hands over the rows of a prepared statement only once it has them all; nothing
    // when the statement is to be prepared and its values bound (always on the embedded
    // engine; on the server for a value it cannot write safely).
    virtual std::optional<QString> withValues(const QString &sql,
                                              const QVariantList &values) const = 0;
    // Runs sql with its values on query's connection, unprepared or prepared as withValues
    // decides; false on failure, with the query's error.
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values) const;

    // The kind of an engine failure reported through the driver.
    virtual DatabaseError::Kind kindOf(const QSqlError &error) const = 0;
};
