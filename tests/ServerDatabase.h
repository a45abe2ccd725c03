#pragma once

#include "Connection.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QString>
#include <QUrl>
#include <QtGlobal>

// A fresh, empty database on the test server (KIVORA_TEST_PG_URL, which the test script sets
// to a private cluster of its own), dropped again when the object goes. Without the variable
// there is no server: tests that need one skip.
class ServerDatabase
{
public:
    static QString serverUrl() { return qEnvironmentVariable("KIVORA_TEST_PG_URL"); }
    static bool available() { return !serverUrl().isEmpty(); }
    // True when the test run asks the engine-neutral tests to use the server for their books.
    static bool chosen()
    {
        return available() && qEnvironmentVariable("KIVORA_TEST_ENGINE") == u"server";
    }

    ServerDatabase()
    {
        m_name = QStringLiteral("kvt_%1_%2")
                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        admin([this](Connection &c) { c.exec(QStringLiteral("CREATE DATABASE %1").arg(m_name)); });
        QUrl url(serverUrl());
        url.setPath(QLatin1Char('/') + m_name);
        m_url = url.toString();
    }
    ~ServerDatabase()
    {
        try {
            admin([this](Connection &c) {
                c.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
            });
        } catch (...) {
            // A cluster gone already takes its databases with it.
        }
    }
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    // The URL of this database, as a location file names it.
    const QString &url() const { return m_url; }
    const QString &name() const { return m_name; }

    // Runs work on a connection to the server's own database of the test user.
    template <typename Work> static void admin(Work work)
    {
        Connection c;
        c.openServer(serverUrl());
        work(c);
    }

private:
    QString m_name;
    QString m_url;
};
