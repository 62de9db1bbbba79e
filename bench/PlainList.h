#pragma once
// The yardstick for the widget part of a list action: the same cells shown in a plain QTreeView
// over a packed model (every cell of every row in one UTF-16 buffer, found by offsets), a view
// of the page's list's size and column widths. Filling it and letting it lay out and paint is the
// part of the widget work no program can avoid; the floor plus this is the best achievable.
#include "bench/Floor.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QTreeView>
#include <vector>

namespace Bench {

class PackedModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Replaces every row with a copy of the table; the previous buffer goes in one piece.
    void setRows(const Floor::Table &rows);
    // The columns' widths and the font: a long text is handed to the view cut to what its
    // column can show, as any program can do (shaping what is never drawn is not unavoidable).
    void setShownWidths(std::vector<int> widths, const QFont &font);

private:
    Floor::Table m_rows;
    std::vector<int> m_widths;
    QFont m_font;
};

class PlainList {
public:
    PlainList();
    // Takes the size (and, for a report list, the column widths) of the page's widget.
    void lookLike(QWidget *shownIn, int columns);
    // Fills the view with rows and lets it lay out and paint: the part to time.
    void show(const Floor::Table &rows);
    // Empties the view (outside the clock, after an action's runs).
    void clear();

private:
    QTreeView m_view;
    PackedModel m_model;
};

} // namespace Bench
