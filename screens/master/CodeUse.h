#pragma once

#include <QString>

// What still names a code that the user is about to delete: the notes drawn on a bank or to a
// supplier or filed under a category, and for a supplier category the suppliers in it. The
// delete confirmation names the count, since a deletion leaves those rows in place with a code
// that no longer resolves to a name.
namespace CodeUse {

enum class Kind
{
    Bank,
    Supplier,
    NoteKind,
    Purpose,
    NoteState,
    AccountingCategory,
    SupplierCategory
};

// The kind of the category list with KbnTblNo 0 to 4.
Kind categoryKind(int kbnTblNo);

// How many rows name the code; reads the database of Module1::GDirPath through a connection
// of its own. Throws DatabaseError.
qint64 count(Kind kind, const QString &code);

// The sentences that tell the user what the deletion leaves behind; empty when nothing uses
// the code.
QString notice(Kind kind, qint64 count);

} // namespace CodeUse
