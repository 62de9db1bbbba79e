#include "departments/DepartmentsPage.h"

#include "widgets/Guard.h"
#include "app/MainWindow.h"
#include "widgets/Messages.h"
#include "data/Database.h"
#include "data/MajorList.h"
#include "data/Statements.h"
#include "ui_MainWindow.h"

#include <QListWidget>
#include <QPushButton>

namespace {
const QString kDeleteQuestion = QStringLiteral("删除该项也将删除所有对应的专业分类,是否继续?");
const QString kWarningTitle = QStringLiteral("警告!");
const QString kPickToDelete = QStringLiteral("请选择需要删除的项目!");
const QString kDeleteFailed = QStringLiteral("删除失败!");
const QString kAddFailed = QStringLiteral("添加失败!");
const QString kQueryFailed = QStringLiteral("查询数据库出错!");

// The text of a list box's selected entry; the empty text when none is selected.
QString selectedText(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// Empties a list box and fills it with the given entries.
void refill(QListWidget *list, const QStringList &entries)
{
    list->clear();
    list->addItems(entries);
}
} // namespace

DepartmentsPage::DepartmentsPage(MainWindow &window)
    : m_window(window)
{
    auto &ui = m_window.ui();
    connect(ui.按钮_院系分类刷新, &QPushButton::clicked, this, [this] { ReloadDepartmentList(); });
    connect(ui.列表框1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_reloading)
            ShowDepartmentMajors();
    });
    connect(ui.按钮_院系分类添加, &QPushButton::clicked, this, [this] { AddDepartment(); });
    connect(ui.按钮_院系分类删除, &QPushButton::clicked, this, [this] { DeleteDepartment(); });
    connect(ui.按钮_专业分类添加, &QPushButton::clicked, this, [this] { AddMajor(); });
    connect(ui.按钮_专业分类删除, &QPushButton::clicked, this, [this] { RemoveMajor(); });
}

QString DepartmentsPage::pickedDepartment() const
{
    return selectedText(m_window.ui().列表框1);
}

QString DepartmentsPage::pickedMajor() const
{
    return selectedText(m_window.ui().列表框2);
}

void DepartmentsPage::ReloadDepartmentList()
{
    Database &db = m_window.database();
    AppContext &state = m_window.state();
    guarded(&m_window, db, [&] {
        db.open(state.DatabasePath);
        state.SharedRecordSet = db.query(Sql::selectDepartments());
        RecordSet &rows = state.SharedRecordSet;
        rows.moveFirst();
        // The names are gathered before the list is touched, so that a file of the wrong form
        // leaves the list as it was.
        QStringList names;
        for (; !rows.isEnd(); rows.moveNext())
            names << rows.text(QStringLiteral("院系分类"));
        m_reloading = true;
        refill(m_window.ui().列表框1, names);
        m_reloading = false;
        db.close();
    });
}

void DepartmentsPage::ShowDepartmentMajors()
{
    Database &db = m_window.database();
    AppContext &state = m_window.state();
    guarded(&m_window, db, [&] {
        db.open(state.DatabasePath);
        state.SharedRecordSet = db.query(Sql::selectMajorList(pickedDepartment()));
        const QStringList majors = MajorList::read(state.SharedRecordSet.text(QStringLiteral("专业分类")));
        refill(m_window.ui().列表框2, majors);
        db.close();
    });
}

void DepartmentsPage::AddDepartment()
{
    Database &db = m_window.database();
    AppContext &state = m_window.state();
    guarded(&m_window, db, [&] {
        db.open(state.DatabasePath);
        const QString name = m_window.ui().编辑框_院系分类添加->text();
        if (db.execute(Sql::insertDepartment(name)).ok) {
            ReloadDepartmentList(); // its close ends this operation
            return;
        }
        db.close();
        Messages::show(&m_window, kAddFailed);
    });
}

void DepartmentsPage::DeleteDepartment()
{
    if (Messages::ask(&m_window, kDeleteQuestion, kWarningTitle) != Messages::Answer::Ok)
        return;
    if (m_window.ui().列表框1->selectedItems().isEmpty()) {
        Messages::show(&m_window, kPickToDelete);
        return;
    }
    Database &db = m_window.database();
    AppContext &state = m_window.state();
    guarded(&m_window, db, [&] {
        db.open(state.DatabasePath);
        // A department that is no longer stored (deleted meanwhile at another desk) is gone as
        // asked: the deletion counts as done and the reload shows the list without it. Only a
        // deletion the database refuses is a failure.
        if (db.execute(Sql::deleteDepartment(pickedDepartment())).ok) {
            ReloadDepartmentList();
            db.close();
            return;
        }
        db.close();
        Messages::show(&m_window, kDeleteFailed);
    });
}

void DepartmentsPage::AddMajor()
{
    changeMajors(MajorChange::Add);
}

void DepartmentsPage::RemoveMajor()
{
    changeMajors(MajorChange::Remove);
}

// Reads the picked department's majors, adds or removes one, writes the list back and shows
// what is then stored.
void DepartmentsPage::changeMajors(MajorChange change)
{
    Database &db = m_window.database();
    AppContext &state = m_window.state();
    auto &ui = m_window.ui();
    guarded(&m_window, db, [&] {
        db.open(state.DatabasePath);
        // The list is read and written back under the write lock, so that two desks changing
        // the same department's majors at once cannot lose one another's change. When the lock
        // cannot be had, nothing is written (as with a refused update) and the list shows what
        // is stored.
        const bool locked = db.beginWrite();
        state.SharedRecordSet = db.query(Sql::selectMajorList(pickedDepartment()));
        if (state.SharedRecordSet.isNone()) {
            db.close();
            Messages::show(&m_window, kQueryFailed);
            return;
        }
        const QString stored = state.SharedRecordSet.text(QStringLiteral("专业分类"));
        const QString changed = change == MajorChange::Add
            ? MajorList::add(stored, ui.编辑框_专业分类添加->text())
            : MajorList::remove(stored, pickedMajor());
        if (locked && db.execute(Sql::updateMajorList(changed, pickedDepartment())).ok)
            db.commit();
        db.close();
        ShowDepartmentMajors();
    });
}
