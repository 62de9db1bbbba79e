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

int print(const ListTable &table, const Widths &measured, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());

    const QFont title = titleFont();
    const QFont head = headerFont();
    const QFont cell = cellFont();
    const QFontMetricsF titleMetrics(title, &printer);
    const QFontMetricsF cellMetrics(cell, &printer);
    const double line = cellMetrics.height() * 1.35;
    const double pad = cellMetrics.averageCharWidth() * 0.5;

    const Widths natural = measured.dpi == printer.logicalDpiY() ? measured : measure(table, &printer);
    const std::vector<double> widths = fittedWidths(natural.natural, page.width());
    // A column as wide as its widest text shows every text whole; only a narrowed one cuts texts.
    std::vector<bool> narrowed;
    for (size_t c = 0; c < widths.size(); ++c)
        narrowed.push_back(widths[c] < natural.natural[c]);

    const double headerTop = titleMetrics.height() * 1.2 + line;
    const double rowsTop = headerTop + line * 1.2;
    const double footerTop = page.height() - line;
    const int perPage = std::max(1, int((footerTop - line * 0.5 - rowsTop) / line));
    const int rows = int(table.rowCount());
    const int pages = std::max(1, (rows + perPage - 1) / perPage);
    const QString printedAt = QStringLiteral("打印时间:") + dateTimeText(QDateTime::currentDateTime());

    // cellAt(c): the text of column c.
    // A one-line text at the left of its box is drawn at the point where drawText(box, AlignLeft |
    // AlignVCenter) puts it, its baseline where the font's height is centred on the box: so it is
    // not laid out as a paragraph first, which is most of drawText's cost on a long list. A text
    // holding a line break or a tab, and a right-aligned one, goes through drawText's layout.
    const auto oneLine = [](const QString &text) {
        return std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x20; });
    };
    auto drawRow = [&](double y, const auto &cellAt, const QFontMetricsF &metrics, const ListTable &t) {
        const double baseline = y + (line - metrics.height()) / 2 + metrics.ascent();
        double x = 0;
        for (int c = 0; c < t.columnCount(); ++c) {
            const double w = widths[size_t(c)];
            const QString text = cellAt(c);
            const QString shown = narrowed[size_t(c)] ? metrics.elidedText(text, Qt::ElideRight, std::max(0.0, w - 2 * pad)) : text;
            if (!t.isWholeNumberColumn(c) && oneLine(shown)) {
                painter.drawText(QPointF(x + pad, baseline), shown);
            } else {
                const Qt::Alignment align = (t.isWholeNumberColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                painter.drawText(QRectF(x + pad, y, std::max(0.0, w - 2 * pad), line), align, shown);
            }
            x += w;
        }
    };

    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer.newPage();
        painter.setFont(title);
        painter.drawText(QRectF(0, 0, page.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, table.title);
        painter.setFont(cell);
        painter.drawText(QRectF(0, titleMetrics.height() * 1.2, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter, printedAt);

        painter.setFont(head);
        const QFontMetricsF headMetrics(head, &printer);
        drawRow(headerTop, [&table](int c) { return table.header.at(c); }, headMetrics, table);
        painter.drawLine(QPointF(0, headerTop + line * 1.1), QPointF(page.width(), headerTop + line * 1.1));

        painter.setFont(cell);
        const int first = p * perPage;
        const int last = std::min(rows, first + perPage);
        for (int r = first; r < last; ++r)
            drawRow(rowsTop + (r - first) * line, [&table, r](int c) {
                const QStringView cell = table.cell(r, c);
                return QString::fromRawData(cell.data(), cell.size());
            }, cellMetrics, table);

        painter.drawText(QRectF(0, footerTop, page.width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("第 %1 页 / 共 %2 页").arg(p + 1).arg(pages));
    }
    painter.end();
    return pages;
}

} // namespace ListPrinter
