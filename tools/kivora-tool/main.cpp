// kivora-tool: makes company databases (empty, demo, generated) and prints reports to PDF.
#include "CompanyData.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "ReportCommand.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int usage()
{
    err() << "usage:\n"
             "  kivora-tool create FOLDER              an empty company database\n"
             "  kivora-tool demo FOLDER                a small demo company\n"
             "  kivora-tool generate FOLDER --notes N  a large generated book (N up to 1000000)\n"
             "  kivora-tool report N --folder FOLDER --out FILE.pdf [--date yyyy/mm/dd] [--keiri "
             "CODE]\n"
          << Qt::flush;
    return 2;
}

// The folder as the program holds it: with its trailing separator.
QString folderPath(const QString &arg)
{
    QString dir = QDir::cleanPath(QDir(arg).absolutePath());
    if (!QDir(dir).exists() && !QDir().mkpath(dir))
        throw DatabaseError(dir, QStringLiteral("フォルダーを作れません。"));
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "report") == 0)
        return ReportCommand::run(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString command = args.at(0);
    try {
        if (command == QLatin1String("create") && args.size() == 2) {
            CompanyData::createEmpty(folderPath(args.at(1)));
        } else if (command == QLatin1String("demo") && args.size() == 2) {
            const QString dir = folderPath(args.at(1));
            CompanyData::createEmpty(dir);
            Connection c;
            c.open(dir);
            CompanyData::fillDemo(c, QDate::currentDate());
        } else if (command == QLatin1String("generate") && args.size() == 4 &&
                   args.at(2) == QLatin1String("--notes")) {
            bool ok = false;
            const qint64 n = args.at(3).toLongLong(&ok);
            if (!ok || n < 0 || n > 1000000) {
                err() << "kivora-tool: --notes takes a whole number from 0 to 1000000\n";
                return 2;
            }
            const QString dir = folderPath(args.at(1));
            QElapsedTimer timer;
            timer.start();
            CompanyData::createEmpty(dir);
            Connection c;
            c.open(dir);
            CompanyData::fillGenerated(c, n, QDate::currentDate());
            err() << "kivora-tool: " << n << " notes in " << timer.elapsed() << " ms\n";
        } else {
            return usage();
        }
    } catch (const DatabaseError &e) {
        err() << "kivora-tool: " << e.fileName() << ": " << e.cause() << "\n";
        return 1;
    }
    return 0;
}
