#pragma once
// The yardstick for the widget part of a list action: the same cells shown in a plain QTreeView
// over a packed model (every cell of every row in one UTF-16 buffer, found by offsets), a view
// of the page's list's size and column widths. Filling it and letting it lay out and paint is the
// part of the widget work no program can avoid; the floor plus this is the best achievable.
#include "bench/Floor.h"

#include <QAbstractTableModel>
#include <QTreeView>
#include <vector>

namespace Bench {

class PackedModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Replaces every row; the previous buffer goes in one piece.
    void setRows(const Floor::Rows &rows, int columns);

private:
    std::u16string m_text;
    std::vector<size_t> m_starts; // cell i of row r begins at m_starts[r * m_columns + i]; one more at the end
    int m_rows = 0, m_columns = 0;
};

class PlainList {
public:
    PlainList();
    // Takes the size (and, for a report list, the column widths) of the page's widget.
    void lookLike(QWidget *shownIn, int columns);
    // Fills the view with rows and lets it lay out and paint: the part to time.
    void show(const Floor::Rows &rows);
    // Empties the view (outside the clock, after an action's runs).
    void clear();

private:
    QTreeView m_view;
    PackedModel m_model;
    int m_columns = 1;
};

} // namespace Bench
