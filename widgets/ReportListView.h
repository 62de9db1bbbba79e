#pragma once
// A report-style list: titled columns of fixed width and alignment, rows of texts. It holds its
// rows packed in one buffer (PackedRows), so refilling it with tens of thousands of rows stays
// quick: no string per cell is made until a cell is painted or asked for.
//
// A click on a column title sorts the rows by that column (again: the other way round). The
// sort reorders the table itself, so a row number always means the row shown at that place:
// the row handlers read what the user clicked, sorted or not.
#include "data/PackedRows.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTreeView>
#include <vector>

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    struct Column {
        QString title;
        int width;
        int alignment; // 0 left, 1 right
        bool wholeNumber = false; // sorted as numbers, exported as numbers
    };
    void setColumns(std::vector<Column> columns);
    const std::vector<Column> &columns() const { return m_columns; }
    // marked: rows drawn in the warning colour (an index per row; may be shorter than rows).
    void setRows(std::vector<QStringList> rows, std::vector<bool> marked = {});
    // The same, rows packed as read (see PackedRows).
    void setPackedRows(PackedRows rows, std::vector<bool> marked = {});
    // Every row in the order shown, packed (the export, print and copy read them so).
    const PackedRows &packed() const { return m_rows; }
    bool isMarked(int row) const { return row >= 0 && size_t(row) < m_marked.size() && m_marked[size_t(row)]; }

    // Whole-number columns by value (texts that are no number after the numbers), the others
    // by the Chinese collation (pinyin order for Chinese characters); equal rows keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    std::vector<Column> m_columns;
    PackedRows m_rows;
    std::vector<bool> m_marked;
};

class ReportListView : public QTreeView {
    Q_OBJECT
public:
    explicit ReportListView(QWidget *parent = nullptr);

    using Column = ReportListModel::Column;
    void setColumns(std::vector<Column> columns);

    // Deletes every row, then shows the given rows in order; a row may hold fewer cells than
    // there are columns (the rest show empty).
    // Rows whose entry in marked is true are drawn in the warning colour.
    void setRows(std::vector<QStringList> rows, std::vector<bool> marked = {});
    // The same, rows packed as read (see PackedRows).
    void setPackedRows(PackedRows rows, std::vector<bool> marked = {});
    bool isRowMarked(int row) const;
    int rowCount() const;
    QString cell(int row, int column) const;
    // The selected row, or -1 when none is selected.
    int selectedRow() const;
    void selectRow(int row);
    // Every selected row, in the order shown.
    std::vector<int> selectedRows() const;

    // What of a cell's text the list hands its style for painting in a cell width wide: a long
    // text without line breaks is cut well past what the cell can show, and drawn the same.
    static QString visiblePart(const QString &text, const QFont &font, int width);

    // A line shown in the middle of the list while it has no rows; empty: none.
    void setPlaceholderText(const QString &text);
    QString placeholderText() const { return m_placeholder; }

signals:
    // A row became selected (mouse or keyboard); not raised when the selection is cleared.
    void rowPicked(int row);

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ReportListModel *m_model;
    QString m_placeholder;
};
