#include "SortableModel.h"

#include "NaturalOrder.h"

#include <QDate>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <numeric>

void SortableModel::sort(int column, Qt::SortOrder order)
{
    if (column >= columnCount())
        return;
    m_column = column;
    m_order = order;
    const int count = int(m_rows.size());
    QVector<int> rows = sorted(count);
    if (rows == m_rows)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Selection and the current row follow their rows to the new places.
    QVector<int> position(count);
    for (int r = 0; r < count; ++r)
        position[rows[r]] = r;
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from) {
        to.append(index.row() < count ? this->index(position[m_rows[index.row()]], index.column())
                                      : index);
    }
    m_rows = std::move(rows);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

CsvFile::Kind SortableModel::columnKind(int) const
{
    return CsvFile::Kind::Text;
}

QVector<CsvFile::Kind> SortableModel::columnKinds() const
{
    QVector<CsvFile::Kind> kinds;
    for (int column = 0; column < columnCount(); ++column)
        kinds.append(columnKind(column));
    return kinds;
}

bool SortableModel::isEmpty(const QVariant &value, CsvFile::Kind kind)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (kind) {
    case CsvFile::Kind::Amount:
        return value.typeId() == QMetaType::Double && std::isnan(value.toDouble());
    case CsvFile::Kind::Date:
    case CsvFile::Kind::PaidDate:
        return value.typeId() == QMetaType::QDate ? !value.toDate().isValid()
                                                  : value.toString().isEmpty();
    case CsvFile::Kind::Text:
        break;
    }
    return value.toString().isEmpty();
}

int SortableModel::compare(const QVariant &a, const QVariant &b, CsvFile::Kind kind)
{
    switch (kind) {
    case CsvFile::Kind::Amount: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case CsvFile::Kind::Date:
    case CsvFile::Kind::PaidDate:
        if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
            const QDate x = a.toDate();
            const QDate y = b.toDate();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        // Stored dates (yyyy-mm-dd) and shown ones (yyyy/mm/dd) sort as their texts.
        return QString::compare(a.toString(), b.toString());
    case CsvFile::Kind::Text:
        break;
    }
    return NaturalOrder::compare(a.toString(), b.toString());
}

QVector<int> SortableModel::order(const QVector<QVariant> &values, CsvFile::Kind kind,
                                  Qt::SortOrder order)
{
    QVector<int> rows(values.size());
    std::iota(rows.begin(), rows.end(), 0);
    QVector<bool> empty(values.size());
    for (int r = 0; r < values.size(); ++r)
        empty[r] = isEmpty(values[r], kind);
    const bool descending = order == Qt::DescendingOrder;
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        if (empty[a] || empty[b])
            return !empty[a] && empty[b];
        const int c = compare(values[a], values[b], kind);
        return descending ? c > 0 : c < 0;
    });
    return rows;
}

QVector<int> SortableModel::sorted(int count) const
{
    if (m_column < 0) {
        QVector<int> rows(count);
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    QVector<QVariant> values(count);
    for (int r = 0; r < count; ++r)
        values[r] = sortValue(r, m_column);
    return order(values, columnKind(m_column), m_order);
}

void SortableModel::rowsLoaded(int count)
{
    m_rows = sorted(count);
}

void SortableModel::sortByHeadings(QAbstractItemView *view)
{
    auto *tree = qobject_cast<QTreeView *>(view);
    auto *table = qobject_cast<QTableView *>(view);
    QHeaderView *header = tree ? tree->header() : table ? table->horizontalHeader() : nullptr;
    if (!header)
        return;
    // No indicator: enabling sorting then leaves the rows as they are.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    if (tree)
        tree->setSortingEnabled(true);
    else
        table->setSortingEnabled(true);
}
