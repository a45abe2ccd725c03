#pragma once

#include <QString>

// Rules of notes and electronically recorded claims (でんさい) that do not depend on the book:
// the stamp duty of a paper promissory note, the form of a claim's record number and the
// amounts a claim may carry.
namespace NoteRules {

// Stamp duty in yen of a promissory note of an amount: none under 100,000 yen; 200 yen for the
// flat-rate kinds (notes payable at sight and the like); otherwise by the amount written, each
// bound inclusive, from 200 yen up to 1,000,000 yen to 200,000 yen above 1,000,000,000 yen.
// An electronic claim is no document and carries none.
qint64 stampDuty(double amount, bool flatRate = false, bool electronic = false);

// A record number: 20 characters, each an upper-case letter A-Z other than I, O and Z, or a
// digit 0-9.
inline constexpr int RecordNumberLength = 20;

enum class RecordNumberFault
{
    None,
    // A character that is neither an upper-case letter nor a digit (lower case, full width,
    // blanks, signs).
    Character,
    // I, O or Z, which record numbers leave out.
    ExcludedLetter,
    Length
};

// The first rule a text breaks, characters before the length (a hyphen copied along would
// otherwise be reported as a wrong length); None when it is a record number.
RecordNumberFault checkRecordNumber(const QString &number);
// The Japanese message for a fault; empty for None.
QString message(RecordNumberFault fault);

// The amount of a claim: from 10,000 yen up to, not including, 10,000,000,000 yen.
inline constexpr double ClaimMinimum = 10000;
inline constexpr double ClaimLimit = 10000000000.0;

enum class ClaimAmountFault
{
    None,
    TooSmall,
    TooLarge
};

ClaimAmountFault checkClaimAmount(double amount);
QString message(ClaimAmountFault fault);

// The 支払期日 of a claim lies at least this many bank business days after its record date.
inline constexpr int ClaimDueBusinessDays = 7;
// A supplier covered by the subcontracting act is to have the full amount in cash within this
// many days.
inline constexpr int ActPaymentDays = 60;

} // namespace NoteRules
