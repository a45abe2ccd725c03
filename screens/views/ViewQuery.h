#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

class Connection;
class QSqlQuery;

// Reading a statement's rows for the inquiry screens.
namespace ViewQuery {

// Runs the statement with its bound values and hands every row to row(), which returns false
// to stop. A failure of the engine, at the start or part way through, throws DatabaseError
// naming the file. True when every row was read.
bool forEachRow(const Connection &connection, const QString &sql, const QVariantList &values,
                const std::function<bool(const QSqlQuery &)> &row);

} // namespace ViewQuery
