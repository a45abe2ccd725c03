#include "ReportBuilder.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "ReportError.h"
#include "ReportFormat.h"
#include "SelectionFormula.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using Line = ReportDocument::Line;
using LineKind = ReportDocument::LineKind;

QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A table or view of the database and its columns, under the database's own spelling.
struct Source
{
    QString name;
    bool isView = false;
    QStringList columns;

    QString column(const QString &field, const QString &layoutName) const
    {
        for (const QString &column : columns) {
            if (column.compare(field, Qt::CaseInsensitive) == 0)
                return column;
        }
        throw ReportError(QStringLiteral("帳票「%1」の項目 %2 がデータベースの %3 にありません。")
                              .arg(layoutName, field, name));
    }
};

class Reader
{
public:
    Reader(const ReportLayout &layout, const QString &databaseFile) : m_layout(layout)
    {
        try {
            m_connection.openFile(databaseFile);
        } catch (const DatabaseError &error) {
            throw ReportError(
                QStringLiteral("データベースを読み取れません。\n%1").arg(error.message()));
        }
    }

    Source source(const QString &name)
    {
        Source result;
        QSqlQuery query = run(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN "
                                             "('table', 'view') AND lower(name) = lower(?)"),
                              {name});
        if (!query.next())
            throw ReportError(QStringLiteral("データベースに表 %1 がありません（帳票「%2」）。")
                                  .arg(name, m_layout.title));
        result.name = query.value(0).toString();
        result.isView = query.value(1).toString() == u"view";
        QSqlQuery info = run(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(result.name)));
        while (info.next())
            result.columns.append(info.value(1).toString());
        return result;
    }

    QSqlQuery run(const QString &sql, const QVariantList &values = {})
    {
        try {
            QSqlQuery query = m_connection.prepare(sql);
            query.setForwardOnly(true);
            for (const QVariant &value : values)
                query.addBindValue(value);
            m_connection.execPrepared(query);
            return query;
        } catch (const DatabaseError &error) {
            throw ReportError(
                QStringLiteral("データベースを読み取れません。\n%1").arg(error.message()));
        }
    }

    // A code table read once into memory, for code columns shown by name.
    QHash<QString, QString> lookup(const ReportLayout::Lookup &lookup)
    {
        const Source table = source(lookup.table);
        const QString key = table.column(lookup.key, m_layout.title);
        const QString value = table.column(lookup.value, m_layout.title);
        QSqlQuery query = run(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid DESC")
                                  .arg(quoted(key), quoted(value), quoted(table.name)));
        QHash<QString, QString> names;
        // Read last to first so that, as in every look-up, the first row of a code wins.
        while (query.next())
            names.insert(query.value(0).toString(), query.value(1).toString());
        return names;
    }

private:
    const ReportLayout &m_layout;
    Connection m_connection;
};

QString substitute(QString text, const QMap<QString, QString> &parameters)
{
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        text.replace(u'{' + it.key() + u'}', it.value());
    return text;
}

QString where(const SelectionFormula &selection, const QString &more = {})
{
    QStringList parts;
    if (!selection.isEmpty())
        parts.append(selection.sql());
    if (!more.isEmpty())
        parts.append(more);
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

const QString NoData = QStringLiteral("該当するデータはありません。");

// Splits the lines into pages; a group header never ends a page, and a page that starts
// inside a group repeats its header.
void paginate(ReportDocument &document, int band, const QVector<Line> &lines)
{
    const int perPage = document.linesPerPage();
    ReportDocument::Page page;
    page.band = band;
    QString groupHeader;
    for (const Line &line : lines) {
        const bool header = line.kind == LineKind::GroupHeader;
        if (page.lines.size() >= perPage || (header && page.lines.size() == perPage - 1)) {
            document.pages.append(page);
            page.lines.clear();
            if (!header && !groupHeader.isEmpty() && line.kind != LineKind::Total &&
                line.kind != LineKind::Summary) {
                Line repeated;
                repeated.kind = LineKind::GroupHeader;
                repeated.cells = {groupHeader + QStringLiteral("（続き）")};
                page.lines.append(repeated);
            }
        }
        if (header)
            groupHeader = line.cells.value(0);
        else if (line.kind == LineKind::Subtotal)
            groupHeader.clear();
        page.lines.append(line);
    }
    if (!page.lines.isEmpty() || document.pages.isEmpty())
        document.pages.append(page);
}

QString groupValue(const QVariant &value, bool byMonth)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return QStringLiteral("（なし）");
    if (byMonth && text.size() >= 7 && text[4] == u'-')
        return QStringLiteral("%1年%2月").arg(text.left(4)).arg(text.mid(5, 2).toInt());
    return ReportFormat::date(text);
}

void buildList(ReportDocument &document, const ReportLayout &layout, Reader &reader,
               const Source &source, const SelectionFormula &selection)
{
    QVector<ReportDocument::Column> band;
    for (const ReportLayout::Column &column : layout.columns)
        band.append({column.heading, column.width, column.align});
    document.bands.append(band);

    // Select each needed column once; cells point into the selected list.
    QStringList selected;
    auto indexOf = [&](const QString &field) {
        const QString column = source.column(field, layout.title);
        qsizetype i = selected.indexOf(column);
        if (i < 0) {
            selected.append(column);
            i = selected.size() - 1;
        }
        return int(i);
    };
    QVector<int> cellIndex;
    QVector<QHash<QString, QString>> lookups;
    for (const ReportLayout::Column &column : layout.columns) {
        cellIndex.append(indexOf(column.field));
        lookups.append(column.lookup ? reader.lookup(*column.lookup) : QHash<QString, QString>());
    }
    const int groupIndex = layout.group ? indexOf(layout.group->field) : -1;
    QStringList order;
    for (const QString &field : layout.orderBy)
        order.append(quoted(source.column(field, layout.title)));
    // Equal keys keep the order of the table, as a report engine reading it would.
    if (!source.isView)
        order.append(QStringLiteral("rowid"));
    QStringList quotedColumns;
    for (const QString &column : selected)
        quotedColumns.append(quoted(column));

    const QString orderBy =
        order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order.join(u',');
    QSqlQuery query = reader.run(
        QStringLiteral("SELECT %1 FROM %2%3%4")
            .arg(quotedColumns.join(u','), quoted(source.name), where(selection), orderBy),
        selection.values());

    const qsizetype columnCount = layout.columns.size();
    QVector<double> groupSums(columnCount, 0.0);
    QVector<double> totals(columnCount, 0.0);
    bool anySum = false;
    for (const ReportLayout::Column &column : layout.columns)
        anySum = anySum || column.sum;

    // A subtotal or total line: the sums under the summed columns, the rest empty.
    auto sumLine = [&layout, columnCount](LineKind kind, const QVector<double> &sums) {
        Line line;
        line.kind = kind;
        for (qsizetype c = 0; c < columnCount; ++c) {
            const ReportLayout::Column &column = layout.columns[c];
            line.cells.append(column.sum
                                  ? ReportFormat::amount(
                                        sums[c], column.format == ReportLayout::Format::AmountZero)
                                  : QString());
        }
        return line;
    };

    QVector<Line> lines;
    QString currentGroup;
    bool inGroup = false;
    qint64 count = 0;
    qint64 groupCount = 0;
    auto closeGroup = [&]() {
        if (!inGroup || layout.group->footer.isEmpty())
            return;
        Line line = sumLine(LineKind::Subtotal, groupSums);
        line.cells[0] = QString(layout.group->footer)
                            .replace(QStringLiteral("{value}"), currentGroup)
                            .replace(QStringLiteral("{count}"), QString::number(groupCount));
        if (anySum || !line.cells[0].isEmpty())
            lines.append(line);
        groupSums.fill(0.0);
        groupCount = 0;
    };

    while (query.next()) {
        if (groupIndex >= 0) {
            const QString value = groupValue(query.value(groupIndex), layout.group->byMonth);
            if (!inGroup || value != currentGroup) {
                closeGroup();
                currentGroup = value;
                inGroup = true;
                Line header;
                header.kind = LineKind::GroupHeader;
                header.cells = {
                    QString(layout.group->header).replace(QStringLiteral("{value}"), value)};
                lines.append(header);
            }
        }
        Line line;
        line.cells.reserve(columnCount);
        for (qsizetype c = 0; c < columnCount; ++c) {
            const ReportLayout::Column &column = layout.columns[c];
            QVariant value = query.value(cellIndex[c]);
            if (column.lookup) {
                const QString code = value.toString();
                value = code.isEmpty() ? QString() : lookups[c].value(code, code);
            }
            if (column.sum) {
                const double n = ReportFormat::number(value).value_or(0.0);
                groupSums[c] += n;
                totals[c] += n;
            }
            line.cells.append(ReportFormat::text(value, column.format));
        }
        lines.append(line);
        ++count;
        ++groupCount;
    }
    closeGroup();

    if (count == 0) {
        Line empty;
        empty.cells = {NoData};
        lines.append(empty);
    }
    if (layout.totalLabel) {
        Line line = sumLine(LineKind::Total, totals);
        line.cells[0] =
            QString(*layout.totalLabel).replace(QStringLiteral("{count}"), QString::number(count));
        lines.append(line);
    }

    // Closing sums: each over the selection narrowed by its own formula.
    double summed = 0;
    for (const ReportLayout::Summary &summary : layout.summaries) {
        const QString field = source.column(summary.field, layout.title);
        double value = 0;
        if (summary.remainder) {
            QSqlQuery all =
                reader.run(QStringLiteral("SELECT SUM(%1) FROM %2%3")
                               .arg(quoted(field), quoted(source.name), where(selection)),
                           selection.values());
            value = (all.next() ? all.value(0).toDouble() : 0) - summed;
        } else {
            const SelectionFormula narrow =
                SelectionFormula::parse(summary.where, source.name, source.columns);
            QVariantList values = selection.values();
            values.append(narrow.values());
            QSqlQuery sum = reader.run(
                QStringLiteral("SELECT SUM(%1) FROM %2%3")
                    .arg(quoted(field), quoted(source.name), where(selection, narrow.sql())),
                values);
            value = sum.next() ? sum.value(0).toDouble() : 0;
        }
        summed += value;
        Line line;
        line.kind = LineKind::Summary;
        for (qsizetype c = 0; c < columnCount; ++c)
            line.cells.append(QString());
        qsizetype target = columnCount - 1;
        for (qsizetype c = 0; c < columnCount; ++c) {
            if (layout.columns[c].field.compare(summary.field, Qt::CaseInsensitive) == 0) {
                target = c;
                break;
            }
        }
        line.cells[0] = summary.label;
        line.cells[target] =
            ReportFormat::amount(value, summary.format == ReportLayout::Format::AmountZero);
        lines.append(line);
    }
    paginate(document, 0, lines);
}

void buildCross(ReportDocument &document, const ReportLayout &layout, Reader &reader,
                const Source &source, const SelectionFormula &selection)
{
    const ReportLayout::Cross &cross = *layout.cross;
    const QString rowField = source.column(cross.rowField, layout.title);
    const QString columnField = source.column(cross.columnField, layout.title);
    const QString valueField = source.column(cross.valueField, layout.title);
    QSqlQuery query = reader.run(
        QStringLiteral("SELECT %1, %2, SUM(%3) FROM %4%5 GROUP BY %1, %2 ORDER BY %1, %2")
            .arg(quoted(rowField), quoted(columnField), quoted(valueField), quoted(source.name),
                 where(selection)),
        selection.values());

    // Rows come ordered by name; the date columns are collected and ordered as they sort.
    struct Row
    {
        QString name;
        QHash<QString, double> cells;
        double total = 0;
    };
    QVector<Row> rows;
    std::map<QString, double> columnTotals;
    double grandTotal = 0;
    while (query.next()) {
        const QString name = query.value(0).toString();
        const QString key = query.value(1).toString();
        const double value = query.value(2).toDouble();
        if (rows.isEmpty() || rows.last().name != name)
            rows.append(Row{name, {}, 0});
        rows.last().cells[key] += value;
        rows.last().total += value;
        columnTotals[key] += value;
        grandTotal += value;
    }
    QStringList keys;
    for (const auto &entry : columnTotals)
        keys.append(entry.first);

    const bool zero = cross.valueFormat == ReportLayout::Format::AmountZero;
    const double room =
        document.pageWidth() - 2 * ReportDocument::Margin - cross.rowWidth - cross.cellWidth;
    const int perBand = std::max(1, int(std::floor(room / cross.cellWidth + 1e-9)));
    for (qsizetype first = 0; first < std::max<qsizetype>(keys.size(), 1); first += perBand) {
        const QStringList bandKeys = keys.mid(first, perBand);
        QVector<ReportDocument::Column> band;
        band.append({cross.rowHeading, cross.rowWidth, ReportLayout::Align::Left});
        band.append({cross.totalHeading, cross.cellWidth, ReportLayout::Align::Right});
        for (const QString &key : bandKeys)
            band.append({ReportFormat::text(key, cross.columnFormat), cross.cellWidth,
                         ReportLayout::Align::Right});
        const int bandIndex = int(document.bands.size());
        document.bands.append(band);

        QVector<Line> lines;
        for (const Row &row : rows) {
            Line line;
            line.cells = {row.name, ReportFormat::amount(row.total, zero)};
            for (const QString &key : bandKeys) {
                const auto cell = row.cells.constFind(key);
                line.cells.append(cell == row.cells.constEnd() ? QString()
                                                               : ReportFormat::amount(*cell, zero));
            }
            lines.append(line);
        }
        if (rows.isEmpty()) {
            Line empty;
            empty.cells = {NoData};
            lines.append(empty);
        }
        Line total;
        total.kind = LineKind::Total;
        total.cells = {cross.totalRowLabel, ReportFormat::amount(grandTotal, zero)};
        for (const QString &key : bandKeys)
            total.cells.append(ReportFormat::amount(columnTotals[key], zero));
        lines.append(total);
        paginate(document, bandIndex, lines);
    }
}

} // namespace

ReportDocument ReportBuilder::build(const ReportLayout &layout, const QString &databaseFile,
                                    const QString &formula,
                                    const QMap<QString, QString> &parameters,
                                    const QDate &printDate)
{
    ReportDocument document;
    document.title = layout.title;
    document.subtitle = substitute(layout.subtitle, parameters);
    document.landscape = layout.landscape;
    document.fontSize = layout.fontSize;
    document.printDate = printDate;

    Reader reader(layout, databaseFile);
    const Source source = reader.source(layout.source);
    const SelectionFormula selection =
        SelectionFormula::parse(formula, source.name, source.columns);
    if (layout.cross)
        buildCross(document, layout, reader, source, selection);
    else
        buildList(document, layout, reader, source, selection);
    return document;
}
