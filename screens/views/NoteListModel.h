#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

class Connection;

// The explorer's list: one row per note of the notes view, in order of settlement date and
// number, closed by a total row ("金額計" and the sum) when any note is listed. 種別 shows
// whether the note's kind is paper ("紙") or an electronic claim ("電子"); a book of the older
// layout, which has no such mark, shows it empty. Rows are kept
// compactly (days as numbers, payee and bank names shared) so that a whole book fits, and a
// view over it draws only the rows in sight. Beside the settlement date, 実決済日 is the day the
// bank pays the note (the next business day after a bank holiday), worked out for the rows a
// view asks for, never for the whole list. Sorted by a column, the rows come in the engine's
// order (orderBy), so that a whole book sorts without being read twice.
class NoteListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        IssueDate,
        Number,
        Kind,
        Payee,
        Amount,
        DueDate,
        PaidDate,
        Bank,
        Remarks,
        ColumnCount
    };

    // The columns the notes view gives and the print table keeps, in the list's order.
    static constexpr std::array<int, 7> StoredColumns = {IssueDate, Number, Payee,  Amount,
                                                         DueDate,   Bank,   Remarks};
    // The colour of a 実決済日 that is not the settlement date, and of bank holidays elsewhere.
    static const QColor MovedColour;

    // Told the rows read so far, every few thousand rows; false stops the reading.
    using Progress = std::function<bool(qint64 rows)>;
    static constexpr int ProgressStep = 2048;

    explicit NoteListModel(QObject *parent = nullptr);

    // The statement start every listing shares: the list's columns from the notes view, with
    // each note's kind mark (KbnDensai) where the book's kinds carry one (kinds), else none.
    static QString selectList(bool kinds = true);
    // A note's kind mark, 1 electronic or 0, as the kind view QRYTegata gives it (the first row
    // of a kind's code decides; a code no kind has is paper), worked out from the note's own
    // kind code against the few marked codes rather than by joining the kinds to every note.
    static QString kindMark();
    // The condition that keeps the notes of the electronic kinds (electronic false: every other
    // note), on the note's own kind code, so the engine drops a note before reading its names.
    static QString kindCondition(bool electronic);
    // The texts of 種別.
    static QString kindText(const QVariant &densai);
    // The headings and widths (in twips) of the columns.
    static QString heading(int column);
    static int widthTwips(int column);

    // The ORDER BY clause of the list sorted by a column, from a fixed set: empty values last
    // either way, notes of equal value in the list's own order (settlement day, notes without
    // one last, then number as a reader counts); column -1 (or any other) the list's own order.
    static QString orderBy(int column, Qt::SortOrder order = Qt::AscendingOrder);

    struct Note
    {
        QString number;
        QString remarks;
        double amount = 0; // NaN when the field holds no value
        int issued = 0;    // DayKey
        int due = 0;
        int payee = 0; // index into names
        int bank = 0;
        qint8 kind = -1; // 0 paper, 1 electronic, -1 not known
    };
    // The notes of a listing as read, apart from the model, so that the reading can run on a
    // thread of its own.
    struct Rows
    {
        QVector<Note> notes;
        QStringList names;
        double total = 0;
        double largest = 0;
        QString longestNumber;
    };
    // Reads the notes the statement yields: in the statement's own order when ordered (it ends
    // in an ORDER BY), else put in the list's order here. nullopt when progress stopped the
    // reading; DatabaseError when the engine fails.
    static std::optional<Rows> read(const Connection &connection, const QString &sql,
                                    const QVariantList &values, bool ordered,
                                    const Progress &progress = {});
    void setRows(Rows rows);

    // Replaces the list with the notes the statement yields, in the list's own order. When the
    // engine fails (DatabaseError) or progress stops the reading (false), the list stays as it
    // was.
    bool load(const Connection &connection, const QString &sql, const QVariantList &values,
              const Progress &progress = {});
    void clear();

    qint64 noteCount() const { return m_notes.size(); }
    double total() const { return m_total; }
    // The largest amount the list shows, the total row's included (for column widths).
    double largestAmount() const { return m_largest; }
    // The note number with the most characters (for column widths).
    QString longestNumber() const { return m_longestNumber; }
    // The text a cell shows; row noteCount() is the total row.
    QString text(int row, int column) const;
    // The day the bank pays a note due that day (yyyymmdd); None when the calendar does not
    // know the day.
    static int paidDay(int due);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVector<Note> m_notes;
    QStringList m_names;
    double m_total = 0;
    double m_largest = 0;
    QString m_longestNumber;
};
