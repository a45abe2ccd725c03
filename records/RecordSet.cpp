#include "RecordSet.h"

#include "Connection.h"
#include "DatabaseError.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The server keeps each table's row order in a column of its own, which "SELECT rowid, *"
// brings twice: the second is no field of the table.
bool isRowIdField(const QString &name)
{
    return name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0;
}

} // namespace

RecordSet::RecordSet() = default;

RecordSet::~RecordSet()
{
    close();
}

void RecordSet::fail(const QString &cause, DatabaseError::Kind kind) const
{
    if (m_connection)
        m_connection->fail(cause, kind);
    throw DatabaseError(QString(), cause, kind);
}

void RecordSet::openTable(Connection &connection, const QString &table)
{
    close();
    m_connection = &connection;
    m_isTable = true;
    m_source = table;
    m_quotedTable = connection.quoted(table);
    try {
        QSqlQuery query = connection.exec(
            QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid LIMIT 1").arg(m_quotedTable));
        const QSqlRecord record = query.record();
        m_columns = record.count();
        while (m_columns > 1 && isRowIdField(record.fieldName(m_columns - 1)))
            --m_columns;
        for (int i = 1; i < m_columns; ++i)
            m_fields.append(record.fieldName(i));
        m_page.clear();
        if (query.next()) {
            Row row;
            row.rowid = query.value(0).toLongLong();
            for (int i = 1; i < m_columns; ++i)
                row.values.append(query.value(i));
            m_page.append(row);
        }
        m_pageHasMore = !m_page.isEmpty();
        m_index = 0;
        setCurrent(!m_page.isEmpty());
    } catch (...) {
        close();
        throw;
    }
}

void RecordSet::openQuery(Connection &connection, const QString &sql, const QVariantList &values)
{
    close();
    m_connection = &connection;
    m_isTable = false;
    m_source = sql;
    m_querySql = sql;
    m_queryValues = values;
    try {
        moveFirst();
    } catch (...) {
        close();
        throw;
    }
}

void RecordSet::close()
{
    m_query.reset();
    m_connection = nullptr;
    m_isTable = false;
    m_fields.clear();
    m_page.clear();
    m_pending.clear();
    m_adding = false;
    m_deleted = false;
    m_bof = m_eof = true;
}

void RecordSet::requireOpen() const
{
    if (!isOpen())
        throw DatabaseError(QString(), QStringLiteral("レコードセットが開かれていません。"));
}

void RecordSet::requireTable() const
{
    requireOpen();
    if (!m_isTable)
        fail(QStringLiteral("このレコードセットは読み取り専用です。"));
}

void RecordSet::requireRow() const
{
    requireOpen();
    if (m_bof || m_eof || m_deleted)
        fail(QStringLiteral("現在のレコードがありません。"));
}

bool RecordSet::bof() const
{
    return m_bof;
}

bool RecordSet::eof() const
{
    return m_eof;
}

void RecordSet::setCurrent(bool found)
{
    m_deleted = false;
    m_bof = m_eof = !found;
}

int RecordSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // The table lacks a field the program relies on: the book is not the company's layout.
    fail(QStringLiteral("項目「%1」がありません。").arg(name), DatabaseError::Kind::Damaged);
}

QString RecordSet::quotedColumn(int index) const
{
    return m_connection->quoted(m_fields.at(index));
}

QStringList RecordSet::fieldNames() const
{
    return QStringList(m_fields.begin(), m_fields.end());
}

bool RecordSet::hasField(const QString &name) const
{
    for (const QString &f : m_fields) {
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QVariant RecordSet::value(const QString &name) const
{
    requireRow();
    const int i = fieldIndex(name);
    return m_page.at(m_index).values.at(i);
}

void RecordSet::loadPage(const QString &sql, const QVariantList &values, int limit)
{
    QSqlQuery query = m_connection->exec(sql, values);
    m_page.clear();
    const int n = std::min(query.record().count(), m_columns);
    while (query.next()) {
        Row row;
        row.rowid = query.value(0).toLongLong();
        row.values.reserve(n - 1);
        for (int i = 1; i < n; ++i)
            row.values.append(query.value(i));
        m_page.append(std::move(row));
    }
    m_pageHasMore = m_page.size() >= limit;
    m_index = 0;
}

void RecordSet::fetchQueryRow()
{
    m_page.clear();
    m_index = 0;
    if (m_query && m_query->next()) {
        Row row;
        const int n = m_query->record().count();
        for (int i = 0; i < n; ++i)
            row.values.append(m_query->value(i));
        m_page.append(std::move(row));
    }
}

void RecordSet::moveFirst()
{
    requireOpen();
    flushPending();
    if (m_isTable) {
        loadPage(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid LIMIT %2")
                     .arg(m_quotedTable)
                     .arg(PageSize),
                 {}, PageSize);
    } else {
        m_query = std::make_unique<QSqlQuery>(m_connection->exec(m_querySql, m_queryValues));
        if (m_fields.isEmpty()) {
            const QSqlRecord record = m_query->record();
            for (int i = 0; i < record.count(); ++i)
                m_fields.append(record.fieldName(i));
        }
        fetchQueryRow();
    }
    m_eof = m_page.isEmpty();
    m_bof = m_page.isEmpty();
    m_deleted = false;
}

void RecordSet::moveNext()
{
    requireOpen();
    if (m_eof)
        fail(QStringLiteral("現在のレコードがありません。"));
    flushPending();
    m_deleted = false;
    m_bof = false;
    if (!m_isTable) {
        fetchQueryRow();
        m_eof = m_page.isEmpty();
        return;
    }
    ++m_index;
    if (m_index < m_page.size())
        return;
    if (m_pageHasMore) {
        const qint64 last = m_page.isEmpty() ? 0 : m_page.last().rowid;
        loadPage(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT %2")
                     .arg(m_quotedTable)
                     .arg(PageSize),
                 {last}, PageSize);
        if (!m_page.isEmpty())
            return;
    }
    m_page.clear();
    m_pageHasMore = false;
    m_eof = true;
}

qint64 RecordSet::recordCount() const
{
    requireOpen();
    QSqlQuery query =
        m_isTable
            ? m_connection->exec(QStringLiteral("SELECT count(*) FROM %1").arg(m_quotedTable))
            : m_connection->exec(QStringLiteral("SELECT count(*) FROM (%1) AS q").arg(m_querySql),
                                 m_queryValues);
    return query.next() ? query.value(0).toLongLong() : 0;
}

bool RecordSet::find(const QString &column, const QString &value)
{
    requireOpen();
    if (m_eof)
        return false;
    flushPending();
    const int col = fieldIndex(column);
    if (m_isTable) {
        // From the current row on: an indexed look-up, never a walk through the table.
        const qint64 from = m_page.isEmpty() ? 0 : m_page.at(m_index).rowid;
        // Books written before empty texts were stored one way hold NULL as well as ''.
        const QString match =
            value.isEmpty() ? QStringLiteral("(%1 = '' OR %1 IS NULL)") : QStringLiteral("%1 = ?");
        QVariantList values;
        if (!value.isEmpty())
            values.append(value);
        values.append(from);
        loadPage(QStringLiteral("SELECT rowid, * FROM %1 WHERE %2 AND rowid >= ? "
                                "ORDER BY rowid LIMIT 1")
                     .arg(m_quotedTable, match.arg(quotedColumn(col))),
                 values, 1);
        m_deleted = false;
        if (m_page.isEmpty()) {
            m_pageHasMore = false;
            m_eof = true;
            return false;
        }
        m_pageHasMore = true;
        m_bof = m_eof = false;
        return true;
    }
    while (!m_eof) {
        const QVariant v = m_page.at(m_index).values.at(col);
        if (v.isNull() ? value.isEmpty() : v.toString() == value)
            return true;
        moveNext();
    }
    return false;
}

void RecordSet::addNew()
{
    requireTable();
    flushPending();
    m_adding = true;
    m_pending = QVector<std::optional<QVariant>>(m_fields.size());
}

void RecordSet::setValue(const QString &name, const QVariant &value)
{
    requireTable();
    if (!m_adding)
        requireRow();
    const int i = fieldIndex(name);
    if (m_pending.size() != m_fields.size())
        m_pending = QVector<std::optional<QVariant>>(m_fields.size());
    // An empty text is stored as '', never NULL: a null QString would bind as NULL and the
    // same empty field would then exist in two forms.
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        m_pending[i] = QStringLiteral("");
    else
        m_pending[i] = value;
}

void RecordSet::flushPending()
{
    // Leaving a changed row writes it, as the screens expect of a record set.
    if (m_adding || !m_pending.isEmpty())
        update();
}

bool RecordSet::update()
{
    requireTable();
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i)) {
            columns.append(quotedColumn(i));
            values.append(*m_pending.at(i));
        }
    }
    const bool adding = m_adding;
    m_adding = false;
    m_pending.clear();
    qint64 rowid = 0;
    if (adding) {
        QSqlQuery query;
        if (columns.isEmpty()) {
            query = m_connection->exec(
                QStringLiteral("INSERT INTO %1 DEFAULT VALUES%2")
                    .arg(m_quotedTable, m_connection->engine().returningRowId()));
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks.append(QStringLiteral("?"));
            query = m_connection->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                                           .arg(m_quotedTable, columns.join(QLatin1Char(',')),
                                                marks.join(QLatin1Char(',')),
                                                m_connection->engine().returningRowId()),
                                       values);
        }
        rowid = query.next() ? query.value(0).toLongLong() : query.lastInsertId().toLongLong();
    } else {
        if (m_bof || m_eof || m_deleted)
            fail(QStringLiteral("現在のレコードがありません。"));
        rowid = m_page.at(m_index).rowid;
        if (columns.isEmpty())
            return true;
        QStringList sets;
        for (const QString &c : columns)
            sets.append(c + QStringLiteral(" = ?"));
        values.append(rowid);
        const QSqlQuery query =
            m_connection->exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                   .arg(m_quotedTable, sets.join(QStringLiteral(", "))),
                               values);
        // Deleted by another user since it was found: nothing was written.
        if (query.numRowsAffected() == 0) {
            m_page.clear();
            m_pageHasMore = false;
            m_bof = m_eof = true;
            return false;
        }
    }
    // Read the row back as stored, so the current row shows what the engine kept.
    loadPage(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(m_quotedTable), {rowid},
             1);
    m_pageHasMore = true;
    m_deleted = false;
    m_bof = m_eof = m_page.isEmpty();
    return true;
}

void RecordSet::deleteCurrent()
{
    requireTable();
    m_pending.clear();
    m_adding = false;
    requireRow();
    m_connection->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(m_quotedTable),
                       {m_page.at(m_index).rowid});
    m_deleted = true;
}
