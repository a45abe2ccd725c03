// Renders every screen of the program, filled from a demo company, to PNG files: the splash,
// then each screen the registry knows, as a user sees it after opening it from the main menu.
// A screen added to the registry appears here without further work; one that needs a value
// before it opens (the preview's report number) gets it from the table below.

#include "App.h"
#include "CompanyData.h"
#include "Connection.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "Screens.h"
#include "ScriptedDialogs.h"
#include "Translations.h"
#include "frmSplash.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>

namespace {

// What a screen needs before it is opened, as the button that opens it would set it.
const std::map<QString, std::function<void()>> Preparations = {
    {QStringLiteral("FrmView"), [] { Module1::GMode = QStringLiteral("10"); }},
};

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window's own picture under a plain title bar carrying its caption, since a grab shows
// only the inside of a window.
QImage framed(QWidget *window)
{
    const QPixmap inside = window->grab();
    const int bar = 30;
    const int border = 1;
    QImage image(inside.width() + 2 * border, inside.height() + bar + border,
                 QImage::Format_ARGB32);
    image.fill(QColor(0x70, 0x70, 0x70));
    QPainter p(&image);
    p.fillRect(QRect(border, border, inside.width(), bar - border), QColor(0xdd, 0xe3, 0xea));
    QFont font = window->font();
    font.setPointSizeF(font.pointSizeF() * 1.05);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawText(QRect(border + 10, border, inside.width() - 50, bar - border),
               Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    p.drawText(QRect(border + inside.width() - 36, border, 30, bar - border), Qt::AlignCenter,
               QStringLiteral("✕"));
    p.drawPixmap(border, bar, inside);
    return image;
}

bool save(const QImage &image, const QString &fileName)
{
    const bool ok = image.save(fileName);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(QDir::toNativeSeparators(fileName)));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kivora"));
    QApplication::setQuitOnLastWindowClosed(false);
    Translations::installJapanese(app);

    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QStringLiteral(KIVORA_SOURCE_DIR "/docs/screenshots");
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out));
        return 1;
    }

    QTemporaryDir company;
    if (!company.isValid())
        return 1;
    Module1::GDirPath = company.path() + QLatin1Char('/');
    try {
        CompanyData::createEmpty(Module1::GDirPath);
        Connection c;
        c.open(Module1::GDirPath);
        CompanyData::fillDemo(c, QDate::currentDate());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo company: %s\n", e.what());
        return 1;
    }
    App::setPath(QStringLiteral(KIVORA_PROGRAM_DIR)); // the report layouts
    ScriptedDialogs dialogs;                          // no screen may stop the run with a modal box

    ScreenRegistry &screens = ScreenRegistry::instance();
    screens.setEndHandler([](int) {});
    Screens::registerAll();

    bool ok = true;
    {
        // Built, not shown: showing the splash would run the start-up.
        frmSplash splash;
        splash.adjustSize();
        settle(50);
        ok &= save(splash.grab().toImage(), out + QStringLiteral("/frmSplash.png"));
    }
    const QStringList names = screens.registeredScreens();
    for (const QString &name : names) {
        if (name == QLatin1String("frmSplash"))
            continue;
        const auto prepare = Preparations.find(name);
        if (prepare != Preparations.end())
            prepare->second();
        QWidget *screen = screens.show(name);
        if (!screen) {
            ok = false;
            continue;
        }
        settle(400);
        ok &=
            save(framed(screen->window()), out + QLatin1Char('/') + name + QStringLiteral(".png"));
        screens.unload(name);
        settle(50);
    }
    for (const MessageBoxRequest &m : std::as_const(dialogs.messages))
        std::printf("message box: %s: %s\n", qPrintable(m.title), qPrintable(m.text));
    screens.endProgram();
    return ok ? 0 : 1;
}
