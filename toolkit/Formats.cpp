#include "Formats.h"

#include "Values.h"

#include <QLocale>

#include <cmath>

namespace Formats {

namespace {
QString grouped(double rounded)
{
    QString digits = QString::number(std::fabs(rounded), 'f', 0);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return rounded < 0 ? QLatin1Char('-') + digits : digits;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QChar(0x3000);
}
} // namespace

QString format(double value, const QString &pattern)
{
    if (!std::isfinite(value))
        return QString();
    const double rounded = std::round(value); // halves away from zero
    if (pattern == QLatin1String("##,###") || pattern == QLatin1String("###,###"))
        return rounded == 0 ? QString() : grouped(rounded);
    if (pattern == QLatin1String("##,##0"))
        return grouped(rounded == 0 ? 0.0 : rounded);
    return QString::number(value, 'f', rounded == value ? 0 : 6);
}

double Val(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (!isBlank(c))
            s.append(c);
    }
    qsizetype i = 0;
    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar kind = s[1].toUpper();
        int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base == 0)
            return 0;
        qsizetype end = 2;
        while (end < s.size() &&
               QStringLiteral("0123456789ABCDEF").left(base).contains(s[end].toUpper()))
            ++end;
        bool ok = false;
        const qlonglong v = s.mid(2, end - 2).toLongLong(&ok, base);
        return ok ? static_cast<double>(v) : 0;
    }
    QString number;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        number.append(s[i++]);
    bool digits = false;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        number.append(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        number.append(s[i++]);
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
            number.append(s[i++]);
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < s.size() && QStringLiteral("EeDd").contains(s[i])) {
        QString exponent = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exponent.append(s[j++]);
        const qsizetype start = j;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128)
            exponent.append(s[j++]);
        if (j > start)
            number.append(exponent);
    }
    const double v = number.toDouble();
    return std::isfinite(v) ? v : 0;
}

double toNumber(const QString &text, bool *ok)
{
    // One rule for what a user may type as a number: the record classes' own.
    bool good = false;
    const double v = Values::toNumber(text, &good);
    if (ok)
        *ok = good;
    return v;
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QDate dateFromText(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return QDate();
    bool y = false, m = false, d = false;
    const QDate date(parts[0].toInt(&y), parts[1].toInt(&m), parts[2].toInt(&d));
    return y && m && d && parts[0].size() == 4 ? date : QDate();
}

} // namespace Formats
