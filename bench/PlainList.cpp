#include "bench/PlainList.h"

#include "bench/Actions.h"

#include <QComboBox>
#include <QHeaderView>

namespace Bench {

int PackedModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int PackedModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant PackedModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const size_t cell = size_t(index.row()) * size_t(m_columns) + size_t(index.column());
    const size_t from = m_starts[cell];
    return QString(reinterpret_cast<const QChar *>(m_text.data() + from), qsizetype(m_starts[cell + 1] - from));
}

void PackedModel::setRows(const Floor::Rows &rows, int columns)
{
    beginResetModel();
    size_t total = 0;
    for (const Floor::Row &row : rows) {
        for (const Floor::Text &cell : row)
            total += cell.size();
    }
    m_columns = columns;
    m_rows = int(rows.size());
    std::u16string text;
    text.reserve(total);
    std::vector<size_t> starts;
    starts.reserve(rows.size() * size_t(columns) + 1);
    for (const Floor::Row &row : rows) {
        for (int c = 0; c < columns; ++c) {
            starts.push_back(text.size());
            if (size_t(c) < row.size())
                text += row[size_t(c)];
        }
    }
    starts.push_back(text.size());
    m_text = std::move(text);
    m_starts = std::move(starts);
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
    m_columns = std::max(1, columns);
    m_model.setRows({}, m_columns);
    QSize size(400, 300);
    if (auto *combo = qobject_cast<QComboBox *>(shownIn)) {
        if (combo->view() && !combo->view()->size().isEmpty())
            size = combo->view()->size();
    } else if (shownIn) {
        size = shownIn->size();
    }
    m_view.resize(size);
    if (auto *tree = qobject_cast<QTreeView *>(shownIn)) {
        for (int c = 0; c < m_columns && c < tree->header()->count(); ++c)
            m_view.header()->resizeSection(c, tree->header()->sectionSize(c));
    }
    if (!m_view.isVisible())
        m_view.show();
    settle();
}

void PlainList::show(const Floor::Rows &rows)
{
    m_model.setRows(rows, m_columns);
    settle();
}

void PlainList::clear()
{
    m_model.setRows({}, m_columns);
    settle();
}

} // namespace Bench
