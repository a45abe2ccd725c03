#pragma once

#include <QString>

#include <stdexcept>

// A failure of the database engine or of the file behind it. It names the file and the
// engine's own cause so that whoever reports it can tell the user both.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const QString &fileName, const QString &cause);

    const QString &fileName() const { return m_fileName; }
    const QString &cause() const { return m_cause; }
    // The text for a message box: what failed, the file, and what the user can do.
    QString message() const;
    // The engine's own words, for a detail line under the message ("詳細: ...").
    QString detail() const;

private:
    QString m_fileName;
    QString m_cause;
};

// A value handed to a record class that cannot become what its field holds (an amount that
// is not a number, a date that is no date). The property keeps its old value.
class ConversionError : public std::runtime_error
{
public:
    ConversionError(const QString &what, const QString &text);

    const QString &text() const { return m_text; }
    QString message() const;

private:
    QString m_what;
    QString m_text;
};
