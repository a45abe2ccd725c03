#include "BookCommands.h"

#include "BookSettings.h"
#include "BookUpgrade.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Schema.h"

#include <QDir>
#include <QTextStream>

namespace BookCommands {

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QString dirPathOf(const QString &folder)
{
    // A server URL is used as written.
    if (Connection::isServer(folder))
        return folder;
    const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString fileOf(const QString &dirPath)
{
    return QDir::toNativeSeparators(Connection::databaseFileName(dirPath));
}

// Brings the book up to date before a write; false (after saying why) when it stays older.
bool upToDate(const QString &dirPath)
{
    const int version = BookUpgrade::run(dirPath, [](BookUpgrade::Step step) {
        if (step == BookUpgrade::Step::Backup)
            err() << "kivora-tool: データベースのバックアップを作成しています…\n" << Qt::flush;
        else
            err() << "kivora-tool: データベースを新しい形式（版" << Schema::CurrentVersion
                  << "）にしています…\n"
                  << Qt::flush;
    });
    if (version >= Schema::CurrentVersion)
        return true;
    err() << "kivora-tool: " << fileOf(dirPath) << " は古い形式（版" << version
          << "）のままです。読み取り専用のファイルか、書き込めないフォルダーにあるため、"
             "新しい形式にできません。\n"
             "ファイルの読み取り専用の設定とフォルダーへの書き込み権限を確かめてください。\n";
    return false;
}

template <typename Work> int guarded(Work &&work)
{
    try {
        return work();
    } catch (const DatabaseError &e) {
        err() << "kivora-tool: " << e.message() << "\n" << e.detail() << "\n";
    } catch (const ConversionError &e) {
        err() << "kivora-tool: " << e.message()
              << "\n設定できる名前: " << BookSettings::keys().join(QStringLiteral(", ")) << "\n";
    }
    return 1;
}

} // namespace

int upgrade(const QString &folder)
{
    return guarded([&folder] {
        const QString dirPath = dirPathOf(folder);
        int before = 0;
        {
            Connection connection;
            connection.open(dirPath);
            before = Schema::version(connection);
        }
        if (!upToDate(dirPath))
            return 1;
        if (before >= Schema::CurrentVersion)
            err() << "kivora-tool: " << fileOf(dirPath) << " は既に新しい形式（版" << before
                  << "）です。\n";
        else
            err() << "kivora-tool: " << fileOf(dirPath) << " を版" << before << "から版"
                  << Schema::CurrentVersion << "の形式にしました。\n";
        return 0;
    });
}

int setting(const QString &folder, const QStringList &rest)
{
    if (rest.size() > 2)
        return 2;
    return guarded([&folder, &rest] {
        const QString dirPath = dirPathOf(folder);
        if (rest.size() == 2) {
            // Checked before anything is written, the upgrade included.
            const QString value = BookSettings::normalized(rest.at(0), rest.at(1));
            if (!upToDate(dirPath))
                return 1;
            Connection connection;
            connection.open(dirPath);
            BookSettings::setValue(connection, rest.at(0), value);
            err() << "kivora-tool: " << rest.at(0) << " を " << value << " にしました。\n";
            return 0;
        }
        // Reading works on every version this program knows; an older book shows defaults.
        Connection connection;
        connection.open(dirPath);
        Schema::verify(connection);
        const QStringList keys = rest.isEmpty() ? BookSettings::keys() : QStringList{rest.at(0)};
        for (const QString &key : keys) {
            const QString value = BookSettings::value(connection, key);
            if (rest.isEmpty())
                out() << key << '\t' << value << '\t' << BookSettings::description(key) << '\n';
            else
                out() << value << '\n';
        }
        return 0;
    });
}

} // namespace BookCommands
