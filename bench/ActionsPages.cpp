// The actions of the check-in, room, query and department pages.
#include "bench/Actions.h"
#include "bench/FloorConnection.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace Bench {

namespace {
using Floor::u16;

// The scales on which the member cells of the room searches are also checked against one
// per-room statement per listed room (too slow on a big school).
constexpr double kPerRoomCheckScale = 0.05;

// Opening (timed) and closing (outside the clock) a drop-down's list.
std::function<void(int)> popup(QWidget *root, const char *combo, bool open)
{
    return [root, combo, open](int) {
        if (auto *box = find<QComboBox>(root, combo))
            open ? box->showPopup() : box->hidePopup();
    };
}

// Types the key into one of a search's boxes and empties the others: the page reads one box.
std::function<void(int)> typeOnlyInto(QWidget *root, std::vector<const char *> boxes, const char *box, std::string key)
{
    return [root, boxes = std::move(boxes), box, key = std::move(key)](int) {
        for (const char *each : boxes)
            setText(root, each, std::strcmp(each, box) == 0 ? key : std::string());
    };
}
} // namespace

std::vector<Action> pageActions(const Context &c)
{
    QWidget *root = c.root;
    const std::string db = c.db;
    std::vector<Action> list;

    list.push_back(byClick(root, "按钮所有房间列表",
                           {.name = "所有房间列表", .page = 1, .shownIn = "超级列表框2", .observe = report(root, "超级列表框2"),
                            .floor = [db](int) { return Floor::allRooms(db); }}));
    list.push_back(byClick(root, "按钮_查询空房",
                           {.name = "查询空房", .page = 0, .shownIn = "超级列表框1", .observe = report(root, "超级列表框1"),
                            .floor = [db](int) { return Floor::availability(db, Floor::Availability::Free); }}));
    // The free rooms narrowed to one gender's (and those kept for neither) by the pick beside the
    // buttons; the pick goes back to 全部 afterwards.
    list.push_back(byClick(root, "按钮_查询空房",
                           {.name = "查询空房 (女)", .key = "女", .page = 0, .shownIn = "超级列表框1",
                            .prepare = [root](int) { find<QComboBox>(root, "组合框_查询空房_性别")->setCurrentIndex(2); },
                            .after = [root](int) { find<QComboBox>(root, "组合框_查询空房_性别")->setCurrentIndex(0); },
                            .observe = report(root, "超级列表框1"),
                            .floor =
                                [db](int) {
                                    const Floor::Table all = Floor::availability(db, Floor::Availability::Free);
                                    Floor::Table kept(all.columns);
                                    for (size_t r = 0; r < all.rowCount(); ++r) {
                                        const Floor::Text gender(all.at(r, 1));
                                        if (gender.empty() || gender == u"女")
                                            for (size_t c = 0; c < all.columns; ++c)
                                                kept.cell(all.at(r, c));
                                    }
                                    return kept;
                                }}));
    list.push_back(byClick(root, "按钮_查询满房",
                           {.name = "查询满房", .page = 0, .shownIn = "超级列表框1", .observe = report(root, "超级列表框1"),
                            .floor = [db](int) { return Floor::availability(db, Floor::Availability::Full); }}));
    {
        const std::string key = "10";
        list.push_back(byClick(root, "按钮_查询特定房号",
                               {.name = "查询 (房号)", .key = key, .page = 0, .shownIn = "超级列表框1",
                                .prepare = [root, key](int) { setText(root, "编辑框_房号查询", key); },
                                .observe = report(root, "超级列表框1"),
                                .floor = [db, key](int) { return Floor::availability(db, Floor::Availability::ByNumber, u16(key)); }}));
    }

    struct ResidentSearch {
        const char *label, *box, *column;
        std::string key;
    };
    for (const ResidentSearch &s : {ResidentSearch{"个人查询 按学号", "编辑框_个人信息查询_按学号", "学号", "20070"},
                                    ResidentSearch{"个人查询 按姓名", "编辑框_个人信息查询_按姓名", "姓名", "王"},
                                    ResidentSearch{"个人查询 按宿舍号", "编辑框_个人信息查询_按宿舍号", "宿舍号", "101"},
                                    ResidentSearch{"个人查询 全体 (%)", "编辑框_个人信息查询_按学号", "学号", "%"}}) {
        list.push_back(byClick(root, "按钮_个人信息查询",
                               {.name = s.label, .key = s.key, .page = 2, .shownIn = "超级列表框4",
                                .prepare = typeOnlyInto(root, {"编辑框_个人信息查询_按学号", "编辑框_个人信息查询_按姓名", "编辑框_个人信息查询_按宿舍号"},
                                                        s.box, s.key),
                                .observe = report(root, "超级列表框4"),
                                .floor = [db, s](int) { return Floor::residents(db, u16(s.column), u16(s.key)); }}));
    }

    struct RoomSearch {
        const char *label, *box;
        Floor::RoomKey kind;
        std::string key;
    };
    for (const RoomSearch &s : {RoomSearch{"宿舍查询 按宿舍号", "编辑框_宿舍信息查询_按宿舍号", Floor::RoomKey::Number, "210"},
                                RoomSearch{"宿舍查询 按网线端口", "编辑框_宿舍信息查询_按网线端口", Floor::RoomKey::Port, "P12-"},
                                RoomSearch{"宿舍查询 按空缺人数", "编辑框_宿舍信息查询_按空缺人数", Floor::RoomKey::Vacancy, "1"}}) {
        Action a = byClick(root, "按钮_宿舍信息查询",
                           {.name = s.label, .key = s.key, .page = 2, .shownIn = "超级列表框5",
                            .prepare = typeOnlyInto(root, {"编辑框_宿舍信息查询_按宿舍号", "编辑框_宿舍信息查询_按空缺人数", "编辑框_宿舍信息查询_按网线端口"},
                                                    s.box, s.key),
                            .observe = report(root, "超级列表框5"),
                            .floor = [db, s](int) { return Floor::roomQuery(db, s.kind, u16(s.key)); }});
        if (c.scale <= kPerRoomCheckScale)
            a.reference = [db, s] { return Floor::roomQueryByRoomStatements(db, s.kind, u16(s.key)); };
        list.push_back(std::move(a));
    }

    list.push_back(byClick(root, "按钮_统计",
                           {.name = "统计 (个人)", .page = 2, .observe = messages,
                            .floor = [db](int) { return Floor::Table::of({{Floor::countResidents(db)}}); }}));
    list.push_back(byClick(root, "按钮_统计1",
                           {.name = "统计 (宿舍)", .page = 2, .observe = messages,
                            .floor = [db](int) { return Floor::Table::of({{Floor::countRooms(db)}}); }}));

    list.push_back(byClick(root, "按钮_院系分类刷新",
                           {.name = "院系 刷新", .page = 3, .shownIn = "列表框1",
                            .observe = [root] { return itemsOf(find<QListWidget>(root, "列表框1")); },
                            .floor = [db](int) { return Floor::departmentList(db); }}));
    {
        // Two departments near the top of the list (so a click reaches them), taken in turn so
        // every run changes the selection. The department list is filled first when it is empty,
        // so the row stands on its own.
        const Rows departments = Floor::departmentList(db).rows();
        auto rowFor = [n = int(departments.size())](int run) { return n == 0 ? 0 : (run % 2) % n; };
        const auto pick = [root, rowFor](int run) {
            auto *box = find<QListWidget>(root, "列表框1");
            const int row = rowFor(run);
            if (!box || row >= box->count())
                return;
            QListWidgetItem *item = box->item(row);
            box->scrollToItem(item);
            QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, box->visualItemRect(item).center());
        };
        list.push_back({.name = "院系 → 专业", .page = 3, .shownIn = "列表框2",
                        .prepare =
                            [root](int) {
                                auto *box = find<QListWidget>(root, "列表框1");
                                if (box && box->count() == 0) {
                                    click(findWidget(root, "按钮_院系分类刷新"));
                                    settle();
                                }
                            },
                        .act = pick, .input = heldBack(root, "列表框1", pick),
                        .observe = [root] { return itemsOf(find<QListWidget>(root, "列表框2")); },
                        .floor = [db, departments, rowFor](int run) {
                            return departments.empty() ? Floor::Table() : Floor::majors(db, departments[size_t(rowFor(run))][0]);
                        }});
    }

    // A drop-down's list is not a plain list view: its best achievable drops the same list down
    // with the program's reaction held back, showing the items the program's runs put there.
    list.push_back({.name = "院系下拉", .page = 0,
                    .act = popup(root, "组合框_入住院系", true),
                    .after = popup(root, "组合框_入住院系", false),
                    .input = heldBack(root, "组合框_入住院系", popup(root, "组合框_入住院系", true)),
                    .observe = [root] { return itemsOf(find<QComboBox>(root, "组合框_入住院系")); },
                    .floor = [db](int) { return Floor::departmentDropDown(db); }});
    {
        // The department with the most majors.
        Floor::Text department;
        size_t most = 0;
        for (const Floor::Row &d : Floor::departmentList(db).rows()) {
            const size_t n = Floor::majors(db, d[0]).rowCount();
            if (n > most) {
                most = n;
                department = d[0];
            }
        }
        list.push_back({.name = "专业下拉", .key = Floor::utf8(department), .page = 0,
                        .prepare =
                            [root, department](int) {
                                if (auto *box = find<QComboBox>(root, "组合框_入住院系")) {
                                    // The departments are read from the file when their list opens:
                                    // opened here when the department is not offered yet, so the row
                                    // stands on its own.
                                    if (box->findText(QString::fromStdU16String(department)) < 0) {
                                        box->showPopup();
                                        settle();
                                        box->hidePopup();
                                        settle();
                                    }
                                    const int i = box->findText(QString::fromStdU16String(department));
                                    if (i >= 0)
                                        box->setCurrentIndex(i);
                                }
                            },
                        .act = popup(root, "组合框_入住专业", true),
                        .after = popup(root, "组合框_入住专业", false),
                        .input = heldBack(root, "组合框_入住专业", popup(root, "组合框_入住专业", true)),
                        .observe = [root] { return itemsOf(find<QComboBox>(root, "组合框_入住专业")); },
                        .floor = [db, department](int) { return Floor::majors(db, department); }});
    }

    // A check-in into a room with free places, and a check-out. Each stands on its own and
    // leaves the school as it found it: every run uses a student number of its own, the
    // check-in's students are checked out again outside the clock, and the check-out's students
    // are checked in outside the clock first.
    // The room is one with a free place that is not for 女 (the form's student is 男), so that
    // the confirmation asks nothing first.
    const Floor::Table free = Floor::availability(db, Floor::Availability::Free);
    Floor::Text room = u"101";
    for (size_t r = 0; r < free.rowCount(); ++r) {
        if (Floor::Text(free.at(r, 1)) != Floor::Text(u"女")) {
            room = Floor::Text(free.at(r, 0));
            break;
        }
    }
    const auto student = [room](const std::string &head, int run) {
        return Floor::Resident{u16(head + std::to_string(100000 + run)), u"测试学生", room, u"男", u"经济技术分院",
                               u"计算机技术应用", u"2006级1班", u"13800000000", u"2006-09-01 08:00:00"};
    };
    const auto checkedIn = [db, student](const std::string &head) {
        return [db, student, head](int run) { Floor::checkIn(db, student(head, run)); };
    };
    // A check-out keeps the stay in the history; the history is put back as generated too.
    const auto checkedOut = [db, student](const std::string &head) {
        return [db, student, head](int run) {
            const Floor::Text studentNo = student(head, run).studentNo;
            Floor::checkOut(db, studentNo);
            Floor::execute(db, {"delete from 住宿记录 where 学号='" + Floor::utf8(studentNo) + "'"});
        };
    };
    // On a server the program's students are checked in and out there, as the floor's are on the file.
    const auto server = c.server;
    const auto programCheckedIn = [checkedIn, server, student](const std::string &head) -> std::function<void(int)> {
        if (!server)
            return checkedIn(head);
        return [server, student, head](int run) {
            const Floor::Resident r = student(head, run);
            const auto q = [](const Floor::Text &t) { return "'" + Floor::quote(Floor::utf8(t)) + "'"; };
            server({"insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) values (" + q(r.studentNo) + "," +
                        q(r.name) + "," + q(r.roomNo) + "," + q(r.gender) + "," + q(r.department) + "," + q(r.major) + "," +
                        q(r.gradeClass) + "," + q(r.contact) + "," + q(r.checkInTime) + ")",
                    "update 宿舍信息 set 已住人数=已住人数+1 where 宿舍号=" + q(r.roomNo)});
        };
    };
    const auto programCheckedOut = [checkedOut, server, student](const std::string &head) -> std::function<void(int)> {
        if (!server)
            return checkedOut(head);
        return [server, student, head](int run) {
            const std::string no = "'" + Floor::utf8(student(head, run).studentNo) + "'";
            server({"update 宿舍信息 set 已住人数=已住人数-1 where 宿舍号=(select 宿舍号 from 个人信息 where 学号=" + no + ")",
                    "delete from 个人信息 where 学号=" + no, "delete from 住宿记录 where 学号=" + no});
        };
    };
    // What a check-in or check-out shows: its messages, then the page's room list read again.
    const std::function<Rows()> messagesAndRooms = [root] {
        Rows rows = messages();
        const Rows shown = report(root, "超级列表框1")();
        rows.insert(rows.end(), shown.begin(), shown.end());
        return rows;
    };
    // The page's room list shows the free rooms when the check-in is confirmed (listed again
    // before each run, outside the clock): the check-in reads them again after it is stored, as
    // every list on screen is, and the floor does the same read.
    auto shownAfterCheckIn = std::make_shared<Rows>();
    list.push_back({.name = "登记入住 + 确认", .key = Floor::utf8(room) + " + 空房列表", .page = 0,
                    .shownIn = "超级列表框1",
                    .prepare =
                        [root, room](int run) {
                            click(findWidget(root, "按钮_查询空房"));
                            settle();
                            setText(root, "编辑框_入住姓名", "测试学生");
                            setText(root, "编辑框_入住学号", "2099" + std::to_string(100000 + run));
                            setText(root, "编辑框_入住联系电话", "13800000000");
                            setText(root, "编辑框_入住房号", Floor::utf8(room));
                            for (const char *name : {"组合框_入住性别", "组合框_入住院系", "组合框_入住专业", "组合框_入住年级", "组合框_入住班级"}) {
                                if (auto *box = find<QComboBox>(root, name); box && box->count() > 0)
                                    box->setCurrentIndex(0);
                            }
                        },
                    .act =
                        [root](int) {
                            click(findWidget(root, "按钮_登记入住"));
                            settle();
                            if (QWidget *confirm = topLevel("ConfirmWindow"))
                                click(findWidget(confirm, "按钮1"));
                        },
                    .after =
                        [programCheckedOut](int run) {
                            if (QWidget *confirm = topLevel("ConfirmWindow"))
                                confirm->close();
                            programCheckedOut("2099")(run);
                        },
                    // 登记入住 reads nothing: the window it opens is the action's own widget work.
                    // The window closes after the check-in is stored, so it is closed here too.
                    .input =
                        [root](int) {
                            click(findWidget(root, "按钮_登记入住"));
                            settle();
                            if (QWidget *confirm = topLevel("ConfirmWindow")) {
                                clickHeldBack(findWidget(confirm, "按钮1"));
                                confirm->close();
                            }
                        },
                    .observe = messagesAndRooms,
                    .floor =
                        [db, student, shownAfterCheckIn](int run) {
                            const Floor::Text done = Floor::checkIn(db, student("2098", run));
                            Floor::Table rooms = Floor::availability(db, Floor::Availability::Free);
                            *shownAfterCheckIn = {{done}};
                            const Rows listed = rooms.rows();
                            shownAfterCheckIn->insert(shownAfterCheckIn->end(), listed.begin(), listed.end());
                            return rooms;
                        },
                    .floorAfter = checkedOut("2098"),
                    .floorObserve = [shownAfterCheckIn] { return *shownAfterCheckIn; },
                    .serverReady = true});
    // The check-out, with the free rooms on the page's list read again after it, as for the
    // check-in.
    auto shownAfterCheckOut = std::make_shared<Rows>();
    list.push_back({.name = "查询 + 确认迁出", .key = "空房列表", .page = 0,
                    .shownIn = "超级列表框1",
                    .prepare =
                        [root, programCheckedIn](int run) {
                            programCheckedIn("2097")(run);
                            click(findWidget(root, "按钮_查询空房"));
                            settle();
                            setText(root, "编辑框_登记迁出_学号查询", "2097" + std::to_string(100000 + run));
                        },
                    .act =
                        [root](int) {
                            click(findWidget(root, "按钮5"));
                            settle();
                            click(findWidget(root, "按钮_确认迁出"));
                        },
                    // The check-out of the student a held-back run left checked in (nothing to
                    // do after a program run).
                    .after = programCheckedOut("2097"),
                    .input =
                        [root](int) {
                            clickHeldBack(findWidget(root, "按钮5"));
                            settle();
                            clickHeldBack(findWidget(root, "按钮_确认迁出"));
                        },
                    .observe = messagesAndRooms,
                    .floorPrepare = checkedIn("2096"),
                    // The floor's student has a number of its own; its messages, which name who
                    // leaves, name them by the program's student's number.
                    .floor =
                        [db, student, shownAfterCheckOut](int run) {
                            const Floor::Text own = student("2096", run).studentNo, shownAs = student("2097", run).studentNo;
                            Rows rows = Floor::checkOut(db, own);
                            for (Floor::Row &row : rows)
                                for (Floor::Text &cell : row)
                                    if (const size_t at = cell.find(own); at != Floor::Text::npos)
                                        cell.replace(at, own.size(), shownAs);
                            Floor::Table rooms = Floor::availability(db, Floor::Availability::Free);
                            const Rows listed = rooms.rows();
                            rows.insert(rows.end(), listed.begin(), listed.end());
                            *shownAfterCheckOut = std::move(rows);
                            return rooms;
                        },
                    .floorAfter = checkedOut("2096"),
                    .floorObserve = [shownAfterCheckOut] { return *shownAfterCheckOut; },
                    .serverReady = true});
    return list;
}

} // namespace Bench
