#pragma once
// The department settings page: departments and the majors of each.
//
// 列表框1 lists the departments, 列表框2 the majors of the department picked in 列表框1. Every
// action reads the controls and the database afresh.
#include "core/Departments.h"
#include "widgets/PageContext.h"

#include <QObject>
#include <QString>
#include <memory>

class Session;
namespace Ui {
class DepartmentsPageForm;
}

class DepartmentsPage : public QObject {
    Q_OBJECT
public:
    // Makes the page's controls on page, with their handlers and list menus.
    DepartmentsPage(QWidget *page, const PageContext &context);
    ~DepartmentsPage() override;

    // Refills 列表框1 with every stored department; afterwards none is picked and 列表框2 is left
    // as it was.
    void ReloadDepartmentList();
    // Refills 列表框2 with the majors of the picked department.
    void ShowDepartmentMajors();
    // Stores the department typed in 编辑框_院系分类添加.
    void AddDepartment();
    // Deletes the picked department with its majors, after the user agrees.
    void DeleteDepartment();
    // Appends the major typed in 编辑框_专业分类添加 to the picked department's majors.
    void AddMajor();
    // Takes the major picked in 列表框2 out of the picked department's majors.
    void RemoveMajor();

private:
    void changeMajors(Departments::MajorChange change);
    // Within a handler's session, which they end before anything is shown (an action that
    // stored a change reads the new lists through the same opening of the file):
    // refills 列表框1; after a change was stored (saved), a failed read says the change was saved;
    void reloadDepartments(Session &session, bool saved);
    void readDepartmentsAgain();
    // refills 列表框2 with the majors of the picked department.
    void showMajors(Session &session);
    QString pickedDepartment() const;
    QString pickedMajor() const;

    std::unique_ptr<Ui::DepartmentsPageForm> m_ui;
    PageContext m_page;
    // Set while 列表框1 is being emptied and refilled, so that the selection changes this causes
    // are not taken for the user's pick.
    bool m_reloading = false;
};
