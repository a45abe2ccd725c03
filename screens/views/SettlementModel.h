#pragma once

#include "SortableModel.h"

#include <QColor>
#include <QDate>
#include <QVector>

#include <optional>

class Connection;

// The notes due on one day, as the settlement view gives them: number, payee, amount, bank,
// state name, settlement day. A note whose state name is "決済済み" counts as settled and its
// row is drawn light green. The list has no heading row: the screen's labels stand above it,
// with the same texts as the model's headings. Sorted by a column, rows are numbered as shown.
class SettlementModel : public SortableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Number,
        Payee,
        Amount,
        Bank,
        State,
        DueDate,
        ColumnCount
    };

    static const QColor SettledColour;
    static QString settledName() { return QStringLiteral("決済済み"); }

    explicit SettlementModel(QObject *parent = nullptr);

    // The statement and its values: the notes due from one day to another (the bank pays those
    // of bank holidays on the next business day) of every bank, or of the bank of that name
    // (matched exactly as text).
    static QString statement(bool byBank);
    static QVariantList values(const QDate &firstDue, const QDate &lastDue,
                               const std::optional<QString> &bankName);

    // Replaces the list; on a DatabaseError it stays as it was.
    void load(const Connection &connection, const QDate &firstDue, const QDate &lastDue,
              const std::optional<QString> &bankName);

    int noteCount() const { return int(m_notes.size()); }
    // The sum of the listed amounts; nullopt when nothing is listed.
    std::optional<double> total() const;
    // The sum of the settled notes' amounts.
    double settledTotal() const;
    bool isSettled(int row) const;
    QString text(int row, int column) const;
    QString number(int row) const;
    double amount(int row) const;
    // The widest text a column shows (for column widths).
    QString widestText(int column) const;
    static QString heading(int column);
    CsvFile::Kind columnKind(int column) const override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

protected:
    QVariant sortValue(int loadedRow, int column) const override;

private:
    struct Note
    {
        QString number;
        QString payee;
        QString bank;
        QString state;
        double amount = 0; // NaN when the field holds no value
        int due = 0;       // DayKey
    };

    // The note shown at a row; null beyond the list.
    const Note *note(int row) const;
    static QString cellText(const Note &note, int column);

    QVector<Note> m_notes;
};
