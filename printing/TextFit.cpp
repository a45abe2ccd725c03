#include "TextFit.h"

#include "ReportRenderer.h"

namespace {

// Measured at 1200 dots per inch: fine enough that rounding is far below a printed dot.
constexpr int Dpi = 1200;
constexpr double MmPerInch = 25.4;

QImage measuringDevice()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setDotsPerMeterX(qRound(Dpi / MmPerInch * 1000));
    image.setDotsPerMeterY(qRound(Dpi / MmPerInch * 1000));
    return image;
}

bool closesLine(QChar c)
{
    static const QString closing = QStringLiteral(
        "、。，．・：；？！）」』】〕〉》”’ー々ぁぃぅぇぉっゃゅょァィゥェォッャュョ),.:;!?%");
    return closing.contains(c);
}

} // namespace

TextFit::TextFit(double pointSize, bool bold)
    : m_device(measuringDevice()), m_font(ReportRenderer::font(pointSize, bold)),
      m_metrics(m_font, &m_device), m_mmPerDot(MmPerInch / Dpi), m_em(pointSize * MmPerInch / 72.0)
{}

double TextFit::width(const QString &text) const
{
    return m_metrics.horizontalAdvance(text) * m_mmPerDot;
}

qsizetype TextFit::breakAt(const QString &text, double room, double scale) const
{
    // Binary search for the longest start that fits.
    qsizetype low = 1;
    qsizetype high = text.size() - 1;
    qsizetype best = 1;
    while (low <= high) {
        const qsizetype mid = (low + high) / 2;
        if (width(text.left(mid)) * scale <= room) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    if (best < text.size() && text[best].isLowSurrogate())
        --best;
    // A space in the later half of the line is the better break.
    for (qsizetype i = best; i > best / 2; --i) {
        if (text[i - 1].isSpace() || text[i].isSpace())
            return i;
    }
    // Closing punctuation stays on the line it closes.
    while (best > 1 && closesLine(text[best]))
        --best;
    return std::max<qsizetype>(best, 1);
}

TextFit::Result TextFit::fit(const QString &text, double room, bool wrap) const
{
    Result result;
    result.first = text;
    if (text.isEmpty() || room <= 0)
        return result;
    // Most cells are far shorter than their column: no need to measure them.
    if (text.size() * m_em * 1.05 <= room)
        return result;
    const double full = width(text);
    if (full <= room)
        return result;
    if (full * MinScale <= room || (!wrap && full * MinNumberScale <= room)) {
        result.scale = room / full;
        return result;
    }
    if (!wrap || text.size() < 2) {
        result.scale = wrap ? MinScale : MinNumberScale;
        result.first = m_metrics.elidedText(text, Qt::ElideRight, room / result.scale / m_mmPerDot);
        result.cut = true;
        return result;
    }
    for (const double scale : {1.0, MinScale}) {
        const qsizetype at = breakAt(text, room, scale);
        const QString first = text.left(at).trimmed();
        const QString second = text.mid(at).trimmed();
        const double rest = width(second) * scale;
        if (rest <= room || scale == MinScale) {
            result.scale = scale;
            result.first = first;
            result.second = second;
            if (rest > room) {
                result.second =
                    m_metrics.elidedText(second, Qt::ElideRight, room / scale / m_mmPerDot);
                result.cut = true;
            }
            return result;
        }
    }
    return result;
}
