#include "BookWatch.h"

#include <QSqlQuery>

std::optional<qint64> BookWatch::version() const
{
    if (m_connection.engine().isServer())
        return std::nullopt;
    try {
        // The query is finished when it goes, so no read lock outlives the look.
        QSqlQuery q = m_connection.exec(QStringLiteral("PRAGMA data_version"));
        if (q.next())
            return q.value(0).toLongLong();
    } catch (const DatabaseError &) {
        // Unreadable now (moved, locked for long): the caller reads the book and says why.
    }
    return std::nullopt;
}

void BookWatch::seen(const QString &dirPath)
{
    forget();
    if (!m_connection.isOpen() || m_dirPath != dirPath) {
        m_dirPath.clear();
        m_connection.open(dirPath);
        m_dirPath = dirPath;
    }
    m_seen = version();
}

bool BookWatch::changed(const QString &dirPath) const
{
    if (!m_seen || dirPath != m_dirPath || !m_connection.isOpen())
        return true;
    // A server keeps no count of commits that a reader could ask for cheaply: read again.
    if (m_connection.engine().isServer())
        return true;
    return version() != m_seen;
}

void BookWatch::forget()
{
    m_seen.reset();
}
