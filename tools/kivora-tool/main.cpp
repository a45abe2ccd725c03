// kivora-tool: makes company databases (empty, demo, generated), prints reports to PDF or CSV
// and answers from the bank's calendar.
#include "Backup.h"
#include "BankDays.h"
#include "BookCommands.h"
#include "CalendarError.h"
#include "CompanyCopy.h"
#include "CompanyData.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Holidays.h"
#include "ReportCommand.h"
#include "ServerBackup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// Messages, progress and usage go here and results to out(), so the output of holidays or
// business-day can be piped without them.
QTextStream &err()
{
    // One buffered stream for the whole run. Text not flushed explicitly is written when the
    // stream is destroyed at exit, so a line that must appear while work goes on needs Qt::flush.
    static QTextStream s(stderr);
    return s;
}

int usage()
{
    err() << "usage:\n"
             "  kivora-tool create FOLDER              an empty company database\n"
             "  kivora-tool demo FOLDER                a small demo company\n"
             "  kivora-tool generate FOLDER --notes N  a large generated book (N up to 1000000)\n"
             "  kivora-tool backup FOLDER              a backup into FOLDER/backup now\n"
             "  kivora-tool backup URL FILE.dump       a server database's dump (pg_dump)\n"
             "  kivora-tool restore FOLDER BACKUP      replace the database by a backup\n"
             "  kivora-tool restore URL FILE.dump      replace a server database by a dump\n"
             "  kivora-tool copy FROM TO               a company from a folder to a server or\n"
             "                                         back (TO must be new or empty)\n"
             "  (FOLDER may be a server URL postgresql://user@host:port/dbname for create, demo,\n"
             "   generate, upgrade, setting and report; the password comes from ~/.pgpass or\n"
             "   PGPASSWORD)\n"
             "  kivora-tool upgrade FOLDER             an older database to the current layout\n"
             "  kivora-tool setting FOLDER [KEY [VALUE]]  the company's settings\n"
             "  kivora-tool report N --folder FOLDER --out FILE.pdf [--date yyyy/mm/dd] [--keiri "
             "CODE]\n"
             "    [--month yyyy-MM]\n"
             "  kivora-tool report N --folder FOLDER --csv FILE.csv [--date yyyy/mm/dd] [--keiri "
             "CODE]\n"
             "    [--month yyyy-MM]\n"
             "  kivora-tool holidays FROM [TO]         the holidays of the years FROM to TO\n"
             "  kivora-tool business-day yyyy-MM-dd    the day the bank pays a note due that day\n"
          << Qt::flush;
    // Exit code 2 stands for a mistake in the arguments; main returns 1 for a DatabaseError or
    // CalendarError.
    return 2;
}

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

// A year as typed: four digits, nothing else.
bool yearOf(const QString &arg, int &year)
{
    // The pattern is needed besides toInt(), which would also take "27" or "+2027". On a mismatch
    // year is left as it was.
    static const QRegularExpression FourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!FourDigits.match(arg).hasMatch())
        return false;
    year = arg.toInt();
    return true;
}

int holidays(const QStringList &args)
{
    int from = 0;
    int to = 0;
    // Without a second year the first one is used for both ends: "holidays 2027" gives from = to =
    // 2027, which passes the order check below and lists that single year. args.at(1) relies on
    // main having checked that at least two arguments are there.
    if (!yearOf(args.at(1), from) || !yearOf(args.value(2, args.at(1)), to)) {
        err() << "kivora-tool: 年は西暦4桁で指定してください（例: holidays 2027 2028）。\n";
        return 2;
    }
    if (from > to) {
        err() << "kivora-tool: 終わりの年 " << to << " が始めの年 " << from << " より前です。\n";
        return 2;
    }
    for (const Holidays::Holiday &h : Holidays::ofYears(from, to))
        out() << h.date.toString(Qt::ISODate) << '\t' << h.name << '\n';
    out().flush();
    return 0;
}

int businessDay(const QString &arg)
{
    // The format asks for two-digit months and days, and a day that is not in the calendar, such
    // as 2027-02-30, gives an invalid date and so exit code 2.
    const QDate due = QDate::fromString(arg, QStringLiteral("yyyy-MM-dd"));
    if (!due.isValid()) {
        err() << "kivora-tool: 日付「" << arg
              << "」が正しくありません。yyyy-MM-dd で指定してください（例: 2027-03-21）。\n";
        return 2;
    }
    out() << BankDays::paymentDay(due).toString(Qt::ISODate) << '\n';
    out().flush();
    return 0;
}

// A folder that must already hold a company, as the program holds it: with its separator.
QString existingFolder(const QString &arg)
{
    // A server URL is used as written.
    if (Connection::isServer(arg))
        return arg;
    // Nothing is looked up on disk here, so a missing folder still gives a path. From /home/a,
    // "books/" becomes "/home/a/books" by cleaning and then "/home/a/books/". The root stays "/"
    // and gets no second separator.
    const QString dir = QDir::cleanPath(QDir(arg).absolutePath());
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// A folder for a new company, made when it is not there.
QString folderPath(const QString &arg)
{
    const QString dir = existingFolder(arg);
    if (Connection::isServer(dir))
        return dir;
    // mkpath makes missing parent folders too. The exception is caught in main, so callers must
    // stay inside its try block.
    if (!QDir(dir).exists() && !QDir().mkpath(dir))
        throw DatabaseError(dir, QStringLiteral("フォルダーを作れません。"),
                            DatabaseError::Kind::ReadOnly);
    return dir;
}

} // namespace

int main(int argc, char *argv[])
{
    // Handled before the application object below exists, as a process may have just one and the
    // report command is given the raw argc and argv to work from.
    if (argc > 1 && qstrcmp(argv[1], "report") == 0)
        return ReportCommand::run(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Guarantees args.at(1) for every branch below; a command name alone gets the usage text.
    if (args.size() < 2)
        return usage();
    const QString command = args.at(0);
    try {
        // Branches are picked by name and number of arguments together. A known command with the
        // wrong count matches none of them and falls through to usage() at the end.
        if (command == QLatin1String("holidays") && args.size() <= 3) {
            return holidays(args);
        } else if (command == QLatin1String("business-day") && args.size() == 2) {
            return businessDay(args.at(1));
        } else if (command == QLatin1String("create") && args.size() == 2) {
            CompanyData::createEmpty(folderPath(args.at(1)));
        } else if (command == QLatin1String("demo") && args.size() == 2) {
            CompanyData::create(folderPath(args.at(1)), [](Connection &c) {
                CompanyData::fillDemo(c, QDate::currentDate());
            });
        } else if (command == QLatin1String("generate") && args.size() == 4 &&
                   args.at(2) == QLatin1String("--notes")) {
            bool ok = false;
            const qint64 n = args.at(3).toLongLong(&ok);
            // Checked before folderPath() is called, so a bad count leaves no new folder behind.
            // Text that is not a whole number, such as "1e6", clears ok.
            if (!ok || n < 0 || n > 1000000) {
                err() << "kivora-tool: --notes takes a whole number from 0 to 1000000\n";
                return 2;
            }
            const QString dir = folderPath(args.at(1));
            QElapsedTimer timer;
            // Started after the folder is there; the time shown covers making the database, its
            // schema and the notes.
            timer.start();
            CompanyData::create(dir, [n](Connection &c) {
                CompanyData::fillGenerated(c, n, QDate::currentDate());
            });
            err() << "kivora-tool: " << n << " notes in " << timer.elapsed() << " ms\n";
        } else if (command == QLatin1String("backup") && args.size() == 3 &&
                   Connection::isServer(args.at(1))) {
            ServerBackup::make(args.at(1), args.at(2));
            err() << "kivora-tool: " << QDir::toNativeSeparators(args.at(2)) << "\n";
        } else if (command == QLatin1String("restore") && args.size() == 3 &&
                   Connection::isServer(args.at(1))) {
            ServerBackup::restore(args.at(1), args.at(2));
            err() << "kivora-tool: " << Connection::databaseFileName(args.at(1)) << " を "
                  << QDir::toNativeSeparators(args.at(2)) << " から復元しました。\n";
        } else if (command == QLatin1String("copy") && args.size() == 3) {
            // The source folder is not made if it is missing, whereas the target folder is. Either
            // side may be a server URL, which both helpers hand back unchanged.
            const QString from = existingFolder(args.at(1));
            const QString to = folderPath(args.at(2));
            const qint64 rows = CompanyCopy::run(from, to, [](const QString &table) {
                // Flushed for each table so that progress shows while the copy is running.
                err() << "kivora-tool: " << table << "\n" << Qt::flush;
            });
            err() << "kivora-tool: " << rows << " 行を " << Connection::databaseFileName(to)
                  << " に写しました。\n";
        } else if (command == QLatin1String("backup") && args.size() == 2) {
            // A server needs the form with a dump file, so this case gets its own hint in place of
            // the general usage text.
            if (Connection::isServer(args.at(1))) {
                err() << "kivora-tool: サーバーのデータベースは kivora-tool backup URL FILE.dump で"
                         "ダンプするか、サーバーの管理者のバックアップを使ってください。\n";
                return 2;
            }
            const QString file = Connection::databaseFileName(existingFolder(args.at(1)));
            // Waits for another copy's write lock, but not for ever.
            QElapsedTimer waited;
            waited.start();
            // The callback turns true once more than 60000 ms have passed since the timer was
            // started above, so the limit covers the whole call and does not begin anew with each
            // question.
            const QString made = Backup::make(file, [&waited] { return waited.elapsed() > 60000; });
            err() << "kivora-tool: " << QDir::toNativeSeparators(made) << "\n";
        } else if (command == QLatin1String("upgrade") && args.size() == 2) {
            return BookCommands::upgrade(args.at(1));
        } else if (command == QLatin1String("setting") && args.size() >= 2) {
            // mid(2) is empty when just the folder was given, else it holds the key and perhaps a
            // value. A result of 2 is answered with the usage text, which returns 2 as well; other
            // codes pass through.
            const int code = BookCommands::setting(args.at(1), args.mid(2));
            return code == 2 ? usage() : code;
        } else if (command == QLatin1String("restore") && args.size() == 3) {
            const QString file = Connection::databaseFileName(existingFolder(args.at(1)));
            // A bare name is one of the folder's own backups.
            QString backup = args.at(2);
            // A file that exists relative to the current directory wins over a backup of the same
            // name. Otherwise "x.bak" is looked for in the folder of backups, while "old/x.bak"
            // contains a slash and is kept as typed.
            if (!QFileInfo::exists(backup) && !backup.contains(QLatin1Char('/')))
                backup = Backup::folderOf(file) + QLatin1Char('/') + backup;
            Backup::restore(file, QFileInfo(backup).absoluteFilePath());
            err() << "kivora-tool: " << QDir::toNativeSeparators(file) << " を "
                  << QDir::toNativeSeparators(backup) << " から復元しました。\n";
        } else {
            return usage();
        }
    } catch (const DatabaseError &e) {
        err() << "kivora-tool: " << e.message() << "\n" << e.detail() << "\n";
        return 1;
    } catch (const CalendarError &e) {
        err() << "kivora-tool: " << e.message() << "\n";
        return 1;
    }
    // Reached by the commands that did not return a code of their own and threw nothing.
    return 0;
}
