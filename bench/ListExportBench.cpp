/*
 * Builds the two export actions of the benchmark. In each, the program writes the resident list
 * through ListActions, once to .xlsx and once to CSV. The floor writes the same rows directly,
 * with libxlsxwriter or with a CSV text built by hand. prepare fills the on-screen list once.
 * floorPrepare reads the residents into one shared UTF-8 copy, and both floor writers use that
 * copy. Each side reports a one-row table that the bench compares: the row count for .xlsx, and
 * for CSV the count plus the file's size and hash.
 */
#include "bench/ListExportBench.h"

#include "app/MainWindow.h"
#include "lists/ListActions.h"
#include "widgets/ReportListView.h"

#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <xlsxwriter.h>

namespace ListExportBench {

namespace {

// The files are written in UTF-8: the rows are turned into it once, outside the clock.
using Utf8Rows = std::vector<std::vector<std::string>>;

// Wraps UTF-8 cells into a table of exactly one row, converting each cell to UTF-16; used for
// every observed and floor result here.
Floor::Rows one(const std::vector<std::string> &cells)
{
    Floor::Row row;
    for (const std::string &c : cells)
        row.push_back(Floor::u16(c));
    return {row};
}

// The nine column titles. Both writers put them in row 0 unchanged; the CSV header does not go
// through csvField.
const char *const kHeader[] = {"姓名", "学号", "性别", "院系", "专业", "班级", "联系方式", "入住日期", "宿舍号"};

// The list shows every resident, put there directly (not timed: the search has rows of its own).
void showAllResidents(ReportListView *list, const std::string &db)
{
    // A missing list does nothing, and so does a list that already has rows, so only the first
    // prepare call loads the residents and later runs reuse them.
    if (!list || list->rowCount() > 0)
        return;
    std::vector<QStringList> rows;
    for (const Floor::Row &r : Floor::residents(db, u"学号", {}).rows()) {
        QStringList row;
        for (const Floor::Text &cell : r)
            row << QString::fromStdU16String(cell);
        rows.push_back(std::move(row));
    }
    list->setRows(std::move(rows));
}

// Binary mode keeps the CRLF row ends byte for byte. A file that cannot be opened gives an empty
// string.
std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Equal files give equal digests because both sides hash in the same process with the same
// std::hash. The digest is not meant to be compared across builds.
std::string digest(const std::string &path)
{
    const std::string bytes = fileBytes(path);
    return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
}

// The CSV rules written out by hand: quoted when the field holds , " CR or LF; an apostrophe
// before a cell a spreadsheet would take for a formula. The resident list has no whole-number
// column.
void csvField(std::string &out, const std::string &cell)
{
    // A leading = + - @ tab or CR marks a formula; for example =A1 is written as '=A1. An empty
    // cell is never a formula.
    const bool formula = !cell.empty() && std::string("=+-@\t\r").find(cell[0]) != std::string::npos;
    const bool quote = cell.find_first_of(",\"\r\n") != std::string::npos;
    if (quote)
        out += '"';
    if (formula)
        out += '\'';
    // Inside quotes every " is doubled: a,"b" becomes "a,""b""". Without quotes the characters are
    // copied as they are, apostrophe first if needed.
    for (char c : cell) {
        if (c == '"' && quote)
            out += '"';
        out += c;
    }
    if (quote)
        out += '"';
}

Floor::Table floorCsv(const Utf8Rows &rows, const std::string &path)
{
    // The text opens with the UTF-8 byte order mark, and rows end in CRLF; the program's file must
    // match both byte for byte.
    std::string out = "\xEF\xBB\xBF";
    for (size_t c = 0; c < std::size(kHeader); ++c) {
        if (c)
            out += ',';
        out += kHeader[c];
    }
    out += "\r\n";
    for (const std::vector<std::string> &r : rows) {
        for (size_t c = 0; c < r.size(); ++c) {
            if (c)
                out += ',';
            csvField(out, r[c]);
        }
        out += "\r\n";
    }
    // The whole file is built in memory and written with one fwrite. If the file cannot be opened,
    // an empty table is returned, which will not match the program's result.
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return Floor::Table{};
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    // The digest is read back from the written file, so the comparison covers what actually
    // reached the disk.
    return Floor::Table::of(one({std::to_string(rows.size()), digest(path)}));
}

Floor::Table floorXlsx(const Utf8Rows &rows, const std::string &path)
{
    lxw_workbook_options options{};
    // Constant-memory mode writes each row out as soon as the next one starts, so rows must be
    // written in increasing order, as the counter at below does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "个人信息查询");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    // Freezes row 0, so the header stays in view when the sheet is scrolled.
    worksheet_freeze_panes(sheet, 1, 0);
    for (size_t c = 0; c < std::size(kHeader); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kHeader[c], bold);
    lxw_row_t at = 1;
    for (const std::vector<std::string> &r : rows) {
        for (size_t c = 0; c < r.size(); ++c) {
            // Empty cells are not written at all and stay blank in the sheet.
            if (!r[c].empty())
                worksheet_write_string(sheet, at, lxw_col_t(c), r[c].c_str(), nullptr);
        }
        ++at;
    }
    workbook_close(book);
    // Only the row count is reported: the .xlsx files are not compared byte for byte.
    return Floor::Table::of(one({std::to_string(rows.size())}));
}

} // namespace

std::vector<Bench::Action> actions(MainWindow &window, const std::string &db, const std::string &folder)
{
    // The list is found by its object name. It may be null; count then gives "0".
    auto *list = window.findChild<ReportListView *>(QStringLiteral("超级列表框4"));
    const std::string programXlsx = folder + "/program.xlsx", floorXlsxPath = folder + "/floor.xlsx";
    const std::string programCsv = folder + "/program.csv", floorCsvPath = folder + "/floor.csv";
    const auto prepare = [list, db](int) { showAllResidents(list, db); };
    // The floor writes rows already read: the program's export does not read the database either.
    // They are read on the floor's first (warm-up) run, outside the clock.
    auto rows = std::make_shared<Utf8Rows>();
    // The shared rows are filled only once, so the second action's floor reuses what the first
    // read.
    const auto floorPrepare = [rows, db](int) {
        if (!rows->empty())
            return;
        for (const Floor::Row &r : Floor::residents(db, u"学号", {}).rows()) {
            std::vector<std::string> row;
            for (const Floor::Text &cell : r)
                row.push_back(Floor::utf8(cell));
            rows->push_back(std::move(row));
        }
    };
    const auto count = [list] { return std::to_string(list ? list->rowCount() : 0); };
    std::vector<Bench::Action> out;
    out.push_back({.name = "导出为Excel文件 (个人信息)",
                   .page = 2,
                   .prepare = prepare,
                   .act = [list, programXlsx](int) {
                       ListActions::of(list)->exportTo(QString::fromStdString(programXlsx), ListActions::Format::Xlsx);
                   },
                   .observe = [count] { return one({count()}); },
                   .floorPrepare = floorPrepare,
                   .floor = [rows, floorXlsxPath](int) { return floorXlsx(*rows, floorXlsxPath); },
                   .limitMs = kExportLimitMs});
    // The CSV files must be the same byte for byte: the row count, size and a hash are compared.
    out.push_back({.name = "导出为CSV文件 (个人信息)",
                   .page = 2,
                   .prepare = prepare,
                   .act = [list, programCsv](int) {
                       ListActions::of(list)->exportTo(QString::fromStdString(programCsv), ListActions::Format::Csv);
                   },
                   .observe = [count, programCsv] { return one({count(), digest(programCsv)}); },
                   .floorPrepare = floorPrepare,
                   .floor = [rows, floorCsvPath](int) { return floorCsv(*rows, floorCsvPath); },
                   .limitMs = kExportLimitMs});
    return out;
}

} // namespace ListExportBench

std::vector<Bench::Action> Bench::exportActions(const Context &c)
{
    // The export files go into the folder that holds the database file.
    return ListExportBench::actions(c.window, c.db, std::filesystem::path(c.db).parent_path().string());
}
