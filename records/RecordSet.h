#pragma once

#include "DatabaseError.h"

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

#include <QSqlQuery>

#include <memory>
#include <optional>

class Connection;

// A cursor over a whole table (updatable) or over a statement (read only), with just what the
// record classes and screens use: BOF/EOF, move first/next, fields by case-insensitive name,
// find forward from the current row, add/update/delete the current row, record count.
//
// A table cursor never holds a copy of the table: it reads rows in small pages in rowid order,
// and a find is one indexed query from the current row on, so one-row work costs the same
// whatever the size of the table.
class RecordSet
{
public:
    RecordSet();
    ~RecordSet();
    RecordSet(const RecordSet &) = delete;
    RecordSet &operator=(const RecordSet &) = delete;

    // The current row becomes the first row, if the table has any.
    void openTable(Connection &connection, const QString &table);
    void openQuery(Connection &connection, const QString &sql, const QVariantList &values = {});
    void close();

    bool isOpen() const { return m_connection != nullptr; }
    bool isUpdatable() const { return m_isTable; }
    QString source() const { return m_source; }

    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveNext();
    qint64 recordCount() const;

    QStringList fieldNames() const;
    bool hasField(const QString &name) const;
    // The current row's value; null for an empty field. Throws DatabaseError when there is
    // no current row or no such field.
    QVariant value(const QString &name) const;

    // Moves forward from the current row (the current row included) to the first row whose
    // column equals value, compared as text. False, and EOF, when none does.
    bool find(const QString &column, const QString &value);

    void addNew();
    void setValue(const QString &name, const QVariant &value);
    // Writes the added or changed row; the current row is then that row. False, and EOF, when
    // the changed row is gone (deleted by another user since it was found).
    bool update();
    void deleteCurrent();

private:
    struct Row
    {
        qint64 rowid = 0;
        QVariantList values;
    };

    [[noreturn]] void fail(const QString &cause,
                           DatabaseError::Kind kind = DatabaseError::Kind::Other) const;
    void requireOpen() const;
    void requireRow() const;
    void requireTable() const;
    int fieldIndex(const QString &name) const;
    QString quotedColumn(int index) const;
    // Replaces the page with the rows of a table statement whose first column is the rowid.
    void loadPage(const QString &sql, const QVariantList &values, int limit);
    void fetchQueryRow();
    void flushPending();
    void setCurrent(bool found);

    static constexpr int PageSize = 256;

    Connection *m_connection = nullptr;
    bool m_isTable = false;
    QString m_source;
    QString m_quotedTable;
    QVector<QString> m_fields;
    // Columns of a table statement read: the rowid and the fields.
    int m_columns = 0;
    QVector<Row> m_page;
    int m_index = 0;
    bool m_pageHasMore = false;
    bool m_bof = true;
    bool m_eof = true;
    bool m_deleted = false;
    // Pending writes for update().
    bool m_adding = false;
    QVector<std::optional<QVariant>> m_pending;
    // A statement cursor reads forward through its own query.
    std::unique_ptr<QSqlQuery> m_query;
    QString m_querySql;
    QVariantList m_queryValues;
};
