#include "ReportRenderer.h"

#include "ReportError.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

using Align = ReportLayout::Align;
using LineKind = ReportDocument::LineKind;

constexpr double Padding = 1.2;

class PagePainter
{
public:
    PagePainter(const ReportDocument &document, QPainter &painter, double dotsPerMm)
        : m_document(document), m_painter(painter), m_scale(dotsPerMm),
          m_plain(ReportRenderer::font(document.fontSize)),
          m_bold(ReportRenderer::font(document.fontSize, true)),
          m_title(ReportRenderer::font(document.fontSize + 7, true)),
          m_plainMetrics(m_plain, painter.device()), m_boldMetrics(m_bold, painter.device())
    {
        m_thin = QPen(Qt::black, 0.15 * m_scale);
        m_rule = QPen(Qt::black, 0.3 * m_scale);
    }

    void paint(int pageIndex)
    {
        const ReportDocument::Page &page = m_document.pages[pageIndex];
        const QVector<ReportDocument::Column> &columns = m_document.bands.value(page.band);
        const double margin = ReportDocument::Margin;
        const double right = m_document.pageWidth() - margin;
        double width = 0;
        for (const ReportDocument::Column &column : columns)
            width += column.width;
        // A table narrower than the paper stands in the middle, under the title; the slices of
        // a wide cross table keep the payee column where the first page has it.
        const double left = m_document.bands.size() > 1
                                ? margin
                                : margin + std::max(0.0, (right - margin - width) / 2);
        // Subtitle and print date keep a readable span over a narrow table.
        const double headerWidth = std::min(right - margin, std::max(width, 160.0));
        const double headerLeft = margin + (right - margin - headerWidth) / 2;
        double y = margin;

        m_painter.setPen(Qt::black);
        m_painter.setFont(m_title);
        m_painter.drawText(rect(margin, y, right - margin, 10), Qt::AlignHCenter | Qt::AlignVCenter,
                           m_document.title);
        y += 11;
        m_painter.setFont(m_plain);
        m_painter.drawText(rect(headerLeft, y, headerWidth, 6), Qt::AlignLeft | Qt::AlignVCenter,
                           m_document.subtitle);
        m_painter.drawText(rect(headerLeft, y, headerWidth, 6), Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("印刷日 %1")
                               .arg(m_document.printDate.toString(QStringLiteral("yyyy/MM/dd"))));
        y = ReportDocument::Margin + ReportDocument::HeaderHeight;

        // Column headings, repeated on every page.
        const double heading = m_document.headingHeight();
        m_painter.fillRect(rect(left, y, width, heading), QColor(0xe8, 0xe8, 0xe8));
        m_painter.setPen(m_rule);
        m_painter.drawLine(point(left, y), point(left + width, y));
        m_painter.drawLine(point(left, y + heading), point(left + width, y + heading));
        m_painter.setFont(m_bold);
        m_painter.setPen(Qt::black);
        double x = left;
        for (const ReportDocument::Column &column : columns) {
            drawCell(x, y, column.width, heading, column.heading, column.align, m_boldMetrics);
            x += column.width;
        }
        y += heading;

        const double line = m_document.lineHeight();
        for (const ReportDocument::Line &row : page.lines) {
            const bool strong = row.kind != LineKind::Row;
            if (row.kind == LineKind::GroupHeader)
                m_painter.fillRect(rect(left, y, width, line), QColor(0xf4, 0xf4, 0xf4));
            if (row.kind == LineKind::Subtotal || row.kind == LineKind::Total) {
                m_painter.setPen(row.kind == LineKind::Total ? m_rule : m_thin);
                m_painter.drawLine(point(left, y), point(left + width, y));
                m_painter.setPen(Qt::black);
            }
            m_painter.setFont(strong ? m_bold : m_plain);
            const QFontMetricsF &metrics = strong ? m_boldMetrics : m_plainMetrics;
            x = left;
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const QString text = row.cells.value(c);
                double cellWidth = columns[c].width;
                Align align = columns[c].align;
                if (row.kind == LineKind::GroupHeader) {
                    cellWidth = width;
                    align = Align::Left;
                } else if (align == Align::Left || (strong && c == 0)) {
                    // A label runs on over the empty cells beside it.
                    for (qsizetype n = c + 1; n < columns.size() && row.cells.value(n).isEmpty();
                         ++n)
                        cellWidth += columns[n].width;
                    align = Align::Left;
                }
                if (!text.isEmpty())
                    drawCell(x, y, cellWidth, line, text, align, metrics);
                if (row.kind == LineKind::GroupHeader)
                    break;
                x += columns[c].width;
            }
            y += line;
        }
        m_painter.setPen(m_thin);
        m_painter.drawLine(point(left, y), point(left + width, y));

        m_painter.setPen(Qt::black);
        m_painter.setFont(m_plain);
        const double foot = m_document.pageHeight() - ReportDocument::Margin - 6;
        m_painter.drawText(
            rect(margin, foot, right - margin, 6), Qt::AlignHCenter | Qt::AlignVCenter,
            QStringLiteral("%1 / %2 ページ").arg(pageIndex + 1).arg(m_document.pageCount()));
    }

private:
    QRectF rect(double x, double y, double w, double h) const
    {
        return QRectF(x * m_scale, y * m_scale, w * m_scale, h * m_scale);
    }
    QPointF point(double x, double y) const { return QPointF(x * m_scale, y * m_scale); }

    void drawCell(double x, double y, double width, double height, const QString &text, Align align,
                  const QFontMetricsF &metrics)
    {
        const QRectF area = rect(x + Padding, y, width - 2 * Padding, height);
        QString shown = text;
        if (metrics.horizontalAdvance(text) > area.width())
            shown = metrics.elidedText(text, Qt::ElideRight, area.width());
        const Qt::Alignment horizontal = align == Align::Right    ? Qt::AlignRight
                                         : align == Align::Center ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
        m_painter.drawText(area, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    const ReportDocument &m_document;
    QPainter &m_painter;
    double m_scale;
    QFont m_plain;
    QFont m_bold;
    QFont m_title;
    QFontMetricsF m_plainMetrics;
    QFontMetricsF m_boldMetrics;
    QPen m_thin;
    QPen m_rule;
};

} // namespace

QFont ReportRenderer::font(double pointSize, bool bold)
{
    QFont font;
    // IPA P Gothic first: it has no Kangxi radical code points, so the PDF's text map gives
    // each ideograph its own code (手, not the radical ⼿) and copy and search find 支払手形.
    // Noto Sans CJK shares those glyphs with the radicals and follows only as a fallback.
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("Noto Sans JP"), QStringLiteral("IPAexGothic"),
                      QStringLiteral("Meiryo"), QStringLiteral("MS PGothic")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Scaling to the device keeps widths proportional; hinting would make them uneven.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void ReportRenderer::preparePage(const ReportDocument &document, QPagedPaintDevice *device)
{
    device->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4),
                    document.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void ReportRenderer::render(const ReportDocument &document, QPagedPaintDevice *device, int first,
                            int last)
{
    if (last <= 0 || last > document.pageCount())
        last = document.pageCount();
    first = std::max(first, 1);
    QPainter painter;
    if (!painter.begin(device))
        throw ReportError(QStringLiteral("印刷を開始できません。"));
    // Device pixels per millimetre; the paper corner is the origin (no margins are set).
    const double dotsPerMm = device->logicalDpiX() / 25.4;
    PagePainter pages(document, painter, dotsPerMm);
    for (int i = first - 1; i < last; ++i) {
        if (i > first - 1)
            device->newPage();
        pages.paint(i);
    }
    painter.end();
}

void ReportRenderer::writePdf(const ReportDocument &document, const QString &fileName)
{
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("PDF ファイル %1 を書き込めません。\n%2")
                              .arg(fileName, probe.errorString()));
    probe.close();
    QPdfWriter writer(fileName);
    writer.setCreator(QStringLiteral("Kivora"));
    writer.setTitle(document.title);
    writer.setResolution(600);
    preparePage(document, &writer);
    render(document, &writer);
}
