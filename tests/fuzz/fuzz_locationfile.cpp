// The location file's reader on any bytes: the first item is one line's worth of text, a
// comma ends an unquoted item, and nothing is invented.
#include "FuzzCheck.h"
#include "LocationFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = LocationFile::decode(bytes);
    const QString item = LocationFile::firstItem(text);
    FUZZ_CHECK(!item.contains(QLatin1Char('\r')) && !item.contains(QLatin1Char('\n')));
    FUZZ_CHECK(item.size() <= text.size());
    FUZZ_CHECK(text.contains(item));
    // Only blanks and tabs come before an item (a vertical tab is part of it).
    qsizetype from = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    while (from < text.size() &&
           (text[from] == QLatin1Char(' ') || text[from] == QLatin1Char('\t')))
        ++from;
    const QString start = text.mid(from);
    if (!start.startsWith(QLatin1Char('"')))
        FUZZ_CHECK(!item.contains(QLatin1Char(',')));
    else
        FUZZ_CHECK(!item.contains(QLatin1Char('"')));
    // An item without commas, quotes or leading blanks reads back as itself.
    if (!item.contains(QLatin1Char(',')) && !item.contains(QLatin1Char('"')) &&
        !item.startsWith(QLatin1Char(' ')) && !item.startsWith(QLatin1Char('\t')) &&
        !item.startsWith(QChar(0xFEFF)))
        FUZZ_CHECK(LocationFile::firstItem(item) == item);
    return 0;
}
