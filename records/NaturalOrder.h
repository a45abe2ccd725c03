#pragma once

#include <QByteArrayView>
#include <QStringView>

struct sqlite3;

// The order a user expects of codes and names that hold numbers: runs of digits compare by
// their value (第2銀行 before 第10銀行, "9" before "10"), everything else by character code.
// Texts that differ only in leading zeros ("03", "3") keep a fixed order between them.
class NaturalOrder
{
public:
    // The collation's name in SQL: ORDER BY x COLLATE kivora_natural.
    static constexpr const char *Collation = "kivora_natural";

    // Negative, zero or positive as a sorts before, with or after b; zero only for equal texts.
    static int compare(QStringView a, QStringView b);
    // The same on UTF-8 texts, as the database hands them over.
    static int compare(QByteArrayView a, QByteArrayView b);

    // Makes the collation known to an open SQLite connection; false when it cannot.
    static bool install(sqlite3 *database);
};
