#pragma once
#include "platform/report/Engine.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QSizeF>
#include <list>
#include <memory>
#include <vector>

namespace report {

// The pages of a laid-out document one under the other, as a preview shows them. A page is
// painted only when it comes into view, and only the last few painted are kept, so that a
// report of thousands of pages opens at once and holds the memory of a handful.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The painted pages kept beside the ones in view.
    static constexpr int KeptPages = 6;

    explicit PageView(QWidget *parent = nullptr);

    void setDocument(std::shared_ptr<const Document> doc);
    // The paper the pages are shown on, in mm (the document's own by default).
    void setPaper(const QSizeF &mm);
    int pageCount() const;

    // 1-based: the page at the middle of the view (the first at the top, the last at the end).
    int currentPage() const;
    void setCurrentPage(int page);

    void zoomIn(double factor = 1.25);
    void zoomOut(double factor = 1.25);
    void fitToWidth();    // the page as wide as the view (the start)
    void fitInView();     // the whole page in the view
    double zoomFactor() const { return m_zoom; }

    // What the last paint showed and what is kept painted (0-based page numbers).
    std::vector<int> shownPages() const { return m_shown; }
    int keptPages() const { return int(m_kept.size()); }

signals:
    // The current page or the scale changed.
    void previewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Fit { None, Width, Page };
    QSizeF pagePixels() const;   // one page at the current scale, in the view's pixels
    double pageTop(int index) const;
    void relayout();
    void setZoom(double zoom, Fit fit);
    const QImage &painted(int index);

    std::shared_ptr<const Document> m_doc;
    QSizeF m_paper{210, 297};
    double m_zoom = 1;
    Fit m_fit = Fit::Width;
    struct Kept {
        int index;
        QImage image;
    };
    std::list<Kept> m_kept;   // the most recently painted first
    std::vector<int> m_shown;
    int m_current = 1;
    bool m_scrolling = false;   // the view itself is moving to a page
};

} // namespace report
