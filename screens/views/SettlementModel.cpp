#include "SettlementModel.h"

#include "DayKey.h"
#include "Formats.h"
#include "ViewQuery.h"

#include <QSqlQuery>

#include <cmath>
#include <limits>

const QColor SettlementModel::SettledColour = QColor(192, 255, 192);

SettlementModel::SettlementModel(QObject *parent) : SortableModel(parent) {}

QString SettlementModel::heading(int column)
{
    static const char *const Headings[ColumnCount] = {"手形番号", "振出先", "金額",
                                                      "支払銀行", "状態",   "決済日"};
    return column >= 0 && column < ColumnCount ? QString::fromUtf8(Headings[column]) : QString();
}

CsvFile::Kind SettlementModel::columnKind(int column) const
{
    switch (column) {
    case Amount:
        return CsvFile::Kind::Amount;
    case DueDate:
        return CsvFile::Kind::Date;
    default:
        return CsvFile::Kind::Text;
    }
}

const SettlementModel::Note *SettlementModel::note(int row) const
{
    return row >= 0 && row < m_notes.size() ? &m_notes.at(loadedRow(row)) : nullptr;
}

QVariant SettlementModel::sortValue(int loadedRow, int column) const
{
    const Note &note = m_notes.at(loadedRow);
    switch (column) {
    case Amount:
        return std::isnan(note.amount) ? QVariant() : QVariant(note.amount);
    case DueDate:
        return note.due == DayKey::None ? QVariant() : QVariant(DayKey::date(note.due));
    default:
        return cellText(note, column);
    }
}

QString SettlementModel::statement(bool byBank)
{
    // By bank, then settlement day and number: the day's payments as they leave each bank.
    return QStringLiteral("SELECT TNo, ClName, TKingaku, Ginko, KbnName, TKDate FROM QRYKesai"
                          " WHERE TKDate BETWEEN ? AND ?%1 ORDER BY Ginko COLLATE kivora_natural,"
                          " TKDate, TNo COLLATE kivora_natural")
        .arg(byBank ? QStringLiteral(" AND Ginko = ?") : QString());
}

QVariantList SettlementModel::values(const QDate &firstDue, const QDate &lastDue,
                                     const std::optional<QString> &bankName)
{
    QVariantList values{firstDue.toString(Qt::ISODate), lastDue.toString(Qt::ISODate)};
    if (bankName)
        values.append(*bankName);
    return values;
}

void SettlementModel::load(const Connection &connection, const QDate &firstDue,
                           const QDate &lastDue, const std::optional<QString> &bankName)
{
    QVector<Note> notes;
    ViewQuery::forEachRow(connection, statement(bankName.has_value()),
                          values(firstDue, lastDue, bankName), [&notes](const QSqlQuery &q) {
                              const QVariant amount = q.value(Amount);
                              notes.append({q.value(Number).toString(), q.value(Payee).toString(),
                                            q.value(Bank).toString(), q.value(State).toString(),
                                            amount.isNull()
                                                ? std::numeric_limits<double>::quiet_NaN()
                                                : amount.toDouble(),
                                            DayKey::fromStored(q.value(DueDate))});
                              return true;
                          });
    beginResetModel();
    m_notes = std::move(notes);
    rowsLoaded(int(m_notes.size()));
    endResetModel();
}

std::optional<double> SettlementModel::total() const
{
    if (m_notes.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const Note &note : m_notes) {
        if (!std::isnan(note.amount))
            sum += note.amount;
    }
    return sum;
}

double SettlementModel::settledTotal() const
{
    double sum = 0;
    for (int row = 0; row < m_notes.size(); ++row) {
        if (isSettled(row))
            sum += amount(row);
    }
    return sum;
}

bool SettlementModel::isSettled(int row) const
{
    const Note *shown = note(row);
    return shown && shown->state == settledName();
}

QString SettlementModel::number(int row) const
{
    const Note *shown = note(row);
    return shown ? shown->number : QString();
}

double SettlementModel::amount(int row) const
{
    const Note *shown = note(row);
    return shown && !std::isnan(shown->amount) ? shown->amount : 0;
}

QString SettlementModel::text(int row, int column) const
{
    const Note *shown = note(row);
    return shown ? cellText(*shown, column) : QString();
}

QString SettlementModel::cellText(const Note &note, int column)
{
    switch (column) {
    case Number:
        return note.number;
    case Payee:
        return note.payee;
    case Amount:
        return Formats::format(note.amount, QStringLiteral("##,###"));
    case Bank:
        return note.bank;
    case State:
        return note.state;
    case DueDate:
        return DayKey::text(note.due);
    default:
        return QString();
    }
}

QString SettlementModel::widestText(int column) const
{
    // One day's notes: few enough to measure them all.
    QString widest;
    for (int row = 0; row < m_notes.size(); ++row) {
        const QString t = text(row, column);
        if (t.size() > widest.size())
            widest = t;
    }
    return widest;
}

int SettlementModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_notes.size());
}

int SettlementModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SettlementModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case ValueRole:
        return sortValue(loadedRow(index.row()), index.column());
    case Qt::BackgroundRole:
        return isSettled(index.row()) ? QVariant(SettledColour) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == Amount ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant SettlementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return heading(section);
}
