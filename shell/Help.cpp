#include "Help.h"

#include "App.h"
#include "Connection.h"
#include "HelpWindow.h"
#include "ProgramValues.h"
#include "ScreenRegistry.h"
#include "UserDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

#include <optional>

namespace Help {

namespace {

std::function<bool(const QUrl &)> g_opener;

// Screens whose page is not named after them.
QString pageName(const QString &screen)
{
    if (screen.isEmpty() || screen == u"FrmMain")
        return QStringLiteral("index.html");
    if (screen == u"frmSplash")
        return QStringLiteral("start.html");
    return screen + QStringLiteral(".html");
}

bool openOnDesktop(const QString &file)
{
    const QUrl url = QUrl::fromLocalFile(file);
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

// The company's own help file, when it ships one; nothing otherwise.
std::optional<bool> companyHelp()
{
    // A book on a server has no folder to ship one in.
    if (Connection::isServer(Module1::GDirPath))
        return std::nullopt;
    // The folder is used as the location file gives it, like the database's.
    App::setHelpFile(Module1::GDirPath + QString::fromLatin1(RelativeFile));
    const QFileInfo file(App::HelpFile());
    if (!file.isFile())
        return std::nullopt;
    const bool opened = openOnDesktop(file.absoluteFilePath());
    if (!opened) {
        MsgBox(QStringLiteral("ヘルプファイルを開けません。\n") + file.absoluteFilePath(),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("警告"));
    }
    return opened;
}

bool showManual(const QString &page)
{
    if (!QFileInfo(page).isFile()) {
        MsgBox(QStringLiteral("マニュアルが見つかりません。プログラムを入れ直してください。\n") +
                   QDir::toNativeSeparators(page),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("警告"));
        return false;
    }
    // Without a browser on the desktop the program shows its manual itself.
    if (!openOnDesktop(page))
        HelpWindow::showPage(QUrl::fromLocalFile(page));
    return true;
}

class HelpKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // Outside any screen (the help window itself) F1 leads to the contents.
        showScreen(screenOf(static_cast<QWidget *>(watched)));
        return true;
    }
};

} // namespace

bool showContents()
{
    if (const std::optional<bool> company = companyHelp())
        return *company;
    return showManual(manualPage(QString()));
}

bool showScreen(const QString &screen)
{
    if (const std::optional<bool> company = companyHelp())
        return *company;
    return showManual(manualPage(screen));
}

QString manualPage(const QString &screen)
{
    const QDir manual(App::Path() + u'/' + QLatin1String(ManualFolder));
    const QString page = manual.filePath(pageName(screen));
    return QFileInfo(page).isFile() ? page : manual.filePath(pageName(QString()));
}

QString screenOf(const QWidget *widget)
{
    const ScreenRegistry &screens = ScreenRegistry::instance();
    for (const QWidget *w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        for (const QString &name : screens.loadedScreens()) {
            if (screens.screen(name) == w)
                return name;
        }
    }
    return QString();
}

void installKey(QObject *application)
{
    application->installEventFilter(new HelpKey(application));
}

void setOpener(std::function<bool(const QUrl &)> opener)
{
    g_opener = std::move(opener);
}

} // namespace Help
