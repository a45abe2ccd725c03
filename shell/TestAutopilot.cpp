#include "TestAutopilot.h"

#include "ConsoleDialogs.h"
#include "ScreenRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace TestAutopilot {

namespace {
void writeLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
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
    QObject::connect(&ScreenRegistry::instance(), &ScreenRegistry::screenLoaded,
                     &ScreenRegistry::instance(), [](const QString &name) {
                         if (name != QLatin1String("FrmMain"))
                             return;
                         QWidget *menu = ScreenRegistry::instance().screen(name);
                         QTimer::singleShot(200, menu, [menu] { reportAndQuit(menu); });
                     });
}

} // namespace TestAutopilot
