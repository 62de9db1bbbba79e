#include "pages/departments/DepartmentsPage.h"

#include "lists/ListActions.h"
#include "widgets/Failure.h"
#include "widgets/Anchors.h"
#include "widgets/ListRefresh.h"
#include "widgets/Session.h"
#include "ui_DepartmentsPage.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {
const QString kDeleteQuestion = QStringLiteral("删除该项也将删除所有对应的专业分类,是否继续?");
const QString kWarningTitle = QStringLiteral("警告!");
const QString kPickToDelete = QStringLiteral("请选择需要删除的项目!");
const QString kDeleteFailed = QStringLiteral("删除失败!");
const QString kAddFailed = QStringLiteral("添加失败!");

// The text of a list box's selected entry; the empty text when none is selected.
QString selectedText(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// Whether every entry is one line of the list box's own font no wider than the box can show
// beside a vertical scroll bar (the sum of its characters' widths, with room to spare: cheap,
// where measuring the entry itself would cost as much as the layout it saves). Such entries all
// take the same height, and each one's place spans the box's width whatever its own width, so
// the box looks the same when it is told they are of one size. When an entry is empty, breaks
// its line, needs a character from another font (which may be taller) or may be too wide, the
// box measures every entry on its own, as it does by default.
bool entriesAreOneSize(const QListWidget *list, const QStringList &entries)
{
    // The style's margins beside an entry's text (6 pixels in Fusion), and as many again to spare
    // for what shaping the whole text may add to the sum of its characters' widths (kerning).
    constexpr int kEntryMargins = 12;
    const int room = list->width() - 2 * list->frameWidth()
                     - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) - kEntryMargins;
    const QFontMetrics metrics(list->font());
    return std::all_of(entries.cbegin(), entries.cend(), [&](const QString &entry) {
        if (entry.isEmpty())
            return false;
        int width = 0;
        for (const QChar c : entry) {
            if (c.unicode() < 0x20 || c.isSurrogate() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || !metrics.inFont(c))
                return false;
            width += metrics.horizontalAdvance(c);
        }
        return width <= room;
    });
}

// Empties a list box and fills it with the given entries. Entries of one size are laid out by
// measuring one of them instead of every entry at every layout and every look-up of an entry's
// place (the department list is refilled at every 刷新 and after every change).
void refill(QListWidget *list, const QStringList &entries)
{
    list->clear();
    list->setUniformItemSizes(entriesAreOneSize(list, entries));
    list->addItems(entries);
}
} // namespace

DepartmentsPage::DepartmentsPage(QWidget *page, const PageContext &context)
    : m_ui(std::make_unique<Ui::DepartmentsPageForm>())
    , m_page(context)
{
    m_ui->setupUi(page);
    Ui::DepartmentsPageForm &ui = *m_ui;
    connect(ui.按钮_院系分类刷新, &QPushButton::clicked, this, [this] { ReloadDepartmentList(); });
    connect(ui.列表框1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_reloading)
            ShowDepartmentMajors();
    });
    connect(ui.按钮_院系分类添加, &QPushButton::clicked, this, [this] { AddDepartment(); });
    connect(ui.按钮_院系分类删除, &QPushButton::clicked, this, [this] { DeleteDepartment(); });
    connect(ui.按钮_专业分类添加, &QPushButton::clicked, this, [this] { AddMajor(); });
    connect(ui.按钮_专业分类删除, &QPushButton::clicked, this, [this] { RemoveMajor(); });
    ListActions::attach(ui.列表框1, QStringLiteral("院系分类"));
    ListActions::attach(ui.列表框2, QStringLiteral("专业分类"));
    // The two lists share a larger window's room side by side; the boxes and buttons below and
    // beside them keep to them.
    constexpr Anchors::Share leftHalf{0, 0, 0.5, 1}, rightHalf{0.5, 0, 0.5, 1}, besideLeft{0.5, 1, 0, 0},
        belowLeft{0, 1, 0.5, 0}, belowRight{0.5, 1, 0.5, 0}, besideRight{1, 1, 0, 0};
    Anchors::follow(page, {{ui.分组框10, Anchors::kGrow}});
    Anchors::follow(ui.分组框10, {{ui.列表框1, leftHalf},
                                 {ui.按钮_院系分类刷新, besideLeft},
                                 {ui.按钮_院系分类删除, besideLeft},
                                 {ui.编辑框_院系分类添加, belowLeft},
                                 {ui.按钮_院系分类添加, besideLeft},
                                 {ui.标签37, {0.5, 0, 0, 0}},
                                 {ui.列表框2, rightHalf},
                                 {ui.按钮_专业分类删除, besideRight},
                                 {ui.编辑框_专业分类添加, belowRight},
                                 {ui.按钮_专业分类添加, besideRight}});
    // The departments are listed when the page is first shown, and again after every write.
    ListRefresh::keep(ui.列表框1, [this] { readDepartmentsAgain(); });
    ListRefresh::readWhenShown(ui.列表框1);
}

// The departments read again without a message; the picked department stays picked while it is
// stored. A read that fails leaves the list as it was.
void DepartmentsPage::readDepartmentsAgain()
{
    Session session(m_page);
    const Result<QStringList> names = Departments::names(session.db(), Departments::Listing::List);
    session.end();
    if (!names.ok())
        return;
    const QString picked = pickedDepartment();
    m_reloading = true;
    refill(m_ui->列表框1, names.value);
    if (const int at = names.value.indexOf(picked); !picked.isEmpty() && at >= 0)
        m_ui->列表框1->setCurrentRow(at);
    m_reloading = false;
    if (m_ui->列表框1->selectedItems().isEmpty())
        m_ui->列表框2->clear();
}

DepartmentsPage::~DepartmentsPage() = default;

QString DepartmentsPage::pickedDepartment() const
{
    return selectedText(m_ui->列表框1);
}

QString DepartmentsPage::pickedMajor() const
{
    return selectedText(m_ui->列表框2);
}

void DepartmentsPage::ReloadDepartmentList()
{
    Session session(m_page);
    reloadDepartments(session, false);
}

void DepartmentsPage::reloadDepartments(Session &session, bool saved)
{
    const ListRefresh::ReadHere here(m_ui->列表框1);
    const Result<QStringList> names = Departments::names(session.db(), Departments::Listing::List);
    session.end();
    if (saved && reportListAfterSave(m_page, names.outcome))
        return;
    showRead(m_page, names, [&](const QStringList &shown) {
        m_reloading = true;
        refill(m_ui->列表框1, shown);
        m_reloading = false;
    });
}

void DepartmentsPage::ShowDepartmentMajors()
{
    Session session(m_page);
    showMajors(session);
}

void DepartmentsPage::showMajors(Session &session)
{
    const Result<QStringList> majors = Departments::majors(session.db(), pickedDepartment());
    session.end();
    showRead(m_page, majors, [&](const QStringList &shown) { refill(m_ui->列表框2, shown); });
}

void DepartmentsPage::AddDepartment()
{
    const QString name = m_ui->编辑框_院系分类添加->text();
    Session session(m_page);
    const Outcome added = Departments::add(session.db(), name);
    if (!added.ok) {
        session.end();
        m_page.say(writeFailureMessage(added, m_page.state.DatabasePath, kAddFailed, kAddFailed));
        return;
    }
    reloadDepartments(session, true);
}

void DepartmentsPage::DeleteDepartment()
{
    if (!m_page.confirm(kDeleteQuestion, kWarningTitle))
        return;
    if (m_ui->列表框1->selectedItems().isEmpty()) {
        m_page.say(kPickToDelete);
        return;
    }
    // A department that is no longer stored (deleted meanwhile at another desk) is gone as
    // asked: the deletion counts as done and the reload shows the list without it. Only a
    // deletion the database refuses is a failure.
    Session session(m_page);
    const Outcome deleted = Departments::remove(session.db(), pickedDepartment());
    if (!deleted.ok) {
        session.end();
        m_page.say(writeFailureMessage(deleted, m_page.state.DatabasePath, kDeleteFailed, kDeleteFailed));
        return;
    }
    reloadDepartments(session, true);
}

void DepartmentsPage::AddMajor()
{
    changeMajors(Departments::MajorChange::Add);
}

void DepartmentsPage::RemoveMajor()
{
    changeMajors(Departments::MajorChange::Remove);
}

// Adds or removes one major of the picked department and shows what is then stored.
void DepartmentsPage::changeMajors(Departments::MajorChange change)
{
    const QString major = change == Departments::MajorChange::Add ? m_ui->编辑框_专业分类添加->text() : pickedMajor();
    if (change == Departments::MajorChange::Add) {
        switch (Departments::majorNameProblem(major)) {
        case Departments::MajorNameProblem::None:
            break;
        case Departments::MajorNameProblem::Empty:
            m_page.say(QStringLiteral("请输入专业名称!"));
            return;
        case Departments::MajorNameProblem::HoldsSeparator:
            m_page.say(QStringLiteral("专业名称中不能有“|”,请改正后再添加。"));
            return;
        }
    }
    Session session(m_page);
    const Outcome changed = Departments::changeMajors(session.db(), pickedDepartment(), change, major);
    // Whatever stopped it (the write lock not had, a failed commit, an unreadable file), nothing
    // was saved, and the user is told so; the list keeps what it showed. Only a commit the
    // server never answered may have saved it: the user is told to look.
    if (!changed.ok) {
        session.end();
        const QString why = causeText(changed.cause, m_page.state.DatabasePath);
        if (changed.cause == Cause::OutcomeUnknown)
            m_page.say(why);
        else
            m_page.say(QStringLiteral("专业分类未保存,数据未作任何修改") + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return;
    }
    showMajors(session);
}
