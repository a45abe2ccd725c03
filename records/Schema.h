#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The company database: tables, the two views the screens and reports read as tables, and
// the indexes that keep one-row work independent of the size of the book.
//
// Dates are stored as ISO text (YYYY-MM-DD) so that comparing and sorting them as text is
// comparing them as dates. Codes and note numbers are text: "01" and "1" differ.
namespace Schema {

inline constexpr const char *NotesTable = "SiteTbl";
inline constexpr const char *BankTable = "kbn6";
inline constexpr const char *SupplierTable = "SireCliant";
inline constexpr const char *PrintTable = "TMPTbl";
inline constexpr const char *NotesView = "QRYKivora";
inline constexpr const char *SettlementView = "QRYKesai";

// Columns of the views, in the order the screens and reports rely on.
QStringList notesViewColumns();
QStringList settlementViewColumns();
// Every table and view a usable database has.
QStringList requiredObjects();

// Creates every table, view and index and the rows a new company needs (note states "1"
// open and "2" "決済済み", the two note kinds), in one transaction.
void create(Connection &connection);

// The names of required objects the database lacks (compared without regard to case).
QStringList missingObjects(Connection &connection);
// Everything the database lacks against the contract: missing tables and views, missing
// columns as "Table.Column", views the engine cannot read, the settlement view's order.
QStringList missingParts(Connection &connection);
// Throws DatabaseError (damaged) naming the file and everything missing.
void verify(Connection &connection);

} // namespace Schema
