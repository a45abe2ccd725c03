#pragma once

#include "ReportDocument.h"

#include <QFont>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// Draws a laid-out report with QPainter: page header (title, subtitle, print date), column
// headings on every page, the lines, and "n / m ページ" at the foot. The preview draws the
// pages in view with it; printing and PDF draw every page.
class ReportRenderer
{
public:
    // The font of every report text: a Japanese face, so that no ideograph falls back to boxes.
    static QFont font(double pointSize, bool bold = false);

    // Sets the device to A4 in the document's orientation without margins.
    static void preparePage(const ReportDocument &document, QPagedPaintDevice *device);

    // Draws one page (0-based) with the paper's top left corner at the painter's origin.
    // dotsPerMm: of the painter's device, before the painter's own scale. pageCount: 0 while
    // the layout goes on, and the foot then reads "n ページ".
    static void paintPage(QPainter &painter, double dotsPerMm, const ReportDocument &document,
                          int index, int pageCount);

    // Draws pages first..last (1-based, inclusive) on a printer or PDF writer, one sheet each.
    // progress(pages done) is called after each page; when it answers false the drawing stops
    // with ReportError Cancelled. Throws ReportError when the device cannot be painted on.
    static void render(const ReportDocument &document, QPagedPaintDevice *device, int first,
                       int last, const std::function<bool(int)> &progress = {});
};
