#pragma once

#include "ReportLayout.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// A report laid out into pages, ready to be drawn: every text already formatted, every page
// knowing its lines. Lengths are millimetres on an A4 sheet.
class ReportDocument
{
public:
    struct Column
    {
        QString heading;
        double width = 20;
        ReportLayout::Align align = ReportLayout::Align::Left;
    };

    enum class LineKind
    {
        Row,
        GroupHeader,
        Subtotal,
        Total,
        Summary
    };

    // One text per column of the page's band; a group header has its text in the first cell.
    struct Line
    {
        LineKind kind = LineKind::Row;
        QStringList cells;
    };

    struct Page
    {
        int band = 0;
        QVector<Line> lines;
    };

    static constexpr double Margin = 12;
    static constexpr double HeaderHeight = 19;
    static constexpr double FooterHeight = 8;

    QString title;
    QString subtitle;
    bool landscape = false;
    double fontSize = 9;
    QDate printDate;
    // The column sets of the pages: one for a list; a wide cross table has one per slice of its
    // date columns.
    QVector<QVector<Column>> bands;
    QVector<Page> pages;

    double pageWidth() const { return landscape ? 297 : 210; }
    double pageHeight() const { return landscape ? 210 : 297; }
    double lineHeight() const { return fontSize * 0.3528 * 1.8; }
    double headingHeight() const { return lineHeight() * 1.3; }
    int linesPerPage() const;
    int pageCount() const { return int(pages.size()); }
    // All text of the report in page order, one line per report line (for tests and checks).
    QString plainText() const;
};
