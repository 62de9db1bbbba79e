#include "lists/TableText.h"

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

// Appends a cell by the rules in TableText.h, in one pass over the cell and without a string of
// its own: an export of a big list writes hundreds of thousands of cells.
void appendField(QString &out, QStringView cell, QChar separator, bool neutralise, bool wholeNumberColumn)
{
    bool needsQuotes = false;
    for (const QChar ch : cell) {
        if (ch == separator || ch == u'"' || ch == u'\r' || ch == u'\n') {
            needsQuotes = true;
            break;
        }
    }
    bool apostrophe = false;
    if (neutralise && !cell.isEmpty()) {
        const QChar first = cell.at(0);
        apostrophe = (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            && !(wholeNumberColumn && isPlainWholeNumber(cell));
    }
    if (needsQuotes)
        out += u'"';
    if (apostrophe)
        out += u'\'';
    if (!needsQuotes) {
        out += cell;
        return;
    }
    qsizetype from = 0;
    for (qsizetype quote = cell.indexOf(u'"'); quote >= 0; quote = cell.indexOf(u'"', from)) {
        out += cell.mid(from, quote + 1 - from);
        out += u'"';
        from = quote + 1;
    }
    out += cell.mid(from);
    out += u'"';
}

// One line of cells; cellAt(c) gives the cell of column c (empty past the row's end).
template <typename CellAt>
void appendLine(QString &out, CellAt cellAt, const ListTable &table, QChar separator, bool neutralise)
{
    for (int c = 0; c < table.columnCount(); ++c) {
        if (c > 0)
            out += separator;
        appendField(out, cellAt(c), separator, neutralise, table.isWholeNumberColumn(c));
    }
    out += QStringLiteral("\r\n");
}

void appendHeader(QString &out, const ListTable &table, QChar separator)
{
    // Column titles are the program's own texts; they are quoted but not neutralised.
    appendLine(out, [&table](int c) { return QStringView(table.header.at(c)); }, table, separator, false);
}

void appendRow(QString &out, const ListTable &table, qsizetype row, QChar separator)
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
    QString chunk;
    appendHeader(chunk, table, u',');
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        appendRow(chunk, table, r, u',');
        if ((r + 1) % kProgressEvery == 0) {
            out += chunk.toUtf8();
            chunk.clear();
            if (progress && !progress(qsizetype(r + 1))) {
                if (stopped)
                    *stopped = true;
                return {};
            }
        }
    }
    out += chunk.toUtf8();
    return out;
}

QString tabSeparated(const ListTable &table, const std::vector<int> &rows)
{
    QString out;
    appendHeader(out, table, u'\t');
    if (rows.empty()) {
        for (qsizetype r = 0; r < table.rowCount(); ++r)
            appendRow(out, table, r, u'\t');
    } else {
        for (int r : rows) {
            if (r >= 0 && r < table.rowCount())
                appendRow(out, table, r, u'\t');
        }
    }
    return out;
}

} // namespace TableText
