#pragma once

#include <QFont>
#include <QVariant>

#include <optional>

// Conversions between the host's stored settings (a property bag whose keys are compared without
// regard to case) and the control's property types. A value that cannot be converted gives
// nothing, so that loading skips that setting and goes on with the next.
namespace StoredValues {

std::optional<QVariant> find(const QVariantMap &bag, const QString &key);

std::optional<bool> toBool(const QVariant &value);
std::optional<qint32> toInt32(const QVariant &value);
std::optional<quint32> toColor(const QVariant &value);
std::optional<QString> toText(const QVariant &value);

// A font is stored as a map with the keys Name, Size (points), Weight (100-900), Italic,
// Underline, Strikethrough and Charset; a QFont value is also understood. The character set
// has no place in QFont and travels beside it.
struct StoredFont
{
    QFont font;
    std::optional<int> charset;
};
std::optional<StoredFont> toFont(const QVariant &value);
QVariantMap fromFont(const QFont &font, int charset);

} // namespace StoredValues
