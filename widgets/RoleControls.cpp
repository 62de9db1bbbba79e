/*
 * Disables and gives a tip to each control whose object name the table ties to a write the role
 * may not do. apply() sets the role on one shared Keeper, installs it as an application-wide event
 * filter the first time a restricted role is given, and sweeps the widgets and actions already on
 * screen. After that, the filter handles widgets as they are shown or re-enabled, and it sweeps a
 * window's actions when that window is shown.
 */
#include "widgets/RoleControls.h"

#include "core/Permissions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>

namespace RoleControls {

namespace {

// Every control that starts a write, with the write.
const QHash<QString, Action> &writeControls()
{
    // Built once on first use, and controls are matched by object name alone, so a control renamed
    // in its form drops out of this table and stays enabled.
    static const QHash<QString, Action> controls{
        {QStringLiteral("按钮_登记入住"), Action::CheckIn},
        {QStringLiteral("按钮1"), Action::CheckIn}, // the confirmation window's 确认
        {QStringLiteral("按钮_确认迁出"), Action::CheckOut},
        {QStringLiteral("按钮_工具_调换宿舍"), Action::RoomChange},
        {QStringLiteral("动作_调换宿舍"), Action::RoomChange},
        {QStringLiteral("按钮_调换宿舍_确认"), Action::RoomChange},
        {QStringLiteral("按钮_住宿记录_撤销迁出"), Action::UndoCheckOut},
        {QStringLiteral("按钮_工具_修改学生信息"), Action::EditResident},
        {QStringLiteral("动作_修改学生信息"), Action::EditResident},
        {QStringLiteral("按钮_修改学生信息_保存"), Action::EditResident},
        {QStringLiteral("按钮_工具_毕业迁出"), Action::Graduation},
        {QStringLiteral("动作_毕业迁出"), Action::Graduation},
        {QStringLiteral("按钮_毕业迁出_确认"), Action::Graduation},
        {QStringLiteral("按钮_房间信息录入"), Action::EditRoom},
        {QStringLiteral("按钮_修改房间信息"), Action::EditRoom},
        {QStringLiteral("按钮_删除房间"), Action::EditRoom},
        {QStringLiteral("按钮_院系分类添加"), Action::EditDepartment},
        {QStringLiteral("按钮_院系分类删除"), Action::EditDepartment},
        {QStringLiteral("按钮_专业分类添加"), Action::EditDepartment},
        {QStringLiteral("按钮_专业分类删除"), Action::EditDepartment},
        {QStringLiteral("按钮_按实际人数更正"), Action::CorrectCounts},
        {QStringLiteral("按钮_导入学生"), Action::Import},
        {QStringLiteral("按钮_导入房间"), Action::Import},
        {QStringLiteral("按钮_导入无误行"), Action::Import},
        {QStringLiteral("按钮_备份数据库"), Action::Backup},
        {QStringLiteral("按钮_恢复数据库"), Action::Restore},
    };
    return controls;
}

class Keeper : public QObject {
public:
    explicit Keeper(Role role)
        : QObject(qApp)
        , m_role(role)
    {
    }
    void setRole(Role role) { m_role = role; }

    // An object whose name is absent from the table is never forbidden, whatever the role.
    bool forbidden(const QObject *o) const
    {
        const auto found = writeControls().constFind(o->objectName());
        return found != writeControls().cend() && !Permissions::allows(m_role, *found);
    }

    void hold(QWidget *w)
    {
        // Only an enabled widget is disabled, so the EnabledChange this sends back through the
        // filter finds it disabled and only sets the tip again.
        if (w->isEnabled())
            w->setEnabled(false);
        w->setToolTip(reasonText(m_role));
    }

    // A window's actions (the keys of the main window's tools) are not shown themselves.
    void holdActions(QWidget *window)
    {
        for (QAction *a : window->findChildren<QAction *>()) {
            if (forbidden(a) && a->isEnabled()) {
                a->setEnabled(false);
                a->setToolTip(reasonText(m_role));
            }
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Show catches pages built later, and EnabledChange catches code that enables a forbidden
        // control again, which is then disabled straight back.
        if ((type == QEvent::Show || type == QEvent::EnabledChange) && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (forbidden(w))
                hold(w);
            if (type == QEvent::Show && w->isWindow())
                holdActions(w);
        }
        // Never consumes the event, so the widget still receives it as usual.
        return false;
    }

private:
    Role m_role;
};

Keeper *g_keeper = nullptr;

} // namespace

QString reasonText(Role role)
{
    return QStringLiteral("当前账号的角色为“%1”,没有这项操作的权限").arg(roleName(role));
}

void apply(Role role)
{
    // These roles install no filter; if one is installed already, only its role changes, and what
    // it disabled before stays disabled.
    if (role == Role::Admin || role == Role::Anyone) {
        if (g_keeper)
            g_keeper->setRole(role);
        return;
    }
    if (!g_keeper) {
        g_keeper = new Keeper(role);
        qApp->installEventFilter(g_keeper);
    }
    g_keeper->setRole(role);
    // What is on the screen already.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // findChildren searches the whole tree below top but not top itself, which is checked
        // next.
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (g_keeper->forbidden(w))
                g_keeper->hold(w);
        }
        if (g_keeper->forbidden(top))
            g_keeper->hold(top);
        g_keeper->holdActions(top);
    }
}

} // namespace RoleControls
