#pragma once
// Rows of text cells packed into one buffer: the texts one after another, and where each cell
// and each row ends. A list of tens of thousands of rows is then a few allocations instead of a
// string per cell, which is most of the cost of reading and showing a big list.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class PackedRows {
public:
    qsizetype rowCount() const { return qsizetype(m_rowEnds.size()); }
    // The number of cells of a row (a row may hold fewer cells than a list has columns).
    qsizetype cellCount(qsizetype row) const { return m_rowEnds[size_t(row)] - firstCell(row); }
    // A cell's text; a cell the row does not have is empty.
    QStringView at(qsizetype row, qsizetype column) const
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= cellCount(row))
            return {};
        const size_t i = size_t(firstCell(row) + column);
        const qsizetype from = i == 0 ? 0 : m_cellEnds[i - 1];
        return QStringView(m_text).mid(from, m_cellEnds[i] - from);
    }
    QStringList row(qsizetype row) const;

    // Building: the cells of a row one after another, then endRow().
    void appendCell(QStringView text)
    {
        m_text.append(text);
        m_cellEnds.push_back(m_text.size());
    }
    void appendCell(const QChar *text, qsizetype length)
    {
        m_text.append(text, length);
        m_cellEnds.push_back(m_text.size());
    }
    // A whole number as decimal text ("-2"), the form QString::number gives.
    void appendNumber(qint64 value);
    void endRow() { m_rowEnds.push_back(qsizetype(m_cellEnds.size())); }
    void appendRow(const QStringList &cells);
    void reserve(qsizetype rows, qsizetype cells, qsizetype characters);
    // Drops the cells added since the last endRow() (a row that turned out not to be wanted).
    void dropOpenRow();

    // The rows in the order given (each an index of a row of this table).
    PackedRows reordered(const std::vector<size_t> &order) const;

    static PackedRows of(const std::vector<QStringList> &rows);

private:
    qsizetype firstCell(qsizetype row) const { return row == 0 ? 0 : m_rowEnds[size_t(row - 1)]; }
    QString m_text;
    std::vector<qsizetype> m_cellEnds; // where each cell ends in m_text
    std::vector<qsizetype> m_rowEnds;  // where each row ends in m_cellEnds
};
