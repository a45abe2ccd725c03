/*
 * Runs PostgreSQL's own pg_dump and pg_restore to write a server database into a dump file and to
 * load one back. Both directions turn the URL into a name to show in errors and a connection
 * string for the client, check the file, then hand an argument list to a shared runner that waits
 * for the program and turns its failure into a DatabaseError. A dump is written beside its target
 * and linked to the final name after the client has succeeded.
 */
#include "ServerBackup.h"

#include "DatabaseError.h"
#include "engine/PostgresEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <unistd.h>

namespace ServerBackup {

namespace {

// The client program: on the path, else the newest of the server's installed versions.
QString clientProgram(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) {
        QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Compared as numbers, because as text "9" would sort after "15". The loop below walks the
        // list from its end, so 15 is tried before 9, and an installation without this program is
        // passed over for the next lower one.
        std::sort(versions.begin(), versions.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        for (auto it = versions.crbegin(); it != versions.crend() && found.isEmpty(); ++it)
            found = QStandardPaths::findExecutable(
                name, {QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it)});
    }
    return found;
}

// Returns normally only if the program was found, started, ended by itself and gave exit code 0.
// shown is the name the error carries for the database or file concerned.
void runClient(const QString &name, const QStringList &arguments, const QString &shown)
{
    const QString program = clientProgram(name);
    if (program.isEmpty())
        throw DatabaseError::withMessage(
            shown,
            QStringLiteral("%1 が見つかりません。PostgreSQLのクライアント（Debianの"
                           "postgresql-client）をインストールしてください。")
                .arg(name),
            name, DatabaseError::Kind::Other);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    // -1 means no time limit, as a large book may take long. A program that could not be started
    // also ends up here as false, with nothing on its error channel, so the message then comes
    // from QProcess.
    const bool finished = process.waitForFinished(-1);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString words = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw DatabaseError(shown, words.isEmpty() ? process.errorString() : words,
                            DatabaseError::Kind::Other, true);
    }
}

} // namespace

void make(const QString &url, const QString &file)
{
    const QString shown = PostgresEngine::shownName(url);
    const QString conninfo = PostgresEngine::connectionString(url);
    const QFileInfo target(file);
    // exists() follows links and is false for a link whose target is gone, so links are asked
    // about separately.
    if (target.exists() || target.isSymLink())
        throw DatabaseError::withMessage(
            QDir::toNativeSeparators(file),
            QStringLiteral("ファイル「%1」は既にあります。上書きはしません。")
                .arg(QDir::toNativeSeparators(file)),
            QStringLiteral("ファイルが既にあります。"), DatabaseError::Kind::Other);
    // Lies in the target's folder because a hard link cannot cross file systems. The object
    // removes its file when it goes out of scope, after a failure as well as after success.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.kivora-dump.XXXXXX.part"));
    if (!part.open())
        throw DatabaseError(QDir::toNativeSeparators(file), part.errorString(),
                            DatabaseError::Kind::ReadOnly);
    // Closing keeps the file and its name; pg_dump opens it again by that name.
    part.close();
    runClient(QStringLiteral("pg_dump"),
              {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
               QStringLiteral("--file=") + part.fileName(), QStringLiteral("--dbname=") + conninfo},
              shown);
    // Put in place without replacing anything made meanwhile.
    const QByteArray from = QFile::encodeName(part.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // link() fails with EEXIST where a rename would replace the file. On success the dump has two
    // names, and the work name goes with part.
    if (::link(from.constData(), to.constData()) != 0)
        throw DatabaseError(QDir::toNativeSeparators(file), qt_error_string(errno),
                            errno == EEXIST ? DatabaseError::Kind::Other
                                            : DatabaseError::Kind::ReadOnly);
}

void restore(const QString &url, const QString &file)
{
    const QString shown = PostgresEngine::shownName(url);
    const QString conninfo = PostgresEngine::connectionString(url);
    if (!QFileInfo(file).isFile())
        throw DatabaseError::withMessage(QDir::toNativeSeparators(file),
                                         QStringLiteral("バックアップ「%1」が見つかりません。")
                                             .arg(QDir::toNativeSeparators(file)),
                                         QStringLiteral("ファイルが見つかりません。"),
                                         DatabaseError::Kind::Missing);
    // Existing objects are dropped before being made again, and --if-exists keeps a missing one
    // from counting as an error. The absolute path starts with a slash, so a file name beginning
    // with a dash is not read as an option.
    runClient(QStringLiteral("pg_restore"),
              {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
               QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
               QStringLiteral("--no-owner"), QStringLiteral("--dbname=") + conninfo,
               QFileInfo(file).absoluteFilePath()},
              shown);
}

} // namespace ServerBackup
