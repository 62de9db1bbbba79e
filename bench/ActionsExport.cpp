// The export rows: every resident (20,000 at scale 1) shown in the resident list and written to
// an .xlsx file and to a CSV file through the list's own export (the file dialog left out),
// against the floor: the same rows written with libxlsxwriter directly, and with plain stdio.
#include "bench/Actions.h"

#include "lists/ListActions.h"
#include "widgets/ReportListView.h"

#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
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
    Floor::Table cells{9}; // the same rows as the list holds them (UTF-16)
    const Utf8Rows &get()
    {
        if (rows.empty()) {
            cells = Floor::residents(db, u"学号", u"");
            for (const Floor::Row &r : cells.rows()) {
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
// column. The cells come as the list holds them (UTF-16) and are written as UTF-8 at to, which
// has room for 3 bytes a unit and 3 more (quotes and apostrophe); gives the end.
char *csvField(char *to, std::u16string_view cell)
{
    const bool formula = !cell.empty() && std::u16string_view(u"=+-@\t\r").find(cell[0]) != std::u16string_view::npos;
    const bool quote = cell.find_first_of(u",\"\r\n") != std::u16string_view::npos;
    if (quote)
        *to++ = '"';
    if (formula)
        *to++ = '\'';
    if (!quote)
        return Floor::encodeUtf8(to, cell);
    for (size_t from = 0;;) {
        const size_t mark = cell.find(u'"', from);
        to = Floor::encodeUtf8(to, cell.substr(from, mark == std::u16string_view::npos ? std::u16string_view::npos : mark + 1 - from));
        if (mark == std::u16string_view::npos)
            break;
        *to++ = '"';
        from = mark + 1;
    }
    *to++ = '"';
    return to;
}

// The rows written as the program writes a file: into a new file beside the target, put on the
// disk (fsync), then put in the target's place, so a failure half-way never leaves a broken file
// where a good one stood. The text is encoded into one buffer sized once for the worst case.
Floor::Table floorCsv(const Floor::Table &rows, const std::string &path)
{
    std::string head = "\xEF\xBB\xBF";
    for (size_t c = 0; c < std::size(kHeader); ++c) {
        if (c)
            head += ',';
        head += kHeader[c];
    }
    head += "\r\n";
    size_t units = 0;
    for (size_t r = 0; r < rows.rowCount(); ++r)
        for (size_t c = 0; c < rows.columns; ++c)
            units += rows.at(r, c).size();
    std::string out(head.size() + units * 3 + rows.rowCount() * (rows.columns * 4 + 2), '\0');
    char *to = std::copy(head.begin(), head.end(), out.data());
    for (size_t r = 0; r < rows.rowCount(); ++r) {
        for (size_t c = 0; c < rows.columns; ++c) {
            if (c)
                *to++ = ',';
            to = csvField(to, rows.at(r, c));
        }
        *to++ = '\r';
        *to++ = '\n';
    }
    out.resize(size_t(to - out.data()));
    const std::string temporary = path + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::fsync(fd);
        ::close(fd);
        std::rename(temporary.c_str(), path.c_str());
    }
    return Floor::Table::of({{Floor::u16(std::to_string(rows.rowCount()))}});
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
                   .floor = [residents, floorCsvPath](int) { return floorCsv(residents->cells, floorCsvPath); },
                   .floorObserve = [residents, floorCsvPath] {
                       return Rows{{Floor::u16(std::to_string(residents->cells.rowCount())), Floor::u16(digest(floorCsvPath))}};
                   },
                   .limitMs = 2000, .limitGrowsWithScale = true});
    return out;
}

} // namespace Bench
