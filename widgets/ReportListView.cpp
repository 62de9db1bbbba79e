#include "widgets/ReportListView.h"

#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>

int ReportListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= int(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole) {
        const QStringList &row = m_rows[size_t(index.row())];
        return index.column() < row.size() ? row.at(index.column()) : QString();
    }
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
    beginResetModel();
    m_rows = std::move(rows);
    m_marked = std::move(marked);
    endResetModel();
}

ReportListView::ReportListView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new ReportListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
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
    m_model->setRows(std::move(rows), std::move(marked));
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
    if (row < 0 || row >= m_model->rowCount())
        return QString();
    const QStringList &r = m_model->rows()[size_t(row)];
    return column >= 0 && column < r.size() ? r.at(column) : QString();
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
