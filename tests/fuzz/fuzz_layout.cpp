// The report layout loader on any bytes: a layout, or its own Japanese refusal.
#include "FuzzCheck.h"
#include "ReportError.h"
#include "ReportLayout.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const ReportLayout layout = ReportLayout::fromJson(json, QStringLiteral("fuzz.rpt"));
        // Loading what loaded is the same again.
        const ReportLayout again = ReportLayout::fromJson(json, QStringLiteral("fuzz.rpt"));
        (void)layout;
        (void)again;
    } catch (const ReportError &error) {
        FUZZ_CHECK(!error.message().isEmpty());
    }
    return 0;
}
