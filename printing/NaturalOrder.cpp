#include "NaturalOrder.h"

#include <sqlite3.h>

namespace {

bool isDigit(QChar c)
{
    // ASCII and full-width digits, as a user may type either.
    return (c >= u'0' && c <= u'9') || (c >= u'\uff10' && c <= u'\uff19');
}

int digitValue(QChar c)
{
    return c <= u'9' ? c.unicode() - u'0' : c.unicode() - 0xff10;
}

int collate(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return NaturalOrder::compare(QStringView(static_cast<const char16_t *>(a), lengthA / 2),
                                 QStringView(static_cast<const char16_t *>(b), lengthB / 2));
}

} // namespace

int NaturalOrder::compare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Skip leading zeros, then the longer run is the larger number; equal lengths
            // compare digit by digit.
            while (i < a.size() && digitValue(a[i]) == 0 && i + 1 < a.size() && isDigit(a[i + 1]))
                ++i;
            while (j < b.size() && digitValue(b[j]) == 0 && j + 1 < b.size() && isDigit(b[j + 1]))
                ++j;
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            for (; i < endA; ++i, ++j) {
                if (digitValue(a[i]) != digitValue(b[j]))
                    return digitValue(a[i]) < digitValue(b[j]) ? -1 : 1;
            }
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal as numbers ("03" and "3"): character codes decide, so only equal texts tie.
    const int plain = a.compare(b);
    return plain < 0 ? -1 : plain > 0 ? 1 : 0;
}

bool NaturalOrder::install(sqlite3 *database)
{
    return database && sqlite3_create_collation(database, Collation, SQLITE_UTF16, nullptr,
                                                collate) == SQLITE_OK;
}
