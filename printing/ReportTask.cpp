/*
 * Runs one report layout on a worker thread and reports its progress to the thread the task lives
 * in. The constructor wires the handlers in m_control, start() launches run(), and run() builds
 * into m_document and ends with finished, failed or, after a cancellation, no signal. The worker
 * emits nothing directly: each signal goes through post().
 */
#include "ReportTask.h"

#include "ReportCatalogue.h"
#include "ReportDocument.h"
#include "ReportError.h"

#include <QThread>

#include <atomic>

namespace {

std::atomic<int> Running{0};
std::atomic<int> WaitLimit{ReportTask::DefaultWaitLimitMs};

} // namespace

ReportTask::ReportTask(const Request &request, QObject *parent)
    : QObject(parent), m_request(request), m_document(std::make_shared<ReportDocument>())
{
    // Copied once, so a later setWaitLimit() leaves this task unchanged.
    m_control.waitLimitMs = WaitLimit.load();
    m_control.pagesLaidOut = [this](int pages) {
        // The first page at once, then now and then: the window repaints its label, no more.
        if (pages == 1 || m_sincePost.elapsed() >= 100) {
            m_sincePost.restart();
            post([this, pages] { emit pagesAdded(pages); });
        }
    };
    m_control.waiting = [this](bool waiting) {
        post([this, waiting] { emit this->waiting(waiting); });
    };
}

ReportTask::~ReportTask()
{
    cancel();
    // run() uses this object's members, so the thread must end before they are destroyed.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

template <typename F> void ReportTask::post(F &&function)
{
    // Calls still queued when the task is deleted are dropped with it, so the captured this stays
    // valid.
    QMetaObject::invokeMethod(this, std::forward<F>(function), Qt::QueuedConnection);
}

void ReportTask::start()
{
    if (m_thread)
        return;
    // Started before the thread, which reads and restarts it.
    m_sincePost.start();
    ++Running;
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("report-layout"));
    m_thread->start();
}

void ReportTask::cancel()
{
    m_control.cancelled = true;
}

bool ReportTask::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void ReportTask::setWaitLimit(int milliseconds)
{
    WaitLimit = milliseconds;
}

int ReportTask::running()
{
    return Running.load();
}

void ReportTask::run()
{
    try {
        ReportCatalogue::build(*m_document, m_request.number, m_request.programDir,
                               m_request.dirPath, m_request.kDate, m_request.keiri, &m_control);
        const int pages = m_document->pageCount();
        // Repeats the final count, since the 100 ms limit may have held back the last pages.
        post([this, pages] {
            emit pagesAdded(pages);
            emit finished();
        });
    } catch (const ReportError &error) {
        if (error.kind() != ReportError::Kind::Cancelled) {
            const QString message = error.message();
            const bool busy = error.kind() == ReportError::Kind::Busy;
            post([this, message, busy] { emit failed(message, busy); });
        }
    } catch (const std::exception &error) {
        const QString message = QStringLiteral("帳票を作成できませんでした。\n詳細: %1")
                                    .arg(QString::fromLocal8Bit(error.what()));
        post([this, message] { emit failed(message, false); });
    }
    --Running;
}
