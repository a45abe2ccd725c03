#include "BackgroundRead.h"

#include "RowProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QWidget>

#include <exception>
#include <memory>

namespace {

// Keeps the window open while its work runs: the work's caller still needs it afterwards.
class CloseBlocker : public QObject
{
public:
    explicit CloseBlocker(QWidget *window) : m_window(window)
    {
        if (m_window)
            m_window->installEventFilter(this);
    }
    ~CloseBlocker() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

namespace BackgroundRead {

bool run(QWidget *parent, const QString &label, const Work &work)
{
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(stop);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    CloseBlocker blocker(parent ? parent->window() : nullptr);
    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer clock;
    clock.start();
    thread->start();
    while (!thread->wait(QDeadlineTimer(20))) {
        if (!dialog && clock.elapsed() >= RowProgress::ShowAfterMs) {
            dialog = RowProgress::stopBox(parent);
            dialog->setLabelText(label);
            dialog->setRange(0, 0);
            QObject::connect(dialog.get(), &QProgressDialog::canceled, [&stop] { stop = true; });
        }
        // Until the box is up, clicks and keys wait: nothing else may start on this screen.
        QCoreApplication::processEvents(dialog ? QEventLoop::AllEvents
                                               : QEventLoop::ExcludeUserInputEvents);
    }
    if (stop)
        return false;
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

} // namespace BackgroundRead
