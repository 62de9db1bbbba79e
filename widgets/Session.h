#pragma once
// One handler's time on the database: the wait cursor while it waits, and the connection opened
// at the start and closed on every way out (see DatabaseScope). A handler calls end() before it
// shows a message, so that neither the connection nor the wait cursor outlasts the work.
#include "data/DatabaseScope.h"
#include "widgets/PageContext.h"

#include <QApplication>

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
    void restore()
    {
        if (m_shown)
            QApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = true;
};

class Session {
public:
    Session(Database &db, const QString &path)
        : m_scope(db, path)
    {
    }
    explicit Session(const PageContext &page)
        : Session(page.database, page.state.DatabasePath)
    {
    }
    Database &db() { return m_scope.db(); }
    bool opened() const { return m_scope.opened(); }
    const Outcome &openFailure() const { return m_scope.openFailure(); }
    void end()
    {
        m_scope.end();
        m_cursor.restore();
    }

private:
    WaitCursor m_cursor; // shown before the open, which may wait on a server
    DatabaseScope m_scope;
};
