#include "App.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_path;
QString g_helpFile;
} // namespace

namespace App {

QString Path()
{
    QString folder = g_path.isEmpty() ? QCoreApplication::applicationDirPath() : g_path;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void setPath(const QString &folder)
{
    g_path = folder;
}

int Major()
{
    return KIVORA_VERSION_MAJOR;
}

int Minor()
{
    return KIVORA_VERSION_MINOR;
}

int Revision()
{
    return KIVORA_VERSION_PATCH;
}

QString versionText()
{
    return QStringLiteral("Version %1.%2.%3").arg(Major()).arg(Minor()).arg(Revision());
}

QString HelpFile()
{
    return g_helpFile;
}

void setHelpFile(const QString &fileName)
{
    g_helpFile = fileName;
}

} // namespace App
