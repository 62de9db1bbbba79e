// The stays of the students: the history window (住宿记录) opened from a list's context menu on a
// student or a room, its searches, the undo of a check-out in it, the room change (调换宿舍) and the
// correction of a resident (修改学生信息).
// Every floor opens the file, runs the program's own statement texts (taken from data/Statements
// outside the clock, or built the same way where a value is only known inside it), reads the
// cells in the file's encoding (UTF-16) and closes the file. The moves keep each room's 已住人数
// equal to its residents: the rooms they touch are checked after every run, before the school is
// put back as it was.
#include "bench/Actions.h"
#include "bench/FloorConnection.h"

#include "data/Statements.h"
#include "pages/stays/StayMenus.h"
#include "pages/stays/HistoryWindow.h"
#include "widgets/ReportListView.h"

#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace Bench {

namespace {

using Floor::Connection;
using Floor::Statement;
using Floor::Text;

Text text16(const QString &s)
{
    return Text(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}

QString qstring(const std::string &s)
{
    return QString::fromStdString(s);
}

// One statement of a floor: UTF-16 text in, cells read in the file's encoding.

// Runs a statement that gives no rows; -1 on failure.
// Why the room read by roomStatement would not take a student of this gender without a question
// (it is missing, full, or kept for the other gender); nullptr when it would.
const char16_t *roomWouldRefuse(Connection &c, const Text &roomStatement, std::u16string_view gender)
{
    Statement q(c, roomStatement);
    if (!q.step())
        return u"floor: no room";
    const long long capacity = q.whole(q.column("可住人数")), occupancy = q.whole(q.column("已住人数"));
    const std::u16string_view kept = q.view(q.column("入住性别"));
    const auto known = [](std::u16string_view g) { return g == u"男" || g == u"女"; };
    if (occupancy >= capacity || (known(kept) && known(gender) && kept != gender))
        return u"floor: the room would ask";
    return nullptr;
}

int run(Connection &c, const Text &sql)
{
    Statement q(c, sql);
    return q.run();
}

// ---- the history window's list

// The three statements of a listing of stays: whether the file keeps a history, the current
// stays and the finished ones.
struct StayStatements {
    Text exists, current, finished;
};

StayStatements stayStatements(const Sql::StayFilter &filter)
{
    return {text16(Sql::selectHistoryTableExists(Sql::Dialect::File)), text16(Sql::selectCurrentStays(Sql::Dialect::File, filter)),
            text16(Sql::selectHistory(Sql::Dialect::File, filter))};
}

Sql::StayFilter exactly(Sql::StayFilter::Column column, const std::string &key)
{
    Sql::StayFilter f;
    f.column = column;
    f.key = qstring(key);
    f.exact = true;
    return f;
}

// The window's list: 学号, 姓名, 宿舍号, 入住日期, 迁出日期, 迁出方式; the current stays first (with no
// end), then the finished ones when the file has the history table.
void listStays(Connection &c, const StayStatements &s, Floor::Table &out)
{
    bool kept = false;
    {
        Statement q(c, s.exists);
        kept = q.step() && q.whole(0) > 0;
    }
    {
        Statement q(c, s.current);
        const int no = q.column("学号"), name = q.column("姓名"), room = q.column("宿舍号"), in = q.column("入住日期");
        while (q.step()) {
            out.cell(q.view(no));
            out.cell(q.view(name));
            out.cell(q.view(room));
            out.cell(q.view(in));
            out.cell({});
            out.cell({});
        }
    }
    if (!kept)
        return;
    Statement q(c, s.finished);
    const int no = q.column("学号"), name = q.column("姓名"), room = q.column("宿舍号"), in = q.column("入住日期"),
              end = q.column("迁出日期"), how = q.column("迁出方式");
    while (q.step()) {
        for (const int i : {no, name, room, in, end, how})
            out.cell(q.view(i));
    }
}

Floor::Table staysFloor(const std::string &db, const StayStatements &s)
{
    Connection c(db);
    Floor::Table out(6);
    listStays(c, s, out);
    return out;
}

// ---- the program's windows

QWidget *historyWindow()
{
    return topLevel("窗口_住宿记录");
}

// Closes the history windows an earlier run left open (outside the clock).
void closeHistoryWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("窗口_住宿记录") && w->isVisible())
            w->close();
    }
    settle();
}

// A message the user saw, as a row of the window's list width.
Floor::Row messageRow(const Text &message)
{
    return {message, {}, {}, {}, {}, {}};
}

// What the history window shows: its rows, then anything wrong besides them (a count under the
// list that disagrees with the list, a message box no floor expects).
Rows historyShown()
{
    QWidget *w = historyWindow();
    if (!w)
        return {};
    Rows rows = cellsOf(find<ReportListView>(w, "超级列表框_住宿记录"));
    const auto *label = find<QLabel>(w, "标签_住宿记录_条数");
    const QString expected = QStringLiteral("共%1条记录").arg(rows.size());
    if (!label || label->text() != expected)
        rows.push_back(messageRow(u"标签_住宿记录_条数: " + (label ? text16(label->text()) : Text(u"none"))));
    for (const Floor::Row &m : messages())
        rows.push_back(messageRow(u"message: " + m[0]));
    return rows;
}

// Brings a row of a list into view and opens its context menu there, as a right click does; row
// -1: below the rows (the list must leave room there).
QMenu *contextMenu(ReportListView *list, int row)
{
    if (!list || row < -1 || row >= list->rowCount())
        return nullptr;
    QPoint at(5, list->viewport()->height() - 3);
    if (row >= 0) {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        at = list->visualRect(index).center();
    }
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    settle();
    auto *menu = list->findChild<QMenu *>(QStringLiteral("菜单_列表"));
    return menu && menu->isVisible() ? menu : nullptr;
}

QAction *entryOf(QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// A click on an entry of an open menu.
void clickEntry(QMenu *menu, QAction *entry)
{
    if (menu && entry)
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
}

int rowWith(ReportListView *list, int column, const QString &text)
{
    for (int r = 0; list && r < list->rowCount(); ++r) {
        if (list->cell(r, column) == text)
            return r;
    }
    return -1;
}

// A search of the page for text in one box, the page's other boxes emptied (outside the clock).
void search(QWidget *root, const char *box, const char *button, const std::vector<const char *> &boxes, const std::string &text)
{
    for (const char *other : boxes)
        setText(root, other, {});
    setText(root, box, text);
    click(findWidget(root, button));
    settle();
}

// The row of a list that shows text in column, after the page's search for it when the list does
// not show it yet (outside the clock).
int shownRow(QWidget *root, const char *list, int column, const std::string &text, const char *box, const char *button,
             const std::vector<const char *> &boxes)
{
    auto *view = find<ReportListView>(root, list);
    int row = rowWith(view, column, qstring(text));
    if (row < 0) {
        search(root, box, button, boxes, text);
        row = rowWith(view, column, qstring(text));
    }
    return row;
}

// ---- the school around the moves (outside the clock)

std::string one(Connection &c, const std::string &sql)
{
    const auto rows = c.rows(sql);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

long long occupancyOf(Connection &c, const std::string &room)
{
    const std::string n = one(c, "select 已住人数 from 宿舍信息 where 宿舍号='" + Floor::quote(room) + "'");
    return n.empty() ? 0 : std::stoll(n);
}

// The rooms whose 已住人数 is not the number of residents living in them, as rows to show.
Rows countFaults(const std::string &db, const std::vector<std::string> &rooms)
{
    Connection c(db);
    Rows faults;
    for (const std::string &room : rooms) {
        const std::string residents = one(c, "select count(*) from 个人信息 where 宿舍号='" + Floor::quote(room) + "'");
        const long long occupancy = occupancyOf(c, room);
        if (std::to_string(occupancy) != residents)
            faults.push_back({Floor::u16("room " + room + ": 已住人数 " + std::to_string(occupancy) + ", residents " + residents)});
    }
    return faults;
}

void execute(const std::string &db, const std::vector<std::string> &statements)
{
    Connection c(db);
    c.execute("BEGIN IMMEDIATE");
    for (const std::string &s : statements) {
        if (!c.execute(s)) {
            c.execute("ROLLBACK");
            throw std::runtime_error("stays: cannot run " + s);
        }
    }
    c.execute("COMMIT");
}

// A room of the gender with a free place, other than those given; empty when there is none.
std::string freeRoom(const std::string &db, const std::string &gender, const std::vector<std::string> &besides, bool last)
{
    Connection c(db);
    std::string out;
    for (const auto &r : c.rows("select 宿舍号 from 宿舍信息 where 入住性别='" + gender + "' and 可住人数 > 已住人数 order by rowid")) {
        if (std::find(besides.begin(), besides.end(), r[0]) != besides.end())
            continue;
        out = r[0];
        if (!last)
            break;
    }
    return out;
}

// The date and time now as the program writes it ("yyyy-MM-dd hh:mm:ss").
Text nowText()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return Text(buf, buf + n);
}

// ---- the rows

// The searches of the history window. Each run opens the window outside the clock on the stays
// of one student, as the student's context menu opens it, fills in the search, and clicks 查询.
struct Search {
    const char *label;
    int column; // 组合框_住宿记录_查询项: 学号, 姓名, 宿舍号
    std::string key;
    bool byDate = false;
    QDate from{}, to{};
};

Action historySearch(const Context &c, const Sql::StayFilter &opening, const Search &s)
{
    const std::string db = c.db;
    const QString path = qstring(db);
    Sql::StayFilter filter;
    filter.key = qstring(s.key);
    if (!filter.key.isEmpty()) {
        const Sql::StayFilter::Column columns[] = {Sql::StayFilter::Column::StudentNo, Sql::StayFilter::Column::Name,
                                                   Sql::StayFilter::Column::RoomNo};
        filter.column = columns[s.column];
    }
    if (s.byDate) {
        filter.from = s.from.toString(QStringLiteral("yyyy-MM-dd"));
        filter.to = s.to.toString(QStringLiteral("yyyy-MM-dd"));
    }
    const StayStatements statements = stayStatements(filter);
    // A whole 学号 or 宿舍号 is looked for exactly first, as the window does, and as a part only
    // when no stay has exactly that number.
    const bool wholeFirst = (filter.column == Sql::StayFilter::Column::StudentNo || filter.column == Sql::StayFilter::Column::RoomNo)
        && !filter.key.isEmpty() && !filter.key.contains(u'%') && !filter.key.contains(u'_');
    Sql::StayFilter whole = filter;
    whole.exact = true;
    const StayStatements exactStatements = stayStatements(whole);
    const auto button = [] { return findWidget(historyWindow(), "按钮_住宿记录_查询"); };
    std::string key = s.key;
    if (s.byDate)
        key += (key.empty() ? "" : " ") + s.from.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + ".."
               + s.to.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    return {.name = s.label, .key = key, .page = 2, .shownIn = "超级列表框_住宿记录",
            .prepare =
                [path, opening, s](int) {
                    closeHistoryWindows();
                    auto *w = new HistoryWindow(path, opening);
                    w->show();
                    settle();
                    if (auto *keys = find<QComboBox>(w, "组合框_住宿记录_查询项"))
                        keys->setCurrentIndex(s.column);
                    setText(w, "编辑框_住宿记录_查询", s.key);
                    if (auto *byDate = find<QCheckBox>(w, "选择框_住宿记录_按日期"))
                        byDate->setChecked(s.byDate);
                    auto *from = find<QDateEdit>(w, "日期框_住宿记录_起");
                    auto *to = find<QDateEdit>(w, "日期框_住宿记录_止");
                    if (s.byDate && from && to) {
                        from->setDate(s.from);
                        to->setDate(s.to);
                    }
                    settle();
                },
            .act = [button](int) { click(button()); },
            .input = [button](int) { clickHeldBack(button()); },
            .observe = historyShown,
            .floor =
                [db, statements, exactStatements, wholeFirst](int) {
                    if (!wholeFirst)
                        return staysFloor(db, statements);
                    Connection c(db);
                    Floor::Table out(6);
                    listStays(c, exactStatements, out);
                    if (out.rowCount() == 0)
                        listStays(c, statements, out);
                    return out;
                },
            // The best statements for a whole number: the stays of exactly that number, through the
            // unique index on 个人信息.学号 and the history's indexes on 学号 and 宿舍号 (the file has no
            // index on the residents' 宿舍号: that part is read through the table).
            .yardstick = !wholeFirst ? std::function<Floor::Table(int)>()
                                     : [db, exactStatements](int) { return staysFloor(db, exactStatements); }};
}

// The window the history window's opening must show at least, of plain Qt controls: the search
// row (a drop-down of the three keys, an edit box, a check box, two date boxes with their
// calendars, a button), a plain list view in the list's place (empty: the plain list of the best
// achievable shows the rows), and the count and undo button under it; the history window's size.
std::unique_ptr<QWidget> plainHistoryWindow()
{
    auto w = std::make_unique<QWidget>();
    w->resize(640, 400);
    w->setWindowTitle(QStringLiteral("住宿记录"));
    auto *search = new QHBoxLayout;
    auto *keys = new QComboBox(w.get());
    keys->addItems({QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("宿舍号")});
    search->addWidget(keys);
    search->addWidget(new QLineEdit(w.get()), 1);
    search->addWidget(new QCheckBox(QStringLiteral("按日期:"), w.get()));
    const auto dateBox = [&w](const QDate &date) {
        auto *edit = new QDateEdit(date, w.get());
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        return edit;
    };
    const QDate today = QDate::currentDate();
    search->addWidget(dateBox(today.addYears(-1)));
    search->addWidget(new QLabel(QStringLiteral("至"), w.get()));
    search->addWidget(dateBox(today));
    search->addWidget(new QPushButton(QStringLiteral("查询"), w.get()));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(w.get()), 1);
    bottom->addWidget(new QPushButton(QStringLiteral("撤销迁出"), w.get()));
    auto *layout = new QVBoxLayout(w.get());
    layout->addLayout(search);
    layout->addWidget(new QTreeView(w.get()), 1);
    layout->addLayout(bottom);
    w->show();
    return w;
}

// The history window opened from a list's context menu on a row: the window reads the stays of
// that student or room as it opens, so the user waits for both. The menu is opened outside the
// clock (its own step); the clock runs from the click on "住宿记录..." until the window shows its
// list. The best achievable clicks the same entry with its signal held back and makes and shows
// a window of plain controls like the history window's: a window with its search must be shown.
Action historyOpening(const Context &c, const char *name, const std::string &key, const StayStatements &statements,
                      std::function<QMenu *()> openMenu)
{
    const std::string db = c.db;
    auto bare = std::make_shared<std::unique_ptr<QWidget>>();
    const auto entry = [](QMenu *menu) { return entryOf(menu, StayMenus::kHistory); };
    auto menu = std::make_shared<QMenu *>(nullptr);
    return {.name = name, .key = key, .page = 2, .shownIn = "超级列表框_住宿记录",
            .prepare =
                [menu, openMenu](int) {
                    closeHistoryWindows();
                    *menu = openMenu();
                },
            .act = [menu, entry](int) { clickEntry(*menu, entry(*menu)); },
            .after =
                [menu, bare](int) {
                    if (*menu)
                        (*menu)->hide();
                    bare->reset();
                    settle();
                },
            .input =
                [menu, entry, bare](int) {
                    QAction *a = entry(*menu);
                    {
                        const QSignalBlocker held(a);
                        clickEntry(*menu, a);
                    }
                    *bare = plainHistoryWindow();
                    settle();
                },
            .observe = historyShown,
            .floor = [db, statements](int) { return staysFloor(db, statements); }};
}

// ---- undoing a check-out

// The finished stay of a student checked out of room, put into the history as a check-out leaves
// it (outside the clock); gives its 记录号.
long long checkedOut(const std::string &db, const std::string &studentNo, const std::string &room)
{
    Connection c(db);
    c.execute("insert into 住宿记录(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期,迁出日期,迁出方式) values ('" + studentNo
              + "','赵明轩','" + Floor::quote(room)
              + "','男','经济学院','经济管理','2007级3班','13912345678','2007-09-03 10:12:00','2008-03-14 15:40:21','迁出')");
    return sqlite3_last_insert_rowid(c.handle());
}

// The school as it was before the undo: the student out of the room again, no stay of theirs in
// the history, the room's count as it was.
void undoneAgain(const std::string &db, const std::string &studentNo, const std::string &room, long long occupancy)
{
    execute(db, {"delete from 个人信息 where 学号='" + studentNo + "'", "delete from 住宿记录 where 学号='" + studentNo + "'",
                 "update 宿舍信息 set 已住人数=" + std::to_string(occupancy) + " where 宿舍号='" + Floor::quote(room) + "'"});
}

// The statements of one undo, known before the click (the stay's key is in the window's list).
struct UndoStatements {
    Text exists, stay, newest, resident, room, insert, remove, occupancy, roomNo;
    StayStatements list;
};

UndoStatements undoStatements(long long key, const std::string &studentNo, const std::string &room)
{
    const QString no = qstring(studentNo), roomNo = qstring(room);
    return {text16(Sql::selectHistoryTableExists(Sql::Dialect::File)), text16(Sql::selectHistoryRow(key)),
            text16(Sql::selectNewestHistoryKey(no)), text16(Sql::selectResident(no)), text16(Sql::selectRoom(roomNo)),
            text16(Sql::insertResidentFromHistory(key)), text16(Sql::deleteHistory(key)), text16(Sql::selectOccupancy(roomNo)),
            text16(roomNo), stayStatements(exactly(Sql::StayFilter::Column::StudentNo, studentNo))};
}

// The floor of the undo: in one write transaction the stay read, checked to be the student's
// newest, the student checked to live nowhere, the room read and judged (it exists, has a free
// place and is of the student's gender), the row put back into 个人信息 from the history, the
// history row removed and the room's count raised; then the message, and the window's list read
// again.
Floor::Table undoFloor(const std::string &db, long long key, const UndoStatements &s)
{
    Connection c(db);
    Floor::Table out(6);
    const auto failed = [&](const char16_t *why) {
        run(c, u"ROLLBACK");
        for (const Text &cell : messageRow(why))
            out.cell(cell);
        return out;
    };
    if (run(c, u"BEGIN IMMEDIATE") < 0)
        return failed(u"floor: no write lock");
    {
        Statement q(c, s.exists);
        if (!q.step() || q.whole(0) == 0)
            return failed(u"floor: no history");
    }
    Text name, room, gender;
    {
        Statement q(c, s.stay);
        if (!q.step())
            return failed(u"floor: no such stay");
        name = q.view(q.column("姓名"));
        room = q.view(q.column("宿舍号"));
        gender = q.view(q.column("性别"));
    }
    {
        Statement q(c, s.newest);
        if (!q.step() || q.whole(0) != key)
            return failed(u"floor: not the newest");
    }
    {
        Statement q(c, s.resident);
        if (q.step())
            return failed(u"floor: checked in");
    }
    if (const char16_t *why = roomWouldRefuse(c, s.room, gender))
        return failed(why);
    if (run(c, s.insert) != 1 || run(c, s.remove) != 1)
        return failed(u"floor: not moved back");
    long long n = 0;
    {
        Statement q(c, s.occupancy);
        if (!q.step())
            return failed(u"floor: no room");
        n = q.whole(0);
    }
    if (run(c, u"update 宿舍信息 set 已住人数='" + Floor::u16(std::to_string(n + 1)) + u"' where 宿舍号='" + Floor::quote(s.roomNo) + u"'") < 0
        || run(c, u"COMMIT") < 0)
        return failed(u"floor: not stored");
    for (const Text &cell : messageRow(u"撤销成功," + name + u"已迁回宿舍" + room))
        out.cell(cell);
    listStays(c, s.list, out);
    return out;
}

// ---- the room change

struct Change {
    std::string studentNo, from, to, checkIn;
    long long fromCount = 0, toCount = 0;
};

// The resident back in the old room with the old check-in time, the room change's history row
// gone and both counts as they were (outside the clock; nothing to do when the move was not made).
void changedBack(const std::string &db, const Change &m)
{
    Connection c(db);
    if (one(c, "select 宿舍号 from 个人信息 where 学号='" + m.studentNo + "'") == m.from)
        return;
    const std::string key = one(c, "select max(记录号) from 住宿记录 where 学号='" + m.studentNo + "' and 迁出方式='调宿'");
    execute(db, {"update 个人信息 set 宿舍号='" + Floor::quote(m.from) + "',入住日期='" + m.checkIn + "' where 学号='" + m.studentNo + "'",
                 "delete from 住宿记录 where 记录号=" + (key.empty() ? std::string("0") : key),
                 "update 宿舍信息 set 已住人数=" + std::to_string(m.fromCount) + " where 宿舍号='" + Floor::quote(m.from) + "'",
                 "update 宿舍信息 set 已住人数=" + std::to_string(m.toCount) + " where 宿舍号='" + Floor::quote(m.to) + "'"});
}

struct ChangeStatements {
    Text resident, room, insertHistory, fromOccupancy, toOccupancy, student, from, to;
    std::vector<Text> table;
};

ChangeStatements changeStatements(const Change &m)
{
    ChangeStatements s{text16(Sql::selectResident(qstring(m.studentNo))), text16(Sql::selectRoom(qstring(m.to))),
                       text16(Sql::Marked::insertHistoryOfResident()), text16(Sql::selectOccupancy(qstring(m.from))),
                       text16(Sql::selectOccupancy(qstring(m.to))), Floor::u16(m.studentNo), Floor::u16(m.from), Floor::u16(m.to), {}};
    for (const QString &statement : Sql::createHistoryTable())
        s.table.push_back(text16(statement));
    return s;
}

// The floor of the room change: in one write transaction the resident read, the new room read and
// judged, the history table made if missing, the stay copied into the history as 调宿, the
// resident given the new room and the time now, each room's count read and moved by one; then
// the message naming the student and both rooms.
Floor::Table changeFloor(const std::string &db, const ChangeStatements &s)
{
    Connection c(db);
    const auto said = [&](const char16_t *text) {
        return Floor::Table::of({{text}});
    };
    const auto failed = [&](const char16_t *why) {
        run(c, u"ROLLBACK");
        return said(why);
    };
    if (run(c, u"BEGIN IMMEDIATE") < 0)
        return failed(u"floor: no write lock");
    Text gender, from, name;
    {
        Statement q(c, s.resident);
        if (!q.step())
            return failed(u"floor: no such resident");
        gender = q.view(q.column("性别"));
        from = q.view(q.column("宿舍号"));
        name = q.view(q.column("姓名"));
    }
    if (from == s.to)
        return failed(u"floor: the same room");
    if (const char16_t *why = roomWouldRefuse(c, s.room, gender))
        return failed(why);
    for (const Text &statement : s.table) {
        if (run(c, statement) < 0)
            return failed(u"floor: no history table");
    }
    const Text at = nowText();
    {
        Statement q(c, s.insertHistory);
        q.bind(1, at);
        q.bind(2, u"调宿");
        q.bind(3, s.student);
        if (q.run() != 1)
            return failed(u"floor: no history row");
    }
    if (run(c, u"update 个人信息 set 宿舍号='" + Floor::quote(s.to) + u"',入住日期='" + at + u"' where 学号='" + Floor::quote(s.student) + u"'") != 1)
        return failed(u"floor: not moved");
    // The old room's count lowered by one, then the new room's raised by one.
    const auto moveCount = [&](const Text &read, const Text &room, long long delta) {
        long long n = 0;
        {
            Statement q(c, read);
            if (!q.step())
                return false;
            n = std::max(0LL, q.whole(0) + delta);
        }
        return run(c, u"update 宿舍信息 set 已住人数='" + Floor::u16(std::to_string(n)) + u"' where 宿舍号='" + Floor::quote(room) + u"'") >= 0;
    };
    if (!moveCount(s.fromOccupancy, from, -1) || !moveCount(s.toOccupancy, s.to, +1))
        return failed(u"floor: count not stored");
    if (run(c, u"COMMIT") < 0)
        return failed(u"floor: not stored");
    return Floor::Table::of({{u"调换成功:" + name + u"(" + s.student + u")由宿舍" + from + u"调到宿舍" + s.to}});
}

// ---- the correction of a resident's details

struct Correction {
    std::string studentNo, renumbered, phone, newPhone;
};

// The resident back under the old number with the old phone, and the stays with it (outside the
// clock; nothing to do when the correction was not stored).
void correctedBack(const std::string &db, const Correction &m)
{
    execute(db, {"update 个人信息 set 学号='" + m.studentNo + "',个人联系方式='" + Floor::quote(m.phone) + "' where 学号='" + m.renumbered + "'",
                 "update 住宿记录 set 学号='" + m.studentNo + "' where 学号='" + m.renumbered + "'"});
}

// What a stored correction left, as rows to show: nothing when the resident is under the new
// number with the new phone and every stay of the student went along.
Rows correctionFaults(const std::string &db, const Correction &m, const std::string &stays)
{
    Connection c(db);
    Rows faults;
    if (one(c, "select 个人联系方式 from 个人信息 where 学号='" + m.renumbered + "'") != m.newPhone)
        faults.push_back({Floor::u16("the resident is not stored under the new number with the new phone")});
    if (one(c, "select count(*) from 住宿记录 where 学号='" + m.renumbered + "'") != stays
        || one(c, "select count(*) from 住宿记录 where 学号='" + m.studentNo + "'") != "0")
        faults.push_back({Floor::u16("the stays did not go along with the number")});
    return faults;
}

struct CorrectionStatements {
    Text hasHistory, resident, holder, update, count, renumber;
};

// The statements of the correction, as the program makes them (the update writes neither the
// room nor the check-in time, so it is known before the transaction).
CorrectionStatements correctionStatements(const Correction &m, const std::vector<std::string> &row)
{
    const QString oldNo = qstring(m.studentNo), newNo = qstring(m.renumbered);
    const Sql::Resident now{newNo, qstring(row[0]), {}, qstring(row[1]), qstring(row[2]), qstring(row[3]), qstring(row[4]),
                            qstring(m.newPhone), {}};
    return {text16(Sql::selectHistoryTableExists(Sql::Dialect::File)), text16(Sql::selectResident(oldNo)), text16(Sql::selectResident(newNo)),
            text16(Sql::updateResidentDetails(oldNo, now)), text16(Sql::countHistoryOfStudent(oldNo)), text16(Sql::renumberHistory(oldNo, newNo))};
}

// The floor of the correction: in one write transaction the resident looked for under the old
// number and the new one, the row written, then whether there is a history, the student's stays
// counted and moved to the new number; then the message.
Floor::Table correctionFloor(const std::string &db, const CorrectionStatements &s)
{
    Connection c(db);
    const auto failed = [&](const char16_t *why) {
        run(c, u"ROLLBACK");
        return Floor::Table::of({{why}});
    };
    if (run(c, u"BEGIN IMMEDIATE") < 0)
        return failed(u"floor: no write lock");
    {
        Statement q(c, s.resident);
        if (!q.step())
            return failed(u"floor: no such resident");
    }
    {
        Statement q(c, s.holder);
        if (q.step())
            return failed(u"floor: the number is taken");
    }
    if (run(c, s.update) != 1)
        return failed(u"floor: not stored");
    long long stays = 0;
    {
        Statement q(c, s.hasHistory);
        if (!q.step() || q.whole(0) != 1)
            return failed(u"floor: no history table");
    }
    {
        Statement q(c, s.count);
        if (!q.step())
            return failed(u"floor: stays not counted");
        stays = q.whole(0);
    }
    if (run(c, s.renumber) != stays)
        return failed(u"floor: stays not moved");
    if (run(c, u"COMMIT") < 0)
        return failed(u"floor: not stored");
    return Floor::Table::of({{u"修改成功"}});
}

// What the correction window shows of its student, as one row: 姓名, 性别, 院系, 专业, 学号, 年级,
// 班级, 电话 and the room line; with the messages shown after it.
Rows correctionShown()
{
    Rows rows;
    if (QWidget *w = topLevel("窗口_修改学生信息")) {
        const auto line = [w](const char *name) {
            auto *edit = find<QLineEdit>(w, name);
            return edit ? text16(edit->text()) : Text(u"none");
        };
        const auto picked = [w](const char *name) {
            auto *combo = find<QComboBox>(w, name);
            return !combo ? Text(u"none") : combo->currentIndex() < 0 ? Text() : text16(combo->currentText());
        };
        auto *room = find<QLabel>(w, "标签_修改学生信息_宿舍");
        rows.push_back({line("编辑框_修改学生信息_姓名"), picked("组合框_修改学生信息_性别"), picked("组合框_修改学生信息_院系"),
                        picked("组合框_修改学生信息_专业"), line("编辑框_修改学生信息_学号"), picked("组合框_修改学生信息_年级"),
                        picked("组合框_修改学生信息_班级"), line("编辑框_修改学生信息_电话"), room ? text16(room->text()) : Text(u"none")});
    }
    for (const Floor::Row &m : messages())
        rows.push_back({u"message: " + m[0], {}, {}, {}, {}, {}, {}, {}, {}});
    return rows;
}

// The floor of opening the correction window: the resident read with the program's statement and
// the window's cells made from the row (班级 split after its 级).
Floor::Table correctionOpeningFloor(const std::string &db, const Text &statement)
{
    Connection c(db);
    Floor::Table out(9);
    Statement q(c, statement);
    if (!q.step())
        return out;
    const std::u16string_view gradeClass = q.view(q.column("班级"));
    const size_t mark = gradeClass.find(u'级');
    out.cell(q.view(q.column("姓名")));
    out.cell(q.view(q.column("性别")));
    out.cell(q.view(q.column("院系")));
    out.cell(q.view(q.column("专业")));
    out.cell(q.view(q.column("学号")));
    out.cell(mark == std::u16string_view::npos ? gradeClass : gradeClass.substr(0, mark + 1));
    out.cell(mark == std::u16string_view::npos ? std::u16string_view() : gradeClass.substr(mark + 1));
    out.cell(q.view(q.column("个人联系方式")));
    out.cell(u"宿舍号: " + Text(q.view(q.column("宿舍号"))) + u"    入住日期: " + Text(q.view(q.column("入住日期"))));
    return out;
}

// The window the correction's opening must show at least, of plain Qt controls: a form of three
// edit boxes and six drop-downs (the grades and classes the check-in form offers), the room line
// and two buttons, filled with the student's cells; modal to the program, as a window that
// changes a student while the lists stay open behind it must be.
std::unique_ptr<QWidget> plainCorrectionWindow(const Floor::Table &cells)
{
    auto w = std::make_unique<QWidget>();
    w->setWindowModality(Qt::ApplicationModal);
    w->setWindowTitle(QStringLiteral("修改学生信息"));
    const auto cell = [&cells](size_t i) {
        const std::u16string_view v = cells.rowCount() ? cells.at(0, i) : std::u16string_view();
        return QString::fromUtf16(v.data(), qsizetype(v.size()));
    };
    const auto edit = [&w](const QString &text) { return new QLineEdit(text, w.get()); };
    const auto combo = [&w](const QStringList &items, const QString &picked) {
        auto *box = new QComboBox(w.get());
        box->addItems(items);
        box->setCurrentIndex(box->findText(picked));
        return box;
    };
    QStringList grades, classes;
    for (int year = 2006; year <= QDate::currentDate().year() + 1; ++year)
        grades << QString::number(year) + QStringLiteral("级");
    for (int n = 1; n <= 30; ++n)
        classes << QString::number(n) + QStringLiteral("班");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("姓名:"), edit(cell(0)));
    form->addRow(QStringLiteral("性别:"), combo({QStringLiteral("男"), QStringLiteral("女")}, cell(1)));
    form->addRow(QStringLiteral("院系:"), combo({cell(2)}, cell(2)));
    form->addRow(QStringLiteral("专业:"), combo({cell(3)}, cell(3)));
    form->addRow(QStringLiteral("学号:"), edit(cell(4)));
    auto *gradeClass = new QHBoxLayout;
    gradeClass->addWidget(combo(grades, cell(5)), 3);
    gradeClass->addWidget(combo(classes, cell(6)), 2);
    form->addRow(QStringLiteral("班级:"), gradeClass);
    form->addRow(QStringLiteral("电话:"), edit(cell(7)));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new QPushButton(QStringLiteral("保存"), w.get()));
    buttons->addWidget(new QPushButton(QStringLiteral("取消"), w.get()));
    auto *layout = new QVBoxLayout(w.get());
    layout->addLayout(form);
    layout->addWidget(new QLabel(cell(8), w.get()));
    layout->addStretch(1);
    layout->addLayout(buttons);
    w->resize(340, w->sizeHint().height());
    w->show();
    return w;
}

} // namespace

std::vector<Action> stayActions(const Context &c)
{
    QWidget *root = c.root;
    const std::string db = c.db;
    const QString path = qstring(db);
    std::vector<Action> list;

    // The students and rooms the rows use, from the generated school: a current resident who
    // moved once (the stays of a student), that resident's room (the stays of a room), and a former
    // student who changed rooms before leaving (a search by number).
    std::string student, room, former;
    {
        Connection f(db);
        student = one(f, "select h.学号 from 住宿记录 h join 个人信息 p on p.学号 = h.学号 where h.迁出方式='调宿' order by h.记录号 limit 1");
        room = one(f, "select 宿舍号 from 个人信息 where 学号='" + student + "'");
        former = one(f, "select 学号 from 住宿记录 where 迁出方式='调宿' and 学号 not in (select 学号 from 个人信息) order by 记录号 desc limit 1");
    }
    const Sql::StayFilter ofStudent = exactly(Sql::StayFilter::Column::StudentNo, student);

    // Opening the window from the resident list and from the room list.
    const std::vector<const char *> residentBoxes = {"编辑框_个人信息查询_按学号", "编辑框_个人信息查询_按姓名", "编辑框_个人信息查询_按宿舍号"};
    const std::vector<const char *> roomBoxes = {"编辑框_宿舍信息查询_按宿舍号", "编辑框_宿舍信息查询_按空缺人数", "编辑框_宿舍信息查询_按网线端口"};
    list.push_back(historyOpening(c, "住宿记录 打开 (学生 右键)", student, stayStatements(ofStudent), [root, student, residentBoxes] {
        const int row = shownRow(root, "超级列表框4", 1, student, "编辑框_个人信息查询_按学号", "按钮_个人信息查询", residentBoxes);
        return contextMenu(find<ReportListView>(root, "超级列表框4"), row);
    }));
    // Below the rows the entry opens the window on every stay, current and finished: a list that
    // grows with the whole history, so its target grows with the scale as an export's does.
    {
        // The list shows one student (searched for when it shows anything else), so that there is
        // room below its rows.
        Action all = historyOpening(c, "住宿记录 打开 (全部, 右键空白处)", {}, stayStatements({}), [root, student, residentBoxes] {
            auto *residents = find<ReportListView>(root, "超级列表框4");
            if (!residents || residents->rowCount() != 1 || residents->cell(0, 1) != qstring(student))
                search(root, "编辑框_个人信息查询_按学号", "按钮_个人信息查询", residentBoxes, student);
            return contextMenu(residents, -1);
        });
        all.limitMs = 2000;
        all.limitGrowsWithScale = true;
        list.push_back(std::move(all));
    }
    list.push_back(historyOpening(c, "住宿记录 打开 (宿舍 右键)", room, stayStatements(exactly(Sql::StayFilter::Column::RoomNo, room)),
                                  [root, room, roomBoxes] {
                                      const int row = shownRow(root, "超级列表框5", 0, room, "编辑框_宿舍信息查询_按宿舍号", "按钮_宿舍信息查询", roomBoxes);
                                      return contextMenu(find<ReportListView>(root, "超级列表框5"), row);
                                  }));

    // The searches, from the window opened on one student.
    for (const Search &s : {Search{"住宿记录 查询 按学号", 0, former}, Search{"住宿记录 查询 按宿舍号", 2, "210"},
                            Search{"住宿记录 查询 按姓名 (王)", 1, "王"},
                            Search{"住宿记录 查询 按宿舍号 + 日期", 2, "210", true, QDate(2004, 9, 1), QDate(2005, 8, 31)}})
        list.push_back(historySearch(c, ofStudent, s));

    // Undoing a check-out: each run's student (a number of the run's own; the floor's run of the
    // same number shows the same cells, the program's having been put back before) is put into the
    // history as checked out of a room with a free place outside the clock, the window opened on
    // that student and the stay selected; the click on 撤销迁出 moves the student back and the
    // window lists the stays again. Afterwards the student is taken out again and the room's
    // count put back.
    {
        const std::string into = freeRoom(db, "男", {room}, true);
        long long occupancy = 0;
        {
            Connection f(db);
            occupancy = occupancyOf(f, into);
        }
        const auto numberOf = [](const char *head, int run) { return head + std::to_string(100000 + run); };
        auto faults = std::make_shared<Rows>();
        auto floorKey = std::make_shared<long long>(0);
        auto floorStatements = std::make_shared<UndoStatements>();
        const auto button = [] { return findWidget(historyWindow(), "按钮_住宿记录_撤销迁出"); };
        list.push_back({.name = "撤销迁出", .key = into, .page = 2, .shownIn = "超级列表框_住宿记录",
                        .prepare =
                            [db, path, into, numberOf, faults](int run) {
                                faults->clear();
                                closeHistoryWindows();
                                const std::string no = numberOf("2095", run);
                                checkedOut(db, no, into);
                                auto *w = new HistoryWindow(path, exactly(Sql::StayFilter::Column::StudentNo, no));
                                w->show();
                                settle();
                                auto *stays = find<ReportListView>(w, "超级列表框_住宿记录");
                                const QModelIndex first = stays->model()->index(0, 0);
                                QTest::mouseClick(stays->viewport(), Qt::LeftButton, Qt::NoModifier, stays->visualRect(first).center());
                                settle();
                            },
                        .act = [button](int) { click(button()); },
                        .after =
                            [db, into, occupancy, numberOf, faults](int run) {
                                *faults = countFaults(db, {into});
                                undoneAgain(db, numberOf("2095", run), into, occupancy);
                            },
                        .input = [button](int) { clickHeldBack(button()); },
                        .observe =
                            [faults] {
                                Rows rows;
                                for (const Floor::Row &m : messages())
                                    rows.push_back(messageRow(m[0]));
                                QWidget *w = historyWindow();
                                for (Floor::Row &r : cellsOf(w ? find<ReportListView>(w, "超级列表框_住宿记录") : nullptr))
                                    rows.push_back(std::move(r));
                                for (const Floor::Row &f : *faults)
                                    rows.push_back(messageRow(f[0]));
                                return rows;
                            },
                        .floorPrepare =
                            [db, into, numberOf, floorKey, floorStatements](int run) {
                                const std::string no = numberOf("2095", run);
                                *floorKey = checkedOut(db, no, into);
                                *floorStatements = undoStatements(*floorKey, no, into);
                            },
                        .floor = [db, floorKey, floorStatements](int) { return undoFloor(db, *floorKey, *floorStatements); },
                        .floorAfter = [db, into, occupancy, numberOf](int run) { undoneAgain(db, numberOf("2095", run), into, occupancy); }});
    }

    // The room change: the window is opened outside the clock from the resident list's context
    // menu on a resident of a 男 room, and the new room typed in (a 男 room with a free place, so
    // that nothing is asked); the click on 确认 moves the resident in one transaction, says so and
    // closes the window. Afterwards the resident is moved back, the history row taken out and both
    // counts put back.
    {
        Change move;
        {
            Connection f(db);
            const auto rows = f.rows("select p.学号, p.宿舍号, p.入住日期 from 个人信息 p join 宿舍信息 r on r.宿舍号 = p.宿舍号 "
                                     "where r.入住性别='男' and p.性别='男' order by p.rowid limit 1");
            if (!rows.empty())
                move = {rows[0][0], rows[0][1], {}, rows[0][2]};
        }
        move.to = freeRoom(db, "男", {move.from, room}, false);
        {
            Connection f(db);
            move.fromCount = occupancyOf(f, move.from);
            move.toCount = occupancyOf(f, move.to);
        }
        auto faults = std::make_shared<Rows>();
        const ChangeStatements statements = changeStatements(move);
        const auto button = [] { return findWidget(topLevel("窗口_调换宿舍"), "按钮_调换宿舍_确认"); };
        list.push_back({.name = "调换宿舍 确认", .key = move.from + "→" + move.to, .page = 2,
                        .prepare =
                            [root, move, residentBoxes, faults](int) {
                                faults->clear();
                                const int row = shownRow(root, "超级列表框4", 1, move.studentNo, "编辑框_个人信息查询_按学号", "按钮_个人信息查询",
                                                         residentBoxes);
                                QMenu *menu = contextMenu(find<ReportListView>(root, "超级列表框4"), row);
                                clickEntry(menu, entryOf(menu, StayMenus::kRoomChange));
                                settle();
                                if (QWidget *w = topLevel("窗口_调换宿舍"))
                                    setText(w, "编辑框_调换宿舍_新房号", move.to);
                                settle();
                            },
                        .act = [button](int) { click(button()); },
                        .after =
                            [db, move, faults](int) {
                                if (QWidget *w = topLevel("窗口_调换宿舍"))
                                    w->close();
                                settle();
                                *faults = countFaults(db, {move.from, move.to});
                                changedBack(db, move);
                            },
                        // The window closes once the move is stored, so it is closed here too.
                        .input =
                            [button](int) {
                                clickHeldBack(button());
                                if (QWidget *w = topLevel("窗口_调换宿舍"))
                                    w->close();
                                settle();
                            },
                        .observe =
                            [faults] {
                                Rows rows = messages();
                                rows.insert(rows.end(), faults->begin(), faults->end());
                                return rows;
                            },
                        .floor = [db, statements](int) { return changeFloor(db, statements); },
                        .floorAfter = [db, move](int) { changedBack(db, move); }});
    }

    // Opening the correction window by its tool beside the tabs, on the student picked in the
    // resident list (searched for and selected outside the clock): the window reads the student
    // and fills its fields and pickers, so the clock runs until it shows them. The best
    // achievable clicks the tool with its signal held back and shows a window of plain controls
    // like the correction window's, filled with the student's cells.
    {
        std::string who;
        {
            Connection f(db);
            who = one(f, "select 学号 from 个人信息 order by rowid limit 1 offset 7");
        }
        const Text statement = text16(Sql::selectResident(qstring(who)));
        const auto cells = std::make_shared<const Floor::Table>(correctionOpeningFloor(db, statement));
        auto bare = std::make_shared<std::unique_ptr<QWidget>>();
        const auto closeWindow = [] {
            if (QWidget *w = topLevel("窗口_修改学生信息"))
                w->close();
            settle();
        };
        list.push_back({.name = "修改学生信息 打开 (F2 工具)", .key = who, .page = 2,
                        .prepare =
                            [root, who, residentBoxes, closeWindow](int) {
                                closeWindow();
                                auto *residents = find<ReportListView>(root, "超级列表框4");
                                const int at = shownRow(root, "超级列表框4", 1, who, "编辑框_个人信息查询_按学号", "按钮_个人信息查询",
                                                        residentBoxes);
                                if (residents && at >= 0)
                                    residents->selectRow(at);
                                settle();
                            },
                        .act = [root](int) { click(findWidget(root, "按钮_工具_修改学生信息")); },
                        // The window of the last run stays open until the next run's set-up: what
                        // it shows is read after the runs.
                        .after =
                            [bare](int) {
                                bare->reset();
                                settle();
                            },
                        // The floor's reading is part of the best achievable on its own; the plain
                        // window is filled with its cells, read once beforehand.
                        .input =
                            [root, cells, bare](int) {
                                // A tool button triggers its action itself: the action is held back too.
                                auto *tool = find<QToolButton>(root, "按钮_工具_修改学生信息");
                                const QSignalBlocker heldAction(tool ? tool->defaultAction() : nullptr);
                                clickHeldBack(tool);
                                *bare = plainCorrectionWindow(*cells);
                                settle();
                            },
                        .observe = correctionShown,
                        .floor = [db, statement](int) { return correctionOpeningFloor(db, statement); }});
    }

    // The correction of a resident's details (修改学生信息): the resident list shows the student
    // (searched for by number) and the room list the result of a room search that found none,
    // outside the clock; the window is opened from the resident list's context menu on the
    // student, who has finished stays, and a new number and phone typed in. The click on 保存
    // stores them in one transaction that takes the student's stays along to the new number, says
    // so and closes the window; both lists on the page are read again after the write, as every
    // list on screen is, and the floor does the same reads. Afterwards the number, the phone and
    // the stays are put back.
    {
        Correction m;
        std::vector<std::string> row;
        std::string stays;
        // The room search's list shows the result of a search that found no room: it is read again
        // after the write all the same.
        static const std::string kNoRoom = "无此房";
        {
            Connection f(db);
            const auto rows = f.rows("select 学号, 个人联系方式, 姓名, 性别, 院系, 专业, 班级 from 个人信息 "
                                     "where 学号 in (select 学号 from 住宿记录) order by rowid desc limit 1");
            if (!rows.empty()) {
                m = {rows[0][0], rows[0][0] + "9", rows[0][1], "13900000000"};
                row.assign(rows[0].begin() + 2, rows[0].end());
                stays = one(f, "select count(*) from 住宿记录 where 学号='" + m.studentNo + "'");
            }
        }
        if (row.size() < 5)
            row.resize(5);
        auto faults = std::make_shared<Rows>();
        auto floorShown = std::make_shared<Rows>();
        const CorrectionStatements statements = correctionStatements(m, row);
        const auto button = [] { return findWidget(topLevel("窗口_修改学生信息"), "按钮_修改学生信息_保存"); };
        const auto closeWindow = [] {
            if (QWidget *w = topLevel("窗口_修改学生信息"))
                w->close();
            settle();
        };
        list.push_back({.name = "修改学生信息 保存", .key = m.studentNo + "→" + m.renumbered + " + 两个列表", .page = 2,
                        .shownIn = "超级列表框4",
                        .prepare =
                            [root, m, residentBoxes, roomBoxes, faults](int) {
                                faults->clear();
                                search(root, "编辑框_宿舍信息查询_按宿舍号", "按钮_宿舍信息查询", roomBoxes, kNoRoom);
                                search(root, "编辑框_个人信息查询_按学号", "按钮_个人信息查询", residentBoxes, m.studentNo);
                                auto *residents = find<ReportListView>(root, "超级列表框4");
                                QMenu *menu = contextMenu(residents, rowWith(residents, 1, qstring(m.studentNo)));
                                clickEntry(menu, entryOf(menu, StayMenus::kEdit));
                                settle();
                                if (QWidget *w = topLevel("窗口_修改学生信息")) {
                                    setText(w, "编辑框_修改学生信息_学号", m.renumbered);
                                    setText(w, "编辑框_修改学生信息_电话", m.newPhone);
                                }
                                settle();
                            },
                        .act = [button](int) { click(button()); },
                        .after =
                            [db, m, stays, faults, closeWindow](int) {
                                closeWindow();
                                *faults = correctionFaults(db, m, stays);
                                correctedBack(db, m);
                            },
                        // The window closes once the correction is stored, so it is closed here too.
                        .input =
                            [button, closeWindow](int) {
                                clickHeldBack(button());
                                closeWindow();
                            },
                        .observe =
                            [root, faults] {
                                Rows rows = messages();
                                rows.insert(rows.end(), faults->begin(), faults->end());
                                for (const char *list : {"超级列表框4", "超级列表框5"}) {
                                    const Rows shown = report(root, list)();
                                    rows.insert(rows.end(), shown.begin(), shown.end());
                                }
                                return rows;
                            },
                        .floor =
                            [db, m, statements, floorShown](int) {
                                const Floor::Table said = correctionFloor(db, statements);
                                const Floor::Table residents = Floor::residents(db, u"学号", Floor::u16(m.studentNo));
                                const Floor::Table rooms = Floor::roomQuery(db, Floor::RoomKey::Number, Floor::u16(kNoRoom));
                                *floorShown = said.rows();
                                for (const Floor::Table *t : {&residents, &rooms}) {
                                    const Rows listed = t->rows();
                                    floorShown->insert(floorShown->end(), listed.begin(), listed.end());
                                }
                                return residents;
                            },
                        .floorAfter = [db, m](int) { correctedBack(db, m); },
                        .floorObserve = [floorShown] { return *floorShown; }});
    }
    return list;
}

} // namespace Bench
