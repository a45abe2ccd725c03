#include "ReportCatalogue.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "KivoraKbns.h"
#include "ReportBuilder.h"
#include "ReportError.h"
#include "ReportLayout.h"

#include <QDate>
#include <QDir>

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
};

QString checkedDate(const QString &kDate)
{
    const QDate date = QDate::fromString(kDate, QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid())
        throw ReportError(
            QStringLiteral("帳票の日付「%1」が正しくありません（yyyy/mm/dd）。").arg(kDate));
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString keiriText(const QVariant &keiri)
{
    // The code exactly as its text: "05" is not "5", and a code need not be a number.
    const QString code = keiri.toString();
    if (code.isEmpty())
        throw ReportError(QStringLiteral("経理区分コード「」が正しくありません。"));
    return code;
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

// The accounting category's name for a heading; empty when the list does not hold the code or
// the database cannot be read (the report itself then says why).
static QString categoryName(const QString &dirPath, const QString &code)
{
    try {
        KivoraKbns kbn;
        kbn.setDirPath(dirPath);
        kbn.setKbnTblNo(3);
        kbn.CntDb();
        const QString name = kbn.DispName(code);
        return name == QLatin1String("X") ? QString() : name;
    } catch (const DatabaseError &) {
        return QString();
    }
}

QString ReportCatalogue::formula(int number, const QString &kDate, const QVariant &keiri)
{
    if (number == 11)
        return QStringLiteral("{QRYKesai.TKDate} = #") + checkedDate(kDate) + u'#';
    if (number == 12) {
        QString code = keiriText(keiri);
        code.replace(u'\'', QStringLiteral("''"));
        return QStringLiteral("{QRYKivora.TKeiri} = '") + code +
               QStringLiteral("' AND {QRYKivora.TKDate} >= #") + checkedDate(kDate) + u'#';
    }
    return QString();
}

ReportDocument ReportCatalogue::build(int number, const QString &programDir, const QString &dirPath,
                                      const QString &kDate, const QVariant &keiri)
{
    const std::optional<Entry> report = entry(number);
    if (!report)
        throw ReportError(QStringLiteral("帳票番号 %1 はありません（1〜12）。").arg(number));
    const ReportLayout layout =
        ReportLayout::fromFile(QDir(programDir).filePath(report->layoutFile));
    const QString selection = formula(number, kDate, keiri);
    QMap<QString, QString> parameters;
    if (number == 11 || number == 12)
        parameters.insert(QStringLiteral("GKDate"), checkedDate(kDate));
    if (number == 12) {
        const QString code = keiriText(keiri);
        parameters.insert(QStringLiteral("GKeiri"), code);
        parameters.insert(QStringLiteral("GKeiriName"), categoryName(dirPath, code));
    }
    return ReportBuilder::build(layout, Connection::databaseFileName(dirPath), selection,
                                parameters);
}
