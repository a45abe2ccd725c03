#pragma once

#include "../ServerDatabase.h"
#include "Connection.h"
#include "Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A fresh empty company in a temporary folder (of the current layout, or of an older one),
// and a connection of the test's own to look at what the classes under test wrote. When the
// test run chooses the server (ServerDatabase::chosen), or the test asks for it, the company is
// a fresh database on the test server instead, named by its URL.
class TestCompany
{
public:
    enum class On
    {
        Chosen,
        Embedded,
        Server
    };

    explicit TestCompany(const QString &folderName = QStringLiteral("会社"),
                         int version = Schema::CurrentVersion, On engine = On::Chosen)
    {
        if (engine == On::Server || (engine == On::Chosen && ServerDatabase::chosen())) {
            m_server = std::make_unique<ServerDatabase>();
            m_dirPath = m_server->url();
            m_connection.open(m_dirPath);
        } else {
            QDir(m_dir.path()).mkpath(folderName);
            m_dirPath = m_dir.path() + QLatin1Char('/') + folderName + QLatin1Char('/');
            m_connection.createFile(Connection::databaseFileName(m_dirPath));
        }
        Schema::create(m_connection, version);
    }
    explicit TestCompany(On engine, int version = Schema::CurrentVersion)
        : TestCompany(QStringLiteral("会社"), version, engine)
    {}

    bool onServer() const { return m_server != nullptr; }

    const QString &dirPath() const { return m_dirPath; }
    QString fileName() const { return Connection::databaseFileName(m_dirPath); }
    QString tempPath() const { return m_dir.path(); }
    Connection &connection() { return m_connection; }

    void exec(const QString &sql, const QVariantList &values = {})
    {
        m_connection.exec(sql, values);
    }

    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q = m_connection.exec(sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q = m_connection.exec(sql, values);
        // The server's row-order column (last in every table) is none of the contract's.
        int columns = q.record().count();
        if (onServer() && columns > 0 && q.record().fieldName(columns - 1) == u"rowid")
            --columns;
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row.append(q.value(i));
            out.append(row);
        }
        return out;
    }

    // A note with the given number, state and settlement date; other fields filled.
    void addNote(const QString &no, const QString &state = QStringLiteral("1"),
                 const QString &due = QStringLiteral("2002-03-15"), double amount = 10000)
    {
        exec(QStringLiteral("INSERT INTO SiteTbl (TNo, TFDate, TKDate, TBank, TTo, TKingaku, "
                            "Tkubun, TYoto, TCond, TRemarks, TKeiri) VALUES (?, '2002-01-10', ?, "
                            "'01', '1001', ?, '1', '1', ?, 'メモ', '3')"),
             {no, due.isEmpty() ? QVariant() : QVariant(due), amount, state});
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
    QString m_dirPath;
    Connection m_connection;
};
