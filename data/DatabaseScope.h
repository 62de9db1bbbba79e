#pragma once
// One action's use of a connection: opened when the scope begins, closed when it ends, on every
// way out of the handler, an exception included. Any transaction still open is rolled back on
// the way, so nothing is left half-done.
//
// A handler closes the scope itself (end()) before it shows a message, so that no connection,
// lock or read stays open while a person reads the message.
#include "data/Database.h"

class DatabaseScope {
public:
    DatabaseScope(Database &db, const QString &path)
        : m_db(db)
        , m_opened(db.open(path))
    {
        if (!m_opened)
            m_openFailure = db.lastFailure();
    }
    ~DatabaseScope() { end(); }
    DatabaseScope(const DatabaseScope &) = delete;
    DatabaseScope &operator=(const DatabaseScope &) = delete;

    Database &db() { return m_db; }
    // Whether the open succeeded, and if not, why.
    bool opened() const { return m_opened; }
    const Outcome &openFailure() const { return m_openFailure; }

    // Closes the connection now; the end of the scope then does nothing more.
    void end() { m_db.close(); }

private:
    Database &m_db;
    bool m_opened;
    Outcome m_openFailure = Outcome::success();
};
