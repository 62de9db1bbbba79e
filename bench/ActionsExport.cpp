// The export rows: every resident (20,000 at scale 1) shown in the resident list and written to
// an .xlsx file and to a CSV file through the list's own export (the file dialog left out),
// against the floor: the same rows written with libxlsxwriter directly, and with plain stdio.
#include "bench/Actions.h"

#include "lists/ListActions.h"
#include "widgets/ReportListView.h"

#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <xlsxwriter.h>

namespace Bench {

namespace {

const char *const kHeader[] = {"姓名", "学号", "性别", "院系", "专业", "班级", "联系方式", "入住日期", "宿舍号"};

using Utf8Rows = std::vector<std::vector<std::string>>;

// Every resident as the resident list shows them, read once (outside every clock).
struct Residents {
    std::string db;
    Utf8Rows rows;
    const Utf8Rows &get()
    {
        if (rows.empty()) {
            const Floor::Table t = Floor::residents(db, u"学号", u"");
            for (const Floor::Row &r : t.rows()) {
                std::vector<std::string> row;
                for (const Floor::Text &cell : r)
                    row.push_back(Floor::utf8(cell));
                rows.push_back(std::move(row));
            }
        }
        return rows;
    }
};

void showAll(ReportListView *list, Residents &residents)
{
    if (!list || list->rowCount() > 0)
        return;
    std::vector<QStringList> rows;
    for (const std::vector<std::string> &r : residents.get()) {
        QStringList row;
        for (const std::string &cell : r)
            row << QString::fromStdString(cell);
        rows.push_back(std::move(row));
    }
    list->setRows(std::move(rows));
}

std::string digest(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
}

// The CSV rules written out by hand: quoted when the field holds , " CR or LF; an apostrophe
// before a cell a spreadsheet would take for a formula. The resident list has no whole-number
// column.
void csvField(std::string &out, const std::string &cell)
{
    const bool formula = !cell.empty() && std::string("=+-@\t\r").find(cell[0]) != std::string::npos;
    const bool quote = cell.find_first_of(",\"\r\n") != std::string::npos;
    if (quote)
        out += '"';
    if (formula)
        out += '\'';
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
    if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
    return Floor::Table::of({{Floor::u16(std::to_string(rows.size())), Floor::u16(digest(path))}});
}

Floor::Table floorXlsx(const Utf8Rows &rows, const std::string &path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "个人信息查询");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_freeze_panes(sheet, 1, 0);
    for (size_t c = 0; c < std::size(kHeader); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kHeader[c], bold);
    lxw_row_t at = 1;
    for (const std::vector<std::string> &r : rows) {
        for (size_t c = 0; c < r.size(); ++c) {
            if (!r[c].empty())
                worksheet_write_string(sheet, at, lxw_col_t(c), r[c].c_str(), nullptr);
        }
        ++at;
    }
    workbook_close(book);
    return Floor::Table::of({{Floor::u16(std::to_string(rows.size()))}});
}

} // namespace

std::vector<Action> exportActions(const Context &c)
{
    auto *list = find<ReportListView>(c.root, "超级列表框4");
    const std::string folder = std::filesystem::path(c.db).parent_path().string();
    const std::string programXlsx = folder + "/program.xlsx", floorXlsxPath = folder + "/floor.xlsx";
    const std::string programCsv = folder + "/program.csv", floorCsvPath = folder + "/floor.csv";
    auto residents = std::make_shared<Residents>(Residents{c.db, {}});
    const auto prepare = [list, residents](int) { showAll(list, *residents); };
    const auto shown = [list] { return Floor::u16(std::to_string(list ? list->rowCount() : 0)); };
    std::vector<Action> out;
    out.push_back({.name = "导出为Excel文件 (个人信息)", .page = 2, .prepare = prepare,
                   .act = [list, programXlsx](int) {
                       ListActions::of(list)->exportTo(QString::fromStdString(programXlsx), ListActions::Format::Xlsx);
                   },
                   .observe = [shown] { return Rows{{shown()}}; },
                   .floorPrepare = [residents](int) { residents->get(); },
                   .floor = [residents, floorXlsxPath](int) { return floorXlsx(residents->get(), floorXlsxPath); },
                   .limitMs = 2000, .limitGrowsWithScale = true});
    // The CSV files must be the same byte for byte: size and hash are compared.
    out.push_back({.name = "导出为CSV文件 (个人信息)", .page = 2, .prepare = prepare,
                   .act = [list, programCsv](int) {
                       ListActions::of(list)->exportTo(QString::fromStdString(programCsv), ListActions::Format::Csv);
                   },
                   .observe = [shown, programCsv] { return Rows{{shown(), Floor::u16(digest(programCsv))}}; },
                   .floorPrepare = [residents](int) { residents->get(); },
                   .floor = [residents, floorCsvPath](int) { return floorCsv(residents->get(), floorCsvPath); },
                   .limitMs = 2000, .limitGrowsWithScale = true});
    return out;
}

} // namespace Bench
