#pragma once
// What a page controller is given beside its own controls: the window that owns its message
// boxes, its connection 外部数据库1 with the state that says where the data lives, and the
// message seam. A page never sees the main window itself, nor another page's controls.
#include "core/PendingCheckIn.h"
#include "widgets/Messages.h"

#include <QString>

class QWidget;
class Database;

// What the main window's pages share while the window lives.
struct WindowState {
    // The database file in use (or the file whose Sorvane.conf names the server); set when the
    // main window is created.
    QString DatabasePath;
    // The check-in the form last copied out, read by the confirmation window.
    PendingCheckIn pendingCheckIn;
};

struct PageContext {
    QWidget &window; // the owner of the page's message boxes
    Database &database;
    WindowState &state;

    // A message box of this window (OK, no title unless given).
    Messages::Answer say(const QString &text, const QString &title = QString()) const
    {
        return Messages::show(&window, text, title);
    }
    // A question with 确定/取消 and a title.
    bool confirm(const QString &text, const QString &title) const
    {
        return Messages::ask(&window, text, title) == Messages::Answer::Ok;
    }
};
