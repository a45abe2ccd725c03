#pragma once

#include <QString>

#include <functional>

// Moves a company's book between engines: from a folder's database file to a server database
// and back. The target is made new (a file that does not exist yet, or an empty server
// database), and filled in one go: it holds the whole book, row
// for row in the same order, or nothing. The rows of every table are counted on both sides
// before the target is committed.
namespace CompanyCopy {

// from and to: a folder (as the location file names one) or a postgresql:// URL. progress is
// told the table being copied. Returns the number of rows copied. A source of an older layout
// is refused (upgrade it first). Throws DatabaseError.
qint64 run(const QString &from, const QString &to,
           const std::function<void(const QString &table)> &progress = {});

} // namespace CompanyCopy
