#include "lists/printing/ListPrinter.h"

#include "core/DateTimeText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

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

// The lines of a text: one more than its line breaks (LF, CR LF or CR).
int lineCount(QStringView text)
{
    int lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++lines;
    }
    return lines;
}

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
    // The lines of each row, kept only once a row takes more than one; a row never takes more
    // than a page.
    for (int r = 0; r < l.rows; ++r) {
        int lines = 1;
        for (int c = 0; c < table.columnCount(); ++c)
            lines = std::max(lines, lineCount(table.cell(r, c)));
        lines = std::min(lines, l.perPage);
        if (lines > 1 && l.rowLines.empty())
            l.rowLines.assign(size_t(l.rows), 1);
        if (!l.rowLines.empty())
            l.rowLines[size_t(r)] = lines;
    }
    l.pageStarts.push_back(0);
    if (l.rowLines.empty()) {
        for (int start = l.perPage; start < l.rows; start += l.perPage)
            l.pageStarts.push_back(start);
    } else {
        int used = 0;
        for (int r = 0; r < l.rows; ++r) {
            if (used + l.linesOf(r) > l.perPage) {
                l.pageStarts.push_back(r);
                used = 0;
            }
            used += l.linesOf(r);
        }
    }
    l.pages = int(l.pageStarts.size());
    l.pageStarts.push_back(l.rows);
    l.printedAt = printingTime();
    return l;
}

int Layout::pageOf(int row) const
{
    const auto after = std::upper_bound(pageStarts.begin(), pageStarts.end() - 1, row);
    return std::max(0, int(after - pageStarts.begin()) - 1);
}

bool fits(const Layout &layout, QPrinter &printer)
{
    return layout.dpi == printer.logicalDpiY() && layout.page == printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

void drawPage(QPainter &painter, const Layout &l, const ListTable &table, int p)
{
    const QRectF page(QPointF(0, 0), l.page);
    // A one-line text at the left of its box is drawn at the point where drawText(box, AlignLeft |
    // AlignVCenter) puts it, its baseline where the font's height is centred on the box: so it is
    // not laid out as a paragraph first, which is most of drawText's cost on a long list. A text
    // holding a tab, and a right-aligned one, goes through drawText's layout. A text with line
    // breaks is drawn a line at a time, one under the other, as many lines as its row takes.
    const auto oneLine = [](QStringView text) {
        return std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x20; });
    };
    auto drawLine = [&](double x, double y, int c, const QString &text, const QFontMetricsF &metrics) {
        const double w = l.widths[size_t(c)];
        const QString shown = l.narrowed[size_t(c)] ? metrics.elidedText(text, Qt::ElideRight, std::max(0.0, w - 2 * l.pad)) : text;
        if (!table.isWholeNumberColumn(c) && oneLine(shown)) {
            painter.drawText(QPointF(x + l.pad, y + (l.line - metrics.height()) / 2 + metrics.ascent()), shown);
        } else {
            const Qt::Alignment align = (table.isWholeNumberColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            painter.drawText(QRectF(x + l.pad, y, std::max(0.0, w - 2 * l.pad), l.line), align, shown);
        }
    };
    // cellAt(c): the text of column c; lines: the lines the row takes.
    auto drawRow = [&](double y, const auto &cellAt, const QFontMetricsF &metrics, int lines) {
        double x = 0;
        for (int c = 0; c < table.columnCount(); ++c) {
            const QString text = cellAt(c);
            if (lines == 1 || lineCount(text) == 1) {
                drawLine(x, y, c, text, metrics);
            } else {
                static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
                QStringList parts = text.split(lineBreak);
                if (parts.size() > lines) {
                    parts.resize(lines);
                    parts.last() += u'…';
                }
                for (qsizetype k = 0; k < parts.size(); ++k)
                    drawLine(x, y + k * l.line, c, parts[k], metrics);
            }
            x += l.widths[size_t(c)];
        }
    };

    painter.setFont(l.title);
    painter.drawText(QRectF(0, 0, page.width(), l.titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, table.title);
    painter.setFont(l.cell);
    painter.drawText(QRectF(0, l.titleMetrics.height() * 1.2, page.width(), l.line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("共 %1 条    ").arg(l.rows) + l.printedAt);

    painter.setFont(l.head);
    drawRow(l.headerTop, [&table](int c) { return table.header.at(c); }, l.headMetrics, 1);
    painter.drawLine(QPointF(0, l.headerTop + l.line * 1.1), QPointF(page.width(), l.headerTop + l.line * 1.1));

    painter.setFont(l.cell);
    double y = l.rowsTop;
    for (int r = l.pageStarts[size_t(p)]; r < l.pageStarts[size_t(p) + 1]; ++r) {
        drawRow(y, [&table, r](int c) {
            const QStringView cell = table.cell(r, c);
            return QString::fromRawData(cell.data(), cell.size());
        }, l.cellMetrics, l.linesOf(r));
        y += l.linesOf(r) * l.line;
    }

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
