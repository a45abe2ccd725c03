#include "CsvReadBack.h"

#include "CsvExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace CsvReadBack {

namespace {
const char *const Reader = R"(
import csv, json, sys
with open(sys.argv[1], 'rb') as f:
    if not f.read(3) == b'\xef\xbb\xbf':
        sys.exit('no byte-order mark')
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f, strict=True))
json.dump(rows, sys.stdout, ensure_ascii=False)
)";
} // namespace

bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty();
}

QList<QStringList> read(const QString &file, QString *error)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(Reader), file});
    QList<QStringList> rows;
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(python.readAllStandardError());
        return rows;
    }
    const QJsonArray array = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue &row : array) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields.append(field.toString());
        rows.append(fields);
    }
    return rows;
}

QString saveBy(const std::function<void()> &press, const QString &file)
{
    QString offered;
    CsvExport::setFileNameAsker([&](QWidget *, const QString &suggested) {
        offered = suggested;
        return file;
    });
    press();
    CsvExport::setFileNameAsker({});
    return offered;
}

} // namespace CsvReadBack
