#include "lists/printing/ListPrinter.h"

#include "core/DateTimeText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace ListPrinter {

namespace {

constexpr double kCellPoints = 9;
constexpr double kTitlePoints = 14;
constexpr double kMarginMm = 12;
// A single column never takes more than this share of the line; longer texts are cut with "…".
constexpr double kMaxColumnShare = 0.45;

QFont cellFont()
{
    QFont f;
    f.setPointSizeF(kCellPoints);
    return f;
}

QFont headerFont()
{
    QFont f = cellFont();
    f.setBold(true);
    return f;
}

QFont titleFont()
{
    QFont f;
    f.setPointSizeF(kTitlePoints);
    f.setBold(true);
    return f;
}

struct ViewHash {
    size_t operator()(QStringView text) const noexcept { return qHash(text); }
};

} // namespace

Widths measure(const ListTable &table, QPaintDevice *device)
{
    const QFontMetricsF cell(cellFont(), device);
    const QFontMetricsF head(headerFont(), device);
    const double pad = cell.averageCharWidth() * 1.5;
    Widths widths;
    widths.dpi = device->logicalDpiY();
    widths.natural.assign(size_t(table.columnCount()), 0);
    // A column repeats many of its texts (genders, departments, rooms): each is measured once.
    std::unordered_set<QStringView, ViewHash> measured;
    for (int c = 0; c < table.columnCount(); ++c) {
        double widest = head.horizontalAdvance(table.header.at(c));
        measured.clear();
        for (qsizetype r = 0; r < table.rowCount(); ++r) {
            const QStringView text = table.cell(r, c);
            if (measured.insert(text).second)
                widest = std::max(widest, cell.horizontalAdvance(QString::fromRawData(text.data(), text.size())));
        }
        widths.natural[size_t(c)] = widest + pad;
    }
    return widths;
}

namespace {

// The widths capped, and shrunk together when the line is still too wide.
std::vector<double> fittedWidths(std::vector<double> widths, double available)
{
    double total = 0;
    for (double &w : widths) {
        w = std::min(w, available * kMaxColumnShare);
        total += w;
    }
    if (total > available) {
        for (double &w : widths)
            w *= available / total;
    }
    return widths;
}

double pointsWidthOfA4(QPageLayout::Orientation orientation)
{
    const QPageLayout layout(QPageSize(QPageSize::A4), orientation, QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                             QPageLayout::Millimeter);
    return layout.paintRect(QPageLayout::Point).width();
}

} // namespace

bool needsLandscape(const Widths &widths, QPrinter &printer)
{
    const double available = pointsWidthOfA4(QPageLayout::Portrait) * printer.logicalDpiX() / 72.0;
    double total = 0;
    for (double w : widths.natural)
        total += std::min(w, available * kMaxColumnShare);
    return total > available;
}

Widths prepare(const ListTable &table, QPrinter &printer)
{
    Widths widths = measure(table, &printer);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    printer.setPageOrientation(needsLandscape(widths, printer) ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(table.title);
    return widths;
}

Layout::Layout(const QPaintDevice *printer)
    : dpi(printer->logicalDpiY())
    , title(titleFont())
    , head(headerFont())
    , cell(cellFont())
    , titleMetrics(title, printer)
    , headMetrics(head, printer)
    , cellMetrics(cell, printer)
{
}

QString printingTime()
{
    return QStringLiteral("打印时间:") + dateTimeText(QDateTime::currentDateTime());
}

Layout layOut(const ListTable &table, const Widths &measured, QPrinter &printer)
{
    Layout l(&printer);
    l.page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    l.line = l.cellMetrics.height() * 1.35;
    l.pad = l.cellMetrics.averageCharWidth() * 0.5;

    const Widths natural = measured.dpi == l.dpi ? measured : measure(table, &printer);
    l.widths = fittedWidths(natural.natural, l.page.width());
    // A column as wide as its widest text shows every text whole; only a narrowed one cuts texts.
    for (size_t c = 0; c < l.widths.size(); ++c)
        l.narrowed.push_back(l.widths[c] < natural.natural[c]);

    l.headerTop = l.titleMetrics.height() * 1.2 + l.line;
    l.rowsTop = l.headerTop + l.line * 1.2;
    l.footerTop = l.page.height() - l.line;
    l.perPage = std::max(1, int((l.footerTop - l.line * 0.5 - l.rowsTop) / l.line));
    l.rows = int(table.rowCount());
    l.pages = std::max(1, (l.rows + l.perPage - 1) / l.perPage);
    l.printedAt = printingTime();
    return l;
}

bool fits(const Layout &layout, QPrinter &printer)
{
    return layout.dpi == printer.logicalDpiY() && layout.page == printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

void drawPage(QPainter &painter, const Layout &l, const ListTable &table, int p)
{
    const QRectF page(QPointF(0, 0), l.page);
    // cellAt(c): the text of column c.
    // A one-line text at the left of its box is drawn at the point where drawText(box, AlignLeft |
    // AlignVCenter) puts it, its baseline where the font's height is centred on the box: so it is
    // not laid out as a paragraph first, which is most of drawText's cost on a long list. A text
    // holding a line break or a tab, and a right-aligned one, goes through drawText's layout.
    const auto oneLine = [](const QString &text) {
        return std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x20; });
    };
    auto drawRow = [&](double y, const auto &cellAt, const QFontMetricsF &metrics) {
        const double baseline = y + (l.line - metrics.height()) / 2 + metrics.ascent();
        double x = 0;
        for (int c = 0; c < table.columnCount(); ++c) {
            const double w = l.widths[size_t(c)];
            const QString text = cellAt(c);
            const QString shown = l.narrowed[size_t(c)] ? metrics.elidedText(text, Qt::ElideRight, std::max(0.0, w - 2 * l.pad)) : text;
            if (!table.isWholeNumberColumn(c) && oneLine(shown)) {
                painter.drawText(QPointF(x + l.pad, baseline), shown);
            } else {
                const Qt::Alignment align = (table.isWholeNumberColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                painter.drawText(QRectF(x + l.pad, y, std::max(0.0, w - 2 * l.pad), l.line), align, shown);
            }
            x += w;
        }
    };

    painter.setFont(l.title);
    painter.drawText(QRectF(0, 0, page.width(), l.titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, table.title);
    painter.setFont(l.cell);
    painter.drawText(QRectF(0, l.titleMetrics.height() * 1.2, page.width(), l.line), Qt::AlignLeft | Qt::AlignVCenter, l.printedAt);

    painter.setFont(l.head);
    drawRow(l.headerTop, [&table](int c) { return table.header.at(c); }, l.headMetrics);
    painter.drawLine(QPointF(0, l.headerTop + l.line * 1.1), QPointF(page.width(), l.headerTop + l.line * 1.1));

    painter.setFont(l.cell);
    const int first = p * l.perPage;
    const int last = std::min(l.rows, first + l.perPage);
    for (int r = first; r < last; ++r)
        drawRow(l.rowsTop + (r - first) * l.line, [&table, r](int c) {
            const QStringView cell = table.cell(r, c);
            return QString::fromRawData(cell.data(), cell.size());
        }, l.cellMetrics);

    painter.drawText(QRectF(0, l.footerTop, page.width(), l.line), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("第 %1 页 / 共 %2 页").arg(p + 1).arg(l.pages));
}

int print(const ListTable &table, const Layout &layout, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    for (int p = 0; p < layout.pages; ++p) {
        if (p > 0)
            printer.newPage();
        drawPage(painter, layout, table, p);
    }
    painter.end();
    return layout.pages;
}

int print(const ListTable &table, const Widths &widths, QPrinter &printer)
{
    return print(table, layOut(table, widths, printer), printer);
}

} // namespace ListPrinter
