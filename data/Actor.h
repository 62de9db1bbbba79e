#pragma once
// Who is at work on a connection: the account signed in (or nobody, while the database keeps no
// account), its role and the desk (the computer's host name). Every write of the core checks the
// role and writes the name and desk into the operation log.
#include <QString>

enum class Role {
    Anyone,   // no account signed in: allowed only while the database keeps no account
    Admin,    // 管理员
    Desk,     // 宿管员
    ReadOnly, // 只读
};

// The role as the accounts table stores it (管理员, 宿管员, 只读); Anyone has no stored name.
QString roleName(Role role);
// The role a stored name gives; an unknown name gives ReadOnly, the least.
Role roleFromName(const QString &name);

struct Actor {
    QString name; // the account's 用户名; "—" for nobody
    Role role = Role::Anyone;
    QString desk; // the computer's host name

    // Nobody signed in, at this computer.
    static Actor nobody();
    bool signedIn() const { return role != Role::Anyone; }
};
