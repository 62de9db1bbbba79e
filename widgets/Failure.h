#pragma once
// The user's message for a failed action, chosen by the cause of the failure. The driver's own
// text never reaches a box; the connection has written it to the log.
#include "data/Outcome.h"

#include <QString>

struct PageContext;

// A handler that met a table of the wrong form: it stopped and changed nothing.
inline const QString kSchemaMismatchMessage =
    QStringLiteral("数据库文件的格式不正确,操作已取消,数据未作任何修改。");

// After a read (a list, a search, a drop-down): tells the user when the read failed in a way
// that must stop the action, and then gives true; the caller leaves its list as it was.
bool reportReadFailure(const PageContext &page, const Outcome &read);
