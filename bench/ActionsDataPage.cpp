// The actions of the data management page: the overview (刷新) and the import of a file of
// students, each with its floor done through SQLite's C API.
#include "bench/Actions.h"
#include "bench/FloorConnection.h"

#include "data/ManagementStatements.h"
#include "widgets/ReportListView.h"

#include <QWidget>

#include <filesystem>
#include <fstream>
#include <array>
#include <iterator>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <memory>
#include <stdexcept>

namespace Bench {

namespace {

// The number of students in the import file; fewer when the school has fewer free beds.
constexpr int kImportRows = 5000;

using Floor::Connection;
using Floor::quote;

long long number(const std::string &text)
{
    return text.empty() ? 0 : std::stoll(text);
}

// The overview's cells from the same two statements: the rows by gender (男, 女, 未设定, 合计)
// followed by the departments, largest first; each row as one cell, its cells joined by tabs (the
// two lists have different columns).
Floor::Table overviewFloor(const std::string &db, const std::string &byGender, const std::string &perDepartment)
{
    Connection c(db);
    const char *order[3] = {"男", "女", ""};
    long long lines[4][7] = {};
    for (const auto &r : c.rows(byGender)) {
        const int k = r[0] == order[0] ? 0 : r[0] == order[1] ? 1 : 2;
        for (int f = 0; f < 7; ++f) {
            lines[k][f] = number(r[size_t(f) + 1]);
            lines[3][f] += lines[k][f];
        }
    }
    Floor::Table out(1);
    const char *captions[4] = {"男", "女", "未设定", "合计"};
    for (int k = 0; k < 4; ++k) {
        std::string row = captions[k];
        for (int f = 0; f < 7; ++f)
            row += "\t" + std::to_string(lines[k][f]);
        out.cell(Floor::u16(row));
    }
    for (const auto &r : c.rows(perDepartment))
        out.cell(Floor::u16((r[0].empty() ? std::string("(未填院系)") : r[0]) + "\t" + r[1]));
    return out;
}

// What a list shows, each row as one cell with its cells joined by tabs.
void appendJoined(Rows &out, const Rows &rows)
{
    for (const Floor::Row &r : rows) {
        Floor::Text joined;
        for (size_t k = 0; k < r.size(); ++k)
            joined += (k ? u"\t" : u"") + r[k];
        out.push_back({joined});
    }
}

// Free beds to put the imported students into: a room number and its gender per bed.
std::vector<std::pair<std::string, std::string>> freeBeds(const std::string &db, int wanted)
{
    std::vector<std::pair<std::string, std::string>> beds;
    Connection c(db);
    for (const auto &r : c.rows("select 宿舍号, 可住人数 - 已住人数, 入住性别 from 宿舍信息 where 可住人数 > 已住人数 order by rowid")) {
        for (long long k = number(r[1]); k > 0 && int(beds.size()) < wanted; --k)
            beds.emplace_back(r[0], r[2]);
    }
    return beds;
}

std::string studentNo(const char *prefix, int run, size_t k)
{
    return std::string(prefix) + std::to_string(run) + "-" + std::to_string(100000 + k);
}

// The import file: a header and one line per bed, students numbered prefix, run, "-", k.
void writeImportFile(const std::string &file, const std::vector<std::pair<std::string, std::string>> &beds, const char *prefix, int run)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "学号,姓名,性别,院系,专业,班级,联系方式,宿舍号\r\n";
    for (size_t k = 0; k < beds.size(); ++k)
        out << studentNo(prefix, run, k) << ",新生," << beds[k].second << ",经济技术分院,电子商务,2026级1班,13800000000," << beds[k].first
            << "\r\n";
}

// Takes a run's imported students out again and lowers their rooms' counts by the students taken
// out (outside the clock). A run that stored none (the best achievable's held-back click imports
// nothing) leaves every count as it is.
void removeImported(const std::string &db, const char *prefix, int run)
{
    Connection c(db);
    const std::string mine = "学号 like '" + std::string(prefix) + std::to_string(run) + "-%'";
    c.execute("BEGIN IMMEDIATE");
    c.execute("update 宿舍信息 set 已住人数 = 已住人数 - (select count(*) from 个人信息 p where p.宿舍号 = 宿舍信息.宿舍号 and p." + mine
              + ") where 宿舍号 in (select 宿舍号 from 个人信息 where " + mine + ")");
    c.execute("delete from 个人信息 where " + mine);
    c.execute("COMMIT");
}

// The floor of the import, the data work the page does: the file read and split into fields
// (it is UTF-8 with a header of the page's field names, in their order), the school's student
// numbers and rooms read, every row checked as the page checks it (number and name given,
// number new and not repeated, room registered, not full counting the rows before it, gender
// matching), then in one transaction the rooms read again and checked under the write lock, the
// rows without a problem stored with the same inserts and the same raise of each room's count,
// and afterwards the overview the page shows read again.
Floor::Table importFloor(const std::string &db, const std::string &file, const std::string &byGender, const std::string &perDepartment)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    enum { No, Name, Gender, Department, Major, Class, Contact, Room, Fields };
    std::vector<std::array<std::string_view, Fields>> rows;
    for (size_t at = text.find('\n') + 1; at > 0 && at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at = end + 1;
        if (line.empty())
            continue;
        std::array<std::string_view, Fields> row{};
        for (size_t f = 0; f < Fields; ++f) {
            const size_t comma = line.find(',');
            row[f] = line.substr(0, comma);
            line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
        }
        rows.push_back(row);
    }

    Connection c(db);
    std::unordered_set<std::string> known;
    for (auto &r : c.rows(Sql::selectStudentNumbersAndRooms().toStdString()))
        known.insert(std::move(r[0]));
    struct Bed {
        long long capacity, occupancy;
        std::string gender;
    };
    std::unordered_map<std::string, Bed> rooms;
    for (auto &r : c.rows(Sql::selectRoomsForImport().toStdString()))
        rooms.emplace(std::move(r[0]), Bed{number(r[1]), number(r[2]), std::move(r[3])});

    std::vector<size_t> chosen;
    std::unordered_set<std::string_view> seen;
    std::unordered_map<std::string_view, long long> incoming;
    for (size_t k = 0; k < rows.size(); ++k) {
        const auto &r = rows[k];
        bool ok = !r[No].empty() && seen.insert(r[No]).second && !known.count(std::string(r[No])) && !r[Name].empty();
        const auto room = rooms.find(std::string(r[Room]));
        ok = ok && room != rooms.end();
        if (ok) {
            const Bed &bed = room->second;
            ok = bed.occupancy + incoming[r[Room]] < bed.capacity
                 && (r[Gender].empty() || bed.gender.empty() || r[Gender] == bed.gender);
        }
        if (ok) {
            ++incoming[r[Room]];
            chosen.push_back(k);
        }
    }

    if (!c.execute("BEGIN IMMEDIATE"))
        return Floor::Table::of({{u"floor: no write lock"}});
    // The rooms read again under the write lock: none filled or given the other gender since.
    {
        std::unordered_map<std::string, Bed> now;
        for (auto &r : c.rows(Sql::selectRoomsForImport().toStdString())) {
            if (incoming.count(r[0]))
                now.emplace(std::move(r[0]), Bed{number(r[1]), number(r[2]), std::move(r[3])});
        }
        for (const size_t k : chosen) {
            const auto &r = rows[k];
            const auto room = now.find(std::string(r[Room]));
            if (room == now.end())
                continue;
            const Bed &bed = room->second;
            if (bed.occupancy + incoming[r[Room]] > bed.capacity || (!r[Gender].empty() && !bed.gender.empty() && r[Gender] != bed.gender)) {
                c.execute("ROLLBACK");
                return Floor::Table::of({{u"floor: a room changed"}});
            }
        }
    }
    std::map<std::string_view, int> perRoom;
    for (const size_t k : chosen) {
        const auto &r = rows[k];
        const std::string insert = "insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values ('"
                                   + quote(std::string(r[No])) + "' , '" + quote(std::string(r[Name])) + "','" + quote(std::string(r[Room]))
                                   + "','" + quote(std::string(r[Gender])) + "','" + quote(std::string(r[Department])) + "','"
                                   + quote(std::string(r[Major])) + "','" + quote(std::string(r[Class])) + "','"
                                   + quote(std::string(r[Contact])) + "','2026-09-01 08:00:00' )";
        if (!c.execute(insert)) {
            c.execute("ROLLBACK");
            return Floor::Table::of({{u"floor: insert failed"}});
        }
        ++perRoom[r[Room]];
    }
    for (const auto &[room, n] : perRoom) {
        if (!c.execute("update 宿舍信息 set 已住人数 = 已住人数 + " + std::to_string(n) + " where 宿舍号 = '" + quote(std::string(room)) + "'")) {
            c.execute("ROLLBACK");
            return Floor::Table::of({{u"floor: update failed"}});
        }
    }
    c.execute("COMMIT");
    overviewFloor(db, byGender, perDepartment);
    std::string message = "导入成功,共导入 " + std::to_string(chosen.size()) + " 名学生。";
    if (rows.size() > chosen.size()) // the rows kept out are counted, as the page counts them
        message += "有问题的 " + std::to_string(rows.size() - chosen.size()) + " 行未导入。";
    return Floor::Table::of({{Floor::u16(message)}});
}

} // namespace

std::vector<Action> dataPageActions(const Context &c)
{
    QWidget *root = c.root;
    const std::string db = c.db;
    std::vector<Action> list;
    const std::string byGender = Sql::selectOccupancyByGender().toStdString();
    const std::string perDepartment = Sql::selectResidentsPerDepartment().toStdString();

    list.push_back(byClick(root, "按钮_刷新",
                           {.name = "数据管理 总览 (刷新)", .page = 5, .shownIn = "超级列表框_总览",
                            .observe =
                                [root] {
                                    Rows rows;
                                    appendJoined(rows, cellsOf(find<ReportListView>(root, "超级列表框_总览")));
                                    appendJoined(rows, cellsOf(find<ReportListView>(root, "超级列表框_院系人数")));
                                    return rows;
                                },
                            .floor = [db, byGender, perDepartment](int) { return overviewFloor(db, byGender, perDepartment); }}));

    // A file of students for free beds, read, previewed and stored; each run's students are
    // taken out again afterwards (outside the clock), so every run finds the same school.
    const auto beds = std::make_shared<std::vector<std::pair<std::string, std::string>>>(freeBeds(db, kImportRows));
    const std::string file = (std::filesystem::path(db).parent_path() / "导入学生.csv").string();
    const std::string floorFile = (std::filesystem::path(db).parent_path() / "导入学生-floor.csv").string();
    auto previewed = std::make_shared<Floor::Table>();
    // The file's students are of a department the generated school's list lacks: the first run
    // adds it (the harness answers 是), and the later runs, the measured ones, find it. On a server
    // it is put in before each run and taken out after it, so that the runs find it as on the file
    // and the rows measured after this one (those of the next link) find the list as the file has it.
    bool departmentNew = false;
    {
        Connection f(db);
        departmentNew = number(f.rows("select count(*) from 院系专业 where 院系分类='经济技术分院'").at(0).at(0)) == 0;
    }
    list.push_back({.name = "导入学生 (CSV)", .key = std::to_string(beds->size()) + " 名", .page = 5,
                    .prepare =
                        [beds, file, previewed, server = c.server, departmentNew](int run) {
                            if (server && departmentNew)
                                server({"insert into 院系专业(院系分类,专业分类) values ('经济技术分院','电子商务|')"});
                            writeImportFile(file, *beds, "P", run);
                            answerFileDialogsWith(file);
                            *previewed = importPreviewOf(file);
                        },
                    .act =
                        importThrough(root, "按钮_导入学生"),
                    .after =
                        [db, server = c.server, departmentNew](int run) {
                            answerFileDialogsWith({});
                            if (!server)
                                return removeImported(db, "P", run);
                            // On a server the program's students are taken out there.
                            const std::string mine = "学号 like 'P" + std::to_string(run) + "-%'";
                            server({"update 宿舍信息 set 已住人数 = 已住人数 - c.n from (select 宿舍号, count(*) as n from 个人信息 where " + mine
                                        + " group by 宿舍号) c where 宿舍信息.宿舍号 = c.宿舍号",
                                    "delete from 个人信息 where " + mine});
                            if (departmentNew)
                                server({"delete from 院系专业 where 院系分类='经济技术分院'"});
                        },
                    .input = [root, previewed](int) { importHeldBack(root, "按钮_导入学生", *previewed); },
                    .observe = messages,
                    .floorPrepare = [beds, floorFile](int run) { writeImportFile(floorFile, *beds, "F", run); },
                    .floor = [db, floorFile, byGender, perDepartment](int) { return importFloor(db, floorFile, byGender, perDepartment); },
                    .floorAfter = [db](int run) { removeImported(db, "F", run); },
                    .limitMs = 5000,
                    .serverReady = true});
    return list;
}

} // namespace Bench
