#include "lists/XlsxExport.h"

#include "lists/SafeWrite.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <xlsxwriter.h>

namespace XlsxExport {

QString sheetName(const QString &title)
{
    QString name;
    for (const QChar c : title) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            continue;
        name += c;
    }
    name = name.trimmed().left(31);
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

double columnWidth(const QString &text)
{
    double width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // CJK, full-width forms and Hangul take two character cells.
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                          (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
        if (c.isLowSurrogate())
            continue;
        width += wide ? 2 : 1;
    }
    return width;
}

namespace {

constexpr qsizetype kProgressEvery = 1000;
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 80;

QString libraryCause(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        // The library keeps no error number; these are nearly always a full disk or a place
        // that cannot be written.
        return QStringLiteral("写入文件时出错(磁盘空间不足或该位置不能写入)");
    default:
        return QString::fromUtf8(lxw_strerror(error));
    }
}

} // namespace

Result write(const ListTable &table, const QString &path, const ExportProgress &progress, QString *cause)
{
    SafeWrite::TemporaryBeside file(path);
    if (!file.create(cause))
        return Result::Failed;

    // The library's own scratch files go beside the target too: /tmp may be small or in memory.
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to the file as they are written
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(file.path()).constData(), &options);
    if (!workbook) {
        *cause = QStringLiteral("内存不足");
        return Result::Failed;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName(table.title).toUtf8().constData());
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);

    // Widths and the frozen header must be known before the first row in this mode.
    const int columns = table.columnCount();
    std::vector<double> widths(size_t(columns), kMinWidth);
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = std::max(widths[size_t(c)], columnWidth(table.header.at(c)));
    for (const QStringList &row : table.rows) {
        for (int c = 0; c < columns && c < row.size(); ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], columnWidth(row.at(c)));
    }
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[size_t(c)] + 2, kMaxWidth), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);

    for (int c = 0; c < columns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), table.header.at(c).toUtf8().constData(), bold);

    bool stopped = false;
    for (size_t r = 0; r < table.rows.size() && !stopped; ++r) {
        const QStringList &row = table.rows[r];
        const lxw_row_t at = lxw_row_t(r + 1);
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const QString &text = row.at(c);
            if (text.isEmpty())
                continue;
            qint64 value = 0;
            if (table.isWholeNumberColumn(c) && isPlainWholeNumber(text, &value))
                worksheet_write_number(sheet, at, lxw_col_t(c), double(value), nullptr);
            else
                worksheet_write_string(sheet, at, lxw_col_t(c), text.toUtf8().constData(), nullptr);
        }
        if (progress && (r + 1) % kProgressEvery == 0 && !progress(qsizetype(r + 1)))
            stopped = true;
    }

    if (stopped) {
        // The workbook is let go without being written; the temporary file goes with `file`.
        lxw_workbook_free(workbook);
        return Result::Stopped;
    }
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        *cause = libraryCause(error);
        return Result::Failed;
    }
    return file.commit(cause) ? Result::Written : Result::Failed;
}

} // namespace XlsxExport
