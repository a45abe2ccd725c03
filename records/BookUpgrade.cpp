#include "BookUpgrade.h"

#include "Backup.h"
#include "Connection.h"
#include "Schema.h"

#include <QFileInfo>

#include <optional>

namespace BookUpgrade {

bool writable(const Connection &connection)
{
    if (connection.isOpen() && connection.engine().isServer())
        return true;
    return connection.isOpen() && !connection.isReadOnly() &&
           QFileInfo(QFileInfo(connection.fileName()).absolutePath()).isWritable();
}

int run(const QString &dirPath, const std::function<void(Step)> &onStep,
        const std::function<bool()> &shouldStop)
{
    int version = 0;
    bool canWrite = false;
    {
        Connection connection;
        connection.open(dirPath);
        // Another PC may be upgrading the server's book this moment, its views made again in
        // its transaction: look once it is done (its transaction holds the book's lock).
        std::optional<Transaction> afterOthers;
        if (connection.engine().isServer())
            afterOthers.emplace(connection);
        Schema::verify(connection);
        version = Schema::version(connection);
        canWrite = writable(connection);
    }
    if (version >= Schema::CurrentVersion || !canWrite)
        return version;
    const QString file = Connection::databaseFileName(dirPath);
    // A server's book is kept by the server's own backups; the upgrade is one transaction
    // there as well.
    if (Connection::isServer(dirPath)) {
        // nothing to copy here
    } else if (!Backup::madeToday(file)) {
        if (onStep)
            onStep(Step::Backup);
        Backup::make(file, shouldStop);
    } else {
        Backup::quickCheck(file);
    }
    if (onStep)
        onStep(Step::Upgrade);
    Connection connection;
    connection.open(dirPath);
    Schema::upgrade(connection);
    return Schema::CurrentVersion;
}

} // namespace BookUpgrade
