/*
 * Maps roles to the names the accounts table stores and back, and gives the actor used while
 * nobody is signed in.
 */
#include "data/Actor.h"

#include <QSysInfo>

QString roleName(Role role)
{
    switch (role) {
    case Role::Admin:
        return QStringLiteral("管理员");
    case Role::Desk:
        return QStringLiteral("宿管员");
    case Role::ReadOnly:
        return QStringLiteral("只读");
    case Role::Anyone:
        break;
    }
    return QString();
}

Role roleFromName(const QString &name)
{
    if (name == u"管理员")
        return Role::Admin;
    if (name == u"宿管员")
        return Role::Desk;
    // Any other name, an empty one included, falls to ReadOnly.
    return Role::ReadOnly;
}

Actor Actor::nobody()
{
    return {QStringLiteral("—"), Role::Anyone, QSysInfo::machineHostName()};
}
