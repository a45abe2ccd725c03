#include "DiskSync.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace DiskSync {

namespace {
bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

bool file(const QString &fileName)
{
    return syncPath(fileName, O_RDONLY);
}

bool folder(const QString &folderName)
{
    return syncPath(folderName, O_RDONLY | O_DIRECTORY);
}

void removeLeftovers(const QString &folderName, const QString &pattern)
{
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    const QFileInfoList entries =
        QDir(folderName).entryInfoList({pattern}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified() < dayAgo)
            QFile::remove(entry.filePath());
    }
}

} // namespace DiskSync
