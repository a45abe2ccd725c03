#pragma once

#include <QString>

#include <optional>

// Supplier categories are codes of the list Kbn5 held by each supplier as a 16-bit whole
// number (ClTokuiKbn). These rules keep the text of a code and that number one to one.
namespace SupplierCategory {

// The number a stored code stands for: the code's text, blanks around it ignored, read as a
// whole number within -32768 to 32767. None for any other text ("A", "1.5", "40000").
std::optional<qint16> number(const QString &code);

// True when a new or corrected code may be stored: the plain decimal text of such a number,
// without blanks, sign "+" or leading zeros, so that no two codes stand for one number.
bool isStorable(const QString &code);

// The message for a code that isStorable refuses.
QString refusal();

} // namespace SupplierCategory
