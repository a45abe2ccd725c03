#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>

// How a text is set in a cell of a report: at the report's size when it fits, a little smaller
// when that is enough, on two lines when it is not, and cut with "…" only when even two
// smaller lines cannot hold it. Numbers are never broken: they shrink further instead. Widths
// are millimetres; the same answer is given on every device, so the layout that counts a row's
// lines and the drawing that sets them agree.
class TextFit
{
public:
    struct Result
    {
        double scale = 1;
        QString first;
        QString second; // empty for one line
        bool cut = false;
        int lines() const { return second.isEmpty() ? 1 : 2; }
    };

    // The smallest size a text is shrunk to before it wraps, and before a number is cut.
    static constexpr double MinScale = 0.8;
    static constexpr double MinNumberScale = 0.55;

    TextFit(double pointSize, bool bold);

    // Width in millimetres at full size.
    double width(const QString &text) const;
    // room: the width the text may take, in millimetres.
    Result fit(const QString &text, double room, bool wrap) const;

private:
    // The longest start of text that fits room at the given scale, broken after a space when
    // one is near the end, never before closing punctuation.
    qsizetype breakAt(const QString &text, double room, double scale) const;

    QImage m_device;
    QFont m_font;
    QFontMetricsF m_metrics;
    double m_mmPerDot = 0;
    double m_em = 0;
};
