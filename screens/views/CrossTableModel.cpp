#include "CrossTableModel.h"

#include "DayKey.h"
#include "Formats.h"
#include "ViewQuery.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr int FixedColumns = 2;
} // namespace

CrossTableModel::CrossTableModel(QObject *parent) : SortableModel(parent) {}

QString CrossTableModel::statement(bool byCategory)
{
    // A category of no value is found by the empty text as well as by a field left empty.
    return QStringLiteral("SELECT ClName, TKDate, Sum(TKingaku) FROM QRYKivora"
                          " WHERE TKDate >= ?%1 GROUP BY ClName, TKDate"
                          " ORDER BY ClName COLLATE kivora_natural, TKDate")
        .arg(byCategory ? QStringLiteral(" AND (TKeiri = ? OR (? = '' AND TKeiri IS NULL))")
                        : QString());
}

QVariantList CrossTableModel::values(const QDate &start, const std::optional<QString> &keiri)
{
    QVariantList values{start.toString(Qt::ISODate)};
    if (keiri)
        values << *keiri << *keiri;
    return values;
}

void CrossTableModel::load(const Connection &connection, const QDate &start,
                           const std::optional<QString> &keiri)
{
    setTable(read(connection, start, keiri));
}

void CrossTableModel::setTable(Table table)
{
    beginResetModel();
    m_table = std::move(table);
    rowsLoaded(int(m_table.rows.size()));
    endResetModel();
}

CrossTableModel::Table CrossTableModel::read(const Connection &connection, const QDate &start,
                                             const std::optional<QString> &keiri)
{
    struct Group
    {
        int row;
        int day;
        double sum;
    };
    QStringList names;
    QVector<Group> groups;
    QHash<int, int> dayIndex; // DayKey -> position in days
    QVector<int> days;
    QVector<double> subtotals;
    ViewQuery::forEachRow(
        connection, statement(keiri.has_value()), values(start, keiri), [&](const QSqlQuery &q) {
            // Rows come grouped by payee name: a new name starts a new row.
            const QString name = q.value(0).toString();
            if (names.isEmpty() || names.constLast() != name) {
                names.append(name);
                subtotals.append(0);
            }
            const QVariant sum = q.value(2);
            if (sum.isNull()) // a day whose notes hold no amount shows an empty cell
                return true;
            const int day = DayKey::fromStored(q.value(1));
            auto it = dayIndex.constFind(day);
            if (it == dayIndex.constEnd()) {
                it = dayIndex.insert(day, int(days.size()));
                days.append(day);
            }
            groups.append({int(names.size() - 1), *it, sum.toDouble()});
            subtotals.last() += sum.toDouble();
            return true;
        });

    // Day columns in ascending order; each row's cells follow them.
    QVector<int> order(days.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return days[a] < days[b]; });
    QVector<int> columnOf(days.size());
    QStringList headings;
    headings.reserve(days.size());
    for (int c = 0; c < order.size(); ++c) {
        columnOf[order[c]] = c;
        headings.append(DayKey::text(days[order[c]]));
    }
    QVector<Row> rows(names.size());
    double largestSubtotal = 0;
    double largestCell = 0;
    for (int r = 0; r < rows.size(); ++r) {
        rows[r].subtotal = subtotals[r];
        largestSubtotal = std::max(largestSubtotal, std::fabs(subtotals[r]));
    }
    for (const Group &g : std::as_const(groups))
        rows[g.row].cells.append({columnOf[g.day], g.sum});
    for (Row &row : rows) {
        std::sort(row.cells.begin(), row.cells.end(),
                  [](const Cell &a, const Cell &b) { return a.column < b.column; });
        // Two stored texts of one day (one with a time part) share their day's cell.
        QVector<Cell> merged;
        for (const Cell &c : std::as_const(row.cells)) {
            if (!merged.isEmpty() && merged.last().column == c.column)
                merged.last().sum += c.sum;
            else
                merged.append(c);
        }
        for (const Cell &c : std::as_const(merged))
            largestCell = std::max(largestCell, std::fabs(c.sum));
        row.cells = std::move(merged);
    }

    Table table;
    table.names = std::move(names);
    table.rows = std::move(rows);
    table.days = std::move(headings);
    table.largestSubtotal = largestSubtotal;
    table.largestCell = largestCell;
    return table;
}

QString CrossTableModel::heading(int column) const
{
    if (column == 0)
        return QStringLiteral("振出先");
    if (column == 1)
        return QStringLiteral("小計");
    const int day = column - FixedColumns;
    return day >= 0 && day < m_table.days.size() ? m_table.days.at(day) : QString();
}

std::optional<double> CrossTableModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_table.rows.size())
        return std::nullopt;
    return loadedCell(loadedRow(row), column);
}

std::optional<double> CrossTableModel::loadedCell(int loadedRow, int column) const
{
    const int day = column - FixedColumns;
    if (day < 0 || day >= m_table.days.size())
        return std::nullopt;
    const QVector<Cell> &cells = m_table.rows.at(loadedRow).cells;
    const auto it = std::lower_bound(cells.cbegin(), cells.cend(), day,
                                     [](const Cell &c, int d) { return c.column < d; });
    if (it == cells.cend() || it->column != day)
        return std::nullopt;
    return it->sum;
}

double CrossTableModel::subtotal(int row) const
{
    return row >= 0 && row < m_table.rows.size() ? m_table.rows.at(loadedRow(row)).subtotal : 0;
}

CsvFile::Kind CrossTableModel::columnKind(int column) const
{
    return column == 0 ? CsvFile::Kind::Text : CsvFile::Kind::Amount;
}

QVariant CrossTableModel::sortValue(int loadedRow, int column) const
{
    if (column == 0)
        return m_table.names.at(loadedRow);
    if (column == 1)
        return m_table.rows.at(loadedRow).subtotal;
    const std::optional<double> sum = loadedCell(loadedRow, column);
    return sum ? QVariant(*sum) : QVariant();
}

QString CrossTableModel::text(int row, int column) const
{
    if (row < 0 || row >= m_table.rows.size())
        return QString();
    if (column == 0)
        return m_table.names.at(loadedRow(row));
    if (column == 1)
        return Formats::format(subtotal(row), QStringLiteral("##,##0"));
    const std::optional<double> sum = cell(row, column);
    return sum ? Formats::format(*sum, QStringLiteral("##,##0")) : QString();
}

int CrossTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int CrossTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FixedColumns + int(m_table.days.size());
}

QVariant CrossTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == ValueRole)
        return sortValue(loadedRow(index.row()), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                                       : Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant CrossTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return heading(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                                : Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}
