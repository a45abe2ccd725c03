#include "ReportBuilder.h"

#include "CsvFile.h"
#include "NaturalOrder.h"
#include "ReportControl.h"
#include "ReportDatabase.h"
#include "ReportError.h"
#include "ReportFormat.h"
#include "SelectionFormula.h"
#include "TextFit.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace {

using Line = ReportDocument::Line;
using LineKind = ReportDocument::LineKind;
using Format = ReportLayout::Format;

QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

void checkCancelled(const ReportControl *control)
{
    if (control && control->cancelled.load(std::memory_order_relaxed))
        throw ReportError(QStringLiteral("帳票の作成を中止しました。"),
                          ReportError::Kind::Cancelled);
}

bool isNumber(Format format)
{
    return format == Format::Amount || format == Format::AmountZero;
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

Source readSource(ReportDatabase &db, const QString &name, const QString &layoutName)
{
    Source result;
    QSqlQuery query = db.run(db.engine().sourceQuery(), {name});
    if (!db.next(query))
        throw ReportError(QStringLiteral("データベースに表 %1 がありません（帳票「%2」）。")
                              .arg(name, layoutName));
    result.name = query.value(0).toString();
    result.isView = query.value(1).toString() == u"view";
    // Names that differ only in case: the first one's columns.
    do {
        if (query.value(0).toString() != result.name)
            break;
        result.columns.append(query.value(2).toString());
    } while (db.next(query));
    return result;
}

// A code table read once into memory, for code columns shown by name.
QHash<QString, QString> readLookup(ReportDatabase &db, const ReportLayout::Lookup &lookup,
                                   const QString &layoutName)
{
    const Source table = readSource(db, lookup.table, layoutName);
    const QString key = table.column(lookup.key, layoutName);
    const QString value = table.column(lookup.value, layoutName);
    QSqlQuery query = db.run(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid DESC")
                                 .arg(quoted(key), quoted(value), quoted(table.name)));
    QHash<QString, QString> names;
    // Read last to first so that, as in every look-up, the first row of a code wins.
    while (db.next(query))
        names.insert(query.value(0).toString(), query.value(1).toString());
    return names;
}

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

// A value as a table for export holds it: amounts plain, dates yyyy/MM/dd.
QString plain(const QVariant &value, Format format)
{
    switch (format) {
    case Format::Date:
        return CsvFile::date(value);
    case Format::Amount:
    case Format::AmountZero:
        return CsvFile::amount(value);
    case Format::Text:
        break;
    }
    return value.toString();
}

// Measures lines as they will be set: how many text lines each needs.
class Setter
{
public:
    explicit Setter(double fontSize) : m_plain(fontSize, false), m_bold(fontSize, true) {}

    const TextFit &fit(LineKind kind) const
    {
        return ReportDocument::isStrong(kind) ? m_bold : m_plain;
    }

    int height(const QVector<ReportDocument::Column> &columns, const Line &line) const
    {
        const TextFit &fitter = fit(line.kind);
        int lines = 1;
        for (const ReportDocument::Cell &cell : ReportDocument::cells(columns, line)) {
            const double room = cell.width - 2 * ReportDocument::Padding;
            lines = std::max(lines, fitter.fit(cell.text, room, cell.wrap).lines());
        }
        return lines;
    }

    // The width a text needs in its column, padding included. The rows of a page repeat many
    // texts (dates, banks, kinds): each is measured once.
    double need(const QString &text, bool bold) const
    {
        if (text.isEmpty())
            return 0;
        QHash<QString, double> &known = m_needs[bold ? 1 : 0];
        auto it = known.constFind(text);
        if (it == known.constEnd())
            it = known.insert(text,
                              (bold ? m_bold : m_plain).width(text) + 2 * ReportDocument::Padding);
        return *it;
    }

private:
    TextFit m_plain;
    TextFit m_bold;
    mutable QHash<QString, double> m_needs[2];
};

// Fills pages with lines as they come. A group header never ends a page; a subtotal stays with
// the line under it; a page that starts inside a group repeats its header with "（続き）".
class Paginator
{
public:
    Paginator(ReportDocument &document, int band, ReportControl *control)
        : m_document(document), m_band(band), m_capacity(document.linesPerPage()),
          m_control(control)
    {
        m_page.band = band;
    }

    void add(const Line &line, bool keepWithNext = false)
    {
        m_pending.append(line);
        if (!keepWithNext) {
            place();
            m_pending.clear();
        }
    }

    void finish()
    {
        if (!m_pending.isEmpty())
            place();
        m_pending.clear();
        if (!m_page.lines.isEmpty() || m_document.pageCount() == 0)
            flush();
    }

private:
    void place()
    {
        int height = 0;
        for (const Line &line : std::as_const(m_pending))
            height += line.height;
        const LineKind first = m_pending.first().kind;
        const bool continues = !m_group.isEmpty() && first != LineKind::GroupHeader &&
                               first != LineKind::Total && first != LineKind::Summary;
        if (m_used + height > m_capacity && !m_page.lines.isEmpty()) {
            flush();
            if (continues) {
                Line repeated;
                repeated.kind = LineKind::GroupHeader;
                repeated.cells = {m_group + QStringLiteral("（続き）")};
                m_page.lines.append(repeated);
                m_used += 1;
            }
        }
        for (const Line &line : std::as_const(m_pending)) {
            if (line.kind == LineKind::GroupHeader)
                m_group = line.cells.value(0);
            else if (line.kind == LineKind::Subtotal)
                m_group.clear();
            m_page.lines.append(line);
            m_used += line.height;
        }
    }

    void flush()
    {
        m_document.addPage(m_page);
        m_page.lines.clear();
        m_used = 0;
        if (m_control && m_control->pagesLaidOut)
            m_control->pagesLaidOut(m_document.pageCount());
    }

    ReportDocument &m_document;
    int m_band;
    int m_capacity;
    ReportControl *m_control;
    ReportDocument::Page m_page;
    QVector<Line> m_pending;
    int m_used = 0;
    QString m_group;
};

QString groupValue(const QVariant &value, bool byMonth)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return QStringLiteral("（なし）");
    if (byMonth && text.size() >= 7 && text[4] == u'-')
        return QStringLiteral("%1年%2月").arg(text.left(4)).arg(text.mid(5, 2).toInt());
    return ReportFormat::date(text);
}

// One record of a list, formatted.
struct Record
{
    QStringList cells;
    QVector<double> sums;
    QString group;      // what tells one group from the next
    QString groupLabel; // what its header and footer show
    bool partial = false;
};

class ListBuilder
{
public:
    ListBuilder(ReportDocument *document, const ReportLayout &layout, ReportDatabase &db,
                const Source &source, const SelectionFormula &selection, ReportControl *control)
        : m_document(document), m_layout(layout), m_db(db), m_source(source),
          m_selection(selection), m_control(control), m_setter(layout.fontSize),
          m_columnCount(layout.columns.size())
    {}

    void run()
    {
        prepare();
        // The first page's rows decide how the columns share the paper.
        QVector<Record> sample;
        const int sampleSize = m_document->linesPerPage();
        Record record;
        while (sample.size() < sampleSize && next(record))
            sample.append(record);
        m_document->addBand(columns(sample));
        m_band = m_document->band(0);

        Paginator pages(*m_document, 0, m_control);
        for (const Record &r : std::as_const(sample))
            add(pages, r);
        sample.clear();
        while (next(record))
            add(pages, record);
        closeGroup(pages);

        if (m_count == 0) {
            Line empty;
            empty.cells = {NoData};
            pages.add(empty);
        }
        if (m_layout.totalLabel) {
            Line line = sumLine(LineKind::Total, m_totals, m_layout.totalFormat);
            line.cells[0] = QString(*m_layout.totalLabel)
                                .replace(QStringLiteral("{count}"), ReportFormat::count(m_count));
            add(pages, line, m_layout.partial.has_value());
            if (m_layout.partial)
                add(pages, partialLine(m_partialTotals, m_partialCount));
        }
        summaries(pages);
        pages.finish();
    }

    void table(const ReportBuilder::TableRow &row)
    {
        prepare();
        QStringList cells;
        for (const ReportLayout::Column &column : m_layout.columns)
            cells.append(column.heading);
        row(cells);
        while (openNext()) {
            for (;;) {
                checkCancelled(m_control);
                if (!m_db.next(*m_query))
                    break;
                cells.clear();
                for (qsizetype c = 0; c < m_columnCount; ++c)
                    cells.append(plain(value(*m_query, c), m_layout.columns[c].format));
                row(cells);
            }
        }
        m_query.reset();
    }

private:
    // A column's value in the current row, a code shown by name looked up.
    QVariant value(const QSqlQuery &query, qsizetype c) const
    {
        const QVariant value = query.value(m_cellIndex[c]);
        if (!m_layout.columns[c].lookup)
            return value;
        const QString code = value.toString();
        return code.isEmpty() ? QString() : m_lookups[c].value(code, code);
    }

    int indexOf(const QString &field)
    {
        const QString column = m_source.column(field, m_layout.title);
        qsizetype i = m_selected.indexOf(column);
        if (i < 0) {
            m_selected.append(column);
            i = m_selected.size() - 1;
        }
        return int(i);
    }

    // Dates are stored as ISO text, whose order is already right; the engine keeps using its
    // index on them. Everything else sorts in the natural order.
    bool isDateField(const QString &field) const
    {
        if (m_layout.group && m_layout.group->byMonth &&
            m_layout.group->field.compare(field, Qt::CaseInsensitive) == 0)
            return true;
        for (const ReportLayout::Column &column : m_layout.columns) {
            if (column.format == Format::Date &&
                column.field.compare(field, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // What every statement of the list shares: the columns, the order, the bound values; and,
    // for a group by a code table, the groups in the order of their names.
    void prepare()
    {
        for (const ReportLayout::Column &column : m_layout.columns) {
            m_cellIndex.append(indexOf(column.field));
            m_lookups.append(column.lookup ? readLookup(m_db, *column.lookup, m_layout.title)
                                           : QHash<QString, QString>());
            m_anySum = m_anySum || column.sum;
        }
        m_groupIndex = m_layout.group ? indexOf(m_layout.group->field) : -1;
        QStringList order;
        for (const QString &field : m_layout.orderBy)
            order.append(m_db.orderTerm(quoted(m_source.column(field, m_layout.title)),
                                        !isDateField(field)));
        // Equal keys keep the order of the table, as a report engine reading it would.
        if (!m_source.isView)
            order.append(QStringLiteral("rowid"));
        QStringList list;
        for (const QString &column : std::as_const(m_selected))
            list.append(quoted(column));
        QVariantList values;
        if (m_layout.partial) {
            const SelectionFormula partial =
                SelectionFormula::parse(m_layout.partial->where, m_source.name, m_source.columns);
            list.append(QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(partial.sql()));
            values = partial.values();
        }
        values.append(m_selection.values());
        m_columnList = list.join(u',');
        m_order = order;
        m_values = values;
        m_groupSums.fill(0.0, m_columnCount);
        m_totals.fill(0.0, m_columnCount);
        m_partialSums.fill(0.0, m_columnCount);
        m_partialTotals.fill(0.0, m_columnCount);
        if (m_layout.group && m_layout.group->lookup)
            readGroups();
    }

    // The codes of the group's code table, the first row of a code winning, in the natural
    // order of their names.
    void readGroups()
    {
        const ReportLayout::Lookup &lookup = *m_layout.group->lookup;
        const Source table = readSource(m_db, lookup.table, m_layout.title);
        const QString key = table.column(lookup.key, m_layout.title);
        const QString value = table.column(lookup.value, m_layout.title);
        m_groupTable = table.name;
        m_groupKey = key;
        QSqlQuery query =
            m_db.run(QStringLiteral("SELECT %1, %2 FROM %3%4")
                         .arg(quoted(key), quoted(value), quoted(table.name),
                              table.isView ? QString() : QStringLiteral(" ORDER BY rowid")));
        QSet<QString> seen;
        while (m_db.next(query)) {
            if (query.value(0).isNull())
                continue;
            const QString code = query.value(0).toString();
            if (seen.contains(code))
                continue;
            seen.insert(code);
            m_groups.append({code, query.value(1).toString()});
        }
        std::stable_sort(m_groups.begin(), m_groups.end(),
                         [](const QPair<QString, QString> &a, const QPair<QString, QString> &b) {
                             const int byName = NaturalOrder::compare(a.second, b.second);
                             return byName != 0 ? byName < 0
                                                : NaturalOrder::compare(a.first, b.first) < 0;
                         });
    }

    // Opens the next statement of the list: the whole selection at once or, grouped by a code
    // table, one group after another and then the rows whose code the table lacks. False when
    // every statement has been read.
    bool openNext()
    {
        const bool byTable = m_layout.group && m_layout.group->lookup;
        if (m_part > (byTable ? m_groups.size() : 0))
            return false;
        QStringList order = m_order;
        QVariantList values = m_values;
        QString more;
        m_partGroup.reset();
        if (byTable) {
            const QString field = quoted(m_source.column(m_layout.group->field, m_layout.title));
            if (m_part < m_groups.size()) {
                m_partGroup = m_groups.at(m_part);
                more = field + QStringLiteral(" = ?");
                values.append(m_partGroup->first);
            } else {
                more = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 l WHERE l.%2 = %3.%4)")
                           .arg(quoted(m_groupTable), quoted(m_groupKey), quoted(m_source.name),
                                field);
                order.prepend(m_db.orderTerm(field, true));
            }
        }
        ++m_part;
        const QString orderBy =
            order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order.join(u',');
        m_query = std::make_unique<QSqlQuery>(m_db.run(
            QStringLiteral("SELECT %1 FROM %2%3%4")
                .arg(m_columnList, quoted(m_source.name), where(m_selection, more), orderBy),
            values));
        return true;
    }

    bool next(Record &record)
    {
        for (;;) {
            if (m_query && read(*m_query, record))
                return true;
            m_query.reset();
            if (!openNext())
                return false;
        }
    }

    bool read(QSqlQuery &query, Record &record)
    {
        checkCancelled(m_control);
        if (!m_db.next(query))
            return false;
        record.cells.clear();
        record.sums.fill(0.0, m_columnCount);
        for (qsizetype c = 0; c < m_columnCount; ++c) {
            const ReportLayout::Column &column = m_layout.columns[c];
            const QVariant value = this->value(query, c);
            if (column.sum)
                record.sums[c] = ReportFormat::number(value).value_or(0.0);
            record.cells.append(ReportFormat::text(value, column.format));
        }
        if (m_partGroup) {
            record.group = m_partGroup->first;
            record.groupLabel = m_partGroup->second;
        } else if (m_layout.group && m_layout.group->lookup) {
            // A code the table lacks: shown as it is, apart from every code the table has.
            const QString code = query.value(m_groupIndex).toString();
            record.group = QChar(u'\x01') + code;
            record.groupLabel = code.isEmpty() ? QStringLiteral("（なし）") : code;
        } else if (m_groupIndex >= 0) {
            record.group = groupValue(query.value(m_groupIndex), m_layout.group->byMonth);
            record.groupLabel = record.group;
        }
        record.partial = m_layout.partial && query.value(int(m_selected.size())).toInt() == 1;
        return true;
    }

    QVector<ReportDocument::Column> columns(const QVector<Record> &sample) const
    {
        QVector<double> layoutWidths;
        QVector<double> content;
        for (qsizetype c = 0; c < m_columnCount; ++c) {
            const ReportLayout::Column &column = m_layout.columns[c];
            layoutWidths.append(column.width);
            double need = m_setter.need(column.heading, true);
            double sum = 0;
            for (const Record &record : sample) {
                need = std::max(need, m_setter.need(record.cells[c], false));
                sum += std::abs(record.sums[c]);
            }
            // Subtotals and totals are set in bold and grow with the book: room for a thousand
            // times what the first page adds up to.
            if (column.sum)
                need = std::max(need, m_setter.need(ReportFormat::amount(sum * 1000, true), true));
            content.append(std::max(need, 4.0));
        }
        const QVector<double> widths = ReportBuilder::shareWidths(
            layoutWidths, content, m_document->pageWidth() - 2 * ReportDocument::Margin);
        QVector<ReportDocument::Column> band;
        for (qsizetype c = 0; c < m_columnCount; ++c) {
            const ReportLayout::Column &column = m_layout.columns[c];
            band.append({column.heading, widths[c], column.align,
                         !isNumber(column.format) && column.format != Format::Date});
        }
        return band;
    }

    void add(Paginator &pages, Line line, bool keepWithNext = false)
    {
        line.height = m_setter.height(m_band, line);
        pages.add(line, keepWithNext);
    }

    void add(Paginator &pages, const Record &record)
    {
        if (m_groupIndex >= 0 && (!m_inGroup || record.group != m_group)) {
            closeGroup(pages);
            m_group = record.group;
            m_groupLabel = record.groupLabel;
            m_inGroup = true;
            Line header;
            header.kind = LineKind::GroupHeader;
            header.cells = {
                QString(m_layout.group->header).replace(QStringLiteral("{value}"), m_groupLabel)};
            add(pages, header, true);
        }
        Line line;
        line.cells = record.cells;
        add(pages, line);
        for (qsizetype c = 0; c < m_columnCount; ++c) {
            m_groupSums[c] += record.sums[c];
            m_totals[c] += record.sums[c];
            if (record.partial) {
                m_partialSums[c] += record.sums[c];
                m_partialTotals[c] += record.sums[c];
            }
        }
        ++m_count;
        ++m_groupCount;
        if (record.partial) {
            ++m_partialCount;
            ++m_partialGroupCount;
        }
    }

    // A subtotal or total line: the sums under the summed columns, the rest empty.
    Line sumLine(LineKind kind, const QVector<double> &sums,
                 std::optional<Format> format = std::nullopt) const
    {
        Line line;
        line.kind = kind;
        for (qsizetype c = 0; c < m_columnCount; ++c) {
            const ReportLayout::Column &column = m_layout.columns[c];
            const Format shown = format.value_or(column.format);
            line.cells.append(column.sum
                                  ? ReportFormat::amount(sums[c], shown == Format::AmountZero)
                                  : QString());
        }
        return line;
    }

    Line partialLine(const QVector<double> &sums, qint64 count) const
    {
        // No rule above it: it belongs to the subtotal or total it follows.
        Line line = sumLine(LineKind::Summary, sums, m_layout.partial->format);
        line.cells[0] = QString(m_layout.partial->label)
                            .replace(QStringLiteral("{count}"), ReportFormat::count(count));
        return line;
    }

    void closeGroup(Paginator &pages)
    {
        if (!m_inGroup || m_layout.group->footer.isEmpty())
            return;
        Line line = sumLine(LineKind::Subtotal, m_groupSums);
        line.cells[0] = QString(m_layout.group->footer)
                            .replace(QStringLiteral("{value}"), m_groupLabel)
                            .replace(QStringLiteral("{count}"), ReportFormat::count(m_groupCount));
        if (m_anySum || !line.cells[0].isEmpty()) {
            add(pages, line, m_layout.partial.has_value());
            if (m_layout.partial)
                add(pages, partialLine(m_partialSums, m_partialGroupCount));
        }
        m_groupSums.fill(0.0);
        m_partialSums.fill(0.0);
        m_groupCount = 0;
        m_partialGroupCount = 0;
        m_inGroup = false;
    }

    // Closing sums: each over the selection narrowed by its own formula.
    void summaries(Paginator &pages)
    {
        double summed = 0;
        for (const ReportLayout::Summary &summary : m_layout.summaries) {
            checkCancelled(m_control);
            const QString field = m_source.column(summary.field, m_layout.title);
            double value = 0;
            if (summary.remainder) {
                QSqlQuery all =
                    m_db.run(QStringLiteral("SELECT SUM(%1) FROM %2%3")
                                 .arg(quoted(field), quoted(m_source.name), where(m_selection)),
                             m_selection.values());
                value = (m_db.next(all) ? all.value(0).toDouble() : 0) - summed;
            } else {
                const SelectionFormula narrow =
                    SelectionFormula::parse(summary.where, m_source.name, m_source.columns);
                QVariantList values = m_selection.values();
                values.append(narrow.values());
                QSqlQuery sum = m_db.run(QStringLiteral("SELECT SUM(%1) FROM %2%3")
                                             .arg(quoted(field), quoted(m_source.name),
                                                  where(m_selection, narrow.sql())),
                                         values);
                value = m_db.next(sum) ? sum.value(0).toDouble() : 0;
            }
            summed += value;
            Line line;
            line.kind = LineKind::Summary;
            for (qsizetype c = 0; c < m_columnCount; ++c)
                line.cells.append(QString());
            qsizetype target = m_columnCount - 1;
            for (qsizetype c = 0; c < m_columnCount; ++c) {
                if (m_layout.columns[c].field.compare(summary.field, Qt::CaseInsensitive) == 0) {
                    target = c;
                    break;
                }
            }
            line.cells[0] = summary.label;
            line.cells[target] = ReportFormat::amount(value, summary.format == Format::AmountZero);
            add(pages, line);
        }
    }

    ReportDocument *m_document; // none when read as a table
    const ReportLayout &m_layout;
    ReportDatabase &m_db;
    const Source &m_source;
    const SelectionFormula &m_selection;
    ReportControl *m_control;
    Setter m_setter;
    const qsizetype m_columnCount;
    QVector<ReportDocument::Column> m_band;

    QStringList m_selected;
    QVector<int> m_cellIndex;
    QVector<QHash<QString, QString>> m_lookups;
    int m_groupIndex = -1;
    bool m_anySum = false;
    QString m_columnList;
    QStringList m_order;
    QVariantList m_values;

    // The statements read one after another, and the group by a code table.
    std::unique_ptr<QSqlQuery> m_query;
    qsizetype m_part = 0;
    QVector<QPair<QString, QString>> m_groups; // code, name
    std::optional<QPair<QString, QString>> m_partGroup;
    QString m_groupTable;
    QString m_groupKey;

    QString m_group;
    QString m_groupLabel;
    bool m_inGroup = false;
    qint64 m_count = 0;
    qint64 m_groupCount = 0;
    qint64 m_partialCount = 0;
    qint64 m_partialGroupCount = 0;
    QVector<double> m_groupSums;
    QVector<double> m_totals;
    QVector<double> m_partialSums;
    QVector<double> m_partialTotals;
};

// A cross table's cells: one row per payee in the natural order of their names, the date
// columns collected and ordered as they sort.
struct CrossTable
{
    struct Row
    {
        QString name;
        QHash<QString, double> cells;
        double total = 0;
    };
    QVector<Row> rows;
    std::map<QString, double> columnTotals;
    double grandTotal = 0;
    QStringList keys;
};

CrossTable readCross(const ReportLayout &layout, ReportDatabase &db, const Source &source,
                     const SelectionFormula &selection, ReportControl *control)
{
    const ReportLayout::Cross &cross = *layout.cross;
    const QString rowField = source.column(cross.rowField, layout.title);
    const QString columnField = source.column(cross.columnField, layout.title);
    const QString valueField = source.column(cross.valueField, layout.title);
    QSqlQuery query = db.run(
        QStringLiteral("SELECT %1, %2, SUM(%3) FROM %4%5 GROUP BY %1, %2 ORDER BY %6, %2")
            .arg(quoted(rowField), quoted(columnField), quoted(valueField), quoted(source.name),
                 where(selection), db.orderTerm(quoted(rowField), true)),
        selection.values());

    CrossTable table;
    while (db.next(query)) {
        checkCancelled(control);
        const QString name = query.value(0).toString();
        const QString key = query.value(1).toString();
        const double value = query.value(2).toDouble();
        if (table.rows.isEmpty() || table.rows.last().name != name)
            table.rows.append(CrossTable::Row{name, {}, 0});
        table.rows.last().cells[key] += value;
        table.rows.last().total += value;
        table.columnTotals[key] += value;
        table.grandTotal += value;
    }
    for (const auto &entry : table.columnTotals)
        table.keys.append(entry.first);
    return table;
}

void buildCross(ReportDocument &document, const ReportLayout &layout, ReportDatabase &db,
                const Source &source, const SelectionFormula &selection, ReportControl *control)
{
    const ReportLayout::Cross &cross = *layout.cross;
    const CrossTable table = readCross(layout, db, source, selection, control);
    const QVector<CrossTable::Row> &rows = table.rows;
    const QStringList &keys = table.keys;
    std::map<QString, double> columnTotals = table.columnTotals;
    const double grandTotal = table.grandTotal;

    // The payee column as wide as the longest name needs, within reason; the amount columns as
    // wide as the largest amount.
    const Setter setter(document.fontSize);
    const bool zero = cross.valueFormat == Format::AmountZero;
    const double paper = document.pageWidth() - 2 * ReportDocument::Margin;
    double rowWidth = cross.rowWidth;
    for (const CrossTable::Row &row : std::as_const(rows))
        rowWidth = std::max(rowWidth, std::min(setter.need(row.name, false), paper * 0.4));
    double cellWidth =
        std::max(cross.cellWidth, setter.need(ReportFormat::amount(grandTotal, zero), true));

    const double room = paper - rowWidth - cellWidth;
    const int perBand = std::max(1, int(std::floor(room / cellWidth + 1e-9)));
    for (qsizetype first = 0; first < std::max<qsizetype>(keys.size(), 1); first += perBand) {
        const QStringList bandKeys = keys.mid(first, perBand);
        QVector<ReportDocument::Column> band;
        band.append({cross.rowHeading, rowWidth, ReportLayout::Align::Left, true});
        band.append({cross.totalHeading, cellWidth, ReportLayout::Align::Right, false});
        for (const QString &key : bandKeys)
            band.append({ReportFormat::text(key, cross.columnFormat), cellWidth,
                         ReportLayout::Align::Right, false});
        const int bandIndex = document.bandCount();
        document.addBand(band);

        Paginator pages(document, bandIndex, control);
        auto add = [&](Line line) {
            line.height = setter.height(band, line);
            pages.add(line);
        };
        for (const CrossTable::Row &row : std::as_const(rows)) {
            checkCancelled(control);
            Line line;
            line.cells = {row.name, ReportFormat::amount(row.total, zero)};
            for (const QString &key : bandKeys) {
                const auto cell = row.cells.constFind(key);
                line.cells.append(cell == row.cells.constEnd() ? QString()
                                                               : ReportFormat::amount(*cell, zero));
            }
            add(line);
        }
        if (rows.isEmpty()) {
            Line empty;
            empty.cells = {NoData};
            add(empty);
        }
        Line total;
        total.kind = LineKind::Total;
        total.cells = {cross.totalRowLabel, ReportFormat::amount(grandTotal, zero)};
        for (const QString &key : bandKeys)
            total.cells.append(ReportFormat::amount(columnTotals[key], zero));
        add(total);
        pages.finish();
    }
}

void tableCross(const ReportLayout &layout, ReportDatabase &db, const Source &source,
                const SelectionFormula &selection, const ReportBuilder::TableRow &row,
                ReportControl *control)
{
    const ReportLayout::Cross &cross = *layout.cross;
    const CrossTable table = readCross(layout, db, source, selection, control);
    QStringList cells{cross.rowHeading, cross.totalHeading};
    for (const QString &key : table.keys)
        cells.append(plain(key, cross.columnFormat));
    row(cells);
    for (const CrossTable::Row &payee : table.rows) {
        checkCancelled(control);
        cells = {payee.name, CsvFile::amount(payee.total)};
        for (const QString &key : table.keys) {
            const auto cell = payee.cells.constFind(key);
            cells.append(cell == payee.cells.constEnd() ? QString() : CsvFile::amount(*cell));
        }
        row(cells);
    }
}

} // namespace

QVector<double> ReportBuilder::shareWidths(const QVector<double> &layoutWidths,
                                           const QVector<double> &contentWidths, double paperWidth)
{
    const qsizetype n = layoutWidths.size();
    double layout = 0;
    double content = 0;
    for (qsizetype i = 0; i < n; ++i) {
        layout += layoutWidths[i];
        content += contentWidths[i];
    }
    layout = std::min(layout, paperWidth);
    QVector<double> widths = contentWidths;
    if (content <= layout) {
        double weight = 0;
        for (double w : layoutWidths)
            weight += w;
        for (qsizetype i = 0; i < n; ++i)
            widths[i] += (layout - content) * (weight > 0 ? layoutWidths[i] / weight : 1.0 / n);
    } else if (content > paperWidth) {
        // The widest columns give way, down to one common width, until the table fits.
        double low = 0;
        double high = *std::max_element(contentWidths.begin(), contentWidths.end());
        for (int step = 0; step < 60; ++step) {
            const double cap = (low + high) / 2;
            double sum = 0;
            for (double w : contentWidths)
                sum += std::min(w, cap);
            (sum > paperWidth ? high : low) = cap;
        }
        for (double &w : widths)
            w = std::min(w, low);
    }
    return widths;
}

void ReportBuilder::build(ReportDocument &target, const ReportLayout &layout,
                          ReportDatabase &database, const QString &formula,
                          const QMap<QString, QString> &parameters, const QDate &printDate,
                          ReportControl *control)
{
    target.title = layout.title;
    target.subtitle = substitute(layout.subtitle, parameters);
    target.landscape = layout.landscape;
    target.fontSize = layout.fontSize;
    target.printDate = printDate;

    const Source source = readSource(database, layout.source, layout.title);
    const SelectionFormula selection =
        SelectionFormula::parse(formula, source.name, source.columns);
    if (layout.cross) {
        buildCross(target, layout, database, source, selection, control);
    } else {
        ListBuilder list(&target, layout, database, source, selection, control);
        list.run();
    }
    target.finish();
}

void ReportBuilder::table(const ReportLayout &layout, ReportDatabase &database,
                          const QString &formula, const TableRow &row, ReportControl *control)
{
    const Source source = readSource(database, layout.source, layout.title);
    const SelectionFormula selection =
        SelectionFormula::parse(formula, source.name, source.columns);
    if (layout.cross) {
        tableCross(layout, database, source, selection, row, control);
    } else {
        ListBuilder list(nullptr, layout, database, source, selection, control);
        list.table(row);
    }
}
