#pragma once
// The controls of writes a role may not do, disabled wherever they appear (the pages as they are
// built, the windows of their own as they open) with a tip saying why. The core refuses such a
// write all the same; this only keeps the desk from trying.
#include "data/Actor.h"

class QObject;

namespace RoleControls {

// From now on every control (button or action) of a write the role may not do is disabled when
// shown, and kept so when code enables it again. Role::Admin and Role::Anyone: nothing is.
void apply(Role role);

// The tip of a disabled control: why it is disabled.
QString reasonText(Role role);

} // namespace RoleControls
