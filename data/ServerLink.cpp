#include "data/ServerLink.h"

#include "data/LibraryFunctions.h"

#include <QSqlDriver>
#include <QVariant>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <libpq-fe.h>
#ifdef Q_OS_WIN
#include <winsock2.h>
#define SHUT_RDWR SD_BOTH
#else
#include <poll.h>
#include <sys/socket.h>
#endif

namespace {

// The client library's few functions used here. The program does not link the client library
// itself: it and what it needs (TLS, Kerberos, LDAP) would be loaded and relocated at every start,
// even by an office that never uses a server. The server's driver loads it with the first server
// connection, and a PGconn only ever comes from that driver, so the functions are looked up in
// the library already there.
struct ClientLibrary {
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQsocket) socket = nullptr;
    decltype(&::PQparameterStatus) parameterStatus = nullptr;

    bool ready() const { return status && socket && parameterStatus; }
};

const ClientLibrary &clientLibrary()
{
    static const ClientLibrary functions = [] {
        ClientLibrary f;
        LibraryFunctions library({QStringLiteral("pq"), QStringLiteral("5"), QStringLiteral("libpq.dll")});
        library.find(f.status, "PQstatus");
        library.find(f.socket, "PQsocket");
        library.find(f.parameterStatus, "PQparameterStatus");
        return library.complete() ? f : ClientLibrary{};
    }();
    return functions;
}

// The driver's client connection, or null when db is not a live server connection (or the client
// library's functions cannot be found, which then counts as no server connection).
PGconn *clientConnection(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver's handle names the client library's type by its struct name or by its typedef.
    if (!handle.isValid() || (std::strcmp(handle.typeName(), "PGconn*") != 0 && std::strcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    if (!clientLibrary().ready())
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// One thread for the whole program watches every armed bound. The thread that waits on the
// server is blocked inside the client library, so the cut must come from elsewhere: shutting the
// socket down wakes that wait at once, and the client library reports the connection as broken.
class Watch {
public:
    using Clock = std::chrono::steady_clock;

    Watch()
        : m_thread([this] { run(); })
    {
    }
    ~Watch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    quint64 arm(int socket, Clock::time_point deadline)
    {
        std::lock_guard lock(m_mutex);
        const quint64 id = ++m_lastId;
        m_armed.emplace(id, Entry{socket, deadline, false});
        m_wake.notify_all();
        return id;
    }
    bool disarm(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_armed.find(id);
        if (it == m_armed.end())
            return false;
        const bool cut = it->second.cut;
        m_armed.erase(it);
        return cut;
    }
    bool cut(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_armed.find(id);
        return it != m_armed.end() && it->second.cut;
    }

private:
    struct Entry {
        int socket;
        Clock::time_point deadline;
        bool cut;
    };

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            Clock::time_point next = Clock::time_point::max();
            const Clock::time_point now = Clock::now();
            for (auto &[id, entry] : m_armed) {
                if (entry.cut)
                    continue;
                if (entry.deadline <= now) {
                    // Under the lock: a bound disarmed a moment ago is never cut afterwards.
                    ::shutdown(entry.socket, SHUT_RDWR);
                    entry.cut = true;
                } else if (entry.deadline < next) {
                    next = entry.deadline;
                }
            }
            if (next == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Entry> m_armed;
    quint64 m_lastId = 0;
    bool m_stop = false;
    std::thread m_thread;
};

Watch &watch()
{
    static Watch instance;
    return instance;
}

} // namespace

namespace ServerLink {

WaitBound::WaitBound(const QSqlDatabase &db, int ms)
{
    if (ms <= 0)
        return;
    PGconn *connection = clientConnection(db);
    if (!connection || clientLibrary().status(connection) != CONNECTION_OK)
        return;
    const int socket = clientLibrary().socket(connection);
    if (socket < 0)
        return;
    m_id = watch().arm(socket, Watch::Clock::now() + std::chrono::milliseconds(ms));
}

WaitBound::~WaitBound()
{
    if (m_id)
        watch().disarm(m_id);
}

bool WaitBound::cut() const
{
    return m_id && watch().cut(m_id);
}

bool isLost(const QSqlDatabase &db)
{
    PGconn *connection = clientConnection(db);
    return connection && clientLibrary().status(connection) != CONNECTION_OK;
}

bool idleAndSound(const QSqlDatabase &db)
{
    PGconn *connection = clientConnection(db);
    if (!connection || clientLibrary().status(connection) != CONNECTION_OK)
        return false;
    const int socket = clientLibrary().socket(connection);
    if (socket < 0)
        return false;
#ifdef Q_OS_WIN
    WSAPOLLFD watched{SOCKET(socket), POLLRDNORM, 0};
    return WSAPoll(&watched, 1, 0) == 0;
#else
    pollfd watched{socket, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 0;
#endif
}

bool conformingStrings(const QSqlDatabase &db)
{
    PGconn *connection = clientConnection(db);
    if (!connection)
        return false;
    const char *value = clientLibrary().parameterStatus(connection, "standard_conforming_strings");
    return value && std::strcmp(value, "on") == 0;
}

} // namespace ServerLink
