#include "CompanyCopy.h"

#include "CompanyData.h"
#include "Connection.h"
#include "DatabaseError.h"
#include "Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace CompanyCopy {

namespace {

// The columns of a table as the source has them, without an engine's row-order column.
QStringList columnsOf(Connection &c, const QString &table)
{
    QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(c.quoted(table)));
    const QSqlRecord record = q.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0)
            columns.append(record.fieldName(i));
    }
    return columns;
}

qint64 rowCount(Connection &c, const QString &table)
{
    QSqlQuery q = c.exec(QStringLiteral("SELECT count(*) FROM %1").arg(c.quoted(table)));
    return q.next() ? q.value(0).toLongLong() : -1;
}

qint64 copyTable(Connection &source, Connection &target, const QString &table)
{
    const QStringList columns = columnsOf(source, table);
    QStringList fromList, toList, marks;
    for (const QString &column : columns) {
        fromList.append(source.quoted(column));
        toList.append(target.quoted(column));
        marks.append(QStringLiteral("?"));
    }
    // What the new book was made with (its first states, kinds and settings) gives way to the
    // source's rows.
    target.exec(QStringLiteral("DELETE FROM %1").arg(target.quoted(table)));
    QSqlQuery insert =
        target.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(target.quoted(table), toList.join(u','), marks.join(u',')));
    QSqlQuery rows = source.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                     .arg(fromList.join(u','), source.quoted(table)));
    qint64 copied = 0;
    while (rows.next()) {
        for (int i = 0; i < columns.size(); ++i)
            insert.bindValue(i, rows.value(i));
        target.execPrepared(insert);
        ++copied;
    }
    const qint64 there = rowCount(source, table);
    const qint64 here = rowCount(target, table);
    if (copied != there || here != there)
        target.fail(QStringLiteral("表 %1 の行数が合いません（元 %2 行、写し %3 行）。何も写して"
                                   "いません。")
                        .arg(table)
                        .arg(there)
                        .arg(here));
    return copied;
}

} // namespace

qint64 run(const QString &from, const QString &to,
           const std::function<void(const QString &table)> &progress)
{
    Connection source;
    source.open(from);
    Schema::verify(source);
    const int version = Schema::version(source);
    // The new book is made in the program's layout: an older one is upgraded first, where it
    // is, with its backup.
    if (version != Schema::CurrentVersion)
        source.fail(
            QStringLiteral("データベースの形式が古い版（版%1）です。先に kivora-tool upgrade"
                           " で新しい形式にしてから写してください。")
                .arg(version),
            DatabaseError::Kind::Other);
    // One moment of the source throughout, even while other PCs write to it.
    source.exec(source.engine().snapshotStatement());
    qint64 copied = 0;
    try {
        CompanyData::create(to, [&](Connection &target) {
            Transaction t(target);
            for (const QString &table : Schema::tablesOf(version)) {
                if (progress)
                    progress(table);
                copied += copyTable(source, target, table);
            }
            t.commit();
        });
    } catch (...) {
        try {
            source.exec(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError &) {
        }
        throw;
    }
    source.exec(QStringLiteral("COMMIT"));
    return copied;
}

} // namespace CompanyCopy
