#include "ReportDocument.h"

#include <cmath>

int ReportDocument::linesPerPage() const
{
    const double body = pageHeight() - 2 * Margin - HeaderHeight - headingHeight() - FooterHeight;
    return std::max(1, int(std::floor(body / lineHeight())));
}

QString ReportDocument::plainText() const
{
    QString text;
    for (const Page &page : pages) {
        QStringList headings;
        for (const Column &column : bands.value(page.band))
            headings.append(column.heading);
        text += title + u'\n' + headings.join(u'\t') + u'\n';
        for (const Line &line : page.lines)
            text += line.cells.join(u'\t') + u'\n';
    }
    return text;
}
