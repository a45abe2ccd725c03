#include "ReportRenderer.h"

#include "ReportError.h"
#include "TextFit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <map>
#include <optional>

namespace {

using Align = ReportLayout::Align;
using LineKind = ReportDocument::LineKind;

class PagePainter
{
public:
    PagePainter(const ReportDocument &document, QPainter &painter, double dotsPerMm)
        : m_document(document), m_painter(painter), m_scale(dotsPerMm),
          m_plain(ReportRenderer::font(document.fontSize)),
          m_bold(ReportRenderer::font(document.fontSize, true)),
          m_title(ReportRenderer::font(document.fontSize + 7, true)),
          m_plainFit(document.fontSize, false), m_boldFit(document.fontSize, true)
    {
        m_thin = QPen(Qt::black, 0.15 * m_scale);
        m_rule = QPen(Qt::black, 0.3 * m_scale);
    }

    void paint(int pageIndex, int pageCount)
    {
        const ReportDocument::Page page = m_document.page(pageIndex);
        const QVector<ReportDocument::Column> columns = m_document.band(page.band);
        const double margin = ReportDocument::Margin;
        const double right = m_document.pageWidth() - margin;
        double width = 0;
        for (const ReportDocument::Column &column : columns)
            width += column.width;
        // A table narrower than the paper stands in the middle, under the title; the slices of
        // a wide cross table keep the payee column where the first page has it.
        const double left = m_document.bandCount() > 1
                                ? margin
                                : margin + std::max(0.0, (right - margin - width) / 2);
        // Subtitle and print date keep a readable span over a narrow table.
        const double headerWidth = std::min(right - margin, std::max(width, 160.0));
        const double headerLeft = margin + (right - margin - headerWidth) / 2;
        double y = margin;

        m_painter.setPen(Qt::black);
        setLine(margin, y, right - margin, 10, m_document.title, Align::Center, m_title, 1);
        y += 11;
        setLine(headerLeft, y, headerWidth, 6, m_document.subtitle, Align::Left, m_plain, 1);
        setLine(headerLeft, y, headerWidth, 6,
                QStringLiteral("印刷日 %1")
                    .arg(m_document.printDate.toString(QStringLiteral("yyyy/MM/dd"))),
                Align::Right, m_plain, 1);
        y = ReportDocument::Margin + ReportDocument::HeaderHeight;

        // Column headings, repeated on every page.
        const double heading = m_document.headingHeight();
        m_painter.fillRect(rect(left, y, width, heading), QColor(0xe8, 0xe8, 0xe8));
        m_painter.setPen(m_rule);
        m_painter.drawLine(point(left, y), point(left + width, y));
        m_painter.drawLine(point(left, y + heading), point(left + width, y + heading));
        m_painter.setPen(Qt::black);
        double x = left;
        for (const ReportDocument::Column &column : columns) {
            drawText(x, y, column.width, heading, 1, column.heading, column.align, true, m_bold,
                     m_boldFit);
            x += column.width;
        }
        y += heading;

        const double unit = m_document.lineHeight();
        for (const ReportDocument::Line &row : page.lines) {
            const double height = unit * row.height;
            const bool strong = ReportDocument::isStrong(row.kind);
            if (row.kind == LineKind::GroupHeader)
                m_painter.fillRect(rect(left, y, width, height), QColor(0xf4, 0xf4, 0xf4));
            if (row.kind == LineKind::Subtotal || row.kind == LineKind::Total) {
                m_painter.setPen(row.kind == LineKind::Total ? m_rule : m_thin);
                m_painter.drawLine(point(left, y), point(left + width, y));
                m_painter.setPen(Qt::black);
            }
            for (const ReportDocument::Cell &cell : ReportDocument::cells(columns, row))
                drawText(left + cell.x, y, cell.width, height, row.height, cell.text, cell.align,
                         cell.wrap, strong ? m_bold : m_plain, strong ? m_boldFit : m_plainFit);
            y += height;
        }
        m_painter.setPen(m_thin);
        m_painter.drawLine(point(left, y), point(left + width, y));

        m_painter.setPen(Qt::black);
        const double foot = m_document.pageHeight() - ReportDocument::Margin - 6;
        const QString number =
            pageCount > 0 ? QStringLiteral("%1 / %2 ページ").arg(pageIndex + 1).arg(pageCount)
                          : QStringLiteral("%1 ページ").arg(pageIndex + 1);
        setLine(margin, foot, right - margin, 6, number, Align::Center, m_plain, 1);
    }

private:
    QRectF rect(double x, double y, double w, double h) const
    {
        return QRectF(x * m_scale, y * m_scale, w * m_scale, h * m_scale);
    }
    QPointF point(double x, double y) const { return QPointF(x * m_scale, y * m_scale); }

    // A text in its cell, set as TextFit says: shrunk, on two lines, or (last) cut.
    void drawText(double x, double y, double width, double height, int lines, const QString &text,
                  Align align, bool wrap, const QFont &font, const TextFit &fitter)
    {
        if (text.isEmpty())
            return;
        const double room = width - 2 * ReportDocument::Padding;
        const TextFit::Result fit = fitter.fit(text, room, wrap && lines > 1);
        const double left = x + ReportDocument::Padding;
        if (fit.lines() == 1) {
            setLine(left, y, room, height, fit.first, align, font, fit.scale);
        } else {
            setLine(left, y, room, height / 2, fit.first, align, font, fit.scale);
            setLine(left, y + height / 2, room, height / 2, fit.second, align, font, fit.scale);
        }
    }

    // One line of text, vertically centred in its box. Drawn at a point, placed by its own
    // width: much cheaper on a PDF than laying it out in a rectangle.
    void setLine(double x, double y, double room, double height, const QString &text, Align align,
                 const QFont &font, double scale)
    {
        if (text.isEmpty())
            return;
        // Each face and size keeps its metrics and the widths it has measured; shrunk texts
        // bring sizes of their own, so the collection is started afresh now and then.
        if (m_faces.size() > 64) {
            m_faces.clear();
            m_current = nullptr;
        }
        auto [state, added] = m_faces.try_emplace({&font, scale});
        Face &face = state->second;
        if (added) {
            face.font = font;
            if (scale < 1)
                face.font.setPointSizeF(font.pointSizeF() * scale);
            face.metrics.emplace(face.font, m_painter.device());
        }
        if (&face != m_current) {
            m_painter.setFont(face.font);
            m_current = &face;
        }
        double left = x * m_scale;
        if (align != Align::Left) {
            auto cached = face.widths.constFind(text);
            if (cached == face.widths.constEnd()) {
                if (face.widths.size() > 4096)
                    face.widths.clear();
                cached = face.widths.insert(text, face.metrics->horizontalAdvance(text));
            }
            const double free = room * m_scale - *cached;
            left += align == Align::Right ? free : free / 2;
        }
        const QFontMetricsF &metrics = *face.metrics;
        const double baseline =
            (y + height / 2) * m_scale + (metrics.ascent() - metrics.descent()) / 2;
        m_painter.drawText(QPointF(left, baseline), text);
    }

    struct Face
    {
        QFont font;
        std::optional<QFontMetricsF> metrics;
        QHash<QString, double> widths;
    };
    std::map<std::pair<const QFont *, double>, Face> m_faces;
    const Face *m_current = nullptr; // the face last set on the painter

    const ReportDocument &m_document;
    QPainter &m_painter;
    double m_scale;
    QFont m_plain;
    QFont m_bold;
    QFont m_title;
    TextFit m_plainFit;
    TextFit m_boldFit;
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

void ReportRenderer::paintPage(QPainter &painter, double dotsPerMm, const ReportDocument &document,
                               int index, int pageCount)
{
    PagePainter(document, painter, dotsPerMm).paint(index, pageCount);
}

void ReportRenderer::render(const ReportDocument &document, QPagedPaintDevice *device, int first,
                            int last, const std::function<bool(int)> &progress)
{
    const int count = document.pageCount();
    if (last <= 0 || last > count)
        last = count;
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
        pages.paint(i, count);
        if (progress && !progress(i - first + 2)) {
            painter.end();
            throw ReportError(QStringLiteral("中止しました。"), ReportError::Kind::Cancelled);
        }
    }
    painter.end();
}
