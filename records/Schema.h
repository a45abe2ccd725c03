#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;

// The company database: tables, the two views the screens and reports read as tables, and
// the indexes that keep one-row work independent of the size of the book.
//
// Dates are stored as ISO text (YYYY-MM-DD) so that comparing and sorting them as text is
// comparing them as dates. Codes and note numbers are text: "01" and "1" differ.
//
// The book records the version of its layout. Version 1 is every book made before the version
// was recorded: the tables, views and columns above, which stay as they are. Later versions only
// add (tables, views, indexes, columns with a default; an index may give way to a wider one), so a
// book of any version still holds everything version 1 holds. An older book is brought up to date
// in one transaction.
namespace Schema {

// The layout this program makes and reads.
inline constexpr int CurrentVersion = 3;

inline constexpr const char *InfoTable = "KvInfo";
// Every note with its kind's electronic mark and its stamp duty (version 2).
inline constexpr const char *KindView = "QRYTegata";
inline constexpr const char *VersionKey = "SchemaVersion";
// The statement that reads the recorded version, for readers with a connection of their own
// (after the engine's info-table count, Engine::infoTableQuery, says 1).
inline constexpr const char *VersionQuery =
    "SELECT InfoValue FROM KvInfo WHERE InfoKey = 'SchemaVersion'";
// The recorded version's text as a number; 0 when it is none (a damaged record).
int parseVersion(const QVariant &recorded);

inline constexpr const char *NotesTable = "SiteTbl";
inline constexpr const char *BankTable = "kbn6";
inline constexpr const char *SupplierTable = "SireCliant";
inline constexpr const char *PrintTable = "TMPTbl";
inline constexpr const char *NotesView = "QRYKivora";
inline constexpr const char *SettlementView = "QRYKesai";

// Columns of the views, in the order the screens and reports rely on.
QStringList notesViewColumns();
QStringList settlementViewColumns();
// Every table and view a usable database of a version has.
QStringList requiredObjects(int version = 1);
// The tables among them.
QStringList tablesOf(int version = 1);
// The columns a version adds to the tables of version 1, as "Table.Column".
QStringList addedColumns(int version);

// Creates every table, view and index of a version and the rows a new company needs (note
// states "1" open and "2" "決済済み", the note kinds 約束手形, 為替手形 and, from version 2,
// 電子記録債権（でんさい）), in one transaction. Versions other than the current one are made
// for tests and tools that need an old book.
void create(Connection &connection, int version = CurrentVersion);

// The version the book records; 1 for a book without the info table. Throws DatabaseError
// (damaged) when the record cannot be read.
int version(Connection &connection);
// Brings the book to the current version in one transaction (a failure or a kill leaves it as
// it was) and returns the version it had. Nothing happens to a book that is up to date. Throws
// DatabaseError: newer version for a book of a later version.
int upgrade(Connection &connection);
// The Japanese text that tells the user a book is of a later version.
QString newerVersionCause(int version);

// The names of required objects of a version the database lacks (compared without regard to
// case).
QStringList missingObjects(Connection &connection, int version = 1);
// Everything the database lacks against the contract of its version: missing tables and
// views, missing columns as "Table.Column", views the engine cannot read, the settlement
// view's order.
QStringList missingParts(Connection &connection);
// Throws DatabaseError: newer version for a book of a later version, damaged (naming
// everything missing) for a book without part of its version's contract.
void verify(Connection &connection);

} // namespace Schema
