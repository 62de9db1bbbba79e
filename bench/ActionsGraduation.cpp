// The graduation check-out of a grade of 5,000 leavers through its window. Each run's leavers
// (and the floor's, of a grade of their own) are put into the file outside the clock, spread over
// the rooms, and each run takes them all out again; their stays, which the run wrote into the
// history, are taken out of it afterwards, so the school is left as it was found.
#include "bench/Actions.h"
#include "bench/FloorConnection.h"
#include "bench/Graduation.h"
#include "data/Statements.h"
#include "pages/stays/GraduationWindow.h"
#include "widgets/ReportListView.h"

#include <QComboBox>
#include <QPointer>
#include <memory>

namespace Bench {

namespace {

// On a server the program's leavers are put in and taken out there, as Graduation::addLeavers
// and removeLeavers do on the file: the same numbers, round the rooms in the order the file's
// reading of the room numbers gives them (through its index on the number: in the numbers' order).
std::vector<std::string> leaversOnServer(const std::string &grade, const std::string &prefix, int count)
{
    const std::string mine = "学号 like '" + prefix + "_______'";
    return {"insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) select '" + prefix
                + "' || (1000000 + s.i), '毕业生', r.宿舍号, '男', '经济技术分院', '计算机技术应用', '" + grade
                + "1班', '13800000000', '2020-09-01 08:00:00' from generate_series(0, " + std::to_string(count - 1)
                + ") as s(i) join (select 宿舍号, row_number() over (order by 宿舍号) - 1 as k, count(*) over () as n from 宿舍信息) r"
                  " on r.k = s.i % r.n order by s.i",
            "update 宿舍信息 set 已住人数 = 已住人数 + c.n from (select 宿舍号, count(*) as n from 个人信息 where " + mine
                + " group by 宿舍号) c where 宿舍信息.宿舍号 = c.宿舍号"};
}

// Takes the leavers numbered with prefix out of the server again, whether a run checked them out
// (their stays are then in the history) or not (the floor's replay rolls its writes back).
std::vector<std::string> noLeaversOnServer(const std::string &prefix)
{
    const std::string mine = "学号 like '" + prefix + "_______'";
    return {"update 宿舍信息 set 已住人数 = 已住人数 - c.n from (select 宿舍号, count(*) as n from 个人信息 where " + mine
                + " group by 宿舍号) c where 宿舍信息.宿舍号 = c.宿舍号",
            "delete from 个人信息 where " + mine, "delete from 住宿记录 where " + mine};
}

} // namespace

std::vector<Action> graduationActions(const Context &c)
{
    const std::string db = c.db;
    const auto server = c.server;
    // The program's leavers put in and taken out where the program works.
    const auto addLeavers = [db, server](const std::string &grade, const std::string &prefix) {
        if (server)
            server(leaversOnServer(grade, prefix, Graduation::kLeavers));
        else
            Graduation::addLeavers(db, grade, prefix, Graduation::kLeavers);
    };
    const auto removeLeavers = [db, server](const std::string &prefix) {
        if (server)
            server(noLeaversOnServer(prefix));
        else
            Graduation::removeLeavers(db, prefix);
    };
    const auto removeHistory = [db, server](const std::string &prefix) {
        if (server)
            server(noLeaversOnServer(prefix));
        else
            Graduation::removeHistory(db, prefix);
    };
    const std::string grade = "2090级";
    const std::string floorGrade = "2091级";
    auto window = std::make_shared<QPointer<GraduationWindow>>();
    const QString path = QString::fromStdString(db);
    const std::string question = "确定为" + grade + "的" + std::to_string(Graduation::kLeavers) + "名学生办理毕业迁出吗?";
    std::vector<Action> list;

    // Listing a grade of leavers (列出), the window's first step: the grade is put into the file
    // and the window opened on it outside the clock, and the click reads and shows every leaver.
    // The window of the last run stays open (the list is read from it) until the next run's
    // set-up; each run's leavers are taken out again afterwards. The floor's runs put the same
    // leavers in under the same numbers, so that its last run lists what the program's did.
    {
        const std::string listGrade = "2092级";
        auto listing = std::make_shared<QPointer<GraduationWindow>>();
        const auto leavers = [](int run) { return "L" + std::to_string(run); };
        const auto listButton = [listing]() -> QWidget * { return *listing ? findWidget(listing->data(), "按钮_毕业迁出_列出") : nullptr; };
        const Floor::Text statement = Sql::selectResidentsOfGrade(Sql::Dialect::File, QString::fromStdString(listGrade)).toStdU16String();
        list.push_back(
            {.name = "毕业迁出 列出 " + std::to_string(Graduation::kLeavers) + "人",
             .key = listGrade,
             .page = 2,
             .shownIn = "超级列表框_毕业迁出",
             .prepare =
                 [addLeavers, listGrade, listing, path, leavers](int run) {
                     delete listing->data();
                     addLeavers(listGrade, leavers(run));
                     *listing = new GraduationWindow(path);
                     (*listing)->show();
                     auto *grades = find<QComboBox>(listing->data(), "组合框_毕业迁出_年级");
                     grades->setCurrentIndex(grades->findText(QString::fromStdString(listGrade)));
                     settle();
                 },
             .act = [listButton](int) { click(listButton()); },
             .after = [removeLeavers, leavers](int run) { removeLeavers(leavers(run)); },
             .input = [listButton](int) { clickHeldBack(listButton()); },
             .observe = [listing] { return cellsOf(*listing ? find<ReportListView>(listing->data(), "超级列表框_毕业迁出") : nullptr); },
             .floorPrepare =
                 [db, listGrade, leavers](int run) {
                     // A best-achievable run has put them in already, for its held-back click.
                     Graduation::removeLeavers(db, leavers(run));
                     Graduation::addLeavers(db, listGrade, leavers(run), Graduation::kLeavers);
                 },
             .floor =
                 [db, statement](int) {
                     Floor::Connection c(db);
                     Floor::Statement q(c, statement);
                     Floor::Table rows(6);
                     const int columns[6] = {q.column("学号"), q.column("姓名"), q.column("班级"),
                                             q.column("院系"), q.column("宿舍号"), q.column("入住日期")};
                     while (q.step()) {
                         for (const int column : columns)
                             rows.cell(q.view(column));
                     }
                     return rows;
                 },
             .floorAfter = [db, leavers](int run) { Graduation::removeLeavers(db, leavers(run)); },
             .serverReady = true});
    }

    list.push_back({.name = "毕业迁出 " + std::to_string(Graduation::kLeavers) + "人",
             .key = grade,
             .page = 2,
             .prepare =
                 [addLeavers, grade, window, path](int run) {
                     addLeavers(grade, "P" + std::to_string(run));
                     *window = new GraduationWindow(path);
                     (*window)->show();
                     auto *grades = find<QComboBox>(*window, "组合框_毕业迁出_年级");
                     grades->setCurrentIndex(grades->findText(QString::fromStdString(grade)));
                     click(findWidget(*window, "按钮_毕业迁出_列出"));
                     settle();
                     clearMessages();
                 },
             .act = [window](int) { click(findWidget(*window, "按钮_毕业迁出_确认")); },
             .after =
                 [removeHistory, window](int run) {
                     if (*window)
                         (*window)->close();
                     removeHistory("P" + std::to_string(run));
                 },
             .observe = messages,
             .floorPrepare = [db, floorGrade](int run) { Graduation::addLeavers(db, floorGrade, "F" + std::to_string(run), Graduation::kLeavers); },
             .floor =
                 [db, floorGrade, question](int) {
                     const std::string done = Graduation::floor(db, floorGrade);
                     return Floor::Table::of({{Floor::u16(question)}, {Floor::u16(done)}});
                 },
             .floorAfter = [db](int run) { Graduation::removeHistory(db, "F" + std::to_string(run)); },
             .limitMs = 5000,
             .serverReady = true});
    return list;
}

} // namespace Bench
