#include "TestAutopilot.h"

#include "ConsoleDialogs.h"
#include "ScreenRegistry.h"
#include "StartupSettlement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace TestAutopilot {

namespace {
void writeLine(const QString &line)
{
    // One call per line: the start-up's worker thread writes too.
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void reportAndQuit(QWidget *menu)
{
    // Wait until the window system has really put the menu on the screen.
    QElapsedTimer waited;
    waited.start();
    while (menu->windowHandle() && !menu->windowHandle()->isExposed() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (!w->isVisible())
            continue;
        const bool exposed = w->windowHandle() && w->windowHandle()->isExposed();
        writeLine(QStringLiteral("WINDOW\t%1\t%2\t%3")
                      .arg(w->objectName(), w->windowTitle(),
                           exposed ? QStringLiteral("1") : QStringLiteral("0")));
    }
    writeLine(QStringLiteral("LOADED\t") +
              ScreenRegistry::instance().loadedScreens().join(QLatin1Char(',')));
    if (auto *quit = menu->findChild<QPushButton *>(QStringLiteral("Command6")))
        quit->click();
}
} // namespace

void installFromEnvironment()
{
    if (qEnvironmentVariableIsEmpty(Variable))
        return;
    static ConsoleDialogs console;
    UserDialogs::install(&console);
    // Each step of the start-up as it begins (from the worker thread), so that a test can
    // see the waiting message and kill the program in the middle of the settlement.
    StartupSettlement::setObserver([](StartupSettlement::Phase phase, const QString &message) {
        QString line = QStringLiteral("PHASE\t") +
                       QString::fromLatin1(
                           QMetaEnum::fromType<StartupSettlement::Phase>().valueToKey(int(phase)));
        if (!message.isEmpty())
            line += QLatin1Char('\t') +
                    QString(message).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        writeLine(line);
    });
    QObject::connect(&ScreenRegistry::instance(), &ScreenRegistry::screenLoaded,
                     &ScreenRegistry::instance(), [](const QString &name) {
                         if (name != QLatin1String("FrmMain"))
                             return;
                         writeLine(QStringLiteral("MENU"));
                         QWidget *menu = ScreenRegistry::instance().screen(name);
                         QTimer::singleShot(200, menu, [menu] { reportAndQuit(menu); });
                     });
}

} // namespace TestAutopilot
