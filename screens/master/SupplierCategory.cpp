#include "SupplierCategory.h"

namespace SupplierCategory {

std::optional<qint16> number(const QString &code)
{
    bool ok = false;
    const short value = code.trimmed().toShort(&ok, 10);
    if (!ok)
        return std::nullopt;
    return qint16(value);
}

bool isStorable(const QString &code)
{
    const std::optional<qint16> value = number(code);
    return value && QString::number(*value) == code;
}

QString refusal()
{
    return QStringLiteral("仕入先区分のコードは -32768 から 32767 までの整数で入力してください。\n"
                          "先頭の 0 や空白、+ の記号は付けません。");
}

} // namespace SupplierCategory
