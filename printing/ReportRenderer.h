#pragma once

#include "ReportDocument.h"

#include <QFont>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// Draws a laid-out report with QPainter: page header (title, subtitle, print date), column
// headings on every page, the lines, and "n / m ページ" at the foot.
class ReportRenderer
{
public:
    // The font of every report text: a Japanese face, so that no ideograph falls back to boxes.
    static QFont font(double pointSize, bool bold = false);

    // Sets the device to A4 in the document's orientation without margins.
    static void preparePage(const ReportDocument &document, QPagedPaintDevice *device);
    // Draws pages first..last (1-based; 0 for the last page) on a printer (the preview's
    // included) or PDF writer.
    static void render(const ReportDocument &document, QPagedPaintDevice *device, int first = 1,
                       int last = 0);
    // Writes the report as PDF; throws ReportError when the file cannot be written.
    static void writePdf(const ReportDocument &document, const QString &fileName);
};
