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

QString neutralised(const QString &cell, bool wholeNumberColumn)
{
    if (cell.isEmpty())
        return cell;
    const QChar first = cell.at(0);
    const bool risky = first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
    if (!risky || (wholeNumberColumn && isPlainWholeNumber(cell)))
        return cell;
    return u'\'' + cell;
}

QString quotedField(const QString &field, QChar separator)
{
    const bool needsQuotes = field.contains(separator) || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
    if (!needsQuotes)
        return field;
    QString out = field;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

namespace {

void appendLine(QString &out, const QStringList &cells, const ListTable &table, QChar separator, bool neutralise)
{
    for (int c = 0; c < table.columnCount(); ++c) {
        if (c > 0)
            out += separator;
        const QString cell = c < cells.size() ? cells.at(c) : QString();
        out += quotedField(neutralise ? neutralised(cell, table.isWholeNumberColumn(c)) : cell, separator);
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
