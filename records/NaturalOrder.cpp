#include "NaturalOrder.h"

#include <QVarLengthArray>

#include <sqlite3.h>

#include <cstring>

namespace {

// The value of the digit at text[i] (ASCII, or full-width: EF BC 90..99 in UTF-8) and its
// length in bytes; -1 for anything else.
int digitAt(QByteArrayView text, qsizetype i, qsizetype *length)
{
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
        *length = 1;
        return c - '0';
    }
    if (c == 0xef && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xbc) {
        const auto d = static_cast<unsigned char>(text[i + 2]);
        if (d >= 0x90 && d <= 0x99) {
            *length = 3;
            return d - 0x90;
        }
    }
    return -1;
}

// One run of digits from i: its value's digits without leading zeros.
QVarLengthArray<char, 32> digitRun(QByteArrayView text, qsizetype &i)
{
    QVarLengthArray<char, 32> digits;
    qsizetype length = 0;
    for (int d; i < text.size() && (d = digitAt(text, i, &length)) >= 0; i += length) {
        if (!digits.isEmpty() || d != 0)
            digits.append(char('0' + d));
    }
    return digits;
}

int collate(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return NaturalOrder::compare(QByteArrayView(static_cast<const char *>(a), lengthA),
                                 QByteArrayView(static_cast<const char *>(b), lengthB));
}

} // namespace

int NaturalOrder::compare(QStringView a, QStringView b)
{
    return compare(QByteArrayView(a.toUtf8()), QByteArrayView(b.toUtf8()));
}

int NaturalOrder::compare(QByteArrayView a, QByteArrayView b)
{
    // UTF-8 compared byte by byte is compared by character code; only digit runs differ.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        qsizetype length = 0;
        if (digitAt(a, i, &length) >= 0 && digitAt(b, j, &length) >= 0) {
            // The longer number (without leading zeros) is the larger; equal lengths compare
            // digit by digit.
            const auto x = digitRun(a, i);
            const auto y = digitRun(b, j);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            const int order = std::memcmp(x.data(), y.data(), size_t(x.size()));
            if (order != 0)
                return order < 0 ? -1 : 1;
            continue;
        }
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal as numbers ("03" and "3"): character codes decide, so only equal texts tie.
    const int plain = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
    if (plain != 0)
        return plain < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool NaturalOrder::install(sqlite3 *database)
{
    return database && sqlite3_create_collation(database, Collation, SQLITE_UTF8, nullptr,
                                                collate) == SQLITE_OK;
}
