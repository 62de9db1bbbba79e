#pragma once
// Who may do what: every write of the core names its action, and the action's row here says
// which roles may do it. The core checks it inside the write's transaction (OperationLog::record)
// and the windows disable what the signed-in role may not do, from the same table.
#include "data/Actor.h"

#include <QString>

enum class Action {
    CheckIn,
    CheckOut,
    RoomChange,
    UndoCheckOut,
    Graduation,
    Import,
    EditResident,
    EditRoom,
    EditDepartment,
    CorrectCounts,
    Restore,
    Backup,
    ManageAccounts,
    // Written into the log only; anyone may try.
    Login,
    LoginFailed,
    ChangeOwnPassword,
};

namespace Permissions {

// Whether a signed-in role may do the action. Role::Anyone (no account signed in) may do anything
// while the database keeps no account: OperationLog::record checks that part.
constexpr bool allows(Role role, Action action)
{
    switch (action) {
    case Action::Login:
    case Action::LoginFailed:
        return true;
    case Action::ChangeOwnPassword:
        return role != Role::Anyone;
    case Action::CheckIn:
    case Action::CheckOut:
    case Action::RoomChange:
    case Action::UndoCheckOut:
    case Action::EditResident:
    case Action::EditRoom:
    case Action::EditDepartment:
        return role == Role::Admin || role == Role::Desk || role == Role::Anyone;
    case Action::Graduation:
    case Action::Import:
    case Action::CorrectCounts:
    case Action::Restore:
    case Action::Backup:
    case Action::ManageAccounts:
        return role == Role::Admin || role == Role::Anyone;
    }
    return false;
}

// The action's name in the log's 操作 column.
inline QString actionName(Action action)
{
    switch (action) {
    case Action::CheckIn: return QStringLiteral("入住");
    case Action::CheckOut: return QStringLiteral("迁出");
    case Action::RoomChange: return QStringLiteral("调宿");
    case Action::UndoCheckOut: return QStringLiteral("撤销迁出");
    case Action::Graduation: return QStringLiteral("毕业迁出");
    case Action::Import: return QStringLiteral("导入");
    case Action::EditResident: return QStringLiteral("修改学生信息");
    case Action::EditRoom: return QStringLiteral("房间信息");
    case Action::EditDepartment: return QStringLiteral("院系设置");
    case Action::CorrectCounts: return QStringLiteral("更正已住人数");
    case Action::Restore: return QStringLiteral("恢复数据库");
    case Action::Backup: return QStringLiteral("备份数据库");
    case Action::ManageAccounts: return QStringLiteral("账号管理");
    case Action::Login: return QStringLiteral("登录");
    case Action::LoginFailed: return QStringLiteral("登录失败");
    case Action::ChangeOwnPassword: return QStringLiteral("修改密码");
    }
    return QString();
}

} // namespace Permissions
