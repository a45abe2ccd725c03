#pragma once

#include "ReportLayout.h"

#include <QCache>
#include <QDate>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class PageSpool;

// A report laid out into pages, ready to be drawn: every text already formatted, every page
// knowing its lines. Lengths are millimetres on an A4 sheet.
//
// Pages arrive while the layout goes on (usually on another thread) and are kept in a
// temporary file, so a preview can show the first page at once and holds only the pages in
// use. The heading fields are set before the first page and not changed after; bands and
// pages may be read from any thread.
class ReportDocument
{
public:
    struct Column
    {
        QString heading;
        double width = 20;
        ReportLayout::Align align = ReportLayout::Align::Left;
        // Texts wrap onto a second line when they do not fit; numbers shrink instead.
        bool wrap = true;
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
    // height: 1, or 2 where a text needs a second line.
    struct Line
    {
        LineKind kind = LineKind::Row;
        QStringList cells;
        int height = 1;
    };

    struct Page
    {
        int band = 0;
        QVector<Line> lines;
    };

    // A text as it is set: from x (from the table's left edge) over width, aligned.
    struct Cell
    {
        double x = 0;
        double width = 0;
        ReportLayout::Align align = ReportLayout::Align::Left;
        bool wrap = true;
        QString text;
    };

    static constexpr double Margin = 12;
    static constexpr double HeaderHeight = 19;
    static constexpr double FooterHeight = 8;
    // Room left and right of a text inside its cell.
    static constexpr double Padding = 1.2;

    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    QString title;
    QString subtitle;
    bool landscape = false;
    double fontSize = 9;
    QDate printDate;

    double pageWidth() const { return landscape ? 297 : 210; }
    double pageHeight() const { return landscape ? 210 : 297; }
    double lineHeight() const { return fontSize * 0.3528 * 1.8; }
    double headingHeight() const { return lineHeight() * 1.3; }
    // Height units (lines of text) a page holds below its headings.
    int linesPerPage() const;
    // The texts of a line as they are set: a group header across the table, a label running on
    // over the empty cells beside it.
    static QVector<Cell> cells(const QVector<Column> &columns, const Line &line);
    static bool isStrong(LineKind kind) { return kind != LineKind::Row; }

    // The column sets of the pages: one for a list; a wide cross table has one per slice of its
    // date columns.
    void addBand(const QVector<Column> &columns);
    QVector<Column> band(int index) const;
    int bandCount() const;

    // Pages laid out so far, and whether the layout has ended (complete, or stopped).
    void addPage(const Page &page);
    int pageCount() const;
    Page page(int index) const;
    void finish();
    bool isComplete() const;

    // All text of the report in page order, one line per report line (for tests and checks).
    QString plainText() const;

private:
    static QByteArray encode(const Page &page);
    static Page decode(const QByteArray &packed);

    mutable QMutex m_mutex;
    QVector<QVector<Column>> m_bands;
    std::unique_ptr<PageSpool> m_spool;
    mutable QCache<int, Page> m_cache;
    bool m_complete = false;
};
