#include "CodeListModel.h"

CodeListModel::CodeListModel(QObject *parent) : SortableModel(parent) {}

void CodeListModel::setRows(QVector<Row> rows, const QString &markHeading)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_markHeading = markHeading;
    rowsLoaded(int(m_rows.size()));
    endResetModel();
}

void CodeListModel::clear()
{
    setRows({});
}

int CodeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CodeListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : hasMarks() ? ColumnCount : Mark;
}

QVariant CodeListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == Mark)
        return int(Qt::AlignCenter);
    // The cells show the values they sort by.
    if (role != ValueRole && role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return sortValue(loadedRow(index.row()), index.column());
}

QVariant CodeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Code:
        return QStringLiteral("コード");
    case Name:
        return QStringLiteral("区分名");
    case Mark:
        return hasMarks() ? QVariant(m_markHeading) : QVariant();
    default:
        return {};
    }
}

QVariant CodeListModel::sortValue(int loadedRow, int column) const
{
    const Row &row = m_rows.at(loadedRow);
    switch (column) {
    case Code:
        return row.code;
    case Name:
        return row.name;
    default:
        return row.marked ? QStringLiteral("○") : QString();
    }
}
