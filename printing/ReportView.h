#pragma once

#include <QAbstractScrollArea>

#include <memory>

class ReportDocument;

// The preview's view of a report: its pages one under another, drawn only where they are in
// view, at a zoom in percent of their printed size. Pages appear as the layout adds them; the
// page in view is the current page, and moving to a page scrolls it to the top.
class ReportView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Fit
    {
        None,
        Width,
        Page
    };

    explicit ReportView(QWidget *parent = nullptr);
    ~ReportView() override;

    void setDocument(std::shared_ptr<const ReportDocument> document);
    // The layout added pages or ended: the scroll range follows.
    void updatePages();

    int pageCount() const { return m_pages; }
    // 1-based; 0 while there is no page.
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);

    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitToPage();
    Fit fit() const { return m_fit; }

    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 400;

signals:
    void currentPageChanged(int page);
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QSizeF pageSize() const; // in pixels at the zoom
    double dotsPerMm() const;
    void applyZoom(int percent, Fit fit);
    void updateScrollBars();
    int pageAt(int y) const;
    int pageTop(int index) const;

    std::shared_ptr<const ReportDocument> m_document;
    int m_pages = 0;
    int m_current = 0;
    int m_zoom = 100;
    Fit m_fit = Fit::Width;
    bool m_scrolling = false; // scrolled by a page move, not by the user
};
