#pragma once

#include <QString>

#include <stdexcept>

// Anything that stops a report from being produced: a missing or broken layout, a selection
// formula that cannot be read, a field the database lacks, an unreadable database. The text is
// what the preview window shows the user, in Japanese.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message);

    const QString &message() const { return m_message; }

private:
    QString m_message;
};
