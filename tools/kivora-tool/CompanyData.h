#pragma once

#include <QDate>
#include <QString>

#include <functional>

class Connection;

// Makes company databases: empty, a believable demo, or large generated books.
namespace CompanyData {

// A new database file dirPath + "dbKivora.mdb" with every table and view, then filled by
// fill (if given). Made under a temporary name in the same folder and renamed into place only
// when complete and on disk; refuses an existing file. For a server URL, the (existing, empty)
// database gets the same in one transaction; one that holds tables or views is refused.
// Throws DatabaseError.
void create(const QString &dirPath, const std::function<void(Connection &)> &fill);
void createEmpty(const QString &dirPath);

// Fills an empty company with banks, suppliers, every category list and a few dozen notes
// around the given day (some already due, some due later), a few でんさい, two suppliers covered
// by the subcontracting act, a note of the flat stamp duty and notes due after the end of the
// clearing of paper notes.
void fillDemo(Connection &connection, const QDate &today);

// Adds `notes` generated notes (and the banks and suppliers they name) in one transaction.
// Every tenth note is open and due on or before `today`; the rest are settled in the past or
// open in the future. Deterministic for a given count.
void fillGenerated(Connection &connection, qint64 notes, const QDate &today);

} // namespace CompanyData
