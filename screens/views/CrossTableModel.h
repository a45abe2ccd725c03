#pragma once

#include "SortableModel.h"

#include <QDate>
#include <QStringList>
#include <QVector>

#include <optional>

class Connection;

// The payee-by-date cross table: one row per payee name, column 0 the name, column 1 the
// payee's subtotal, then one column per settlement day (ascending) holding that payee's sum
// for the day, empty where it has none. Made from one grouped query (payee, day, sum); the
// cells are kept per row, so a wide table over many days costs only the cells that exist.
// Rows come in the payees' order; a click on a heading sorts them by name or by an amount.
class CrossTableModel : public SortableModel
{
    Q_OBJECT

public:
    explicit CrossTableModel(QObject *parent = nullptr);

    // The grouped statement behind the table, with its bound values: notes due on or after
    // start, of one accounting category when keiri is given (matched exactly as text).
    static QString statement(bool byCategory);
    static QVariantList values(const QDate &start, const std::optional<QString> &keiri);

    struct Cell
    {
        int column; // index into days
        double sum;
    };
    struct Row
    {
        double subtotal = 0;
        QVector<Cell> cells; // ascending by column
    };
    // What the table shows, read apart from the model so that the read can run on a thread
    // of its own.
    struct Table
    {
        QStringList names;
        QVector<Row> rows;
        QStringList days; // headings of the day columns
        double largestSubtotal = 0;
        double largestCell = 0;
    };

    // Reads a table; throws DatabaseError.
    static Table read(const Connection &connection, const QDate &start,
                      const std::optional<QString> &keiri);
    void setTable(Table table);
    // Replaces the table; on a DatabaseError the table stays as it was.
    void load(const Connection &connection, const QDate &start,
              const std::optional<QString> &keiri);

    int payeeCount() const { return int(m_table.names.size()); }
    int dayCount() const { return int(m_table.days.size()); }
    // What a cell shows ("##,##0" for amounts); headings by headerData.
    QString text(int row, int column) const;
    // The heading a column carries: "振出先", "小計", then the days as yyyy/mm/dd.
    QString heading(int column) const;
    // The sum of a payee on the day of a column (2 and on); nullopt for an empty cell.
    std::optional<double> cell(int row, int column) const;
    double subtotal(int row) const;
    // The largest subtotal and the largest day sum (for column widths).
    double largestSubtotal() const { return m_table.largestSubtotal; }
    double largestCell() const { return m_table.largestCell; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    CsvFile::Kind columnKind(int column) const override;

protected:
    QVariant sortValue(int loadedRow, int column) const override;

private:
    // The sum of a kept row's cell in a column; nullopt for an empty cell.
    std::optional<double> loadedCell(int loadedRow, int column) const;

    Table m_table;
};
