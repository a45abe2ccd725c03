#include "ReportCatalogue.h"

#include "BankDays.h"
#include "BookSettings.h"
#include "CalendarError.h"
#include "Connection.h"
#include "Holidays.h"
#include "ReportBuilder.h"
#include "ReportDatabase.h"
#include "ReportError.h"
#include "ReportLayout.h"
#include "Schema.h"

#include <QDate>
#include <QDir>

#include <utility>

namespace {

struct Item
{
    const char *file;
    bool notebook;
};

// Layout files, in report-number order.
constexpr Item Items[ReportCatalogue::Count] = {
    {"FridasiSaki1.rpt", false}, {"KVBank1.rpt", false},   {"KVKubun1.rpt", false},
    {"KVYoto1.rpt", false},      {"KVJyotai1.rpt", false}, {"KVKeiriKbn.rpt", false},
    {"KVClKbn1.rpt", false},     {"Kivora1.rpt", false},   {"KVEX1.rpt", false},
    {"KVNote.rpt", true},        {"KVKesai.rpt", false},   {"KVCross.rpt", false},
    {"KVInshi.rpt", false},      {"KVKokan.rpt", false},
};

// The first report that reads what layout version 2 added.
constexpr int FirstOfVersion2 = 13;

QString checkedDate(const QString &kDate)
{
    const QDate date = QDate::fromString(kDate, QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid())
        throw ReportError(
            QStringLiteral("帳票の日付「%1」が正しくありません（yyyy/mm/dd）。").arg(kDate));
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QDate checkedDay(const QString &kDate)
{
    return QDate::fromString(checkedDate(kDate), QStringLiteral("yyyy/MM/dd"));
}

// The settlement dates report 11 lists for its day: on a business day the bank holidays just
// before it as well, since the bank pays their notes that day; and the line under the title that
// says so. A day the calendar does not know lists its own notes.
std::pair<BankDays::Span, QString> paidOn(const QDate &day)
{
    try {
        const BankDays::Span span = BankDays::notesPaidOn(day);
        QString note;
        if (span.isBankHoliday())
            note = QStringLiteral("　銀行休業日のため銀行の支払は %1")
                       .arg(BankDays::dayText(span.payDay));
        else if (span.includesHolidays())
            note = QStringLiteral("　銀行休業日 %1〜%2 の期日分を含む")
                       .arg(BankDays::dayText(span.firstDue),
                            BankDays::dayText(span.lastDue.addDays(-1)));
        return {span, note};
    } catch (const CalendarError &) {
        return {BankDays::Span{day, day, day},
                QStringLiteral("　銀行休業日は%1年から%2年まで判定できます")
                    .arg(Holidays::FirstYear)
                    .arg(Holidays::LastYear)};
    }
}

// The accounting category's name for the heading of report 12: empty when the list does not
// hold the code. A database that cannot be read stops the report.
QString categoryName(ReportDatabase &db, const QString &code)
{
    QSqlQuery query =
        db.run(QStringLiteral("SELECT KbnName FROM Kbn4 WHERE KbnCode = ? ORDER BY rowid LIMIT 1"),
               {code});
    return db.next(query) ? query.value(0).toString() : QString();
}

// The book's layout version, read through the report's own connection.
int bookVersion(ReportDatabase &db)
{
    QSqlQuery info = db.run(db.engine().infoTableQuery());
    if (!db.next(info) || info.value(0).toInt() == 0)
        return 1;
    QSqlQuery recorded = db.run(QString::fromLatin1(Schema::VersionQuery));
    const int version = Schema::parseVersion(db.next(recorded) ? recorded.value(0) : QVariant());
    if (version == 0)
        throw ReportError(QStringLiteral("データベースの形式の版（KvInfo の SchemaVersion）が"
                                         "読み取れません。\n%1")
                              .arg(QDir::toNativeSeparators(db.fileName())));
    return version;
}

// The day from which the clearing houses exchange no paper notes, as "yyyy/mm/dd".
QString clearingEnd(ReportDatabase &db)
{
    QSqlQuery query = db.run(QStringLiteral("SELECT InfoValue FROM KvInfo WHERE InfoKey = ?"),
                             {QLatin1String(BookSettings::ClearingEndDate)});
    const QString text =
        db.next(query) ? query.value(0).toString()
                       : BookSettings::defaultValue(QLatin1String(BookSettings::ClearingEndDate));
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        throw ReportError(QStringLiteral("設定 ClearingEndDate の値「%1」が日付ではありません。\n"
                                         "kivora-tool setting で日付（yyyy-MM-dd）を設定して"
                                         "ください。")
                              .arg(text));
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

std::optional<ReportCatalogue::Entry> ReportCatalogue::entry(const QVariant &number)
{
    const QString text = number.toString();
    for (int n = 1; n <= Count; ++n) {
        if (text == QString::number(n)) {
            const Item &item = Items[n - 1];
            return Entry{n, QString::fromLatin1(item.file),
                         item.notebook ? QStringLiteral("手形帳印刷プレビュー")
                                       : QStringLiteral("印刷プレビュー")};
        }
    }
    return std::nullopt;
}

QString ReportCatalogue::formula(int number, const QString &kDate, const QString &keiri,
                                 const QString &clearingEnd)
{
    if (number == 11) {
        const BankDays::Span span = paidOn(checkedDay(kDate)).first;
        if (!span.includesHolidays())
            return QStringLiteral("{QRYKesai.TKDate} = #") + checkedDate(kDate) + u'#';
        return QStringLiteral("{QRYKesai.TKDate} >= #%1# AND {QRYKesai.TKDate} <= #%2#")
            .arg(span.firstDue.toString(QStringLiteral("yyyy/MM/dd")),
                 span.lastDue.toString(QStringLiteral("yyyy/MM/dd")));
    }
    if (number == 12) {
        if (keiri.isEmpty())
            throw ReportError(QStringLiteral("経理区分コード「」が正しくありません。"));
        const QString code = QString(keiri).replace(u'\'', QStringLiteral("''"));
        return QStringLiteral("{QRYKivora.TKeiri} = '") + code +
               QStringLiteral("' AND {QRYKivora.TKDate} >= #") + checkedDate(kDate) + u'#';
    }
    // Paper notes only: an electronic claim carries no duty and is not cleared by exchange.
    if (number == 13) {
        const QDate day = QDate::fromString(checkedDate(kDate), QStringLiteral("yyyy/MM/dd"));
        const QDate first(day.year(), day.month(), 1);
        const QString format = QStringLiteral("yyyy/MM/dd");
        return QStringLiteral("{QRYTegata.TFDate} >= #%1# AND {QRYTegata.TFDate} <= #%2# AND "
                              "{QRYTegata.KbnDensai} = 0")
            .arg(first.toString(format), first.addMonths(1).addDays(-1).toString(format));
    }
    if (number == 14)
        return QStringLiteral("{QRYTegata.TCond} = '1' AND {QRYTegata.TKDate} >= #%1# AND "
                              "{QRYTegata.KbnDensai} = 0")
            .arg(checkedDate(clearingEnd));
    return QString();
}

namespace {

// The layout of a report, checked before its book is opened.
ReportLayout layoutOf(int number, const QString &programDir)
{
    const std::optional<ReportCatalogue::Entry> report = ReportCatalogue::entry(number);
    if (!report)
        throw ReportError(QStringLiteral("帳票番号 %1 はありません（1〜%2）。")
                              .arg(number)
                              .arg(ReportCatalogue::Count));
    return ReportLayout::fromFile(QDir(programDir).filePath(report->layoutFile));
}

// What every run of a report reads with: its selection and the texts under its title, checked
// against the book it reads.
struct Selection
{
    QString formula;
    QMap<QString, QString> parameters;
};

Selection selectionOf(int number, ReportDatabase &database, const QString &kDate,
                      const QString &keiri)
{
    Selection opened;
    const int version = bookVersion(database);
    const QString file = QDir::toNativeSeparators(database.fileName());
    if (version > Schema::CurrentVersion)
        throw ReportError(
            QStringLiteral("データベース「%1」は、このKivoraより新しい版のKivoraで作られた形式"
                           "です。\n新しい版のKivoraで印刷してください。\n詳細: %2")
                .arg(file, Schema::newerVersionCause(version)));
    if (number >= FirstOfVersion2 && version < 2)
        throw ReportError(
            QStringLiteral("この帳票は、新しい形式（版%1）のデータベースでだけ作れます。\n"
                           "データベース「%2」は古い形式（版%3）のままです。\n"
                           "書き込みできる状態（読み取り専用でないファイルとフォルダー）で"
                           "Kivoraを起動するか kivora-tool upgrade で新しい形式にしてから、"
                           "もう一度印刷してください。")
                .arg(Schema::CurrentVersion)
                .arg(file)
                .arg(version));
    const QString end = number == 14 ? clearingEnd(database) : QString();
    opened.formula = ReportCatalogue::formula(number, kDate, keiri, end);
    QMap<QString, QString> &parameters = opened.parameters;
    if (number == 11 || number == 12)
        parameters.insert(QStringLiteral("GKDate"), checkedDate(kDate));
    if (number == 11)
        parameters.insert(QStringLiteral("GKesaiNote"), paidOn(checkedDay(kDate)).second);
    if (number == 13) {
        const QDate day = checkedDay(kDate);
        parameters.insert(QStringLiteral("GMonth"),
                          QStringLiteral("%1年%2月").arg(day.year()).arg(day.month()));
    }
    if (number == 14)
        parameters.insert(QStringLiteral("GClearingEnd"), end);
    if (number == 12) {
        parameters.insert(QStringLiteral("GKeiri"), keiri);
        parameters.insert(QStringLiteral("GKeiriName"), categoryName(database, keiri));
    }
    return opened;
}

} // namespace

void ReportCatalogue::build(ReportDocument &target, int number, const QString &programDir,
                            const QString &dirPath, const QString &kDate, const QString &keiri,
                            ReportControl *control)
{
    const ReportLayout layout = layoutOf(number, programDir);
    ReportDatabase database(Connection::databaseFileName(dirPath), control);
    const Selection selection = selectionOf(number, database, kDate, keiri);
    ReportBuilder::build(target, layout, database, selection.formula, selection.parameters,
                         QDate::currentDate(), control);
}

void ReportCatalogue::table(int number, const QString &programDir, const QString &dirPath,
                            const QString &kDate, const QString &keiri,
                            const std::function<void(const QStringList &)> &row,
                            ReportControl *control)
{
    const ReportLayout layout = layoutOf(number, programDir);
    ReportDatabase database(Connection::databaseFileName(dirPath), control);
    const Selection selection = selectionOf(number, database, kDate, keiri);
    ReportBuilder::table(layout, database, selection.formula, row, control);
}

std::shared_ptr<ReportDocument> ReportCatalogue::build(int number, const QString &programDir,
                                                       const QString &dirPath, const QString &kDate,
                                                       const QString &keiri)
{
    auto document = std::make_shared<ReportDocument>();
    build(*document, number, programDir, dirPath, kDate, keiri, nullptr);
    return document;
}
