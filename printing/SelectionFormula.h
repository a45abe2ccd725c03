#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// A record-selection formula in the report formula language, turned into a parameterised SQL
// condition. The language: field references in braces ({QRYKesai.TKDate} or {TKDate}), dates
// between number signs (#2001/10/24#), texts in single or double quotes (a doubled quote stands
// for itself), numbers, the comparisons = <> < <= > >=, AND, OR, NOT and parentheses.
//
// No text of a formula ever reaches SQL: a field must be one of the given columns and is
// written under its column's own name; every date, text and number becomes a bound value.
class SelectionFormula
{
public:
    // An empty formula gives an empty condition (every record).
    // source: the table or view the report reads ({source.Field} may name it, in any case);
    // columns: its columns. Throws ReportError with a Japanese message for anything unreadable.
    static SelectionFormula parse(const QString &formula, const QString &source,
                                  const QStringList &columns);

    bool isEmpty() const { return m_sql.isEmpty(); }
    // A condition for a WHERE clause, with one "?" per bound value.
    const QString &sql() const { return m_sql; }
    const QVariantList &values() const { return m_values; }

private:
    QString m_sql;
    QVariantList m_values;
};
