/*
 * Builds and reads PackedRows. Rows are added cell by cell and closed with endRow, reordered
 * copies take slices of the text buffer, and of packs a whole list after sizing the storage once.
 */
#include "data/PackedRows.h"

#include <iterator>

QStringList PackedRows::row(qsizetype row) const
{
    QStringList cells;
    // A row index out of range gives an empty list instead of reading past the vectors.
    const qsizetype n = row >= 0 && row < rowCount() ? cellCount(row) : 0;
    cells.reserve(n);
    for (qsizetype c = 0; c < n; ++c)
        cells << at(row, c).toString();
    return cells;
}

void PackedRows::appendRow(const QStringList &cells)
{
    for (const QString &cell : cells)
        appendCell(cell);
    endRow();
}

void PackedRows::appendNumber(qint64 value)
{
    // A qint64 needs at most 19 digits and a sign, so 24 places are enough. They are filled from
    // the end: -205 leaves "-205" in the last four places.
    char16_t digits[24];
    qsizetype n = std::size(digits);
    // Worked on the magnitude as unsigned, so that the smallest number has one too.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        digits[--n] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[--n] = u'-';
    appendCell(QStringView(digits + n, qsizetype(std::size(digits)) - n));
}

void PackedRows::reserve(qsizetype rows, qsizetype cells, qsizetype characters)
{
    m_rowEnds.reserve(size_t(rows));
    m_cellEnds.reserve(size_t(cells));
    m_text.reserve(characters);
}

void PackedRows::dropOpenRow()
{
    // kept is the number of cells in closed rows; the cells after it and their text are cut off.
    const qsizetype kept = m_rowEnds.empty() ? 0 : m_rowEnds.back();
    m_cellEnds.resize(size_t(kept));
    m_text.truncate(kept == 0 ? 0 : m_cellEnds.back());
}

PackedRows PackedRows::reordered(const std::vector<size_t> &order) const
{
    PackedRows out;
    out.reserve(qsizetype(order.size()), qsizetype(m_cellEnds.size()), m_text.size());
    for (const size_t r : order) {
        const qsizetype first = firstCell(qsizetype(r));
        const qsizetype from = first == 0 ? 0 : m_cellEnds[size_t(first - 1)];
        const qsizetype to = m_rowEnds[r] == 0 ? 0 : m_cellEnds[size_t(m_rowEnds[r] - 1)];
        // A row's cells lie in one run of text, copied whole, and shift moves their ends. For
        // example, text from 10 to 15 copied while out holds 3 characters gives shift -7, so a
        // cell end of 12 becomes 5.
        const qsizetype shift = out.m_text.size() - from;
        out.m_text.append(QStringView(m_text).mid(from, to - from));
        for (qsizetype c = first; c < m_rowEnds[r]; ++c)
            out.m_cellEnds.push_back(m_cellEnds[size_t(c)] + shift);
        out.endRow();
    }
    return out;
}

PackedRows PackedRows::of(const std::vector<QStringList> &rows)
{
    PackedRows out;
    qsizetype cells = 0, characters = 0;
    for (const QStringList &r : rows) {
        cells += r.size();
        for (const QString &c : r)
            characters += c.size();
    }
    out.reserve(qsizetype(rows.size()), cells, characters);
    for (const QStringList &r : rows)
        out.appendRow(r);
    return out;
}
