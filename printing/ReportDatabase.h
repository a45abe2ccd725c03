#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

#include "engine/Engine.h"

class DatabaseError;
class Engine;
struct ReportControl;

// The connection a report reads through: its own, opened in the thread that lays the report
// out, with the natural order installed. A book locked by another user is waited for, and the
// wait is told to the caller and can be stopped (ReportControl); so can a long statement.
// Every failure is a ReportError with a Japanese message.
class ReportDatabase
{
public:
    explicit ReportDatabase(const QString &fileName, ReportControl *control = nullptr);
    ~ReportDatabase();
    ReportDatabase(const ReportDatabase &) = delete;
    ReportDatabase &operator=(const ReportDatabase &) = delete;

    // Runs a statement with bound values, forward only.
    QSqlQuery run(const QString &sql, const QVariantList &values = {});
    // The next row; false at the end. A failure while stepping throws.
    bool next(QSqlQuery &query);

    // The column's sort term: in natural order where asked and available.
    QString orderTerm(const QString &quotedColumn, bool natural) const;

    const QString &fileName() const { return m_fileName; }
    const Engine &engine() const { return *m_engine; }

private:
    [[noreturn]] void fail(const DatabaseError &error);
    void openServer();

    struct Hooks;
    QString m_fileName;
    QString m_name;
    bool m_natural = false;
    std::unique_ptr<Hooks> m_hooks;
    const Engine *m_engine = nullptr;
    std::unique_ptr<Engine::Stopper> m_stopper;
};
