// The changes of the room page (录入, 修改, 删除 a room) and of the department page (adding and
// deleting a department or a major), each followed by the list the page shows again. Every run
// leaves the school as it found it: what a run adds carries the run's number and is taken out
// again outside the clock, and what a run deletes or changes is put back.
#include "bench/Actions.h"
#include "bench/FloorConnection.h"

#include "widgets/ReportListView.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>

#include <string>

namespace Bench {

namespace {
using Floor::u16;

// Builds the per-run key from a fixed head and the run number: head "R" and run 7 give "R7". Each
// run therefore adds and removes its own row, and the delete after one run cannot touch another
// run's row.
std::string numbered(const char *head, int run)
{
    return head + std::to_string(run);
}

// The room form as a user fills it in.
void fillRoomForm(QWidget *root, const Floor::Room &room)
{
    // The capacity is written as decimal text (4 becomes "4"). The other text fields go in as
    // UTF-8.
    setText(root, "编辑框_宿舍房号登记", Floor::utf8(room.number));
    setText(root, "编辑框_宿舍电话登记", Floor::utf8(room.telephone));
    setText(root, "编辑框_宿舍可住人数登记", std::to_string(room.capacity));
    setText(root, "编辑框_宿舍网线端口号登记", Floor::utf8(room.port));
    if (auto *facilities = find<QPlainTextEdit>(root, "编辑框_宿舍设施登记"))
        facilities->setPlainText(QString::fromStdU16String(room.facilities));
    // Index 0 is chosen only for 男. Any other gender value, including an empty one, selects index
    // 1.
    if (auto *gender = find<QComboBox>(root, "组合框_宿舍性别登记"))
        gender->setCurrentIndex(room.gender == u"男" ? 0 : 1);
}

// Selects a row of a list as a click would, outside the clock.
void selectEntry(QListWidget *list, int row)
{
    // A null list or an out-of-range row does nothing. This includes the -1 that indexOf returns
    // when nothing matches. settle() runs only after a real selection, so the page can react to it
    // before the clock starts.
    if (list && row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
        settle();
    }
}

// Returns the row of the first item whose text matches exactly. Returns -1 when the list is null
// or holds no such item.
int indexOf(QListWidget *list, const std::string &text)
{
    const QList<QListWidgetItem *> found = list ? list->findItems(QString::fromStdString(text), Qt::MatchExactly) : QList<QListWidgetItem *>();
    return found.isEmpty() ? -1 : list->row(found.first());
}

// Reads one department's stored major list with its own connection. If no row matches, or the row
// has no column, the result is an empty string.
std::string majorListOf(const std::string &db, const std::string &department)
{
    Floor::Connection c(db);
    const auto rows = c.rows("select 专业分类 from 院系专业 where 院系分类='" + Floor::quote(department) + "'");
    return rows.empty() || rows.front().empty() ? std::string() : rows.front().front();
}

// Both the list and the department name pass through Floor::quote before they are put into the
// statement.
std::string setMajorList(const std::string &department, const std::string &list)
{
    return "update 院系专业 set 专业分类='" + Floor::quote(list) + "' where 院系分类='" + Floor::quote(department) + "'";
}
} // namespace

// Builds the actions in page order: three room actions and two department actions always, and two
// major actions only when a department exists. The modify-room action is added only when a free
// room exists.
std::vector<Action> editActions(const Context &c)
{
    QWidget *root = c.root;
    const std::string db = c.db;
    std::vector<Action> list;

    // ---- the room page

    const auto newRoom = [](const std::string &number) {
        // Only the number differs between runs. The rest is fixed: 男, telephone 88880000,
        // facilities, port P-01 and capacity 4.
        return Floor::Room{u16(number), u"男", u"88880000", u"床 桌 柜", u"P-01", 4};
    };
    // Returns a per-run deleter for the rows named head plus run number. The same deleter serves
    // as both after and floorAfter, so the clicked run and the floor run are cleaned up the same
    // way.
    const auto removeRoom = [db](const char *head) {
        return [db, head](int run) { Floor::execute(db, {"delete from 宿舍信息 where 宿舍号='" + numbered(head, run) + "'"}); };
    };
    // prepare fills the form with room R<run>, the button registers it, and the row is deleted
    // again outside the clock.
    list.push_back(byClick(root, "按钮_房间信息录入",
                           {.name = "房间信息录入", .page = 1, .shownIn = "超级列表框2",
                            .prepare = [root, newRoom](int run) { fillRoomForm(root, newRoom(numbered("R", run))); },
                            .after = removeRoom("R"),
                            .observe = report(root, "超级列表框2"),
                            .floor = [db, newRoom](int run) { return Floor::registerRoom(db, newRoom(numbered("R", run))); },
                            .floorAfter = removeRoom("R")}));

    // A room with free places (so its capacity is above its occupancy and nothing is asked),
    // given another telephone number on every run and its own back afterwards.
    const Floor::Table free = Floor::availability(db, Floor::Availability::Free);
    // When no room has free places, the modify action is left out of the list altogether.
    if (free.rowCount() > 0) {
        const Floor::Text number(free.at(0, 0));
        Floor::Room room;
        const Floor::Table rooms = Floor::allRooms(db);
        // Finds the free room's full record by its number. Columns 1, 2, 5, 4 and 3 fill the Room
        // fields in that order, and column 3 is parsed as a whole number with std::stoll. If no
        // row matches, room stays default-constructed.
        for (size_t r = 0; r < rooms.rowCount(); ++r) {
            if (rooms.at(r, 0) == number) {
                room = {number, Floor::Text(rooms.at(r, 1)), Floor::Text(rooms.at(r, 2)), Floor::Text(rooms.at(r, 5)),
                        Floor::Text(rooms.at(r, 4)), std::stoll(Floor::utf8(Floor::Text(rooms.at(r, 3))))};
                break;
            }
        }
        // Copies the record and changes only the telephone: run 12 gives "612". Each run therefore
        // writes a different value, so the change is never a no-op.
        const auto changed = [room](int run) {
            Floor::Room r = room;
            r.telephone = u16(numbered("6", run));
            return r;
        };
        // Writes back only the original telephone, because that is the only field changed.
        const auto restore = [db, room](int) {
            Floor::execute(db, {"update 宿舍信息 set 宿舍电话='" + Floor::quote(Floor::utf8(room.telephone)) + "' where 宿舍号='" +
                                Floor::quote(Floor::utf8(room.number)) + "'"});
        };
        list.push_back(byClick(root, "按钮_修改房间信息",
                               {.name = "信息修改 (房间)", .key = Floor::utf8(room.number), .page = 1, .shownIn = "超级列表框2",
                                .prepare = [root, changed](int run) { fillRoomForm(root, changed(run)); },
                                .after = restore,
                                .observe = report(root, "超级列表框2"),
                                .floor = [db, changed](int run) { return Floor::modifyRoom(db, changed(run)); },
                                .floorAfter = restore}));
    }

    // An empty room made for the run outside the clock, picked in the list of every room, then
    // deleted (the question answered 是).
    const auto addRoom = [db](int run) {
        // The room gets capacity 4 and occupancy 0, so it counts as empty. "insert or ignore"
        // leaves an existing D<run> row as it is.
        Floor::execute(db, {"insert or ignore into 宿舍信息(宿舍号,可住人数,已住人数) values ('" + numbered("D", run) + "', 4, 0)"});
    };
    list.push_back(byClick(root, "按钮_删除房间",
                           {.name = "删除房间", .page = 1, .shownIn = "超级列表框2",
                            .prepare =
                                [root, addRoom](int run) {
                                    addRoom(run);
                                    // The list is reloaded with every room so the newly inserted
                                    // row is present. It is then searched from the last row
                                    // upward, and the first matching row is selected.
                                    click(findWidget(root, "按钮所有房间列表"));
                                    settle();
                                    if (auto *rooms = find<ReportListView>(root, "超级列表框2")) {
                                        for (int r = rooms->rowCount() - 1; r >= 0; --r) {
                                            if (rooms->cell(r, 0) == QString::fromStdString(numbered("D", run))) {
                                                rooms->selectRow(r);
                                                break;
                                            }
                                        }
                                    }
                                    settle();
                                },
                            .after = removeRoom("D"),
                            .observe = report(root, "超级列表框2"),
                            .floorPrepare = addRoom,
                            .floor = [db](int run) { return Floor::deleteRoom(db, u16(numbered("D", run))); },
                            .floorAfter = removeRoom("D")}));

    // ---- the department page

    const auto departmentsShown = [root] {
        // Refreshes only when the list is empty, so repeated calls do not reload it. The box is
        // returned even when null.
        auto *box = find<QListWidget>(root, "列表框1");
        if (box && box->count() == 0) {
            click(findWidget(root, "按钮_院系分类刷新"));
            settle();
        }
        return box;
    };
    const auto removeDepartment = [db](const char *head) {
        // Deletes every 院系专业 row whose department name is head plus the run number.
        return [db, head](int run) { Floor::execute(db, {"delete from 院系专业 where 院系分类='" + numbered(head, run) + "'"}); };
    };
    const auto departments = [root] { return itemsOf(find<QListWidget>(root, "列表框1")); };
    // Types 新院系<run> into the add box and clicks add. The department is deleted again after the
    // run.
    list.push_back(byClick(root, "按钮_院系分类添加",
                           {.name = "院系 添加", .page = 3, .shownIn = "列表框1",
                            .prepare = [root](int run) { setText(root, "编辑框_院系分类添加", numbered("新院系", run)); },
                            .after = removeDepartment("新院系"),
                            .observe = departments,
                            .floor = [db](int run) { return Floor::addDepartment(db, u16(numbered("新院系", run))); },
                            .floorAfter = removeDepartment("新院系")}));
    const auto addDepartment = [db](int run) {
        // Inserts a department with only its name set. The row is ignored if a department of that
        // name already exists.
        Floor::execute(db, {"insert or ignore into 院系专业(院系分类) values ('" + numbered("旧院系", run) + "')"});
    };
    list.push_back(byClick(root, "按钮_院系分类删除",
                           {.name = "院系 删除", .page = 3, .shownIn = "列表框1",
                            .prepare =
                                [root, addDepartment](int run) {
                                    addDepartment(run);
                                    // The refresh must come after the insert; otherwise 旧院系<run>
                                    // is not in the list and indexOf finds nothing to select.
                                    click(findWidget(root, "按钮_院系分类刷新"));
                                    settle();
                                    auto *box = find<QListWidget>(root, "列表框1");
                                    selectEntry(box, indexOf(box, numbered("旧院系", run)));
                                },
                            .after = removeDepartment("旧院系"),
                            .observe = departments,
                            .floorPrepare = addDepartment,
                            .floor = [db](int run) { return Floor::deleteDepartment(db, u16(numbered("旧院系", run))); },
                            .floorAfter = removeDepartment("旧院系")}));

    // A major added to the first department, and one taken out of it again; its stored list is
    // put back after every run.
    const Floor::Table names = Floor::departmentList(db);
    // The major actions work on the first department that departmentList returns, and are skipped
    // when there is none.
    if (names.rowCount() > 0) {
        const std::string department = Floor::utf8(Floor::Text(names.at(0, 0)));
        // The major list is read once, when the actions are built. restore writes this same value
        // back after every run, whichever action ran.
        const std::string stored = majorListOf(db, department);
        const auto restore = [db, department, stored](int) { Floor::execute(db, {setMajorList(department, stored)}); };
        // The department picked afresh, so its majors are read as they are stored now.
        const auto pickDepartment = [departmentsShown, department] {
            // A null box is passed through to selectEntry, which then does nothing.
            QListWidget *box = departmentsShown();
            if (box)
                box->clearSelection();
            selectEntry(box, indexOf(box, department));
        };
        const auto majors = [root] { return itemsOf(find<QListWidget>(root, "列表框2")); };
        list.push_back(byClick(root, "按钮_专业分类添加",
                               {.name = "专业 添加", .key = department, .page = 3, .shownIn = "列表框2",
                                .prepare =
                                    [root, pickDepartment](int run) {
                                        pickDepartment();
                                        setText(root, "编辑框_专业分类添加", numbered("新专业", run));
                                    },
                                .after = restore,
                                .observe = majors,
                                .floor = [db, department](int run) {
                                    return Floor::changeMajors(db, u16(department), u16(numbered("新专业", run)), true);
                                },
                                .floorAfter = restore}));
        const auto withMajor = [db, department, stored](int run) {
            // Appends the run's major and a bar to the stored list. For example, stored "A|B|" and
            // run 3 give "A|B|旧专业3|".
            Floor::execute(db, {setMajorList(department, stored + numbered("旧专业", run) + "|")});
        };
        list.push_back(byClick(root, "按钮_专业分类删除",
                               {.name = "专业 删除", .key = department, .page = 3, .shownIn = "列表框2",
                                .prepare =
                                    [root, withMajor, pickDepartment](int run) {
                                        // The stored list is changed before the department is
                                        // picked, so the majors list read on picking already holds
                                        // 旧专业<run> and it can be selected.
                                        withMajor(run);
                                        pickDepartment();
                                        auto *box = find<QListWidget>(root, "列表框2");
                                        selectEntry(box, indexOf(box, numbered("旧专业", run)));
                                    },
                                .after = restore,
                                .observe = majors,
                                .floorPrepare = withMajor,
                                .floor = [db, department](int run) {
                                    return Floor::changeMajors(db, u16(department), u16(numbered("旧专业", run)), false);
                                },
                                .floorAfter = restore}));
    }
    // The actions are returned in the order they were pushed.
    return list;
}

} // namespace Bench
