#pragma once

#include <QString>

#include <stdexcept>

// Anything that stops a report from being produced: a missing or broken layout, a selection
// formula that cannot be read, a field the database lacks, an unreadable or busy database, a
// PDF that cannot be written, or the user's cancel. The text is what the user is shown, in
// Japanese.
class ReportError : public std::runtime_error
{
public:
    enum class Kind
    {
        Failed,
        // Another user or program kept the book locked longer than the caller waits.
        Busy,
        // Stopped by its caller (the window closed, the user cancelled).
        Cancelled
    };

    explicit ReportError(const QString &message, Kind kind = Kind::Failed);

    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    Kind m_kind;
};
