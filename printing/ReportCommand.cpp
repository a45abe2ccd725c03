#include "ReportCommand.h"

#include "ReportCatalogue.h"
#include "ReportError.h"
#include "ReportRenderer.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

namespace {

int usage(QTextStream &err)
{
    err << "usage:\n"
           "  kivora-tool report N --folder FOLDER --out FILE.pdf [--date yyyy/mm/dd] "
           "[--keiri CODE]\n"
           "    N: 1-12; --date for reports 11 and 12 (default today); --keiri for report 12\n"
        << Qt::flush;
    return 2;
}

} // namespace

int ReportCommand::run(int argc, char *argv[])
{
    // Fonts and PDF output need a GUI application, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args.at(0) != QLatin1String("report"))
        return usage(err);

    bool ok = false;
    const int number = args.at(1).toInt(&ok);
    if (!ok || number < 1 || number > ReportCatalogue::Count)
        return usage(err);
    QString folder, out, date, keiri;
    for (qsizetype i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage(err);
        const QString &option = args.at(i);
        const QString &value = args.at(i + 1);
        if (option == QLatin1String("--folder"))
            folder = value;
        else if (option == QLatin1String("--out"))
            out = value;
        else if (option == QLatin1String("--date"))
            date = value;
        else if (option == QLatin1String("--keiri"))
            keiri = value;
        else
            return usage(err);
    }
    if (folder.isEmpty() || out.isEmpty() || (number == 12 && keiri.isEmpty()))
        return usage(err);
    if (date.isEmpty())
        date = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    // The folder as the program holds it: with its trailing separator.
    QString dirPath = QDir::cleanPath(QDir(folder).absolutePath());
    if (!dirPath.endsWith(u'/'))
        dirPath += u'/';

    try {
        QElapsedTimer timer;
        timer.start();
        const ReportDocument document = ReportCatalogue::build(
            number, QCoreApplication::applicationDirPath(), dirPath, date, keiri);
        ReportRenderer::writePdf(document, out);
        err << "kivora-tool: report " << number << ", " << document.pageCount() << " pages in "
            << timer.elapsed() << " ms: " << out << "\n";
    } catch (const ReportError &error) {
        err << "kivora-tool: " << error.message() << "\n";
        return 1;
    }
    return 0;
}
