#include "ViewQuery.h"

#include "Connection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ViewQuery {

bool forEachRow(const Connection &connection, const QString &sql, const QVariantList &values,
                const std::function<bool(const QSqlQuery &)> &row)
{
    QSqlQuery query = connection.exec(sql, values);
    while (query.next()) {
        if (!row(query))
            return false;
    }
    // next() also answers false when the engine fails part way (a damaged page, a lost file).
    const QSqlError error = query.lastError();
    if (error.type() != QSqlError::NoError) {
        const QString engine = error.databaseText().trimmed();
        connection.fail(engine.isEmpty() ? error.text().trimmed() : engine);
    }
    return true;
}

} // namespace ViewQuery
