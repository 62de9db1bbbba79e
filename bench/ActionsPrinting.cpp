// The list menu's 打印..., 打印预览... and 复制 on the resident list showing every resident
// (20,000 at scale 1), each opened as a user opens it: the menu by the Menu key on the list (with
// nothing selected, as a right click on a full list would pick the row under the pointer), then a
// click on the entry.
//
// 打印 prints into a PDF file, the print dialog answered by its stand-in
// (ListPrinting::setPrintDialogResponder) as the export rows leave out the file dialog. Its floor
// lays the same cells out on the same A4 pages with Qt alone and writes them with QPdfWriter; the
// two files' pages are compared through pdftotext, outside the clock.
// 打印预览 runs until the preview window is shown and its page view has painted the first page
// (it is closed at once then). Its floor lays the cells out the same way and paints the first
// page in a window of the preview's size; the pages are counted and the first page's text lines
// compared (the preview's read by having its page view draw the first page again into a device
// that keeps the texts).
// 复制 puts the list on the clipboard; its floor builds the same text from the cells read from
// SQLite and puts it there.
#include "bench/Actions.h"

#include "core/DateTimeText.h"
#include "lists/ListActions.h"
#include "lists/ListPrinting.h"
#include "widgets/ReportListView.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QSignalBlocker>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_set>

namespace Bench {

namespace {
namespace paper {

// The resident list's title (the caption of its group box) and column titles.
const char16_t *const kTitle = u"个人信息查询";
const char16_t *const kHeader[] = {u"姓名", u"学号", u"性别", u"院系", u"专业", u"班级", u"联系方式", u"入住日期", u"宿舍号"};
constexpr int kColumns = 9;

// Every resident as the list shows them, read from the file once (outside every clock).
struct Residents {
    std::string db;
    Floor::Table cells{kColumns};
    bool read = false;
    const Floor::Table &get()
    {
        if (!read) {
            cells = Floor::residents(db, u"学号", u"");
            read = true;
        }
        return cells;
    }
};

QStringView view(std::u16string_view text)
{
    return QStringView(text.data(), qsizetype(text.size()));
}

// A text as a QString over the same characters, without a copy.
QString over(std::u16string_view text)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

// The list shows every resident in the file's order, nothing selected (outside the clock): filled
// again when an earlier row left other rows or another order there.
void showAll(ReportListView *list, Residents &residents)
{
    if (!list)
        return;
    const Floor::Table &cells = residents.get();
    const qsizetype n = qsizetype(cells.rowCount());
    const bool same = list->rowCount() == n && list->header()->sortIndicatorSection() < 0
                      && (n == 0 || (list->cell(0, 1) == view(cells.at(0, 1)) && list->cell(int(n - 1), 1) == view(cells.at(size_t(n - 1), 1))));
    if (!same) {
        PackedRows rows;
        rows.reserve(n, n * kColumns, qsizetype(cells.text.size()));
        for (size_t r = 0; r < cells.rowCount(); ++r) {
            for (int c = 0; c < kColumns; ++c)
                rows.appendCell(view(cells.at(r, size_t(c))));
            rows.endRow();
        }
        list->setPackedRows(std::move(rows));
    }
    list->clearSelection();
}

// ---- the list's menu, opened by the Menu key

QMenu *openMenu(ReportListView *list)
{
    list->setFocus();
    const QPoint at(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, list->mapToGlobal(at));
    QApplication::sendEvent(list, &event);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// The menu opened and the entry clicked; held back: the entry's signal blocked, so the menu opens
// and closes and the program is not told.
void chooseEntry(ReportListView *list, const char *entry, bool heldBack)
{
    QMenu *menu = openMenu(list);
    QAction *action = menu ? menu->findChild<QAction *>(QString::fromUtf8(entry)) : nullptr;
    if (!action)
        return;
    const QSignalBlocker blocked(heldBack ? action : nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
}

// ---- the page layout, as the printout lays the list out

constexpr double kCellPoints = 9;
constexpr double kTitlePoints = 14;
constexpr double kMarginMm = 12;
constexpr double kMaxColumnShare = 0.45;
constexpr int kPrinterDpi = 1200; // a PDF printer's resolution, and QPdfWriter's

QFont font(double points, bool bold)
{
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QPageLayout a4(bool landscape)
{
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

// A device of the printer's resolution for measuring texts, writing nothing.
const QImage &printerMetrics()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kPrinterDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kPrinterDpi / 0.0254));
        return image;
    }();
    return device;
}

// Where a text stands on a line of a given height, centred as Qt centres one line.
struct TextFont {
    QFont font;
    QFontMetricsF metrics;
    double ascent, height;
    TextFont(const QFont &f, const QPaintDevice *device)
        : font(f), metrics(f, device), ascent(metrics.ascent()), height(metrics.ascent() + metrics.descent())
    {
    }
    double baseline(double top, double lineHeight) const { return top + (lineHeight - height) / 2 + ascent; }
};

struct Layout {
    TextFont title{font(kTitlePoints, true), &printerMetrics()};
    TextFont head{font(kCellPoints, true), &printerMetrics()};
    TextFont cell{font(kCellPoints, false), &printerMetrics()};
    bool landscape = false;
    QSizeF page; // the printable area, in the printer's pixels
    double line = 0, pad = 0, headerTop = 0, rowsTop = 0, footerTop = 0;
    int perPage = 1, pages = 1;
    std::vector<int> pageStarts; // each page's first row, then the row count
    std::vector<int> rowLines;   // a row's lines (a cell with line breaks), up to a page's
    std::vector<double> widths;
    std::vector<bool> narrowed; // the column is narrower than its widest text: its texts may be cut
    QString printedAt;
};

// The lines of a text: one more than its line breaks (LF, CR LF or CR).
int lineCount(std::u16string_view text)
{
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++lines;
    }
    return lines;
}

// The columns' widths from every cell (each distinct text measured once), the orientation, and
// the pages: as many rows on a page as their lines fill.
std::unique_ptr<Layout> layOut(const Floor::Table &cells)
{
    auto l = std::make_unique<Layout>();
    const double extra = l->cell.metrics.averageCharWidth() * 1.5;
    std::vector<double> natural(kColumns);
    // A column repeats many of its texts (genders, departments, rooms): each is measured once.
    std::unordered_set<std::u16string_view> measured;
    measured.reserve(cells.rowCount());
    for (int c = 0; c < kColumns; ++c) {
        double widest = l->head.metrics.horizontalAdvance(over(kHeader[c]));
        measured.clear();
        for (size_t r = 0; r < cells.rowCount(); ++r) {
            const std::u16string_view text = cells.at(r, size_t(c));
            if (measured.insert(text).second)
                widest = std::max(widest, l->cell.metrics.horizontalAdvance(over(text)));
        }
        natural[size_t(c)] = widest + extra;
    }
    const double portrait = a4(false).paintRect(QPageLayout::Point).width() * kPrinterDpi / 72.0;
    double total = 0;
    for (double w : natural)
        total += std::min(w, portrait * kMaxColumnShare);
    l->landscape = total > portrait;
    l->page = a4(l->landscape).paintRectPixels(kPrinterDpi).size();

    l->widths = natural;
    total = 0;
    for (double &w : l->widths) {
        w = std::min(w, l->page.width() * kMaxColumnShare);
        total += w;
    }
    if (total > l->page.width()) {
        for (double &w : l->widths)
            w *= l->page.width() / total;
    }
    for (int c = 0; c < kColumns; ++c)
        l->narrowed.push_back(l->widths[size_t(c)] < natural[size_t(c)]);

    l->line = l->cell.metrics.height() * 1.35;
    l->pad = l->cell.metrics.averageCharWidth() * 0.5;
    l->headerTop = l->title.metrics.height() * 1.2 + l->line;
    l->rowsTop = l->headerTop + l->line * 1.2;
    l->footerTop = l->page.height() - l->line;
    l->perPage = std::max(1, int((l->footerTop - l->line * 0.5 - l->rowsTop) / l->line));
    const int rows = int(cells.rowCount());
    l->rowLines.assign(size_t(rows), 1);
    l->pageStarts.push_back(0);
    int used = 0;
    for (int r = 0; r < rows; ++r) {
        int lines = 1;
        for (int c = 0; c < kColumns; ++c)
            lines = std::max(lines, lineCount(cells.at(size_t(r), size_t(c))));
        l->rowLines[size_t(r)] = std::min(lines, l->perPage);
        if (used + l->rowLines[size_t(r)] > l->perPage) {
            l->pageStarts.push_back(r);
            used = 0;
        }
        used += l->rowLines[size_t(r)];
    }
    l->pages = int(l->pageStarts.size());
    l->pageStarts.push_back(rows);
    l->printedAt = QStringLiteral("打印时间:") + dateTimeText(QDateTime::currentDateTime());
    return l;
}

// The fonts a page is drawn with: the layout's own on a device of the printer's resolution, the
// same sizes in the printer's pixels on a screen (whose painter is scaled down to the page).
struct PageFonts {
    QFont title, head, cell;
};

PageFonts printerFonts(const Layout &l)
{
    return {l.title.font, l.head.font, l.cell.font};
}

PageFonts screenFonts(const Layout &l, const QPaintDevice &screen)
{
    const double k = double(kPrinterDpi) / screen.logicalDpiY();
    PageFonts f{l.title.font, l.head.font, l.cell.font};
    for (QFont *each : {&f.title, &f.head, &f.cell})
        each->setPointSizeF(each->pointSizeF() * k);
    return f;
}

// One page: the title, the time of printing, the column titles and a rule under them, the page's
// rows, the page number; each text where the printout puts it.
void drawPage(QPainter &p, const Layout &l, const PageFonts &fonts, const Floor::Table &cells, int page)
{
    p.setFont(fonts.title);
    p.drawText(QPointF(0, l.title.baseline(0, l.title.metrics.height())), over(kTitle));
    p.setFont(fonts.cell);
    p.drawText(QPointF(0, l.cell.baseline(l.title.metrics.height() * 1.2, l.line)),
               QStringLiteral("共 %1 条    ").arg(cells.rowCount()) + l.printedAt);

    p.setFont(fonts.head);
    {
        const double y = l.head.baseline(l.headerTop, l.line);
        double x = 0;
        for (int c = 0; c < kColumns; ++c) {
            const double w = l.widths[size_t(c)];
            const QString text = over(kHeader[c]);
            p.drawText(QPointF(x + l.pad, y), l.narrowed[size_t(c)] ? l.head.metrics.elidedText(text, Qt::ElideRight, std::max(0.0, w - 2 * l.pad)) : text);
            x += w;
        }
    }
    p.drawLine(QPointF(0, l.headerTop + l.line * 1.1), QPointF(l.page.width(), l.headerTop + l.line * 1.1));

    p.setFont(fonts.cell);
    double top = l.rowsTop;
    for (int r = l.pageStarts[size_t(page)]; r < l.pageStarts[size_t(page) + 1]; ++r) {
        double x = 0;
        for (int c = 0; c < kColumns; ++c) {
            const double w = l.widths[size_t(c)];
            std::u16string_view cell = cells.at(size_t(r), size_t(c));
            // A line at a time, under each other, as many as the row takes.
            for (int k = 0; k < l.rowLines[size_t(r)] && !cell.empty(); ++k) {
                const size_t end = std::min(cell.find_first_of(u"\r\n"), cell.size());
                const QString text = over(cell.substr(0, end));
                p.drawText(QPointF(x + l.pad, l.cell.baseline(top + k * l.line, l.line)),
                           l.narrowed[size_t(c)] ? l.cell.metrics.elidedText(text, Qt::ElideRight, std::max(0.0, w - 2 * l.pad)) : text);
                cell.remove_prefix(std::min(cell.size(), end + (cell.substr(end, 2) == u"\r\n" ? 2 : 1)));
            }
            x += w;
        }
        top += l.rowLines[size_t(r)] * l.line;
    }
    const QString footer = QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(l.pages);
    p.drawText(QPointF((l.page.width() - l.cell.metrics.horizontalAdvance(footer)) / 2, l.cell.baseline(l.footerTop, l.line)), footer);
}

// The floor of 打印: the layout, then every page written into a PDF file.
int printFloor(const Floor::Table &cells, const std::string &path)
{
    const std::unique_ptr<Layout> l = layOut(cells);
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(kPrinterDpi);
    writer.setPageLayout(a4(l->landscape));
    writer.setTitle(over(kTitle));
    QPainter p(&writer);
    const PageFonts fonts = printerFonts(*l);
    for (int page = 0; page < l->pages; ++page) {
        if (page > 0)
            writer.newPage();
        drawPage(p, *l, fonts, cells, page);
    }
    p.end();
    return l->pages;
}

// ---- reading what was printed or shown (outside the clock)

// The time of printing changes from run to run: its digits are left out.
std::string withoutPrintingTime(std::string line)
{
    const size_t at = line.find("打印时间");
    if (at != std::string::npos) {
        for (size_t i = at; i < line.size(); ++i) {
            if (line[i] >= '0' && line[i] <= '9')
                line[i] = '#';
        }
    }
    return line;
}

// A PDF file's pages as pdftotext reads them (in their layout): the number of pages, then each
// line that holds text with its page number.
Rows pdfPages(const std::string &path)
{
    std::string text;
    if (std::filesystem::exists(path)) {
        if (std::FILE *out = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r")) {
            char buffer[65536];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
                text.append(buffer, n);
            ::pclose(out);
        }
    }
    Rows rows{{u"pages", Floor::u16(std::to_string(std::count(text.begin(), text.end(), '\f')))}};
    int page = 1;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find_first_of("\n\f", from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty())
            rows.push_back({Floor::u16(std::to_string(page)), Floor::u16(withoutPrintingTime(line))});
        if (end < text.size() && text[end] == '\f')
            ++page;
        from = end + 1;
    }
    return rows;
}

// A paint device that keeps the texts drawn on it, each with the height it was drawn at.
class TextRecorder : public QPaintDevice {
public:
    // The texts grouped into lines (one baseline each), in the order drawn.
    Rows lines() const
    {
        Rows rows;
        double y = 0;
        for (size_t i = 0; i < m_engine.texts.size(); ++i) {
            const auto &[at, text] = m_engine.texts[i];
            if (i == 0 || std::abs(at - y) > 0.01)
                rows.push_back({Floor::Text()});
            rows.back()[0] += Floor::u16(withoutPrintingTime(text.toStdString()));
            y = at;
        }
        return rows;
    }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return kPrinterDpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        std::vector<std::pair<double, QString>> texts;
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawRects(const QRect *, int) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLine *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawEllipse(const QRect &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawPoints(const QPoint *, int) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            if (!item.text().isEmpty())
                texts.emplace_back(painter()->transform().map(p).y(), item.text());
        }
        Type type() const override { return QPaintEngine::User; }
    };
    mutable Engine m_engine;
};

// ---- the preview

// What the preview showed: the number of pages its tool bar gives, the first page's text lines,
// and its window's size.
struct Preview {
    QString pageCount;
    Rows firstPage;
    QSize size;
};

// The preview's page view (a QAbstractScrollArea of the printing module, reached by its object
// name and its invokable members: the benchmark does not link the module).
QAbstractScrollArea *pageViewOf(QWidget *window)
{
    return window ? window->findChild<QAbstractScrollArea *>(QStringLiteral("视图_页面")) : nullptr;
}

bool hasDrawnFirstPage(QAbstractScrollArea *view)
{
    QList<int> drawn;
    return view && QMetaObject::invokeMethod(view, "drawnPages", Qt::DirectConnection, Q_RETURN_ARG(QList<int>, drawn)) && drawn.contains(1);
}

// Watches the application's events while a preview is asked for: when the preview window's page
// view has painted with its first page drawn, the window is closed (after that paint). On a run
// that reads the preview, the page count, the first page's text lines and the size are kept first.
class PreviewWatcher : public QObject {
public:
    explicit PreviewWatcher(Preview &preview) : m_preview(preview) {}
    void arm(bool read)
    {
        m_read = read;
        m_closing = false;
        qApp->installEventFilter(this);
    }
    void disarm() { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_closing || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *window = widget->window();
        if (window->objectName() != QStringView(u"对话框_打印预览"))
            return false;
        if (event->type() == QEvent::Show && widget == window) {
            // Never left open, should its page view not paint.
            QTimer::singleShot(60000, window, [window] { static_cast<QDialog *>(window)->reject(); });
        } else if (QAbstractScrollArea *view = pageViewOf(window); event->type() == QEvent::Paint && view && widget == view->viewport()) {
            // Looked at once the paint is done: closed when the first page was drawn, else left
            // for the next paint.
            m_closing = true;
            QPointer<QWidget> dialog(window);
            QPointer<QAbstractScrollArea> pages(view);
            QMetaObject::invokeMethod(
                this,
                [this, dialog, pages] {
                    if (!dialog)
                        return;
                    if (!hasDrawnFirstPage(pages)) {
                        m_closing = false;
                        return;
                    }
                    if (m_read)
                        read(static_cast<QDialog *>(dialog.data()), pages);
                    static_cast<QDialog *>(dialog.data())->reject();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    // The page count its tool bar shows ("/ N"), and the first page's texts drawn again by the page
    // view into a device that keeps them.
    void read(QDialog *dialog, QAbstractScrollArea *pages)
    {
        m_preview.size = dialog->size();
        const auto *count = dialog->findChild<QLabel *>(QStringLiteral("标签_页数"));
        m_preview.pageCount = count && count->text().startsWith(QLatin1String("/ ")) ? count->text().mid(2) : QString();
        TextRecorder recorder;
        QPainter p(&recorder);
        QMetaObject::invokeMethod(pages, "paintPage", Qt::DirectConnection, Q_ARG(QPainter *, &p), Q_ARG(int, 1));
        p.end();
        m_preview.firstPage = recorder.lines();
    }

    Preview &m_preview;
    bool m_read = false;
    bool m_closing = false;
};

// The floor's preview: a window of the preview's size showing the first page fitted to its width.
class PageWindow : public QWidget {
public:
    PageWindow(const Layout &l, const Floor::Table &cells) : m_layout(l), m_cells(cells), m_fonts(screenFonts(l, *this)) {}
    bool painted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::gray);
        const QRectF paper = a4(m_layout.landscape).fullRectPixels(kPrinterDpi);
        const QPointF margin = a4(m_layout.landscape).paintRectPixels(kPrinterDpi).topLeft();
        const double gap = 10;
        const double k = (width() - 2 * gap) / paper.width();
        p.translate(gap, gap);
        p.scale(k, k);
        p.fillRect(paper, Qt::white);
        p.translate(margin);
        drawPage(p, m_layout, m_fonts, m_cells, 0);
        painted = true;
    }

private:
    const Layout &m_layout;
    const Floor::Table &m_cells;
    PageFonts m_fonts;
};

// The floor of 打印预览: the layout, then the first page shown and painted in a window.
std::unique_ptr<Layout> previewFloor(const Floor::Table &cells, QSize size)
{
    std::unique_ptr<Layout> l = layOut(cells);
    PageWindow window(*l, cells);
    window.resize(size.isValid() ? size : QSize(800, 600));
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!window.painted && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    window.hide();
    return l;
}

// ---- the clipboard

Rows clipboardLines()
{
    const QString text = QGuiApplication::clipboard()->text();
    Rows rows;
    for (const QStringView line : QStringView(text).split(u"\r\n")) {
        if (!line.isEmpty())
            rows.push_back({Floor::Text(reinterpret_cast<const char16_t *>(line.data()), size_t(line.size()))});
    }
    return rows;
}

// The copy's text built from the cells: the column titles, then each row; cells separated by tabs,
// lines ended by CR LF; a cell a spreadsheet would take for a formula (it starts with = + - @, a
// tab or CR) gets an apostrophe first, and a cell holding a tab, a double quote, CR or LF is
// quoted with its quotes doubled. The resident list has no whole-number column. The text is
// written into one string sized once for the worst case.
QString copiedText(const Floor::Table &cells)
{
    size_t bound = 64;
    for (int c = 0; c < kColumns; ++c)
        bound += std::char_traits<char16_t>::length(kHeader[c]) + 1;
    bound += cells.text.size() * 2 + cells.rowCount() * (kColumns * 4 + 2);
    QString out(qsizetype(bound), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    for (int c = 0; c < kColumns; ++c) {
        if (c)
            *to++ = u'\t';
        for (const char16_t *h = kHeader[c]; *h; ++h)
            *to++ = *h;
    }
    *to++ = u'\r';
    *to++ = u'\n';
    for (size_t r = 0; r < cells.rowCount(); ++r) {
        for (size_t c = 0; c < size_t(kColumns); ++c) {
            if (c)
                *to++ = u'\t';
            const std::u16string_view cell = cells.at(r, c);
            const bool formula = !cell.empty() && std::u16string_view(u"=+-@\t\r").find(cell[0]) != std::u16string_view::npos;
            bool quote = false;
            for (const char16_t ch : cell) {
                if (ch == u'"' || ch == u'\t' || ch == u'\r' || ch == u'\n') {
                    quote = true;
                    break;
                }
            }
            if (quote)
                *to++ = u'"';
            if (formula)
                *to++ = u'\'';
            if (!quote) {
                to = std::copy(cell.begin(), cell.end(), to);
                continue;
            }
            for (const char16_t ch : cell) {
                *to++ = ch;
                if (ch == u'"')
                    *to++ = u'"';
            }
            *to++ = u'"';
        }
        *to++ = u'\r';
        *to++ = u'\n';
    }
    out.truncate(qsizetype(to - reinterpret_cast<char16_t *>(out.data())));
    return out;
}

} // namespace paper
} // namespace

std::vector<Action> printingActions(const Context &c)
{
    using namespace paper;
    auto *list = find<ReportListView>(c.root, "超级列表框4");
    if (!list)
        return {};
    // The printing module stands beside the program, not beside the benchmark.
    const QString moduleFolder = QString::fromStdString(std::filesystem::path(SORVANE_PROGRAM).parent_path().string());
    if (!ListPrinting::extraModuleFolders().contains(moduleFolder))
        ListPrinting::extraModuleFolders() << moduleFolder;

    const std::string folder = std::filesystem::path(c.db).parent_path().string();
    const std::string programPdf = folder + "/program.pdf", floorPdf = folder + "/floor.pdf";
    std::filesystem::remove(programPdf);
    std::filesystem::remove(floorPdf);
    auto residents = std::make_shared<Residents>(Residents{c.db});
    const auto prepare = [list, residents](int) { showAll(list, *residents); };
    const auto entry = [list](const char *name) { return [list, name](int) { chooseEntry(list, name, false); }; };
    const auto heldBack = [list](const char *name) { return [list, name](int) { chooseEntry(list, name, true); }; };
    std::vector<Action> out;

    // A whole-list printout grows with every row: 2 s at scale 1 and in proportion above, as the
    // exports.
    out.push_back({.name = "打印 (个人信息)", .page = 2,
                   .prepare =
                       [prepare, programPdf](int run) {
                           prepare(run);
                           ListPrinting::setPrintDialogResponder([programPdf](const QString &) {
                               return ListPrinting::PrintChoice{true, QString::fromStdString(programPdf)};
                           });
                       },
                   .act = entry("动作_打印"),
                   .after = [](int) { ListPrinting::setPrintDialogResponder({}); },
                   .input = heldBack("动作_打印"),
                   .observe =
                       [programPdf] {
                           Rows rows = pdfPages(programPdf);
                           const Rows told = messages();
                           rows.insert(rows.end(), told.begin(), told.end());
                           return rows;
                       },
                   .floorPrepare = [residents](int) { residents->get(); },
                   .floor = [residents, floorPdf](int) { return Floor::Table::of({{Floor::u16(std::to_string(printFloor(residents->get(), floorPdf)))}}); },
                   .floorObserve = [floorPdf] { return pdfPages(floorPdf); },
                   .limitMs = 2000, .limitGrowsWithScale = true});

    // The preview lays every row out (the columns' widths come from every cell) before it shows
    // its first page, so it grows with the list as the printout does.
    auto preview = std::make_shared<Preview>();
    auto watcher = std::make_shared<PreviewWatcher>(*preview);
    auto floorLayout = std::make_shared<std::unique_ptr<Layout>>();
    out.push_back({.name = "打印预览 (个人信息)", .page = 2,
                   .prepare =
                       [prepare, watcher](int run) {
                           prepare(run);
                           watcher->arm(run == 0);
                       },
                   .act = entry("动作_打印预览"),
                   .after = [watcher](int) { watcher->disarm(); },
                   .input = heldBack("动作_打印预览"),
                   .observe =
                       [preview] {
                           Rows rows{{u"pages", Floor::u16(preview->pageCount.toStdString())}};
                           rows.insert(rows.end(), preview->firstPage.begin(), preview->firstPage.end());
                           const Rows told = messages();
                           rows.insert(rows.end(), told.begin(), told.end());
                           return rows;
                       },
                   .floorPrepare = [residents](int) { residents->get(); },
                   .floor =
                       [residents, preview, floorLayout](int) {
                           *floorLayout = previewFloor(residents->get(), preview->size);
                           return Floor::Table::of({{Floor::u16(std::to_string((*floorLayout)->pages))}});
                       },
                   .floorObserve =
                       [residents, floorLayout] {
                           Rows rows{{u"pages", Floor::u16(std::to_string(*floorLayout ? (*floorLayout)->pages : 0))}};
                           if (*floorLayout) {
                               TextRecorder recorder;
                               QPainter p(&recorder);
                               drawPage(p, **floorLayout, printerFonts(**floorLayout), residents->get(), 0);
                               p.end();
                               const Rows lines = recorder.lines();
                               rows.insert(rows.end(), lines.begin(), lines.end());
                           }
                           return rows;
                       },
                   .limitMs = 2000, .limitGrowsWithScale = true});

    out.push_back({.name = "复制 (个人信息)", .page = 2,
                   .prepare =
                       [prepare](int run) {
                           prepare(run);
                           QGuiApplication::clipboard()->clear();
                       },
                   .act = entry("动作_复制"),
                   .input = heldBack("动作_复制"),
                   .observe = clipboardLines,
                   .floorPrepare =
                       [residents](int) {
                           residents->get();
                           QGuiApplication::clipboard()->clear();
                       },
                   .floor =
                       [residents](int) {
                           QGuiApplication::clipboard()->setText(copiedText(residents->get()));
                           return Floor::Table();
                       },
                   .floorObserve = clipboardLines});
    return out;
}

} // namespace Bench
