/*
 * Builds the SQL of the note listings, reads their rows into a compact form and serves them to a
 * view as a table closed by a total row. read() fills a Rows value without touching the model,
 * setRows() swaps it in under a model reset, and data() with text() formats a cell only when it is
 * asked for. Notes hold payee and bank as positions in a shared name list, so notes and names must
 * be replaced together. selectList() fixes the field positions that read() relies on and the name
 * KbnDensai that orderBy() sorts by.
 */
#include "NoteListModel.h"

#include "BankDays.h"
#include "CalendarError.h"
#include "DayKey.h"
#include "Formats.h"
#include "Holidays.h"
#include "NaturalOrder.h"
#include "ViewQuery.h"

#include <QFont>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Indexed by Column, as are Widths and the Keys of orderBy(): a column added or moved in the enum
// must be changed in all three.
const char *const Headings[NoteListModel::ColumnCount] = {
    "振出日", "手形番号", "種別", "振出先", "金額", "決済日", "実決済日", "銀行", "備考"};
constexpr int Widths[NoteListModel::ColumnCount] = {900, 900, 600,  1440, 1200,
                                                    900, 900, 1440, 1440};
} // namespace

const QColor NoteListModel::MovedColour = QColor(176, 0, 32);

NoteListModel::NoteListModel(QObject *parent) : QAbstractTableModel(parent) {}

namespace {

// The codes of the electronic kinds, each by its first row.
const char *const MarkedCodes =
    "(SELECT k1.KbnCode FROM kbn1 k1 WHERE k1.KbnDensai = 1 AND k1.KbnCode IS NOT NULL"
    " AND NOT EXISTS (SELECT 1 FROM kbn1 k2 WHERE k2.KbnCode = k1.KbnCode"
    " AND k2.rowid < k1.rowid))";

} // namespace

QString NoteListModel::selectList(bool kinds)
{
    // read() takes the fields by position, 0 to 7, so their order must not change here alone. A
    // book without the mark selects NULL in its place, which keeps the later positions and reads
    // as kind -1. PaidDate has no field, being worked out from TKDate.
    return QStringLiteral("SELECT TFDate, TNo, %1 AS KbnDensai, ClName, TKingaku, TKDate, Ginko, "
                          "TRemarks FROM QRYKivora")
        .arg(kinds ? kindMark() : QStringLiteral("NULL"));
}

// A note whose TKubun is NULL makes the IN test NULL, falls to ELSE and counts as paper, in
// agreement with kindCondition(false).
QString NoteListModel::kindMark()
{
    // A number, not a truth value, so that it reads alike on every engine.
    return QStringLiteral("CASE WHEN TKubun IN %1 THEN 1 ELSE 0 END")
        .arg(QLatin1String(MarkedCodes));
}

QString NoteListModel::kindCondition(bool electronic)
{
    const QString codes = QLatin1String(MarkedCodes);
    // NULL NOT IN a filled set is NULL, not true, so notes without a code need their own test or
    // they would vanish from the paper list. For the same reason MarkedCodes leaves out NULL
    // codes: a single one in the set would keep NOT IN from ever being true.
    return electronic
               ? QStringLiteral("TKubun IN ") + codes
               : QStringLiteral("(TKubun IS NULL OR TKubun NOT IN ") + codes + QLatin1Char(')');
}

QString NoteListModel::kindText(const QVariant &densai)
{
    if (densai.isNull())
        return QString();
    return densai.toInt() == 1 ? QStringLiteral("電子") : QStringLiteral("紙");
}

QString NoteListModel::heading(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(Headings[column]) : QString();
}

int NoteListModel::widthTwips(int column)
{
    return column >= 0 && column < ColumnCount ? Widths[column] : 0;
}

// DESC binds only to the last term of a key, so the emptiness test before it stays ascending and
// empty values remain last in both directions. Amount descending gives " ORDER BY TKingaku IS
// NULL, TKingaku DESC, TKDate IS NULL, TKDate, TNo COLLATE kivora_natural". The leading blank lets
// the clause be appended straight to a statement.
QString NoteListModel::orderBy(int column, Qt::SortOrder order)
{
    // Fixed texts only: nothing from outside reaches the clause.
    static const char *const Keys[ColumnCount] = {
        "TFDate IS NULL OR TFDate = '', TFDate",
        "TNo IS NULL OR TNo = '', TNo COLLATE kivora_natural",
        "KbnDensai", // the kind's mark, named by the listing (no mark: every row alike)
        "ClName IS NULL OR ClName = '', ClName COLLATE kivora_natural",
        "TKingaku IS NULL, TKingaku",
        "TKDate IS NULL, TKDate",
        "TKDate IS NULL, TKDate", // the day the bank pays follows the settlement day
        "Ginko IS NULL OR Ginko = '', Ginko COLLATE kivora_natural",
        "TRemarks IS NULL OR TRemarks = '', TRemarks COLLATE kivora_natural",
    };
    const QString own = QStringLiteral("TKDate IS NULL, TKDate, TNo COLLATE kivora_natural");
    if (column < 0 || column >= ColumnCount)
        return QStringLiteral(" ORDER BY ") + own;
    return QStringLiteral(" ORDER BY %1%2, %3")
        .arg(QLatin1String(Keys[column]),
             order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString(), own);
}

std::optional<NoteListModel::Rows> NoteListModel::read(const Connection &connection,
                                                       const QString &sql,
                                                       const QVariantList &values, bool ordered,
                                                       const Progress &progress)
{
    Rows rows;
    QHash<QString, int> nameIndex;
    // Gives a name's position in rows.names, adding it at first sight: the names A, B, A yield 0,
    // 1, 0. A NULL name becomes the empty string and shares its entry.
    auto nameOf = [&](const QVariant &value) {
        const QString name = value.toString();
        const auto it = nameIndex.constFind(name);
        if (it != nameIndex.constEnd())
            return *it;
        rows.names.append(name);
        nameIndex.insert(name, int(rows.names.size() - 1));
        return int(rows.names.size() - 1);
    };
    const bool complete = ViewQuery::forEachRow(connection, sql, values, [&](const QSqlQuery &q) {
        Note note;
        note.issued = DayKey::fromStored(q.value(0));
        note.number = q.value(1).toString();
        if (note.number.size() > rows.longestNumber.size())
            rows.longestNumber = note.number;
        const QVariant kind = q.value(2);
        note.kind = kind.isNull() ? -1 : kind.toInt() == 1 ? 1 : 0;
        note.payee = nameOf(q.value(3));
        const QVariant amount = q.value(4);
        // NaN keeps a missing amount apart from a real zero. It must stay out of the total below,
        // since one NaN would turn the whole sum into NaN.
        note.amount =
            amount.isNull() ? std::numeric_limits<double>::quiet_NaN() : amount.toDouble();
        note.due = DayKey::fromStored(q.value(5));
        note.bank = nameOf(q.value(6));
        note.remarks = q.value(7).toString();
        if (!amount.isNull()) {
            rows.total += note.amount;
            rows.largest = std::max(rows.largest, std::fabs(note.amount));
        }
        rows.notes.append(std::move(note));
        // Progress is asked after rows 2048, 4096 and so on, so a shorter listing never calls it
        // and cannot be stopped by it.
        return !progress || rows.notes.size() % ProgressStep != 0 || progress(rows.notes.size());
    });
    if (!complete)
        return std::nullopt;
    // The total row shares the amount column and may need more room than any note: 600 and 700
    // give 1300. With 500 and -500 the total is 0 and the largest stays 500.
    rows.largest = std::max(rows.largest, std::fabs(rows.total));
    if (ordered)
        return rows;

    // Settlement day, then number; notes without a day last. Sorting here is cheaper than
    // having the engine visit the rows in index order.
    std::stable_sort(rows.notes.begin(), rows.notes.end(), [](const Note &a, const Note &b) {
        // A missing day is replaced by the largest int, which puts it behind every real yyyymmdd
        // key. Notes equal in day and number keep the order they were read in, as the sort is
        // stable.
        const int da = a.due == DayKey::None ? std::numeric_limits<int>::max() : a.due;
        const int db = b.due == DayKey::None ? std::numeric_limits<int>::max() : b.due;
        if (da != db)
            return da < db;
        return NaturalOrder::compare(a.number, b.number) < 0;
    });
    return rows;
}

void NoteListModel::setRows(Rows rows)
{
    // The reset makes views drop their indexes before rows and names change. Unlike read(), this
    // must run on the thread the model belongs to.
    beginResetModel();
    m_notes = std::move(rows.notes);
    m_names = std::move(rows.names);
    m_total = rows.total;
    m_largest = rows.largest;
    m_longestNumber = std::move(rows.longestNumber);
    endResetModel();
}

bool NoteListModel::load(const Connection &connection, const QString &sql,
                         const QVariantList &values, const Progress &progress)
{
    // The reading finishes before the model is touched, so an exception or a stop leaves the old
    // list whole. Passing false means the rows are sorted by day and number here, whatever order
    // the statement asks for.
    std::optional<Rows> rows = read(connection, sql, values, false, progress);
    if (!rows)
        return false;
    setRows(std::move(*rows));
    return true;
}

void NoteListModel::clear()
{
    beginResetModel();
    m_notes.clear();
    m_names.clear();
    m_total = 0;
    m_largest = 0;
    m_longestNumber.clear();
    endResetModel();
}

QString NoteListModel::text(int row, int column) const
{
    // With three notes, rows 0 to 2 are notes and row 3 is the total. An empty list has no total
    // row, so row 0 is refused there too.
    if (row < 0 || row > m_notes.size() || (row == m_notes.size() && m_notes.isEmpty()))
        return QString();
    if (row == m_notes.size()) {
        if (column == Payee)
            return QStringLiteral("金額計");
        return column == Amount ? Formats::format(m_total, QStringLiteral("##,###")) : QString();
    }
    const Note &note = m_notes.at(row);
    switch (column) {
    case IssueDate:
        return DayKey::text(note.issued);
    case Number:
        return note.number;
    case Kind:
        return note.kind < 0 ? QString() : kindText(note.kind);
    case Payee:
        return m_names.at(note.payee);
    case Amount:
        return Formats::format(note.amount, QStringLiteral("##,###"));
    case DueDate:
        return DayKey::text(note.due);
    case PaidDate:
        return DayKey::text(paidDay(note.due));
    case Bank:
        return m_names.at(note.bank);
    case Remarks:
        return note.remarks;
    default:
        return QString();
    }
}

int NoteListModel::paidDay(int due)
{
    const QDate day = DayKey::date(due);
    if (!Holidays::covers(day))
        return DayKey::None;
    // The payment day can fall beyond the calendar although the due day is covered. The error is
    // caught here because text() and data() run inside a view's calls, through which Qt does not
    // support exceptions passing.
    try {
        return DayKey::fromDate(BankDays::paymentDay(day));
    } catch (const CalendarError &) {
        return DayKey::None; // paid in a year the calendar does not know
    }
}

int NoteListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_notes.isEmpty())
        return 0;
    return int(m_notes.size()) + 1;
}

int NoteListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NoteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == Amount)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == Kind)
            return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
    case Qt::ToolTipRole:
        // The row test keeps the total row out, as it has no entry in m_notes.
        if (index.column() == PaidDate && index.row() < m_notes.size()) {
            const int due = m_notes.at(index.row()).due;
            if (due == DayKey::None)
                return QVariant();
            const int paid = paidDay(due);
            // Coloured only when the payment day is known and differs: a note due 20240608 and
            // paid 20240610 is marked, one paid on its due day is not.
            if (role == Qt::ForegroundRole)
                return paid != due && paid != DayKey::None ? QVariant(MovedColour) : QVariant();
            try {
                const QString notice = BankDays::holidayNotice(DayKey::date(due));
                return notice.isEmpty() ? QVariant() : QVariant(notice);
            } catch (const CalendarError &e) {
                // A day the calendar cannot judge shows the error's own text as the tooltip.
                return e.message();
            }
        }
        return QVariant();
    case Qt::FontRole:
        if (index.row() == m_notes.size()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant NoteListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole)
        return heading(section);
    if (role == Qt::TextAlignmentRole && section == Amount)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}
