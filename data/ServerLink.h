#pragma once
// The connection to a PostgreSQL server beyond what the driver offers: a bound on every wait for
// the server's reply, and what the client library knows about the session.
//
// The driver waits for a reply as long as the link stays open. A server that stops answering,
// or a link that drops every packet without closing, would hold the window for ever; a bound
// armed around each exchange cuts the link when its time has passed, and the statement then
// fails as on a broken connection.
#include <QSqlDatabase>
#include <QtGlobal>

namespace ServerLink {

class WaitBound {
public:
    // Arms the bound on db's link for ms milliseconds; with ms <= 0 or a connection that is not
    // on a server, nothing is armed.
    WaitBound(const QSqlDatabase &db, int ms);
    ~WaitBound();
    WaitBound(const WaitBound &) = delete;
    WaitBound &operator=(const WaitBound &) = delete;
    // Whether the time passed and the link was cut.
    bool cut() const;

private:
    quint64 m_id = 0;
};

// Whether the connection to the server is broken (the link was cut or the server went away).
bool isLost(const QSqlDatabase &db);

// Whether a link kept between actions can be used again: the connection is sound and nothing has
// come on it while it was idle (a server that ends the session, when it restarts or is told to,
// says so on the link first; a link that breaks shows as closed). Looks without waiting.
bool idleAndSound(const QSqlDatabase &db);

// Whether the session reads string literals the standard way, as the server reports it: a
// backslash is then an ordinary character, which is what Sql::quote relies on.
bool conformingStrings(const QSqlDatabase &db);

} // namespace ServerLink
