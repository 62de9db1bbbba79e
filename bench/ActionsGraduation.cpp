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

std::vector<Action> graduationActions(const Context &c)
{
    const std::string db = c.db;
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
                 [db, listGrade, listing, path, leavers](int run) {
                     delete listing->data();
                     Graduation::addLeavers(db, listGrade, leavers(run), Graduation::kLeavers);
                     *listing = new GraduationWindow(path);
                     (*listing)->show();
                     auto *grades = find<QComboBox>(listing->data(), "组合框_毕业迁出_年级");
                     grades->setCurrentIndex(grades->findText(QString::fromStdString(listGrade)));
                     settle();
                 },
             .act = [listButton](int) { click(listButton()); },
             .after = [db, leavers](int run) { Graduation::removeLeavers(db, leavers(run)); },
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
             .floorAfter = [db, leavers](int run) { Graduation::removeLeavers(db, leavers(run)); }});
    }

    list.push_back({.name = "毕业迁出 " + std::to_string(Graduation::kLeavers) + "人",
             .key = grade,
             .page = 2,
             .prepare =
                 [db, grade, window, path](int run) {
                     Graduation::addLeavers(db, grade, "P" + std::to_string(run), Graduation::kLeavers);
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
                 [db, window](int run) {
                     if (*window)
                         (*window)->close();
                     Graduation::removeHistory(db, "P" + std::to_string(run));
                 },
             .observe = messages,
             .floorPrepare = [db, floorGrade](int run) { Graduation::addLeavers(db, floorGrade, "F" + std::to_string(run), Graduation::kLeavers); },
             .floor =
                 [db, floorGrade, question](int) {
                     const std::string done = Graduation::floor(db, floorGrade);
                     return Floor::Table::of({{Floor::u16(question)}, {Floor::u16(done)}});
                 },
             .floorAfter = [db](int run) { Graduation::removeHistory(db, "F" + std::to_string(run)); },
             .limitMs = 5000});
    return list;
}

} // namespace Bench
