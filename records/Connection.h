#pragma once

#include "DatabaseError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <memory>

#include "engine/Engine.h"

class QSqlError;
class QSqlQuery;
struct sqlite3;

// One owner's connection to the company database. Each record object, screen or tool opens
// its own; the Qt connection name is unique and the connection is removed when released.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The database file of a folder: the folder text followed directly by the file name
    // (the folder carries its own trailing separator). For a server URL, the URL as messages
    // show it.
    static QString databaseFileName(const QString &dirPath);
    // True when dirPath names a database server rather than a folder.
    static bool isServer(const QString &dirPath) { return Engine::isServerLocation(dirPath); }
    static constexpr const char *FileName = "dbKivora.mdb";
    // How long a statement waits for another user's lock before it fails as locked.
    static constexpr int BusyTimeoutMs = 5000;

    // Opens dirPath + "dbKivora.mdb", or the server database a URL names. Throws DatabaseError
    // naming the file (or server) and the cause when it is missing, a folder, not a database,
    // cannot be read or reached. Never creates a file.
    void open(const QString &dirPath);
    void openServer(const QString &url);
    void openFile(const QString &fileName);
    // Makes a new, empty database file and opens it; refuses a name that exists (a link too).
    void createFile(const QString &fileName);
    void close();

    bool isOpen() const;
    // True when the file was opened for reading only (it is marked read-only).
    bool isReadOnly() const { return m_readOnly; }
    QString fileName() const { return m_fileName; }
    QSqlDatabase database() const;
    // The engine behind the open connection (the embedded one before any is opened).
    const Engine &engine() const { return *m_engine; }
    // An identifier as this engine's statements name it.
    QString quoted(const QString &identifier) const { return m_engine->quoted(identifier); }
    // The engine's own handle behind a Qt connection; null for another driver.
    static sqlite3 *engineHandle(const QSqlDatabase &database);

    // From now on a statement of this connection stops part way, failing as interrupted (or,
    // while waiting for a lock, as locked), soon after *stop turns true; it may be set from
    // another thread. The flag must outlive the connection or be taken back with nullptr.
    // Without the engine's handle it does nothing. Set before open(), it covers opening too.
    void stopWhen(const std::atomic<bool> *stop);

    // Prepares and runs a statement with bound values; throws DatabaseError on failure.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const;
    QSqlQuery prepare(const QString &sql) const;
    void execPrepared(QSqlQuery &query) const;

    // Throws DatabaseError for this file: the program's own cause, or the engine's failure.
    [[noreturn]] void fail(const QString &cause,
                           DatabaseError::Kind kind = DatabaseError::Kind::Other) const;
    [[noreturn]] void failEngine(const QSqlError &error) const;

    // On the server, a transaction begun inside another is a savepoint of it: the work of a
    // caller that needs its own transaction (making a schema, filling a company) can be part of
    // a larger one that commits or rolls back whole.
    void beginTransaction();
    void commit();
    void rollback();

private:
    void openWith(const Engine &engine, const QString &location, bool readOnly);
    void applyStop();

    QString m_name;
    QString m_fileName;
    // The server URL as opened, for giving the connection back to the pool (empty for a file).
    QString m_location;
    bool m_readOnly = false;
    const std::atomic<bool> *m_stop = nullptr;
    const Engine *m_engine = &Engine::embedded();
    std::unique_ptr<Engine::Stopper> m_stopper;
    int m_depth = 0;
};

// Commits at commit(), rolls back if the scope ends first (an exception included).
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};
