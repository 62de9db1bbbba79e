#pragma once
// One handler's time on the database: the wait cursor while it waits, and the connection opened
// at the start and closed on every way out (see DatabaseScope). A handler calls end() before it
// shows a message, so that neither the connection nor the wait cursor outlasts the work.
#include "data/DatabaseScope.h"
#include "widgets/ListRefresh.h"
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
        : m_writesBefore((ListRefresh::sessionBegins(), db.writesCommitted()))
        , m_scope(db, path)
    {
    }
    ~Session() { end(); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    explicit Session(const PageContext &page)
        : Session(page.database, page.state.DatabasePath)
    {
    }
    Database &db() { return m_scope.db(); }
    bool opened() const { return m_scope.opened(); }
    const Outcome &openFailure() const { return m_scope.openFailure(); }
    // Closes the connection and restores the cursor; after a write was stored, the lists on
    // screen are read again once no other handler is at work (see ListRefresh).
    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_scope.end();
        m_cursor.restore();
        ListRefresh::sessionEnds(m_scope.db().writesCommitted() != m_writesBefore);
    }

private:
    WaitCursor m_cursor; // shown before the open, which may wait on a server
    quint64 m_writesBefore;
    DatabaseScope m_scope;
    bool m_ended = false;
};
