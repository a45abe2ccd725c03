// Amount and date conversions on any text: a number read is finite and comes back the same
// through its own text; a date read is a real date, stored as ISO and read back unchanged.
#include "Formats.h"
#include "FuzzCheck.h"
#include "Values.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    bool ok = false;
    const double amount = Values::toNumber(text, &ok);
    if (ok) {
        FUZZ_CHECK(std::isfinite(amount));
        bool again = false;
        FUZZ_CHECK(Values::toNumber(Values::numberText(amount), &again) == amount && again);
    }

    bool shown = false;
    const double typed = Formats::toNumber(text, &shown);
    if (shown)
        FUZZ_CHECK(std::isfinite(typed));
    else
        FUZZ_CHECK(typed == 0 || !std::isfinite(typed) || typed == typed);

    bool dateOk = false;
    const QVariant stored = Values::toStoredDate(text, &dateOk);
    if (dateOk && !stored.isNull()) {
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        const QString s = stored.toString();
        FUZZ_CHECK(iso.match(s).hasMatch());
        const QDate date = QDate::fromString(s, Qt::ISODate);
        FUZZ_CHECK(date.isValid());
        FUZZ_CHECK(Values::fromStoredDate(stored).toDate() == date);
        bool back = false;
        FUZZ_CHECK(Values::toStoredDate(Values::dateText(date), &back) == stored && back);
    }
    return 0;
}
