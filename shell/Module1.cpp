#include "Module1.h"

#include "App.h"
#include "Connection.h"
#include "Formats.h"
#include "LocationFile.h"
#include "ProgramEnd.h"
#include "UserDialogs.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace Module1 {

namespace {
// Only the first item matters; a location file is a line long.
constexpr qint64 MaxLocationFileBytes = 64 * 1024;
} // namespace

void ReadDirPath()
{
    const QString folder = App::Path();
    const QString fileName = LocationFile::find(folder);
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        Beep();
        MsgBox(QStringLiteral("ファイルを開くときにエラーが発生しました。\n"
                              "Kivorada.sysをKivoraと同じ場所に置いてください。"),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("警告"));
        throw ProgramEnd(1);
    }
    GDirPath = LocationFile::firstItem(LocationFile::decode(file.read(MaxLocationFileBytes)));
    file.close();
    // A NUL would cut the name short at the system and have files made elsewhere; no folder
    // name holds a control character.
    if (LocationFile::hasControlCharacters(GDirPath)) {
        const QString item = LocationFile::shown(GDirPath);
        GDirPath.clear();
        Beep();
        MsgBox(QStringLiteral("Kivorada.sysに書かれたフォルダー「%1」には、フォルダーの名前に"
                              "使えない文字（制御文字）が含まれています。\n"
                              "Kivorada.sysにデータベースのあるフォルダーを書き直してください。")
                   .arg(item),
               MsgButtons::Ok, MsgIcon::Exclamation, QStringLiteral("警告"));
        throw ProgramEnd(1);
    }

    // A database server: the URL is used as written.
    if (Connection::isServer(GDirPath))
        return;
    if (GDirPath == QLatin1String("App.Path"))
        GDirPath = folder + QLatin1Char('/');
    if (GDirPath.isEmpty()) {
        Beep();
        MsgBox(QStringLiteral("ファイルが見つかりません。"), MsgButtons::Ok, MsgIcon::Critical,
               QStringLiteral("警告"));
    }
    // A relative or empty folder means the program's folder, never whichever folder the
    // program happened to be started from. The text is glued on as written (no separator is
    // added), so "data" still names "datadbKivora.mdb" beside the program.
    if (!QDir::isAbsolutePath(GDirPath))
        GDirPath = folder + QLatin1Char('/') + GDirPath;
}

void KesaiStart(const std::function<void()> &beforeWrite)
{
    // The holder is empty again however the run ends, so no connection outlives it.
    struct Release
    {
        ~Release() { GKivora.reset(); }
    } release;
    GKivora = std::make_unique<KivoraClass>();
    GKivora->setDirPath(GDirPath);
    GKivora->CntDb();
    GKivora->setKivoraKDate(Formats::dateText(QDate::currentDate()));
    // Nothing due: nothing is written (a read-only book opens).
    if (!GKivora->HenkoJDue())
        return;
    if (beforeWrite)
        beforeWrite();
    GKivora->HenkoJ();
}

} // namespace Module1
