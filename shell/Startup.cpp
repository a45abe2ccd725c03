#include "Startup.h"

#include "Backup.h"
#include "BookInUse.h"
#include "DatabaseError.h"
#include "Hourglass.h"
#include "Module1.h"
#include "ProgramEnd.h"
#include "ScreenRegistry.h"
#include "StartupSettlement.h"
#include "UserDialogs.h"
#include "frmSplash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QWindow>

#include <memory>

namespace Startup {

namespace {

// Shown under a damaged book's message: the newest backup and the command that restores it.
QString restoreAdvice(const DatabaseError &error)
{
    // A server's book is restored from the server's own backups, as its message says.
    if ((error.kind() != DatabaseError::Kind::Damaged &&
         error.kind() != DatabaseError::Kind::NotADatabase) ||
        error.onServer())
        return QString();
    const QString file = QDir::fromNativeSeparators(error.fileName());
    const QString newest = Backup::newest(file);
    if (newest.isEmpty())
        return QStringLiteral("\n\nバックアップはまだありません。");
    return QStringLiteral("\n\n最新のバックアップ: %1\n復元するには、すべてのKivoraを終了してから"
                          "次のコマンドを実行してください:\nkivora-tool restore \"%2\" %3")
        .arg(DatabaseError::shownPath(QDir::toNativeSeparators(newest)),
             DatabaseError::shownPath(QDir::toNativeSeparators(QFileInfo(file).absolutePath())),
             QFileInfo(newest).fileName());
}

// The splash is on the screen before the work starts, with or without a window manager
// (an unmanaged window is exposed at once; a managed one when the manager maps it).
void waitUntilShown(QWidget *splash)
{
    if (!splash || !splash->isVisible())
        return;
    QElapsedTimer waited;
    waited.start();
    while (splash->windowHandle() && !splash->windowHandle()->isExposed() &&
           waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    splash->repaint();
    QCoreApplication::processEvents();
}

// Runs the settlement on a thread of its own while this thread keeps the splash painted.
// False when the user ended the program while waiting for the book. inUse receives the mark
// that the program has the book open.
bool settle(frmSplash *splash, std::unique_ptr<BookInUse> &inUse)
{
    StartupSettlement work(Module1::GDirPath);
    QObject context;
    if (splash) {
        QObject::connect(&work, &StartupSettlement::phaseChanged, splash,
                         [splash](StartupSettlement::Phase phase, const QString &message) {
                             if (phase == StartupSettlement::Phase::Waiting)
                                 splash->showWaiting(StartupSettlement::phaseText(phase), message);
                             else
                                 splash->showPhase(StartupSettlement::phaseText(phase));
                         });
        QObject::connect(splash, &frmSplash::retryRequested, &context,
                         [&work] { work.retryNow(); });
        QObject::connect(splash, &frmSplash::endRequested, &context, [&work] { work.cancel(); });
    }
    std::unique_ptr<QThread> thread(QThread::create([&work] { work.run(); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    inUse = work.takeInUse();
    if (work.error())
        std::rethrow_exception(work.error());
    return !work.cancelled();
}

void fail(ScreenRegistry &screens, const QString &text)
{
    Beep();
    MsgBox(QString::fromUtf8(DatabaseFailureText) + QStringLiteral("\n\n") + text, MsgButtons::Ok,
           MsgIcon::Critical, QStringLiteral("警告"));
    screens.endProgram(1);
}

} // namespace

void run()
{
    ScreenRegistry &screens = ScreenRegistry::instance();
    auto *splash = screens.screenAs<frmSplash>(QStringLiteral("frmSplash"));
    QCoreApplication::processEvents();
    try {
        Module1::ReadDirPath();
        waitUntilShown(splash);
        Hourglass busy; // a large book takes a moment to settle
        // The book stays marked as open for as long as the program runs.
        static std::unique_ptr<BookInUse> inUse;
        if (!settle(splash, inUse)) {
            screens.endProgram(0);
            return;
        }
    } catch (const ProgramEnd &end) {
        screens.endProgram(end.exitCode());
        return;
    } catch (const DatabaseError &error) {
        fail(screens,
             error.message() + restoreAdvice(error) + QStringLiteral("\n\n") + error.detail());
        return;
    } catch (const ConversionError &error) {
        fail(screens, error.message());
        return;
    } catch (const std::exception &error) {
        fail(screens, QStringLiteral("詳細: ") + QString::fromLocal8Bit(error.what()));
        return;
    }
    screens.show(QStringLiteral("FrmMain"));
    screens.unload(QStringLiteral("frmSplash"));
}

} // namespace Startup
