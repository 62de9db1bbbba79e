/*
 * Shows a print layout on the screen as a dialog. A scroll area stacks the pages one under another
 * at a zoom; each page is drawn by drawPage into an image at the printer's dots per inch and
 * scaled down. A toolbar moves between pages, fits or zooms, switches orientation and prints. The
 * dialog owns the Layout and lends the view a pointer to it, so whenever the layout is remade, as
 * after an orientation change, showPages must hand it to the view again. Page numbers shown,
 * signalled and passed to goToPage count from 1, while the indices taken by pageRect, pageImage,
 * drawInto and drawPage count from 0.
 */
#include "lists/printing/PreviewWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ListPrinter {

namespace {

constexpr int kGap = 10;         // around and between the pages, in the view's pixels
constexpr int kShadow = 3;       // the paper's shadow, right and below
// Pages kept drawn for scrolling back: so many, in so many bytes at most. A page whose image
// would take more than a quarter of that (zoomed in far) is drawn afresh, only the part exposed.
constexpr size_t kKeptImages = 8;
// 64 MiB. A quarter of it, 16 MiB, at four bytes a dot is a page of about 2048 by 2048 device
// pixels.
constexpr qint64 kKeptBytes = qint64(64) << 20;
// Zooming in multiplies the scale by this and zooming out divides by it, so one step each way
// cancels out unless a bound clamped it.
constexpr double kZoomStep = 1.25;
// The zoom's bounds, as shares of the paper's real size on the screen.
constexpr double kLeastZoom = 0.1;
// In zoomBy the real size is the screen's dpi over the printer's, since the scale maps printer
// pixels to view pixels. For example, 96 / 600 = 0.16 gives a range of 0.016 to 1.28.
constexpr double kMostZoom = 8;

} // namespace

// ------------------------------------------------------------------ the pages

PageView::PageView(const ListTable &table, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("视图_页面"));
    // Every pixel is painted by paintEvent: the ground, the shadows and the pages.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setBackgroundRole(QPalette::Dark);
    // A scroll by the user works out the current page anew; scrolls made by goToPage and setScale
    // set m_going, so this call then returns at once.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateCurrentPage(); });
}

// The layout is borrowed, not copied, so the caller keeps it alive while it is shown. Cached
// images show the old layout and are dropped. m_current is set to 0 so that goToPage(1) always
// emits the signal, letting the dialog refresh its box even when page 1 was already current.
void PageView::setPages(const Layout *layout, const QSizeF &paper, const QPointF &printableTopLeft)
{
    m_layout = layout;
    m_paper = paper;
    m_printable = printableTopLeft;
    dropImages();
    if (m_fit != Fit::None)
        fitNow();
    updateScrollBars();
    viewport()->update();
    m_current = 0;
    goToPage(1);
}

// Fit::None only records that resizes no longer refit: fitNow then returns and the scale stays as
// it is.
void PageView::setFit(Fit fit)
{
    m_fit = fit;
    fitNow();
}

// Any zoom leaves the fit. Without a layout the bounds are simply 0.1 to 8.
void PageView::zoomBy(double factor)
{
    m_fit = Fit::None;
    const double real = m_layout ? double(logicalDpiX()) / m_layout->dpi : 1;
    setScale(std::clamp(m_scale * factor, real * kLeastZoom, real * kMostZoom));
}

QSize PageView::pageSize() const
{
    // At least one by one, so that stride stays positive where it divides scroll positions.
    return QSize(std::max(1, qRound(m_paper.width() * m_scale)), std::max(1, qRound(m_paper.height() * m_scale)));
}

int PageView::stride() const
{
    return pageSize().height() + kGap;
}

// Page i tops at kGap + i * stride in the content, less the scroll. For example, with 600-pixel
// pages at scroll 0, page 1 tops at 10 + 610 = 620. The page is centred across the view while it
// and its two gaps fit; otherwise it follows the horizontal scroll.
QRect PageView::pageRect(int index) const
{
    const QSize page = pageSize();
    const int content = page.width() + 2 * kGap;
    const int x = content <= viewport()->width() ? (viewport()->width() - page.width()) / 2 : kGap - horizontalScrollBar()->value();
    const int y = kGap + index * stride() - verticalScrollBar()->value();
    return QRect(QPoint(x, y), page);
}

void PageView::setScale(double scale)
{
    // An equal scale returns early, which keeps the cached images.
    if (scale == m_scale)
        return;
    // The place in the pages at the top of the view stays there.
    const double at = double(verticalScrollBar()->value()) / stride();
    m_scale = scale;
    dropImages();
    updateScrollBars();
    m_going = true;
    verticalScrollBar()->setValue(qRound(at * stride()));
    m_going = false;
    viewport()->update();
}

void PageView::fitNow()
{
    if (!m_layout || m_fit == Fit::None || m_paper.isEmpty())
        return;
    // Fitted to the view without scroll bars, or without the vertical one alone when the pages
    // are taller than the view at that zoom: the fit does not change as the bar comes and goes.
    const QSize area = maximumViewportSize();
    // For example, 820 wide for a 4960-pixel paper gives (820 − 20) / 4960 ≈ 0.161. Fit::Page also
    // bounds it by the height, and the 0.01 floor keeps the scale positive on a tiny view.
    const auto fitted = [&](int width) {
        double s = (width - 2 * kGap) / m_paper.width();
        if (m_fit == Fit::Page)
            s = std::min(s, (area.height() - 2 * kGap) / m_paper.height());
        return std::max(s, 0.01);
    };
    double s = fitted(area.width());
    // The height all pages take at s; only when it overflows the area is the vertical bar's width
    // taken off and s worked out again.
    const double tall = kGap + m_layout->pages * (m_paper.height() * s + kGap);
    if (tall > area.height())
        s = fitted(area.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()));
    setScale(s);
}

void PageView::updateScrollBars()
{
    const QSize page = pageSize();
    const QSize view = viewport()->size();
    const int pages = pageCount();
    const int tall = kGap + pages * stride();
    const int wide = page.width() + 2 * kGap;
    // Ranges are the content less the view, never negative; a single step scrolls a twentieth of a
    // page.
    verticalScrollBar()->setRange(0, std::max(0, tall - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 20));
    horizontalScrollBar()->setRange(0, std::max(0, wide - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 20));
}

void PageView::goToPage(int page)
{
    // The page is clamped to 1 up to the page count, so Previous on page 1 or a number past the
    // end stay in range. The current page is set here rather than worked out from the scroll,
    // since near the end the bar may stop short of the page's top.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    m_going = true;
    verticalScrollBar()->setValue((page - 1) * stride());
    m_going = false;
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(page);
    }
}

void PageView::updateCurrentPage()
{
    if (m_going || !m_layout)
        return;
    // The page that takes the most of the view's height; the first of equals.
    const int height = viewport()->height();
    // For example, with a view 500 high, stride 610 and scroll 400, first is 0. Page 0 shows rows
    // −390 to 209, so 210 of it is visible; page 1 shows from 220, so 280. Page 2 becomes current.
    const int first = std::max(0, (verticalScrollBar()->value() - kGap) / stride());
    int best = first, shown = -1;
    for (int i = first; i < pageCount(); ++i) {
        const QRect r = pageRect(i);
        if (r.top() >= height)
            break;
        const int visible = std::min(r.bottom() + 1, height) - std::max(r.top(), 0);
        if (visible > shown) {
            best = i;
            shown = visible;
        }
    }
    if (best + 1 != m_current) {
        m_current = best + 1;
        emit currentPageChanged(m_current);
    }
}

void PageView::scrollContentsBy(int dx, int dy)
{
    // The pixels already painted are moved, and only the strip uncovered comes to paintEvent.
    viewport()->scroll(dx, dy);
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A held fit is redone for the new size before the bars are ranged; the current page is then
    // found again, as the view now shows another span.
    if (m_fit != Fit::None)
        fitNow();
    updateScrollBars();
    updateCurrentPage();
}

void PageView::dropImages()
{
    // Used whenever the scale or the layout changes, because cached images hold the pixels of the
    // old ones.
    m_images.clear();
    m_drawn.clear();
}

QImage PageView::blankImage(const QSize &size) const
{
    // An image of the page's size on the screen (or a part of it), whose dots per inch are the
    // printer's: the fonts are set at the printer's resolution and the texts laid out as on
    // paper, then scaled down with the painter.
    const qreal ratio = viewport()->devicePixelRatioF();
    // Allocated in device pixels with the ratio set, so that it is as sharp as a high-density
    // screen. The dots per metre (0.0254 metres to an inch) give the painter's device the
    // printer's resolution.
    QImage image(QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(qRound(m_layout->dpi / 0.0254));
    image.setDotsPerMeterY(qRound(m_layout->dpi / 0.0254));
    image.fill(Qt::white);
    return image;
}

void PageView::drawInto(QImage &image, const QPoint &pageTopLeft, int index)
{
    const QSize size = pageSize();
    QPainter p(&image);
    // The painter is moved to the page's corner in the image (negative when only a part is drawn),
    // then scaled from paper to view pixels. The last move comes after the scale, so it is in
    // printer pixels, taking drawPage's origin to the printable area's corner.
    p.translate(pageTopLeft);
    p.scale(size.width() / m_paper.width(), size.height() / m_paper.height());
    p.translate(m_printable);
    drawPage(p, *m_layout, m_table, index);
    if (!m_drawn.contains(index + 1))
        m_drawn << index + 1;
}

bool PageView::keepsImages() const
{
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize size = pageSize();
    // Four bytes per dot. For example, a 1000 by 1400 page at ratio 2 takes 2000 × 2800 × 4 ≈ 22.4
    // MB, more than 16 MiB, so it is drawn afresh each time.
    return size.width() * ratio * size.height() * ratio * 4 <= kKeptBytes / 4;
}

const QImage &PageView::pageImage(int index)
{
    // The least recently used page goes last: a hit is spliced to the front without copying its
    // image.
    for (auto it = m_images.begin(); it != m_images.end(); ++it) {
        if (it->index == index) {
            m_images.splice(m_images.begin(), m_images, it);
            return m_images.front().image;
        }
    }
    QImage image = blankImage(pageSize());
    drawInto(image, QPoint(0, 0), index);
    m_images.push_front({index, std::move(image)});
    // The list is cut at the first image that reaches kKeptImages or pushes the bytes past
    // kKeptBytes. The front image, just drawn, is never cut, so the reference returned points into
    // the list.
    qint64 bytes = 0;
    for (auto it = m_images.begin(); it != m_images.end(); ++it) {
        bytes += it->image.sizeInBytes();
        if (it != m_images.begin() && (size_t(std::distance(m_images.begin(), it)) >= kKeptImages || bytes > kKeptBytes)) {
            m_images.erase(it, m_images.end());
            break;
        }
    }
    return m_images.front().image;
}

void PageView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const QRect exposed = event->rect();
    p.fillRect(exposed, palette().brush(QPalette::Dark));
    if (!m_layout)
        return;
    // Only the pages that meet the exposed area are drawn.
    const int top = exposed.top() + verticalScrollBar()->value() - kGap;
    const int bottom = exposed.bottom() + verticalScrollBar()->value() - kGap + kShadow;
    const int first = std::max(0, top / stride());
    const int last = std::min(pageCount() - 1, bottom / stride());
    for (int i = first; i <= last; ++i) {
        const QRect page = pageRect(i);
        if (!page.adjusted(0, 0, kShadow, kShadow).intersects(exposed))
            continue;
        // The page drawn next covers this fill except for the kShadow strips at its right and
        // below.
        p.fillRect(page.translated(kShadow, kShadow), palette().shadow());
        if (!page.intersects(exposed))
            continue;
        if (keepsImages()) {
            p.drawImage(page.topLeft(), pageImage(i));
        } else {
            // Too big to keep: an image of only the exposed part is drawn, the page's corner
            // placed relative to it.
            const QRect part = page.intersected(exposed);
            QImage image = blankImage(part.size());
            drawInto(image, page.topLeft() - part.topLeft(), i);
            p.drawImage(part.topLeft(), image);
        }
    }
}

void PageView::paintPage(QPainter *painter, int page) const
{
    // Takes page numbers from 1 and hands drawPage indices from 0; a null painter, no layout or a
    // page out of range draws nothing.
    if (m_layout && painter && page >= 1 && page <= m_layout->pages)
        drawPage(*painter, *m_layout, m_table, page - 1);
}

// ------------------------------------------------------------------ the window

PreviewWindow::PreviewWindow(const ListTable &table, const Widths &widths, QPrinter &printer, Layout layout, QWidget *parent)
    : QDialog(parent)
    , m_table(table)
    , m_widths(widths)
    , m_printer(printer)
    , m_layout(std::move(layout))
{
    setObjectName(QStringLiteral("对话框_打印预览"));
    setWindowTitle(QStringLiteral("打印预览"));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("工具栏_打印预览"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_first = addAction("动作_首页", QStringLiteral("首页"), QStringLiteral("go-first"), QStyle::SP_MediaSkipBackward);
    m_previous = addAction("动作_上一页", QStringLiteral("上一页"), QStringLiteral("go-previous"), QStyle::SP_ArrowBack);
    m_pageBox = new QLineEdit(this);
    m_pageBox->setObjectName(QStringLiteral("输入框_页码"));
    m_pageBox->setAlignment(Qt::AlignRight);
    m_pageBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName(QStringLiteral("标签_页数"));
    auto *pageBoxes = new QWidget(this);
    pageBoxes->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(pageBoxes);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(m_pageBox);
    row->addWidget(m_pageCount);
    m_next = addAction("动作_下一页", QStringLiteral("下一页"), QStringLiteral("go-next"), QStyle::SP_ArrowForward);
    m_last = addAction("动作_末页", QStringLiteral("末页"), QStringLiteral("go-last"), QStyle::SP_MediaSkipForward);
    m_fitWidth = addAction("动作_适合宽度", QStringLiteral("适合宽度"), QStringLiteral("zoom-fit-width"));
    m_fitPage = addAction("动作_适合页面", QStringLiteral("适合页面"), QStringLiteral("zoom-fit-best"));
    QAction *zoomIn = addAction("动作_放大", QStringLiteral("放大"), QStringLiteral("zoom-in"));
    QAction *zoomOut = addAction("动作_缩小", QStringLiteral("缩小"), QStringLiteral("zoom-out"));
    m_portrait = addAction("动作_纵向", QStringLiteral("纵向"), QStringLiteral("object-rotate-left"));
    m_landscape = addAction("动作_横向", QStringLiteral("横向"), QStringLiteral("object-rotate-right"));
    QAction *printAction = addAction("动作_预览打印", QStringLiteral("打印..."), QStringLiteral("document-print"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    printAction->setShortcut(QKeySequence::Print);

    bar->addAction(m_first);
    bar->addAction(m_previous);
    bar->addWidget(pageBoxes);
    bar->addAction(m_next);
    bar->addAction(m_last);
    bar->addSeparator();
    bar->addAction(m_fitWidth);
    bar->addAction(m_fitPage);
    bar->addAction(zoomIn);
    bar->addAction(zoomOut);
    bar->addSeparator();
    bar->addAction(m_portrait);
    bar->addAction(m_landscape);
    bar->addSeparator();
    bar->addAction(printAction);

    // A fit holds while the window is resized, until the user zooms.
    auto *fits = new QActionGroup(this);
    // The checked fit can be unchecked by clicking it again; the handler then gets false and sets
    // Fit::None.
    fits->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction *a : {m_fitWidth, m_fitPage}) {
        a->setCheckable(true);
        fits->addAction(a);
    }
    auto *orientations = new QActionGroup(this);
    for (QAction *a : {m_portrait, m_landscape}) {
        a->setCheckable(true);
        orientations->addAction(a);
    }
    m_fitWidth->setChecked(true);
    (m_printer.pageLayout().orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);

    m_view = new PageView(m_table, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_view, 1);

    connect(m_first, &QAction::triggered, this, [this] { m_view->goToPage(1); });
    connect(m_previous, &QAction::triggered, this, [this] { m_view->goToPage(m_view->currentPage() - 1); });
    connect(m_next, &QAction::triggered, this, [this] { m_view->goToPage(m_view->currentPage() + 1); });
    connect(m_last, &QAction::triggered, this, [this] { m_view->goToPage(m_view->pageCount()); });
    connect(m_pageBox, &QLineEdit::editingFinished, this, [this] { goToTypedPage(); });
    connect(m_fitWidth, &QAction::triggered, this, [this](bool on) {
        m_view->setFit(on ? PageView::Fit::Width : PageView::Fit::None);
    });
    connect(m_fitPage, &QAction::triggered, this, [this](bool on) {
        m_view->setFit(on ? PageView::Fit::Page : PageView::Fit::None);
    });
    // Both fits are unchecked because zoomBy ends the view's fit, and the toolbar must show the
    // same.
    const auto zoom = [this](double factor) {
        m_fitWidth->setChecked(false);
        m_fitPage->setChecked(false);
        m_view->zoomBy(factor);
    };
    connect(zoomIn, &QAction::triggered, this, [zoom] { zoom(kZoomStep); });
    connect(zoomOut, &QAction::triggered, this, [zoom] { zoom(1 / kZoomStep); });
    connect(m_portrait, &QAction::triggered, this, [this] { setOrientation(QPageLayout::Portrait); });
    connect(m_landscape, &QAction::triggered, this, [this] { setOrientation(QPageLayout::Landscape); });
    connect(printAction, &QAction::triggered, this, [this] {
        // The window closes only when a print callback is set and reports success; otherwise the
        // preview stays open.
        if (print && print())
            accept();
    });
    connect(m_view, &PageView::currentPageChanged, this, [this](int page) { showCurrentPage(page); });

    showPages();
    // As large as Qt's own preview opened: two thirds of the screen.
    resize(screen()->availableGeometry().size() * 2 / 3);
    m_view->setFocus();
}

PreviewWindow::~PreviewWindow()
{
    // The page box loses the focus as the window's children go, and says its editing finished:
    // by then this window is no longer there to go to the page.
    disconnect(m_pageBox, nullptr, this, nullptr);
}

QAction *PreviewWindow::addAction(const char *objectName, const QString &text, const QString &iconName, int fallbackIcon)
{
    auto *action = new QAction(text, this);
    action->setObjectName(QString::fromUtf8(objectName));
    QIcon icon = QIcon::fromTheme(iconName);
    // A negative fallbackIcon means no fallback, so the action keeps a null icon when the theme
    // lacks iconName.
    if (icon.isNull() && fallbackIcon >= 0)
        icon = style()->standardIcon(QStyle::StandardPixmap(fallbackIcon));
    action->setIcon(icon);
    return action;
}

void PreviewWindow::showPages()
{
    const QPageLayout page = m_printer.pageLayout();
    const int resolution = m_printer.resolution();
    // The view gets the whole paper and the printable corner's offset in it, in printer pixels, so
    // margins show around the drawn area.
    m_view->setPages(&m_layout, page.fullRectPixels(resolution).size(), page.paintRectPixels(resolution).topLeft());
    const QString pages = QString::number(m_layout.pages);
    m_pageCount->setText(QStringLiteral("/ ") + pages);
    // The old validator is deleted before one for the new page range is set.
    delete m_pageBox->validator();
    m_pageBox->setValidator(new QIntValidator(1, m_layout.pages, m_pageBox));
    // The box is as wide as the page count's digits drawn as 8s, for example "888" for 123 pages,
    // plus room.
    const int digits = m_pageBox->fontMetrics().horizontalAdvance(QString(pages.size(), u'8'));
    m_pageBox->setFixedWidth(digits + 2 * m_pageBox->fontMetrics().averageCharWidth() + 8);
    showCurrentPage(m_view->currentPage());
}

void PreviewWindow::showCurrentPage(int page)
{
    m_pageBox->setText(QString::number(page));
    // At the ends the matching actions are off; with a single page all four are.
    m_first->setEnabled(page > 1);
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page < m_view->pageCount());
    m_last->setEnabled(page < m_view->pageCount());
}

void PreviewWindow::goToTypedPage()
{
    // Text the validator only lets through while typing, such as empty or 0, is not acceptable, so
    // it moves nothing.
    if (m_pageBox->hasAcceptableInput())
        m_view->goToPage(m_pageBox->text().toInt());
    // What the box shows is the page in view, also after a number out of range.
    showCurrentPage(m_view->currentPage());
}

void PreviewWindow::setOrientation(QPageLayout::Orientation orientation)
{
    // An unchanged orientation returns early and keeps the layout and images.
    if (m_printer.pageLayout().orientation() == orientation)
        return;
    // The first row in view stays in view.
    const int firstRow = m_layout.pageStarts[size_t(m_view->currentPage() - 1)];
    m_printer.setPageOrientation(orientation);
    // Reuses the widths measured once; layOut measures again only if the printer's resolution
    // changed. showPages then hands the view the same address, now holding the new layout.
    m_layout = layOut(m_table, m_widths, m_printer);
    showPages();
    m_view->goToPage(m_layout.pageOf(firstRow) + 1);
}

} // namespace ListPrinter
