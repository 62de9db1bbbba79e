/*
 * Provides a plain QTreeView over a flat table model, shaped like a page's list, as the yardstick
 * for the widget work. lookLike copies the size, header visibility and column widths of the shown
 * widget and gives the model the widths and font it uses to cut texts. show swaps in new rows and
 * waits for layout and paint through settle; clear empties it the same way. The model resets in
 * one step on every setRows.
 */
#include "bench/PlainList.h"

#include "bench/Actions.h"
#include "widgets/ReportListView.h"

#include <QHeaderView>

namespace Bench {

int PackedModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows, so no cell has children.
    return parent.isValid() ? 0 : int(m_rows.rowCount());
}

int PackedModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.columns);
}

QVariant PackedModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The cell is a view into the packed buffer. The QString built from it reinterprets the UTF-16
    // units as QChar.
    const std::u16string_view cell = m_rows.at(size_t(index.row()), size_t(index.column()));
    const QString text(reinterpret_cast<const QChar *>(cell.data()), qsizetype(cell.size()));
    // Columns without a known width are handed over whole; the others are cut to what the column
    // can show in the view's font.
    if (size_t(index.column()) < m_widths.size())
        return ReportListView::visiblePart(text, m_font, m_widths[size_t(index.column())]);
    return text;
}

void PackedModel::setShownWidths(std::vector<int> widths, const QFont &font)
{
    m_widths = std::move(widths);
    m_font = font;
}

void PackedModel::setRows(const Floor::Table &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

PlainList::PlainList()
{
    m_view.setObjectName(QStringLiteral("bench_plain_list"));
    m_view.setRootIsDecorated(false);
    m_view.setUniformRowHeights(true);
    m_view.setModel(&m_model);
}

void PlainList::lookLike(QWidget *shownIn, int columns)
{
    // An empty table with at least one column, so a zero count still gives the view a column to
    // size.
    m_model.setRows(Floor::Table(size_t(std::max(1, columns))));
    m_view.resize(shownIn ? shownIn->size() : QSize(400, 300));
    // A list box has no header: without one the plain view shows as many rows as it does.
    auto *tree = qobject_cast<QTreeView *>(shownIn);
    // The header is shown only when the shown widget is a tree view whose header is visible. Any
    // other widget gives no header, so the row count matches.
    m_view.setHeaderHidden(!tree || tree->isHeaderHidden());
    std::vector<int> widths;
    if (tree) {
        // Copies only as many widths as both the requested column count and the source header
        // allow.
        for (int c = 0; c < columns && c < tree->header()->count(); ++c) {
            m_view.header()->resizeSection(c, tree->header()->sectionSize(c));
            widths.push_back(tree->header()->sectionSize(c));
        }
    }
    m_model.setShownWidths(std::move(widths), m_view.font());
    if (!m_view.isVisible())
        m_view.show();
    settle();
}

void PlainList::show(const Floor::Table &rows)
{
    m_model.setRows(rows);
    settle();
}

void PlainList::clear()
{
    m_model.setRows(Floor::Table());
    settle();
}

} // namespace Bench
