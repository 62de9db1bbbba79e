// The graduation check-out of a grade of 5,000 leavers through its window. Each run's leavers
// (and the floor's, of a grade of their own) are put into the file outside the clock, spread over
// the rooms, and each run takes them all out again; their stays, which the run wrote into the
// history, are taken out of it afterwards, so the school is left as it was found.
#include "bench/Actions.h"
#include "bench/Graduation.h"
#include "queries/GraduationWindow.h"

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
    return {{.name = "毕业迁出 " + std::to_string(Graduation::kLeavers) + "人",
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
             .limitMs = 5000}};
}

} // namespace Bench
