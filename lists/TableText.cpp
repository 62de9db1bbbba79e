#include "lists/TableText.h"

bool isPlainWholeNumber(const QString &text, qint64 *value)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype digits = text.size() - i;
    if (digits < 1 || digits > 15)
        return false;
    if (digits > 1 && text.at(i) == u'0')
        return false;
    if (text == QStringLiteral("-0"))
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
void appendField(QString &out, const QString &cell, QChar separator, bool neutralise, bool wholeNumberColumn)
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
        out += QStringView(cell).mid(from, quote + 1 - from);
        out += u'"';
        from = quote + 1;
    }
    out += QStringView(cell).mid(from);
    out += u'"';
}

void appendLine(QString &out, const QStringList &cells, const ListTable &table, QChar separator, bool neutralise)
{
    for (int c = 0; c < table.columnCount(); ++c) {
        if (c > 0)
            out += separator;
        if (c < cells.size())
            appendField(out, cells.at(c), separator, neutralise, table.isWholeNumberColumn(c));
    }
    out += QStringLiteral("\r\n");
}

constexpr qsizetype kProgressEvery = 2000;

} // namespace

QByteArray csv(const ListTable &table, const ExportProgress &progress, bool *stopped)
{
    if (stopped)
        *stopped = false;
    QByteArray out("\xEF\xBB\xBF");
    QString chunk;
    // Column titles are the program's own texts; they are quoted but not neutralised.
    appendLine(chunk, table.header, table, u',', false);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        appendLine(chunk, table.rows[r], table, u',', true);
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
    appendLine(out, table.header, table, u'\t', false);
    if (rows.empty()) {
        for (const QStringList &row : table.rows)
            appendLine(out, row, table, u'\t', true);
    } else {
        for (int r : rows) {
            if (r >= 0 && size_t(r) < table.rows.size())
                appendLine(out, table.rows[size_t(r)], table, u'\t', true);
        }
    }
    return out;
}

} // namespace TableText
