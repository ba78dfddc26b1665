#include "platform/report/PageView.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace report {

namespace {
constexpr int Gap = 10;   // pixels around and between the pages
constexpr double MinZoom = 0.05, MaxZoom = 10;
// A page larger than this on the screen (zoomed far in) is painted straight into the view,
// clipped to it, and never kept: its picture would take hundreds of MB.
constexpr double MaxKeptPixels = 12e6;
} // namespace

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Always there, so that fitting the width does not make it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void PageView::setDocument(std::shared_ptr<const Document> doc)
{
    m_doc = std::move(doc);
    if (m_doc)
        m_paper = QSizeF(m_doc->width, m_doc->height);
    m_kept.clear();
    m_shown.clear();
    m_current = 1;
    relayout();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit previewChanged();
}

void PageView::setPaper(const QSizeF &mm)
{
    if (mm.isEmpty() || mm == m_paper)
        return;
    const int page = currentPage();
    m_paper = mm;
    m_kept.clear();
    relayout();
    setCurrentPage(page);
}

int PageView::pageCount() const { return m_doc ? m_doc->pageCount() : 0; }

QSizeF PageView::pagePixels() const
{
    const double k = logicalDpiX() / 25.4 * m_zoom;
    return QSizeF(m_paper.width() * k, m_paper.height() * k);
}

double PageView::pageTop(int index) const { return Gap + index * (pagePixels().height() + Gap); }

void PageView::relayout()
{
    const QSize view = viewport()->size();
    const double k = logicalDpiX() / 25.4;
    if (m_fit == Fit::Width && m_paper.width() > 0)
        m_zoom = std::clamp((view.width() - 2.0 * Gap) / (m_paper.width() * k), MinZoom, MaxZoom);
    else if (m_fit == Fit::Page && m_paper.width() > 0 && m_paper.height() > 0)
        m_zoom = std::clamp(std::min((view.width() - 2.0 * Gap) / (m_paper.width() * k),
                                     (view.height() - 2.0 * Gap) / (m_paper.height() * k)),
                            MinZoom, MaxZoom);
    const QSizeF page = pagePixels();
    // A kept page painted at another scale is of no more use.
    if (!m_kept.empty() && m_kept.front().image.width() != int(std::ceil(page.width() * devicePixelRatioF())))
        m_kept.clear();
    const double height = Gap + pageCount() * (page.height() + Gap);
    const double width = page.width() + 2.0 * Gap;
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(height)) - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    // Fitted to the width, a page may overhang the view by a fraction of a pixel: no bar for it.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::floor(width)) - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

int PageView::currentPage() const { return std::min(m_current, std::max(1, pageCount())); }

void PageView::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    m_current = std::clamp(page, 1, pageCount());
    m_scrolling = true;
    verticalScrollBar()->setValue(int(pageTop(m_current - 1) - Gap));
    m_scrolling = false;
    viewport()->update();
    emit previewChanged();
}

void PageView::scrollContentsBy(int, int)
{
    viewport()->update();
    if (m_scrolling || pageCount() == 0)
        return;
    // Scrolled by the user: the page at the middle of the view, the first and last at the ends.
    const QScrollBar *v = verticalScrollBar();
    const double step = pagePixels().height() + Gap;
    if (v->value() <= v->minimum())
        m_current = 1;
    else if (v->value() >= v->maximum())
        m_current = pageCount();
    else
        m_current = std::clamp(int((v->value() + viewport()->height() / 2.0 - Gap / 2.0) / step) + 1, 1, pageCount());
    emit previewChanged();
}

void PageView::setZoom(double zoom, Fit fit)
{
    const int page = currentPage();
    m_fit = fit;
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    relayout();
    setCurrentPage(page);
}

void PageView::zoomIn(double factor) { setZoom(m_zoom * factor, Fit::None); }
void PageView::zoomOut(double factor) { setZoom(m_zoom / factor, Fit::None); }
void PageView::fitToWidth() { setZoom(m_zoom, Fit::Width); }
void PageView::fitInView() { setZoom(m_zoom, Fit::Page); }

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int page = currentPage();
    relayout();
    if (m_fit != Fit::None)
        setCurrentPage(page);
}

const QImage &PageView::painted(int index)
{
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
        if (it->index == index) {
            m_kept.splice(m_kept.begin(), m_kept, it);
            return m_kept.front().image;
        }
    // Painted in the screen's own pixels at the page's scale: the document takes its scale
    // from the resolution of the device it paints on.
    const QSizeF size = pagePixels() * devicePixelRatioF();
    QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_RGB32);
    const int perMetre = int(std::lround(image.width() / (m_paper.width() / 1000.0)));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_doc->paint(p, index);
    }
    m_kept.push_front({index, std::move(image)});
    return m_kept.front().image;
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    m_shown.clear();
    if (pageCount() == 0)
        return;
    const QSizeF page = pagePixels();
    const double step = page.height() + Gap;
    const int top = verticalScrollBar()->value();
    const double left = std::max(double(Gap), (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    const int first = std::clamp(int((top - Gap) / step), 0, pageCount() - 1);
    for (int i = first; i < pageCount(); ++i) {
        const QRectF at(left, pageTop(i) - top, page.width(), page.height());
        if (at.top() >= viewport()->height())
            break;
        if (at.bottom() <= 0)
            continue;
        p.fillRect(at.translated(3, 3), QColor(0, 0, 0, 90));
        const QSizeF pixels = page * devicePixelRatioF();
        if (pixels.width() * pixels.height() > MaxKeptPixels) {
            p.fillRect(at, Qt::white);
            p.save();
            p.setClipRect(at.intersected(QRectF(viewport()->rect())));
            p.translate(at.topLeft());
            p.scale(m_zoom, m_zoom);   // the document paints at the view's resolution
            p.setRenderHint(QPainter::TextAntialiasing);
            m_doc->paint(p, i);
            p.restore();
        } else {
            p.drawImage(at, painted(i));
        }
        m_shown.push_back(i);
    }
    // What is in view stays; of the rest, the few painted last.
    while (int(m_kept.size()) > int(m_shown.size()) + KeptPages)
        m_kept.pop_back();
}

} // namespace report
