#pragma once

#include "ReportControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class QThread;
class ReportDocument;

// Lays a report of the catalogue out on a thread of its own, with its own connection, while
// the window that shows it stays free: pages can be shown as soon as they are laid out.
// Deleting the task stops the work and waits for its thread.
class ReportTask : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        int number = 0;
        QString programDir;
        QString dirPath;
        QString kDate;
        QString keiri;
    };

    explicit ReportTask(const Request &request, QObject *parent = nullptr);
    ~ReportTask() override;

    void start();
    void cancel();
    bool isRunning() const;
    // The pages so far; complete after finished().
    const std::shared_ptr<ReportDocument> &document() const { return m_document; }

    // How long a locked book is waited for before failed(…, true): for tasks started after.
    static constexpr int DefaultWaitLimitMs = 30000;
    static void setWaitLimit(int milliseconds);
    // Layouts under way in the program (for tests: closing a window ends its work).
    static int running();

signals:
    void pagesAdded(int pages);
    void waiting(bool waiting);
    void finished();
    // busy: the book stayed locked by another user; trying again later may succeed.
    void failed(const QString &message, bool busy);

private:
    void run();
    template <typename F> void post(F &&function);

    Request m_request;
    std::shared_ptr<ReportDocument> m_document;
    ReportControl m_control;
    QThread *m_thread = nullptr;
    QElapsedTimer m_sincePost;
};
