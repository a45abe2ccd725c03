#pragma once

#include <QString>

class QFontMetrics;

// Column widths of the lists, given in twips (15 to a pixel).
namespace ColumnWidth {

inline constexpr int TwipsPerPixel = 15;

constexpr int pixels(int twips)
{
    return twips / TwipsPerPixel;
}

// The width in pixels for a column of twips that shows numbers or dates: the given width,
// or more when the widest text of the column would otherwise be cut.
int fitting(int twips, const QFontMetrics &metrics, const QString &widest);

} // namespace ColumnWidth
