#include "Help.h"

#include "App.h"
#include "ProgramValues.h"
#include "UserDialogs.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace Help {

namespace {
std::function<bool(const QUrl &)> g_opener;
} // namespace

bool showContents()
{
    // The folder is used as the location file gives it, like the database's.
    App::setHelpFile(Module1::GDirPath + QString::fromLatin1(RelativeFile));
    const QFileInfo file(App::HelpFile());
    if (!file.isFile()) {
        MsgBox(QStringLiteral("ヘルプファイルが見つかりません。\n") + file.absoluteFilePath(),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("警告"));
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    const bool opened = g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        MsgBox(QStringLiteral("ヘルプファイルを開けません。\n") + file.absoluteFilePath(),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("警告"));
    }
    return opened;
}

void setOpener(std::function<bool(const QUrl &)> opener)
{
    g_opener = std::move(opener);
}

} // namespace Help
