#pragma once

#include <QString>

#include <stdexcept>

// A failure of the database engine or of the file behind it. It names the file, what kind of
// failure it is (so that the user is told what to do) and the cause: the engine's own words,
// or the program's own Japanese explanation.
class DatabaseError : public std::runtime_error
{
public:
    enum class Kind
    {
        Other,
        Missing,      // no file, or a folder, where the database should be
        Denied,       // the file or its folder is there, but this user may not open it
        Locked,       // another user or program holds the lock: worth a retry
        NotADatabase, // the file is something else
        Damaged,      // the file is a database, but broken or not the company's layout
        ReadOnly,     // opened for reading only, or the file or folder refuses writes
        DiskFull,
        DiskError,      // the disk or the network share failed a read or a write
        NewerVersion,   // made by a later version of the program, in a layout this one lacks
        BadLocation,    // the location file names a server in a way that cannot be used
        Unreachable,    // the database server does not answer
        Authentication, // the server refused the user or the password
        ConnectionLost, // the server went away part way: what was not committed is not kept
        Encryption      // the URL and the server do not agree on an encrypted (TLS) connection
    };

    // A Missing kind is told apart from Denied here, by asking the file system: the engine
    // says "cannot open" for both, and a user who may not read the book must not be told that
    // it is not there.
    DatabaseError(const QString &fileName, const QString &cause, Kind kind = Kind::Other,
                  bool engineCause = false);
    // A failure whose message is the caller's own (a backup folder, a backup to restore), not
    // one of the kinds' messages about the book.
    static DatabaseError withMessage(const QString &fileName, const QString &message,
                                     const QString &cause, Kind kind, bool engineCause = false);

    const QString &fileName() const { return m_fileName; }
    const QString &cause() const { return m_cause; }
    Kind kind() const { return m_kind; }
    // True when the cause is the engine's text (English), not the program's own words.
    bool engineCause() const { return m_engineCause; }
    bool canRetry() const { return m_kind == Kind::Locked; }
    // True when the book is a database on a server, named by its URL.
    bool onServer() const;
    // The Japanese text for a message box: what failed, the file, and what the user can do.
    QString message() const;
    // The engine's own words, for a detail line under the message ("詳細: ...").
    QString detail() const;
    // The folder beside the database that holds its automatic backups.
    static QString backupFolder(const QString &databaseFile);
    // A path as a message quotes it: a very long one (a location file can hold any text) is
    // cut in the middle, so that a message box stays readable.
    static QString shownPath(const QString &path);
    static constexpr qsizetype MaxShownPath = 240;

    // The kind of an engine failure from its result code (primary or extended) and its text.
    static Kind kindOf(int engineCode, const QString &engineText);

private:
    QString m_fileName;
    QString m_cause;
    Kind m_kind;
    bool m_engineCause;
    QString m_message;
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
