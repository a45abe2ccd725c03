/*
 * Lays report pages out in one vertical column of viewport pixels and keeps zoom, scroll range and
 * current page consistent. pageSize() gives the scaled page, pageTop() and pageAt() convert
 * between page index and column position, and scrolling and painting build on them. Zoom changes
 * go through applyZoom(), which stores the zoom, resets the ranges and scrolls back to the current
 * page. Page moves set m_scrolling so that scrollContentsBy() can tell them from the user's
 * scrolling.
 */
#include "ReportView.h"

#include "ReportDocument.h"
#include "ReportRenderer.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int Gap = 16;
constexpr int Steps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};

} // namespace

ReportView::ReportView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

ReportView::~ReportView() = default;

void ReportView::setDocument(std::shared_ptr<const ReportDocument> document)
{
    m_document = std::move(document);
    // Zero makes updatePages() treat the next pages as the first ones: it then applies the fit and
    // moves to page 1.
    m_pages = 0;
    m_current = 0;
    updatePages();
}

void ReportView::updatePages()
{
    const int pages = m_document ? m_document->pageCount() : 0;
    const bool first = m_pages == 0 && pages > 0;
    m_pages = pages;
    if (first) {
        applyZoom(m_zoom, m_fit);
        setCurrentPage(1);
    } else {
        updateScrollBars();
    }
    // The foot of every page in view changes from "n ページ" to "n / m ページ" at the end.
    viewport()->update();
}

double ReportView::dotsPerMm() const
{
    return logicalDpiX() / 25.4;
}

QSizeF ReportView::pageSize() const
{
    if (!m_document)
        return {};
    // A page 210 mm wide at 96 dpi and 50 % is 210 * 96 / 25.4 * 0.5, about 397 pixels.
    const double scale = dotsPerMm() * m_zoom / 100.0;
    return QSizeF(m_document->pageWidth() * scale, m_document->pageHeight() * scale);
}

int ReportView::pageTop(int index) const
{
    return Gap + int(std::lround(index * (pageSize().height() + Gap)));
}

int ReportView::pageAt(int y) const
{
    // Each gap is split between its two neighbours. With pages 1000 pixels high the step is 1016,
    // so page 0 reaches to y = 1023 and y = 1024 gives page 1. The clamp covers positions outside
    // the column.
    const double step = pageSize().height() + Gap;
    if (m_pages == 0 || step <= 0)
        return 0;
    return std::clamp(int(std::floor((y - Gap / 2.0) / step)), 0, m_pages - 1);
}

void ReportView::updateScrollBars()
{
    const QSizeF page = pageSize();
    // The top of the page after the last, so the range includes a gap below the last page.
    const int height = m_pages == 0 ? 0 : pageTop(m_pages);
    const int width = int(std::ceil(page.width())) + 2 * Gap;
    const QSize room = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, height - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    horizontalScrollBar()->setRange(0, std::max(0, width - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
}

void ReportView::setCurrentPage(int page)
{
    if (m_pages == 0)
        return;
    page = std::clamp(page, 1, m_pages);
    // Near the end the bar stops short of the page's top. Without the flag scrollContentsBy()
    // would then pick the page at the middle instead of the requested one.
    m_scrolling = true;
    verticalScrollBar()->setValue(pageTop(page - 1) - Gap / 2);
    m_scrolling = false;
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(page);
    }
}

void ReportView::applyZoom(int percent, Fit fit)
{
    m_fit = fit;
    if (m_document && fit != Fit::None) {
        const QSize room = viewport()->size() - QSize(2 * Gap, 2 * Gap);
        const double dpmm = dotsPerMm();
        const double byWidth = room.width() / (m_document->pageWidth() * dpmm) * 100;
        const double byHeight = room.height() / (m_document->pageHeight() * dpmm) * 100;
        // Rounded down so that the page does not outgrow the room: 800 pixels for a page of 793.7
        // give 100, not 101.
        percent = int(std::floor(fit == Fit::Width ? byWidth : std::min(byWidth, byHeight)));
    }
    percent = std::clamp(percent, MinZoom, MaxZoom);
    const bool changed = percent != m_zoom;
    m_zoom = percent;
    // Taken before the ranges change, since a shrinking range can move the bar and make
    // scrollContentsBy() replace m_current.
    const int keep = m_current;
    updateScrollBars();
    if (keep > 0)
        setCurrentPage(keep);
    viewport()->update();
    if (changed)
        emit zoomChanged(m_zoom);
}

void ReportView::setZoom(int percent)
{
    applyZoom(percent, Fit::None);
}

void ReportView::zoomIn()
{
    for (int step : Steps) {
        // From a fitted 87 this goes to 100, and zoomOut() to 75.
        if (step > m_zoom) {
            setZoom(step);
            return;
        }
    }
    setZoom(MaxZoom);
}

void ReportView::zoomOut()
{
    for (auto it = std::rbegin(Steps); it != std::rend(Steps); ++it) {
        if (*it < m_zoom) {
            setZoom(*it);
            return;
        }
    }
    setZoom(MinZoom);
}

void ReportView::fitToWidth()
{
    applyZoom(m_zoom, Fit::Width);
}

void ReportView::fitToPage()
{
    applyZoom(m_zoom, Fit::Page);
}

void ReportView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_fit != Fit::None)
        applyZoom(m_zoom, m_fit);
    else
        updateScrollBars();
}

void ReportView::scrollContentsBy(int, int)
{
    if (!m_scrolling && m_pages > 0) {
        // The user scrolled: the current page is the one at the middle of the view.
        const int page = pageAt(verticalScrollBar()->value() + viewport()->height() / 2) + 1;
        if (page != m_current) {
            m_current = page;
            emit currentPageChanged(page);
        }
    }
    viewport()->update();
}

void ReportView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        event->angleDelta().y() > 0 ? zoomIn() : zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportView::paintEvent(QPaintEvent *)
{
    if (!m_document || m_pages == 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF page = pageSize();
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const double x = std::max<double>(Gap, (viewport()->width() - page.width()) / 2) -
                     horizontalScrollBar()->value();
    const int total = m_document->isComplete() ? m_document->pageCount() : 0;
    // Only the pages in view are drawn.
    for (int i = pageAt(top); i < m_pages && pageTop(i) < bottom; ++i) {
        const QRectF sheet(x, pageTop(i) - top, page.width(), page.height());
        // The shadow of 3 pixels stays within the half gap that pageAt() counts to its page, so
        // starting at pageAt(top) misses none of it.
        painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 70));
        painter.fillRect(sheet, Qt::white);
        painter.save();
        painter.setClipRect(sheet);
        painter.translate(sheet.topLeft());
        // Only the painter carries the zoom; dotsPerMm() is passed unscaled, or the page would be
        // enlarged twice.
        painter.scale(m_zoom / 100.0, m_zoom / 100.0);
        ReportRenderer::paintPage(painter, dotsPerMm(), *m_document, i, total);
        painter.restore();
    }
}
