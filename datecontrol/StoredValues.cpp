#include "StoredValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace StoredValues {

namespace {

std::optional<qint64> toInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        // A stored Boolean reads as the original platform's True (-1) or False (0).
        return value.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || std::abs(d) > 9.0e15)
            return std::nullopt;
        // Whole numbers only; the original rounded halves to the even neighbour.
        return qint64(std::nearbyint(d));
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        qint64 n = text.toLongLong(&ok);
        if (!ok && (text.startsWith(u"0x") || text.startsWith(u"0X")))
            n = text.mid(2).toLongLong(&ok, 16);
        if (!ok && (text.startsWith(u"&H") || text.startsWith(u"&h"))) {
            QString hex = text.mid(2);
            if (hex.endsWith(u'&'))
                hex.chop(1);
            n = hex.toLongLong(&ok, 16);
        }
        if (!ok)
            return std::nullopt;
        return n;
    }
    default:
        return std::nullopt;
    }
}

QVariant field(const QVariantMap &map, const char *name)
{
    return find(map, QString::fromLatin1(name)).value_or(QVariant());
}

} // namespace

std::optional<QVariant> find(const QVariantMap &bag, const QString &key)
{
    for (auto it = bag.cbegin(); it != bag.cend(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return std::nullopt;
}

std::optional<bool> toBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
    }
    if (const auto n = toInteger(value))
        return *n != 0;
    return std::nullopt;
}

std::optional<qint32> toInt32(const QVariant &value)
{
    const auto n = toInteger(value);
    if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(*n);
}

std::optional<quint32> toColor(const QVariant &value)
{
    // Stored signed (0x8000000F as -2147483633) or unsigned: the same 32 bits.
    const auto n = toInteger(value);
    if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return quint32(*n);
}

std::optional<QString> toText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return value.toString();
    default:
        return std::nullopt;
    }
}

std::optional<StoredFont> toFont(const QVariant &value)
{
    if (value.typeId() == QMetaType::QFont)
        return StoredFont{value.value<QFont>(), std::nullopt};
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const auto name = toText(field(map, "Name"));
    if (!name || name->isEmpty())
        return std::nullopt;
    QFont font(*name);
    const QVariant size = field(map, "Size");
    if (size.isValid()) {
        bool ok = false;
        const double points = size.toDouble(&ok);
        if (!ok || points <= 0 || points > 1638)
            return std::nullopt;
        font.setPointSizeF(points);
    }
    if (const auto weight = toInt32(field(map, "Weight")))
        font.setWeight(QFont::Weight(std::clamp(*weight, 1, 1000)));
    if (const auto italic = toBool(field(map, "Italic")))
        font.setItalic(*italic);
    if (const auto underline = toBool(field(map, "Underline")))
        font.setUnderline(*underline);
    if (const auto strike = toBool(field(map, "Strikethrough")))
        font.setStrikeOut(*strike);
    StoredFont stored{font, std::nullopt};
    if (const auto charset = toInt32(field(map, "Charset")))
        stored.charset = *charset;
    return stored;
}

QVariantMap fromFont(const QFont &font, int charset)
{
    return {
        {QStringLiteral("Name"), font.family()},
        {QStringLiteral("Size"), font.pointSizeF()},
        {QStringLiteral("Weight"), int(font.weight())},
        {QStringLiteral("Italic"), font.italic()},
        {QStringLiteral("Underline"), font.underline()},
        {QStringLiteral("Strikethrough"), font.strikeOut()},
        {QStringLiteral("Charset"), charset},
    };
}

} // namespace StoredValues
