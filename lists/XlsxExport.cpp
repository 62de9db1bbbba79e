#include "lists/XlsxExport.h"

#include "data/LibraryFunctions.h"
#include "lists/SafeWrite.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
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

double columnWidth(QStringView text)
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

// A control character no workbook cell holds: C0 other than tab, line feed and carriage return.
bool unheld(char16_t c)
{
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

bool hasUnheld(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return unheld(c.unicode()); });
}

// Whether a workbook cell holds the text as it is.
bool held(QStringView text)
{
    return text.size() <= kMaxCellLength && !hasUnheld(text);
}

} // namespace

QString cellText(QStringView text, Changed *changed)
{
    const bool tooLong = text.size() > kMaxCellLength;
    const bool controls = hasUnheld(text);
    if (changed) {
        changed->cut = tooLong;
        changed->replaced = controls;
    }
    if (!tooLong && !controls)
        return text.toString();
    QString out;
    if (tooLong) {
        qsizetype keep = kMaxCellLength - kCutMark.size();
        if (text[keep - 1].isHighSurrogate())
            --keep; // a character is not split
        out = text.first(keep).toString() + kCutMark;
    } else {
        out = text.toString();
    }
    for (QChar &c : out) {
        if (unheld(c.unicode()))
            c = QChar(char16_t(0x2400 + c.unicode())); // the Control Pictures block: ␀ for NUL
    }
    return out;
}

namespace {

constexpr qsizetype kProgressEvery = 1000;
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 80;
constexpr double kTitlePoints = 14;

// The workbook library's functions used here. The library (and the cryptography library it
// needs) is loaded with the first export instead of at every start of the program: most sessions
// never write a workbook, and loading it costs the first window time and memory.
struct Library {
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::lxw_workbook_free) lxw_workbook_free = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    QString fileName;
    bool loaded = false;
};

const Library &library()
{
    static const Library functions = [] {
        Library f;
        const LibraryName name{QStringLiteral("xlsxwriter"), QStringLiteral(LXW_SOVERSION), QStringLiteral("libxlsxwriter.dll")};
        f.fileName = name.file();
        LibraryFunctions library(name);
        library.find(f.workbook_new_opt, "workbook_new_opt");
        library.find(f.workbook_add_worksheet, "workbook_add_worksheet");
        library.find(f.workbook_add_format, "workbook_add_format");
        library.find(f.format_set_bold, "format_set_bold");
        library.find(f.format_set_font_size, "format_set_font_size");
        library.find(f.worksheet_set_column, "worksheet_set_column");
        library.find(f.worksheet_freeze_panes, "worksheet_freeze_panes");
        library.find(f.worksheet_write_string, "worksheet_write_string");
        library.find(f.worksheet_write_number, "worksheet_write_number");
        library.find(f.lxw_workbook_free, "lxw_workbook_free");
        library.find(f.workbook_close, "workbook_close");
        library.find(f.lxw_strerror, "lxw_strerror");
        f.loaded = library.complete();
        return f;
    }();
    return functions;
}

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
        return QString::fromUtf8(library().lxw_strerror(error));
    }
}

} // namespace

Result write(const ListTable &table, const QString &path, const ExportProgress &progress, QString *cause, std::vector<Changed> *changed,
             const QStringList &above)
{
    const Library &lxw = library();
    if (!lxw.loaded) {
        *cause = QStringLiteral("找不到写入Excel文件所需的程序库%1,请重新安装本程序").arg(lxw.fileName);
        return Result::Failed;
    }
    SafeWrite::TemporaryBeside file(path);
    if (!file.create(cause))
        return Result::Failed;

    // The library's own scratch files go beside the target too: /tmp may be small or in memory.
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to the file as they are written
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    // The workbook's name in the file system's encoding: libxlsxwriter opens it through the C
    // library (its MinGW build too, where that is the system's code page).
    const QByteArray name = QFile::encodeName(file.path());
    lxw_workbook *workbook = lxw.workbook_new_opt(name.constData(), &options);
    if (!workbook) {
        *cause = QStringLiteral("内存不足");
        return Result::Failed;
    }
    lxw_worksheet *sheet = lxw.workbook_add_worksheet(workbook, sheetName(table.title).toUtf8().constData());
    lxw_format *bold = lxw.workbook_add_format(workbook);
    lxw.format_set_bold(bold);
    lxw_format *titleFormat = lxw.workbook_add_format(workbook);
    lxw.format_set_bold(titleFormat);
    lxw.format_set_font_size(titleFormat, kTitlePoints);
    const lxw_row_t headerRow = lxw_row_t(above.size());

    // Widths and the frozen header must be known before the first row in this mode.
    const int columns = table.columnCount();
    std::vector<double> widths(size_t(columns), kMinWidth);
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = std::max(widths[size_t(c)], columnWidth(table.header.at(c)));
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], columnWidth(table.cell(r, c)));
    }
    for (int c = 0; c < columns; ++c)
        lxw.worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[size_t(c)] + 2, kMaxWidth), nullptr);
    lxw.worksheet_freeze_panes(sheet, headerRow + 1, 0);

    // The lines above the column titles stand in the first column and run on over the empty cells
    // beside them.
    for (qsizetype k = 0; k < above.size(); ++k) {
        const QString line = cellText(above.at(k), nullptr);
        lxw.worksheet_write_string(sheet, lxw_row_t(k), 0, line.toUtf8().constData(), k == 0 ? titleFormat : nullptr);
    }
    for (int c = 0; c < columns; ++c)
        lxw.worksheet_write_string(sheet, headerRow, lxw_col_t(c), table.header.at(c).toUtf8().constData(), bold);

    bool stopped = false;
    for (qsizetype r = 0; r < table.rowCount() && !stopped; ++r) {
        const lxw_row_t at = headerRow + lxw_row_t(r + 1);
        for (int c = 0; c < columns; ++c) {
            const QStringView text = table.cell(r, c);
            if (text.isEmpty())
                continue;
            qint64 value = 0;
            if (table.isWholeNumberColumn(c) && isPlainWholeNumber(text, &value)) {
                lxw.worksheet_write_number(sheet, at, lxw_col_t(c), double(value), nullptr);
                continue;
            }
            QByteArray utf8;
            if (held(text)) {
                utf8 = text.toUtf8();
            } else {
                Changed change{r, c};
                utf8 = cellText(text, &change).toUtf8();
                if (changed)
                    changed->push_back(change);
            }
            lxw.worksheet_write_string(sheet, at, lxw_col_t(c), utf8.constData(), nullptr);
        }
        if (progress && (r + 1) % kProgressEvery == 0 && !progress(qsizetype(r + 1)))
            stopped = true;
    }

    if (stopped) {
        // The workbook is let go without being written; the temporary file goes with `file`. The
        // sheet's scratch file is closed by the library only when a workbook is written, so it
        // is closed here: else it stays open until the program ends, and on Windows stays in
        // the folder as long.
        if (sheet->optimize_tmpfile) {
            std::fclose(sheet->optimize_tmpfile);
            sheet->optimize_tmpfile = nullptr;
            sheet->file = nullptr;
        }
        lxw.lxw_workbook_free(workbook);
        return Result::Stopped;
    }
    const lxw_error error = lxw.workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        *cause = libraryCause(error);
        return Result::Failed;
    }
    return file.commit(cause) ? Result::Written : Result::Failed;
}

} // namespace XlsxExport
