#pragma once

#include <QString>

// Backups of a company kept on a database server, in the server's own dump format (custom),
// made and read back by the server's own client programs (pg_dump, pg_restore), started with
// an argument list, never through a shell. The password reaches them as it reaches the
// program: from ~/.pgpass or PGPASSWORD.
namespace ServerBackup {

// Dumps the database of url into file, which must not exist yet: written under a work name in
// the same folder and put in place only when complete. Throws DatabaseError.
void make(const QString &url, const QString &file);
// Replaces the book of url by the dump in file, in one transaction: all of it or nothing.
// Every copy of the program should be closed first. Throws DatabaseError.
void restore(const QString &url, const QString &file);

} // namespace ServerBackup
