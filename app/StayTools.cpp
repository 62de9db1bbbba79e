/*
 * Puts a row of tool buttons in the tab bar's corner, one per stay window, each driven by an
 * action on the main window that carries its shortcut and tooltip. Triggering an action opens the
 * StayMenus window for the database path held in the shared window state, read at the moment of
 * the click. The student to work on comes from the picked-student callback. The room-change and
 * edit tools go through pickedOrAsk, which brings the search page forward when nobody is picked.
 */
#include "app/StayTools.h"

#include "pages/stays/StayMenus.h"
#include "widgets/Messages.h"
#include "widgets/PageContext.h"

#include <QAction>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>

const QString StayTools::kPickFirst = QStringLiteral("请先在“信息查询”页查询学生,并在列表中选中一名学生");

// The state is held by reference, so the actions see the database path the window assigns after
// this object is made. The window owns this object as its parent, so it is deleted with the
// window.
StayTools::StayTools(QWidget *window, QTabWidget *tabs, const WindowState &state, PickedStudent picked, ShowSearch showSearch)
    : QObject(window)
    , m_window(window)
    , m_corner(new QWidget(tabs))
    , m_state(state)
    , m_picked(std::move(picked))
    , m_showSearch(std::move(showSearch))
{
    m_corner->setObjectName(QStringLiteral("工具栏_住宿"));
    auto *row = new QHBoxLayout(m_corner);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(2);
    // The picked number is passed even when empty, so with nobody picked this opens every stay
    // record rather than asking.
    add("动作_住宿记录", "按钮_工具_住宿记录", QStringLiteral("住宿记录"), QKeySequence(Qt::CTRL | Qt::Key_H),
        QStringLiteral("选中学生的住宿记录;未选中学生时为全部住宿记录"),
        [this] { StayMenus::openHistory(m_state.DatabasePath, m_picked()); });
    add("动作_调换宿舍", "按钮_工具_调换宿舍", QStringLiteral("调换宿舍"), QKeySequence(Qt::CTRL | Qt::Key_T),
        QStringLiteral("为选中的学生调换宿舍"), [this] {
            const QString studentNo = pickedOrAsk();
            if (!studentNo.isEmpty())
                StayMenus::openRoomChange(m_state.DatabasePath, studentNo);
        });
    add("动作_修改学生信息", "按钮_工具_修改学生信息", QStringLiteral("修改学生信息"), QKeySequence(Qt::Key_F2),
        QStringLiteral("修改选中学生的姓名、性别、院系、专业、学号、班级和电话"), [this] {
            const QString studentNo = pickedOrAsk();
            if (!studentNo.isEmpty())
                StayMenus::openEdit(m_state.DatabasePath, studentNo);
        });
    add("动作_毕业迁出", "按钮_工具_毕业迁出", QStringLiteral("毕业迁出"), QKeySequence(Qt::CTRL | Qt::Key_G),
        QStringLiteral("按年级或院系为毕业生办理迁出"), [this] { StayMenus::openGraduation(m_state.DatabasePath); });
    tabs->setCornerWidget(m_corner, Qt::TopRightCorner);
    m_corner->show();
}

QAction *StayTools::add(const char *objectName, const char *buttonName, const QString &text, const QKeySequence &key,
                        const QString &what, std::function<void()> work)
{
    auto *action = new QAction(text, m_window);
    action->setObjectName(QString::fromUtf8(objectName));
    action->setShortcut(key);
    // With the action also added to the window below, the key works in any child of the window,
    // but not in separate windows such as dialogs.
    action->setShortcutContext(Qt::WindowShortcut);
    // For example: "住宿记录 (Ctrl+H)", then the description on a second line.
    action->setToolTip(QStringLiteral("%1 (%2)\n%3").arg(text, key.toString(QKeySequence::NativeText), what));
    connect(action, &QAction::triggered, this, std::move(work));
    // On the window, so that the key works wherever the focus is in it.
    m_window->addAction(action);
    auto *button = new QToolButton(m_corner);
    button->setObjectName(QString::fromUtf8(buttonName));
    // The button takes the action's text and tooltip and triggers the action itself, so button and
    // key run the same work.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_corner->layout()->addWidget(button);
    return action;
}

QString StayTools::pickedOrAsk()
{
    const QString studentNo = m_picked();
    if (studentNo.isEmpty()) {
        // The search page comes to the front before the modal message, so the user sees where to
        // pick a student once the message closes.
        m_showSearch();
        Messages::show(m_window, kPickFirst);
    }
    return studentNo;
}
