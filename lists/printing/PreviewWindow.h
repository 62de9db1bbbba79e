#pragma once
// The print preview of a list: the pages one under another on a grey ground, each drawn with the
// layout made for the printer (so every text lands where the printout puts it) and only when it
// comes into view; a tool bar to page through them, zoom, turn the paper and print.
#include "lists/printing/ListPrinter.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPageLayout>

#include <functional>
#include <list>

class QAction;
class QLabel;
class QLineEdit;

namespace ListPrinter {

// The pages of a layout, one under another, at a zoom. A page is drawn into an image of its size
// on the screen the first time it is seen at that zoom; the last few images are kept for
// scrolling back, and all are dropped when the zoom or the layout changes. Zoomed in so far that
// a page's image would be too big to keep, only the exposed part of a page is drawn, each time.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    PageView(const ListTable &table, QWidget *parent);

    // The pages to show: the layout, the paper in the printer's pixels and where the printable
    // area starts on it. Shows the first page.
    void setPages(const Layout *layout, const QSizeF &paper, const QPointF &printableTopLeft);

    enum class Fit { None, Width, Page };
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }
    // Zooms in or out by a step; the fit is given up.
    void zoomBy(double factor);
    // Screen pixels per printer pixel.
    double scale() const { return m_scale; }

    int pageCount() const { return m_layout ? m_layout->pages : 0; }
    // The page (from 1) that takes most of the view, or the one last gone to.
    int currentPage() const { return m_current; }
    // Scrolls so that the page (from 1, clamped) stands at the top of the view.
    void goToPage(int page);

    // The pages (from 1) the view has drawn since the pages or the zoom last changed, each once,
    // in the order first drawn.
    // With paintPage, reached by name (QMetaObject::invokeMethod) from the tests and the
    // benchmark, which do not link this module: which pages had to be drawn, and what a page holds.
    Q_INVOKABLE QList<int> drawnPages() const { return m_drawn; }
    // Draws the page (from 1) with the layout shown, as the view draws it, on a painter whose
    // device has the printer's resolution.
    Q_INVOKABLE void paintPage(QPainter *painter, int page) const;

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize pageSize() const; // a page on the screen, in the view's pixels
    int stride() const;     // from one page's top to the next one's
    QRect pageRect(int index) const; // page `index` (from 0) in the viewport
    QImage blankImage(const QSize &size) const;
    // Draws page `index` into the image, the page's top left corner at that point of it.
    void drawInto(QImage &image, const QPoint &pageTopLeft, int index);
    bool keepsImages() const; // whether pages at this zoom are small enough to be kept drawn
    const QImage &pageImage(int index);
    void setScale(double scale);
    void fitNow();
    void updateScrollBars();
    void updateCurrentPage();
    void dropImages();

    const ListTable &m_table;
    const Layout *m_layout = nullptr;
    QSizeF m_paper;
    QPointF m_printable;
    double m_scale = 0.1;
    Fit m_fit = Fit::Width;
    int m_current = 1;
    bool m_going = false; // scrolling to a page asked for: that page is the current one
    struct Drawn {
        int index;
        QImage image;
    };
    std::list<Drawn> m_images; // the most recently used first
    QList<int> m_drawn;
};

// The preview window: object name 对话框_打印预览, title "打印预览". Its printer is set up for
// the table (ListPrinter::prepare) and the layout made for it.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(const ListTable &table, const Widths &widths, QPrinter &printer, Layout layout, QWidget *parent);
    ~PreviewWindow() override;

    // The layout shown (after a change of orientation, the new one).
    const Layout &layout() const { return m_layout; }
    PageView *pageView() const { return m_view; }

    // Run by 打印...: shows the print dialog and prints; gives true when the dialog was accepted,
    // which closes the preview.
    std::function<bool()> print;

private:
    QAction *addAction(const char *objectName, const QString &text, const QString &iconName, int fallbackIcon = -1);
    void setOrientation(QPageLayout::Orientation orientation);
    void showPages();
    void showCurrentPage(int page);
    void goToTypedPage();

    const ListTable &m_table;
    const Widths &m_widths;
    QPrinter &m_printer;
    Layout m_layout;
    PageView *m_view = nullptr;
    QLineEdit *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QAction *m_first = nullptr, *m_previous = nullptr, *m_next = nullptr, *m_last = nullptr;
    QAction *m_fitWidth = nullptr, *m_fitPage = nullptr, *m_portrait = nullptr, *m_landscape = nullptr;
};

} // namespace ListPrinter
