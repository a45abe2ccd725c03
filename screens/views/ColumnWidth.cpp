#include "ColumnWidth.h"

#include <QFontMetrics>

#include <algorithm>

namespace ColumnWidth {

int fitting(int twips, const QFontMetrics &metrics, const QString &widest)
{
    // The cell's own margins on both sides, and a little air.
    constexpr int padding = 12;
    return std::max(pixels(twips), metrics.horizontalAdvance(widest) + padding);
}

} // namespace ColumnWidth
