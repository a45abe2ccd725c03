#include "Backup.h"

#include "BookInUse.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "DiskSync.h"
#include "Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

namespace Backup {

namespace {

const QRegularExpression DatedName(QStringLiteral("^dbKivora-(\\d{8})-(\\d{6})\\.mdb$"));

[[noreturn]] void fail(const QString &file, const QString &cause,
                       DatabaseError::Kind kind = DatabaseError::Kind::Other)
{
    throw DatabaseError(QDir::toNativeSeparators(file), cause, kind);
}

// A raw engine handle: the online backup API works between two of them.
class Handle
{
public:
    Handle(const QString &file, int flags) : m_file(file)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK)
            failEngine(rc);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Handle() { sqlite3_close_v2(m_db); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    sqlite3 *db() const { return m_db; }

    [[noreturn]] void failEngine(int rc) const
    {
        const QString text =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw DatabaseError(QDir::toNativeSeparators(m_file), text, DatabaseError::kindOf(rc, text),
                            true);
    }

    // The engine's quick check: "ok", or its first finding.
    QString quickCheck() const
    {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            failEngine(rc);
        QString result;
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            result =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        const int done = sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            failEngine(done != SQLITE_OK ? done : rc);
        return result;
    }

private:
    QString m_file;
    sqlite3 *m_db = nullptr;
};

// Copies source into target with the engine's online backup; the target is made anew.
void copyDatabase(const QString &source, const QString &target,
                  const std::function<bool()> &shouldStop)
{
    Handle from(source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    Handle to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup *backup = sqlite3_backup_init(to.db(), "main", from.db(), "main");
    if (!backup)
        to.failEngine(sqlite3_errcode(to.db()));
    int rc = SQLITE_OK;
    for (;;) {
        // In slices, so that a writer of another copy is not shut out for the whole copy.
        rc = sqlite3_backup_step(backup, 4096);
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_OK)
            continue;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !(shouldStop && shouldStop())) {
            QThread::msleep(100);
            continue;
        }
        break;
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        const QString text = QString::fromUtf8(sqlite3_errstr(rc));
        throw DatabaseError(QDir::toNativeSeparators(source), text, DatabaseError::kindOf(rc, text),
                            true);
    }
    if (finished != SQLITE_OK)
        to.failEngine(finished);
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString uniqueName(const QString &folder, const QString &base, const QString &suffix)
{
    QString name = folder + QLatin1Char('/') + base + suffix;
    for (int i = 2; QFileInfo::exists(name); ++i)
        name = folder + QLatin1Char('/') + base + QStringLiteral("-%1").arg(i) + suffix;
    return name;
}

void removeCopy(const QString &file)
{
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
}

} // namespace

QString folderOf(const QString &databaseFile)
{
    return QFileInfo(databaseFile).absolutePath() + QStringLiteral("/backup");
}

QStringList list(const QString &databaseFile)
{
    const QDir dir(folderOf(databaseFile));
    QStringList names = dir.entryList({QStringLiteral("dbKivora-*.mdb")}, QDir::Files, QDir::Name);
    QStringList out;
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (DatedName.match(*it).hasMatch())
            out.append(dir.filePath(*it));
    }
    return out;
}

QString newest(const QString &databaseFile)
{
    const QStringList all = list(databaseFile);
    return all.isEmpty() ? QString() : all.first();
}

bool madeToday(const QString &databaseFile)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    for (const QString &file : list(databaseFile)) {
        if (DatedName.match(QFileInfo(file).fileName()).captured(1) == today)
            return true;
    }
    return false;
}

QString make(const QString &databaseFile, const std::function<bool()> &shouldStop)
{
    const QString folder = folderOf(databaseFile);
    if (!QDir().mkpath(folder))
        fail(folder, QStringLiteral("バックアップのフォルダーを作れません。"),
             DatabaseError::Kind::ReadOnly);
    if (!QFileInfo::exists(databaseFile))
        fail(databaseFile, QStringLiteral("ファイルが見つかりません。"),
             DatabaseError::Kind::Missing);
    DiskSync::removeLeftovers(folder, QStringLiteral("*.part"));
    const QString base = QStringLiteral("dbKivora-") + stamp();
    const QString temporary = uniqueName(folder, base, QStringLiteral(".mdb.part"));
    try {
        copyDatabase(databaseFile, temporary, shouldStop);
        try {
            quickCheck(temporary);
        } catch (const DatabaseError &error) {
            // The copy is the book as it is: the book is what is damaged.
            throw DatabaseError(QDir::toNativeSeparators(databaseFile), error.cause(), error.kind(),
                                true);
        }
    } catch (...) {
        removeCopy(temporary);
        throw;
    }
    const QString target = uniqueName(folder, base, QStringLiteral(".mdb"));
    if (!QFile::rename(temporary, target)) {
        removeCopy(temporary);
        fail(target, QStringLiteral("バックアップを保存できません。"));
    }
    DiskSync::folder(folder);
    const QStringList all = list(databaseFile);
    for (qsizetype i = Kept; i < all.size(); ++i)
        QFile::remove(all.at(i));
    return target;
}

void quickCheck(const QString &fileName)
{
    Handle handle(fileName, SQLITE_OPEN_READONLY);
    const QString verdict = handle.quickCheck();
    if (verdict != QLatin1String("ok"))
        throw DatabaseError(QDir::toNativeSeparators(fileName), verdict,
                            DatabaseError::Kind::Damaged, true);
}

void check(const QString &fileName)
{
    quickCheck(fileName);
    Connection connection;
    connection.openFile(fileName);
    Schema::verify(connection);
}

void restore(const QString &databaseFile, const QString &backupFile)
{
    if (!QFileInfo(backupFile).isFile())
        fail(backupFile, QStringLiteral("バックアップのファイルが見つかりません。"),
             DatabaseError::Kind::Missing);
    check(backupFile);

    const BookInUse alone(databaseFile, BookInUse::Mode::Exclusive);
    if (!alone.held())
        fail(databaseFile,
             QStringLiteral("他のKivoraがこのデータベースを開いています。"
                            "すべてのKivoraを終了してから、もう一度復元してください。"),
             DatabaseError::Kind::Locked);

    const QString folder = QFileInfo(databaseFile).absolutePath();
    if (QFileInfo::exists(databaseFile)) {
        // Keep what is there now: a wrong choice of backup must not lose the current book.
        // The engine first rolls back any transaction a killed copy left in the journal, and
        // the exclusive lock keeps every other program out while the copy is taken.
        std::unique_ptr<Handle> current;
        try {
            current = std::make_unique<Handle>(databaseFile, SQLITE_OPEN_READWRITE);
            if (sqlite3_exec(current->db(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) !=
                SQLITE_OK)
                current->failEngine(sqlite3_errcode(current->db()));
        } catch (const DatabaseError &error) {
            if (error.kind() == DatabaseError::Kind::Locked)
                throw;
            current.reset(); // a file the engine cannot read is kept as it is
        }
        QDir().mkpath(folderOf(databaseFile));
        const QString kept =
            uniqueName(folderOf(databaseFile), QStringLiteral("dbKivora-") + stamp(),
                       QStringLiteral("-replaced.mdb"));
        if (!QFile::copy(databaseFile, kept))
            fail(kept, QStringLiteral("今のデータベースを退避できません。復元は中止しました。"));
        if (current)
            sqlite3_exec(current->db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

    const QString temporary =
        uniqueName(folder, QStringLiteral(".dbKivora-restore"), QStringLiteral(".part"));
    {
        QFile in(backupFile);
        QFile out(temporary);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            fail(temporary, QStringLiteral("復元用のファイルを作れません。"),
                 DatabaseError::Kind::ReadOnly);
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
                out.close();
                QFile::remove(temporary);
                fail(temporary, QStringLiteral("書き込みに失敗しました。"),
                     DatabaseError::Kind::DiskFull);
            }
        }
        if (!out.flush() || ::fsync(out.handle()) != 0) {
            out.close();
            QFile::remove(temporary);
            fail(temporary, QStringLiteral("書き込みに失敗しました。"),
                 DatabaseError::Kind::DiskFull);
        }
    }
    // rename() replaces the old file in one step: a kill leaves the old or the new book.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(databaseFile).constData()) != 0) {
        QFile::remove(temporary);
        fail(databaseFile, QStringLiteral("データベースを置き換えられません。"));
    }
    // A journal left by a killed copy belongs to the old file.
    QFile::remove(databaseFile + QStringLiteral("-journal"));
    DiskSync::folder(folder);
}

} // namespace Backup
