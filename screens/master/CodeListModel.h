#pragma once

#include "SortableModel.h"

#include <QString>
#include <QVector>

// The list of a code table on the maintenance screens: one line per row, the code as the
// line's text and the name in the second column, in the order the table yields them; where the
// table carries a mark (the note kinds' electronic mark), a third column shows it. The rows
// arrive in one batch, so a list of ten thousand banks fills without a repaint per row. A click
// on a heading sorts the lines by that column (codes and names as a reader counts).
class CodeListModel : public SortableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Code,
        Name,
        Mark,
        ColumnCount
    };

    struct Row
    {
        QString code;
        QString name;
        bool marked = false;
    };

    explicit CodeListModel(QObject *parent = nullptr);

    // Replaces every line at once. With a mark heading the list has the mark column, which
    // shows "○" on marked lines.
    void setRows(QVector<Row> rows, const QString &markHeading = {});
    bool hasMarks() const { return !m_markHeading.isEmpty(); }
    void clear();
    // The rows in the order the table yielded them.
    const QVector<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

protected:
    QVariant sortValue(int loadedRow, int column) const override;

private:
    QVector<Row> m_rows;
    QString m_markHeading;
};
