#include "BookInUse.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

BookInUse::BookInUse(const QString &databaseFile, Mode mode)
{
    const QByteArray name = QFile::encodeName(markFile(databaseFile));
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // flock, not fcntl: the engine's own byte-range locks on the database stay apart.
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (::flock(m_fd, operation) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

BookInUse::~BookInUse()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString BookInUse::markFile(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".inuse");
}
