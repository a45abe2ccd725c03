#include "ReportCommand.h"

#include "Connection.h"
#include "CsvError.h"
#include "CsvFile.h"
#include "PdfFile.h"
#include "ReportCatalogue.h"
#include "ReportControl.h"
#include "ReportDocument.h"
#include "ReportError.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool stderrIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

int usage(QTextStream &err)
{
    err << "usage:\n"
           "  kivora-tool report N --folder FOLDER (--out FILE.pdf | --csv FILE.csv) "
           "[--date yyyy/mm/dd] [--keiri CODE] [--month yyyy-MM] [--wait SECONDS] [--progress]\n"
           "    N: 1-14; --date for reports 11 and 12 (default today); --keiri for report 12;\n"
           "    --month for report 13 (default this month)\n"
        << Qt::flush;
    return 2;
}

// Ctrl+C or a polite kill stops the work at its next row or page, so that the file being
// written is abandoned and an earlier one of that name stays.
std::atomic<bool> *g_stop = nullptr;

void stopRequested(int)
{
    if (g_stop)
        g_stop->store(true);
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
    QStringList args = app.arguments().mid(1);
    bool progress = stderrIsTerminal();
    if (args.removeAll(QStringLiteral("--progress")) > 0)
        progress = true;
    if (args.size() < 2 || args.at(0) != QLatin1String("report"))
        return usage(err);

    bool ok = false;
    const int number = args.at(1).toInt(&ok);
    if (!ok || number < 1 || number > ReportCatalogue::Count)
        return usage(err);
    QString folder, out, csv, date, keiri, month;
    bool hasKeiri = false;
    int waitSeconds = 60;
    for (qsizetype i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage(err);
        const QString &option = args.at(i);
        const QString &value = args.at(i + 1);
        if (option == QLatin1String("--folder")) {
            folder = value;
        } else if (option == QLatin1String("--out")) {
            out = value;
        } else if (option == QLatin1String("--csv")) {
            csv = value;
        } else if (option == QLatin1String("--date")) {
            date = value;
        } else if (option == QLatin1String("--month")) {
            month = value;
        } else if (option == QLatin1String("--keiri")) {
            keiri = value;
            hasKeiri = true;
        } else if (option == QLatin1String("--wait")) {
            waitSeconds = value.toInt(&ok);
            if (!ok || waitSeconds < 0)
                return usage(err);
        } else {
            return usage(err);
        }
    }
    if (folder.isEmpty() || (out.isEmpty() && csv.isEmpty()) || (number == 12 && !hasKeiri))
        return usage(err);
    if (!month.isEmpty()) {
        // The month's first day stands for the month.
        const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
        if (number != 13 || !first.isValid() || month.size() != 7) {
            err << "kivora-tool: 帳票の月「" << month
                << "」が正しくありません（--month yyyy-MM、帳票13だけ）。\n";
            return 2;
        }
        date = first.toString(QStringLiteral("yyyy/MM/dd"));
    }
    if (date.isEmpty())
        date = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    // The folder as the program holds it: with its trailing separator.
    // A server URL is used as written.
    QString dirPath = folder;
    if (!Connection::isServer(folder)) {
        dirPath = QDir::cleanPath(QDir(folder).absolutePath());
        if (!dirPath.endsWith(u'/'))
            dirPath += u'/';
    }

    // Progress on one line that is rewritten, as terminals show it.
    auto show = [&err, progress](const QString &line) {
        if (progress)
            err << '\r' << line << "\x1b[K" << Qt::flush;
    };
    ReportControl control;
    control.waitLimitMs = waitSeconds * 1000;
    control.waiting = [&err, waitSeconds](bool waiting) {
        if (waiting)
            err << "kivora-tool: データベースをほかの利用者かプログラムが使用しています。"
                << "使い終わるのを待っています（最大 " << waitSeconds << " 秒）…\n"
                << Qt::flush;
    };
    QElapsedTimer sinceShown;
    sinceShown.start();
    control.pagesLaidOut = [&](int pages) {
        if (sinceShown.elapsed() >= 200) {
            sinceShown.restart();
            show(QStringLiteral("kivora-tool: 作成中 %1 ページ").arg(pages));
        }
    };

    g_stop = &control.cancelled;
    std::signal(SIGINT, stopRequested);
    std::signal(SIGTERM, stopRequested);
    const QString databaseFile = Connection::databaseFileName(dirPath);
    try {
        if (!out.isEmpty())
            PdfFile::checkTarget(out, databaseFile);
        if (!csv.isEmpty())
            CsvFile::checkTarget(csv, databaseFile);
        if (!out.isEmpty()) {
            QElapsedTimer timer;
            timer.start();
            ReportDocument document;
            ReportCatalogue::build(document, number, QCoreApplication::applicationDirPath(),
                                   dirPath, date, keiri, &control);
            PdfFile::write(document, out, [&](int done, int total) {
                if (sinceShown.elapsed() >= 200 || done == total) {
                    sinceShown.restart();
                    show(QStringLiteral("kivora-tool: PDF %1 / %2 ページ").arg(done).arg(total));
                }
                return !control.cancelled.load();
            });
            if (progress)
                err << '\n';
            err << "kivora-tool: report " << number << ", " << document.pageCount() << " pages in "
                << timer.elapsed() << " ms: " << QDir::toNativeSeparators(out) << "\n";
        }
        if (!csv.isEmpty()) {
            QElapsedTimer timer;
            timer.start();
            CsvFile file(csv, databaseFile);
            file.open();
            ReportCatalogue::table(
                number, QCoreApplication::applicationDirPath(), dirPath, date, keiri,
                [&](const QStringList &cells) {
                    file.addRow(cells);
                    if (sinceShown.elapsed() >= 200) {
                        sinceShown.restart();
                        show(QStringLiteral("kivora-tool: CSV %1 行").arg(file.lines()));
                    }
                },
                &control);
            file.commit();
            if (progress)
                err << '\n';
            // The heading line is not a record.
            err << "kivora-tool: report " << number << ", " << file.lines() - 1 << " rows in "
                << timer.elapsed() << " ms: " << QDir::toNativeSeparators(csv) << "\n";
        }
    } catch (const ReportError &error) {
        if (progress)
            err << '\n';
        err << "kivora-tool: " << error.message() << "\n";
        g_stop = nullptr;
        return error.kind() == ReportError::Kind::Cancelled ? 130 : 1;
    } catch (const CsvError &error) {
        if (progress)
            err << '\n';
        err << "kivora-tool: " << error.message() << "\n";
        g_stop = nullptr;
        return 1;
    }
    g_stop = nullptr;
    return 0;
}
