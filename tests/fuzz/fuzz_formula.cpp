// The report formula reader on any text: it gives a condition with one bound value per
// placeholder, or refuses with its own error; nothing else escapes it.
#include "FuzzCheck.h"
#include "ReportError.h"
#include "Schema.h"
#include "SelectionFormula.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString formula =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const char *view : {Schema::SettlementView, Schema::NotesView}) {
        const QString source = QString::fromLatin1(view);
        const QStringList columns = source == QLatin1String(Schema::NotesView)
                                        ? Schema::notesViewColumns()
                                        : Schema::settlementViewColumns();
        try {
            const SelectionFormula parsed = SelectionFormula::parse(formula, source, columns);
            FUZZ_CHECK(parsed.sql().count(QLatin1Char('?')) == parsed.values().size());
            // No text of the formula reaches the statement: quotes only around names.
            FUZZ_CHECK(!parsed.sql().contains(QLatin1Char('\'')));
            FUZZ_CHECK(!parsed.sql().contains(QLatin1Char(';')));
            FUZZ_CHECK(parsed.isEmpty() == formula.trimmed().isEmpty() || !parsed.isEmpty());
        } catch (const ReportError &error) {
            FUZZ_CHECK(!error.message().isEmpty());
        }
    }
    return 0;
}
