#pragma once

#include "CsvFile.h"

#include <QAbstractTableModel>
#include <QVariant>
#include <QVector>

#include <functional>

class QAbstractItemView;

// A list whose rows sort by a click on a heading, a second click reversing. Each column has
// a kind: names and codes sort as a reader counts (第2 before 第10), amounts as numbers,
// dates as dates. Empty values go last in either direction, and rows of equal value keep
// the order they were read in, so that a reversal turns round only what differs. Rows after
// the sortable ones (a total row) stay last. Column -1 is the order the rows were read in.
class SortableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A cell's value as its column's kind compares it and as CSV writes it: a text, a number
    // or a date; null for none.
    static constexpr int ValueRole = Qt::UserRole + 0x100;

    using QAbstractTableModel::QAbstractTableModel;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_column; }
    Qt::SortOrder sortOrder() const { return m_order; }

    // The kind of a column (text unless a model says otherwise), and of every column.
    virtual CsvFile::Kind columnKind(int column) const;
    QVector<CsvFile::Kind> columnKinds() const;

    // The positions 0..count-1 in the order of their values.
    static QVector<int> order(const QVector<QVariant> &values, CsvFile::Kind kind,
                              Qt::SortOrder order);
    // Negative, zero or positive as a sorts before, with or after b (neither empty).
    static int compare(const QVariant &a, const QVariant &b, CsvFile::Kind kind);
    static bool isEmpty(const QVariant &value, CsvFile::Kind kind);

    // Lets the view's headings sort its model, with the indicator on the heading clicked; the
    // rows stay in their own order until the first click.
    static void sortByHeadings(QAbstractItemView *view);

protected:
    // Between beginResetModel() and endResetModel(): the model now holds count sortable rows,
    // in the order they were read; the last sort asked for applies to them.
    void rowsLoaded(int count);
    // Where a row shown at a position is kept in the model's own storage.
    int loadedRow(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : row; }
    // The value a kept row has in a column (see ValueRole).
    virtual QVariant sortValue(int loadedRow, int column) const = 0;

private:
    QVector<int> sorted(int count) const;

    QVector<int> m_rows;
    int m_column = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
