#include "StartupSettlement.h"

#include "Backup.h"
#include "BookInUse.h"
#include "BookUpgrade.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Module1.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>

namespace {
std::function<void(StartupSettlement::Phase, const QString &)> g_observer;
// Between two tries while the book is locked; each try itself waits up to the busy timeout.
constexpr auto RetryPause = std::chrono::seconds(1);
} // namespace

StartupSettlement::StartupSettlement(const QString &dirPath, QObject *parent)
    : QObject(parent), m_dirPath(dirPath)
{}

StartupSettlement::~StartupSettlement() = default;

std::unique_ptr<BookInUse> StartupSettlement::takeInUse()
{
    return std::move(m_inUse);
}

void StartupSettlement::setObserver(std::function<void(Phase, const QString &)> observer)
{
    g_observer = std::move(observer);
}

QString StartupSettlement::phaseText(Phase phase)
{
    switch (phase) {
    case Phase::Check:
        return QStringLiteral("データベースを確認しています…");
    case Phase::Backup:
        return QStringLiteral("データベースのバックアップを作成しています…");
    case Phase::Upgrade:
        return QStringLiteral("データベースを新しい形式にしています…");
    case Phase::Settle:
        return QStringLiteral("決済日の来た手形を決済済みにしています…");
    case Phase::Waiting:
        break;
    }
    return QStringLiteral("空くのを待って、自動で再試行しています…");
}

void StartupSettlement::enter(Phase phase, const QString &message)
{
    if (g_observer)
        g_observer(phase, message);
    // A retry runs the steps again from the start: the waiting message stays up until the
    // retry gets past the step that found the book locked.
    if (phase == Phase::Waiting) {
        m_blockedAt = m_current;
        m_waiting = true;
    } else {
        m_current = phase;
        if (m_waiting && int(phase) <= int(m_blockedAt))
            return;
        m_waiting = false;
    }
    emit phaseChanged(phase, message);
}

void StartupSettlement::retryNow()
{
    std::lock_guard lock(m_mutex);
    m_retry = true;
    m_wake.notify_all();
}

void StartupSettlement::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_wake.notify_all();
}

bool StartupSettlement::cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void StartupSettlement::work()
{
    enter(Phase::Check);
    const QString file = Connection::databaseFileName(m_dirPath);
    // The mark comes before the book is opened: a restore under way holds it alone, and the
    // start waits for the restore as it waits for a lock. A folder without a book gets none.
    if (!m_inUse && QFileInfo(file).isFile()) {
        auto mark = std::make_unique<BookInUse>(file, BookInUse::Mode::Shared);
        if (mark->blocked()) {
            const QString shown = QDir::toNativeSeparators(file);
            throw DatabaseError::withMessage(
                shown,
                QStringLiteral("データベース「%1」はバックアップから復元中です。\n"
                               "復元が終わるまでしばらく待ってから、もう一度操作してください。")
                    .arg(DatabaseError::shownPath(shown)),
                QStringLiteral("復元中: %1").arg(BookInUse::markFile(shown)),
                DatabaseError::Kind::Locked);
        }
        m_inUse = std::move(mark);
    }
    // A book without one of its tables, views or columns would fail screen by screen later:
    // say so now, naming what is missing. A book of a later version is refused; an older one
    // that can be written is upgraded after today's backup, before anything else is written.
    BookUpgrade::run(
        m_dirPath,
        [this](BookUpgrade::Step step) {
            enter(step == BookUpgrade::Step::Backup ? Phase::Backup : Phase::Upgrade);
        },
        [this] { return cancelled(); });
    Module1::KesaiStart([this, &file] {
        // The settlement is about to write: the engine checks the book first (a damaged book
        // is not written to), and today's first start keeps a copy of it (checked the same).
        // A server's book is kept by the server's own backups.
        if (Connection::isServer(m_dirPath)) {
            // nothing to copy here
        } else if (!Backup::madeToday(file)) {
            enter(Phase::Backup);
            Backup::make(file, [this] { return cancelled(); });
        } else {
            Backup::quickCheck(file);
        }
        enter(Phase::Settle);
    });
}

void StartupSettlement::run()
{
    for (;;) {
        try {
            work();
            return;
        } catch (const DatabaseError &error) {
            if (!error.canRetry() || cancelled()) {
                m_error = std::current_exception();
                return;
            }
            enter(Phase::Waiting, error.message());
        } catch (...) {
            m_error = std::current_exception();
            return;
        }
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, RetryPause, [this] { return m_cancelled || m_retry; });
        m_retry = false;
        if (m_cancelled)
            return;
    }
}
