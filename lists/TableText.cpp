#include "lists/TableText.h"

#include <algorithm>

bool isPlainWholeNumber(QStringView text, qint64 *value)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype digits = text.size() - i;
    if (digits < 1 || digits > 15)
        return false;
    if (digits > 1 && text.at(i) == u'0')
        return false;
    if (text == u"-0")
        return false;
    for (; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    }
    if (value)
        *value = text.toLongLong();
    return true;
}

namespace TableText {

namespace {

// The text being written. Each line's characters go straight into the string's buffer, room
// for the longest the line can become made first: a big list is hundreds of thousands of cells,
// and an append call per piece of a cell costs more than copying the piece.
class Writer {
public:
    // Where up to n more characters may be written.
    char16_t *room(qsizetype n)
    {
        if (m_text.size() - m_used < n)
            m_text.resize(std::max(m_used + n, m_text.size() * 2)); // the new part is not filled in
        return reinterpret_cast<char16_t *>(m_text.data()) + m_used;
    }
    // The characters written up to end are kept.
    void keep(const char16_t *end) { m_used = end - reinterpret_cast<const char16_t *>(m_text.constData()); }

    QStringView written() const { return QStringView(m_text).first(m_used); }
    // Starts again at the beginning, in the same room.
    void clear() { m_used = 0; }
    QString take()
    {
        m_text.resize(m_used);
        m_used = 0;
        return std::move(m_text);
    }

private:
    QString m_text;
    qsizetype m_used = 0;
};

// Writes a cell by the rules in TableText.h at to, which has room for twice the cell and three
// more characters (a doubled quote each, the quotes, the apostrophe); gives the end.
char16_t *writeField(char16_t *to, QStringView cell, char16_t separator, bool neutralise, bool wholeNumberColumn)
{
    const char16_t *from = reinterpret_cast<const char16_t *>(cell.data());
    const char16_t *const end = from + cell.size();
    bool needsQuotes = false;
    for (const char16_t *p = from; p != end; ++p) {
        if (*p == separator || *p == u'"' || *p == u'\r' || *p == u'\n') {
            needsQuotes = true;
            break;
        }
    }
    bool apostrophe = false;
    if (neutralise && from != end) {
        const char16_t first = *from;
        apostrophe = (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            && !(wholeNumberColumn && isPlainWholeNumber(cell));
    }
    if (needsQuotes)
        *to++ = u'"';
    if (apostrophe)
        *to++ = u'\'';
    if (!needsQuotes)
        return std::copy(from, end, to);
    for (; from != end; ++from) {
        *to++ = *from;
        if (*from == u'"')
            *to++ = u'"';
    }
    *to++ = u'"';
    return to;
}

// One line of cells; cellAt(c) gives the cell of column c (empty past the row's end).
template <typename CellAt>
void appendLine(Writer &out, CellAt cellAt, const ListTable &table, char16_t separator, bool neutralise)
{
    const int columns = table.columnCount();
    qsizetype longest = columns + 2;
    for (int c = 0; c < columns; ++c)
        longest += 2 * cellAt(c).size() + 3;
    char16_t *to = out.room(longest);
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            *to++ = separator;
        to = writeField(to, cellAt(c), separator, neutralise, table.isWholeNumberColumn(c));
    }
    *to++ = u'\r';
    *to++ = u'\n';
    out.keep(to);
}

void appendHeader(Writer &out, const ListTable &table, char16_t separator)
{
    // Column titles are the program's own texts; they are quoted but not neutralised.
    appendLine(out, [&table](int c) { return QStringView(table.header.at(c)); }, table, separator, false);
}

void appendRow(Writer &out, const ListTable &table, qsizetype row, char16_t separator)
{
    appendLine(out, [&table, row](int c) { return table.cell(row, c); }, table, separator, true);
}

constexpr qsizetype kProgressEvery = 2000;

} // namespace

QByteArray csv(const ListTable &table, const ExportProgress &progress, bool *stopped)
{
    if (stopped)
        *stopped = false;
    QByteArray out("\xEF\xBB\xBF");
    Writer chunk;
    appendHeader(chunk, table, u',');
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        appendRow(chunk, table, r, u',');
        if ((r + 1) % kProgressEvery == 0) {
            out += chunk.written().toUtf8();
            chunk.clear();
            if (progress && !progress(qsizetype(r + 1))) {
                if (stopped)
                    *stopped = true;
                return {};
            }
        }
    }
    out += chunk.written().toUtf8();
    return out;
}

QString tabSeparated(const ListTable &table, const std::vector<int> &rows)
{
    Writer text;
    appendHeader(text, table, u'\t');
    if (rows.empty()) {
        for (qsizetype r = 0; r < table.rowCount(); ++r)
            appendRow(text, table, r, u'\t');
    } else {
        for (int r : rows) {
            if (r >= 0 && r < table.rowCount())
                appendRow(text, table, r, u'\t');
        }
    }
    return text.take();
}

} // namespace TableText
