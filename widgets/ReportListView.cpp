#include "widgets/ReportListView.h"

#include <QApplication>
#include <QCollator>
#include <QColor>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <numeric>

int ReportListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rowCount());
}

int ReportListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.rowCount()) || index.column() >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_rows.at(index.row(), index.column()).toString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment((m_columns[size_t(index.column())].alignment == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    if (isMarked(index.row())) {
        if (role == Qt::BackgroundRole)
            return QColor(255, 228, 225);
        if (role == Qt::ForegroundRole)
            return QColor(170, 0, 0);
    }
    return {};
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment((m_columns[size_t(section)].alignment == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

void ReportListModel::setColumns(std::vector<Column> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void ReportListModel::setRows(std::vector<QStringList> rows, std::vector<bool> marked)
{
    setPackedRows(PackedRows::of(rows), std::move(marked));
}

void ReportListModel::setPackedRows(PackedRows rows, std::vector<bool> marked)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_marked = std::move(marked);
    endResetModel();
}

namespace {
// Whole numbers as the lists show them: an optional minus sign and digits.
bool wholeNumber(const QString &text, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}
} // namespace

void ReportListModel::sort(int column, Qt::SortOrder order)
{
    const size_t rowCount = size_t(m_rows.rowCount());
    if (column < 0 || column >= int(m_columns.size()) || rowCount == 0)
        return;
    const auto cellOf = [&](size_t row) { return m_rows.at(qsizetype(row), column).toString(); };
    std::vector<size_t> sequence(rowCount);
    std::iota(sequence.begin(), sequence.end(), size_t(0));

    // Each row's key is computed once: a number, or a collation key of the text.
    struct Key {
        bool isNumber = false;
        qint64 number = 0;
    };
    std::vector<Key> numbers(rowCount);
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::vector<QCollatorSortKey> texts;
    texts.reserve(rowCount);
    const bool numeric = m_columns[size_t(column)].wholeNumber;
    for (size_t i = 0; i < rowCount; ++i) {
        const QString text = cellOf(i);
        if (numeric)
            numbers[i].isNumber = wholeNumber(text.trimmed(), &numbers[i].number);
        texts.push_back(collator.sortKey(text));
    }
    const auto less = [&](size_t a, size_t b) {
        if (numeric && (numbers[a].isNumber || numbers[b].isNumber)) {
            if (numbers[a].isNumber != numbers[b].isNumber)
                return numbers[a].isNumber; // numbers before anything else
            return numbers[a].number < numbers[b].number;
        }
        return texts[a].compare(texts[b]) < 0;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(sequence.begin(), sequence.end(), less);
    else
        std::stable_sort(sequence.begin(), sequence.end(), [&](size_t a, size_t b) { return less(b, a); });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPlace(rowCount);
    for (size_t i = 0; i < sequence.size(); ++i)
        newPlace[sequence[i]] = int(i);
    m_rows = m_rows.reordered(sequence);
    if (!m_marked.empty()) { // the marks follow their rows
        std::vector<bool> marks(sequence.size(), false);
        for (size_t i = 0; i < sequence.size(); ++i)
            marks[i] = sequence[i] < m_marked.size() && m_marked[sequence[i]];
        m_marked = std::move(marks);
    }
    // The selection and the current row follow their rows to their new places.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << index(newPlace[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

namespace {

// Paints a cell as the style does, but hands the style no more of a long text than the cell can
// show. The style lays out and shapes a cell's whole text before it elides it to the cell's width,
// so a member list of thousands of names would be shaped whole on every paint, though nothing past
// the cell's right edge is ever drawn.
class VisibleTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // Only the end of a one-line text is ever elided: its start is what shows.
        if (cell.textElideMode == Qt::ElideRight && !cell.features.testFlag(QStyleOptionViewItem::WrapText))
            cell.text = ReportListView::visiblePart(cell.text, cell.font, cell.rect.width());
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }
};

} // namespace

QString ReportListView::visiblePart(const QString &text, const QFont &font, int width)
{
    // A text of this many characters is laid out whole: its cost is no matter.
    constexpr qsizetype kShort = 256;
    if (text.size() <= kShort)
        return text;
    // A text of several lines (or of several variants, U+009C) is laid out as a whole block by
    // the style, its last line elided: it is left as it is.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0x009C)
            return text;
    }
    const QFontMetricsF metrics(font);
    // The cut lies well past the cell's edge, so that nothing near it (two letters drawn closer,
    // a mark on the last letter) could reach into what is drawn, and the text is still too wide
    // and elided exactly where the whole text is.
    const qreal enough = width + 2 * metrics.maxWidth();
    // First as many characters as would fill that at the font's average width; twice as many
    // each time that is still too narrow (narrow letters).
    const qsizetype first = qsizetype(enough / qMax<qreal>(1.0, metrics.averageCharWidth())) + 1;
    for (qsizetype length = qMax<qsizetype>(16, first); length < text.size(); length *= 2) {
        qsizetype cut = length;
        if (text.at(cut - 1).isHighSurrogate())
            ++cut; // never between the two halves of one character
        QString part = text.left(cut);
        if (metrics.horizontalAdvance(part) > enough)
            return part;
    }
    return text;
}

ReportListView::ReportListView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new ReportListModel(this))
{
    setModel(m_model);
    setItemDelegate(new VisibleTextDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // No arrow until the user sorts: the rows stand in the order the database gave them.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    // The row event follows the selection: a row the user selects (mouse or keyboard) raises it,
    // also when it is the current row already; focus arriving by Tab (which only makes a row
    // current) and a selection being cleared do not.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &) {
                if (!selected.isEmpty() && !selected.indexes().isEmpty())
                    emit rowPicked(selected.indexes().first().row());
            });
}

void ReportListView::setColumns(std::vector<Column> columns)
{
    m_model->setColumns(columns);
    for (size_t i = 0; i < columns.size(); ++i)
        header()->resizeSection(int(i), columns[i].width);
}

void ReportListView::setRows(std::vector<QStringList> rows, std::vector<bool> marked)
{
    setPackedRows(PackedRows::of(rows), std::move(marked));
}

void ReportListView::setPackedRows(PackedRows rows, std::vector<bool> marked)
{
    // A refill shows the new rows in the database's order again.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_model->setPackedRows(std::move(rows), std::move(marked));
}

bool ReportListView::isRowMarked(int row) const
{
    return m_model->isMarked(row);
}

int ReportListView::rowCount() const
{
    return m_model->rowCount();
}

QString ReportListView::cell(int row, int column) const
{
    return m_model->packed().at(row, column).toString();
}

int ReportListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ReportListView::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::vector<int> ReportListView::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ReportListView::setPlaceholderText(const QString &text)
{
    if (text == m_placeholder)
        return;
    m_placeholder = text;
    viewport()->update();
}

// A cell whose text does not fit its column shows the whole text as a tooltip.
bool ReportListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? cell(index.row(), index.column()) : QString();
        const QRect rect = visualRect(index);
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        if (!text.isEmpty() && viewport()->fontMetrics().horizontalAdvance(text) + 2 * margin > rect.width()) {
            QToolTip::showText(help->globalPos(), text, viewport(), rect);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void ReportListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (m_placeholder.isEmpty() || m_model->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
}
