/*
 * Sets up the PostgreSQL benchmark. A relay thread forwards bytes between each program connection
 * (the desk) and the server. It holds them for a set delay, counts desk turns and connections, and
 * records statement texts under a mutex. mark and take read those counters from another thread.
 * Connection wraps one libpq connection for the floor, and replay re-runs the recorded statements
 * on it. makeDatabase builds and fills a fresh database with the schema file and the copy tool.
 * confText points the program at the relay's port.
 */
#include "bench/ServerBench.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ServerBench {

namespace {

using Clock = std::chrono::steady_clock;

std::string lower(std::string s)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Reads a big-endian 32-bit length or code, as the PostgreSQL wire protocol sends them.
std::uint32_t be32(const unsigned char *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void sendAll(int fd, const char *data, size_t size)
{
    for (size_t sent = 0; sent < size;) {
        // MSG_NOSIGNAL makes a closed peer give an error instead of SIGPIPE. EINTR retries; any
        // other failure drops the rest silently.
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        sent += size_t(n);
    }
}

} // namespace

std::string Server::conninfo(const std::string &database) const
{
    // Values are quoted, so a host folder or database name with spaces stays one value. The user
    // is left out when empty.
    std::string s = "host='" + host + "' port=" + std::to_string(port) + " dbname='" + database + "'";
    if (!user.empty())
        s += " user='" + user + "'";
    return s;
}

// ------------------------------------------------------------------ the relay

struct Relay::Impl {
    // A held chunk of bytes and the moment it may be sent on.
    struct Packet {
        Clock::time_point due;
        std::string bytes;
    };
    struct Link {
        int desk = -1;
        int server = -1;
        std::deque<Packet> toServer, toDesk;
        bool deskTurn = false;   // the last bytes seen came from the desk
        bool started = false;    // the start-up message has passed
        std::string pending;     // the desk's bytes not yet read as whole messages
        bool closing = false;
    };
    // Touched only by the relay thread; only traffic is shared with callers.
    std::vector<std::unique_ptr<Link>> links;
    std::mutex mutex; // guards traffic
    Traffic traffic;

    // Reads the desk's whole messages: the statement texts of simple queries and parses.
    void readMessages(Link &link)
    {
        // Consumes whole messages from the front of pending and stops at the first incomplete one,
        // leaving it for the next recv.
        for (;;) {
            const auto *p = reinterpret_cast<const unsigned char *>(link.pending.data());
            if (!link.started) {
                // Before start-up, messages have no type byte: an 8-byte length (which counts
                // itself) plus code.
                if (link.pending.size() < 8)
                    return;
                const std::uint32_t length = be32(p);
                if (link.pending.size() < length)
                    return;
                const std::uint32_t code = be32(p + 4);
                // A request for TLS or GSS encryption comes before the start-up message.
                if (code != 80877103 && code != 80877104)
                    link.started = true;
                link.pending.erase(0, length);
                continue;
            }
            // After start-up, each message is a type byte plus a length that excludes that byte,
            // hence the +1.
            if (link.pending.size() < 5)
                return;
            const std::uint32_t length = be32(p + 1);
            if (link.pending.size() < size_t(length) + 1)
                return;
            const char type = link.pending[0];
            const char *body = link.pending.data() + 5;
            if (type == 'Q') {
                std::lock_guard lock(mutex);
                traffic.statements.emplace_back(body);
            } else if (type == 'P') {
                std::lock_guard lock(mutex);
                // A parse carries a null-terminated statement name before the query text; the name
                // is skipped. An unnamed statement has an empty name, so body+1.
                traffic.statements.emplace_back(body + std::strlen(body) + 1);
            }
            link.pending.erase(0, size_t(length) + 1);
        }
    }
};

Relay::Relay(Server upstream)
    : m_upstream(std::move(upstream))
    , m_impl(std::make_unique<Impl>())
{
    // Port 0 in the zeroed address lets the kernel pick a free port; getsockname then reads it
    // into m_port.
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        throw std::runtime_error("the relay cannot listen on the loopback address");
    m_port = ntohs(address.sin_port);
    // The thread starts last, after every member it reads is set.
    m_thread = std::thread([this] { run(); });
}

Relay::~Relay()
{
    // The run loop wakes at least every 50 ms, so it sees the stop flag within about that long.
    m_stop = true;
    m_thread.join();
    for (const auto &link : m_impl->links) {
        ::close(link->desk);
        ::close(link->server);
    }
    ::close(m_listener);
}

void Relay::mark()
{
    std::lock_guard lock(m_impl->mutex);
    // Starts a fresh count. Bytes already in flight that arrive later are counted after the mark.
    m_impl->traffic = Traffic{};
}

Traffic Relay::take()
{
    std::lock_guard lock(m_impl->mutex);
    Traffic t = std::move(m_impl->traffic);
    m_impl->traffic = Traffic{};
    return t;
}

void Relay::run()
{
    const auto connectUpstream = [this]() -> int {
        // A host starting with / is a socket folder; the socket file name follows libpq's
        // .s.PGSQL.<port> form.
        if (!m_upstream.host.empty() && m_upstream.host.front() == '/') {
            const std::string path = m_upstream.host + "/.s.PGSQL." + std::to_string(m_upstream.port);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
                return fd;
            ::close(fd);
            return -1;
        }
        addrinfo hints{}, *found = nullptr;
        hints.ai_socktype = SOCK_STREAM;
        if (::getaddrinfo(m_upstream.host.c_str(), std::to_string(m_upstream.port).c_str(), &hints, &found) != 0)
            return -1;
        // Only the first address getaddrinfo returns is tried.
        int fd = ::socket(found->ai_family, SOCK_STREAM, 0);
        if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        } else {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        ::freeaddrinfo(found);
        return fd;
    };
    Impl &d = *m_impl;
    std::vector<char> buffer(1 << 16);
    while (!m_stop) {
        // Deliver what is due; note when the next packet falls due.
        const Clock::time_point now = Clock::now();
        // At most 50 ms of sleep, shortened below to the earliest held packet still due.
        Clock::time_point next = now + std::chrono::milliseconds(50);
        for (auto &link : d.links) {
            for (auto [queue, fd] : {std::pair{&link->toServer, link->server}, std::pair{&link->toDesk, link->desk}}) {
                // Queues are in arrival order with equal delays, so sending from the front until a
                // packet is not yet due keeps the byte order.
                while (!queue->empty() && queue->front().due <= now) {
                    sendAll(fd, queue->front().bytes.data(), queue->front().bytes.size());
                    queue->pop_front();
                }
                if (!queue->empty())
                    next = std::min(next, queue->front().due);
            }
        }
        // A link whose one side has closed ends once what it still held has been passed on.
        for (auto it = d.links.begin(); it != d.links.end();) {
            Impl::Link &link = **it;
            // A closing link is removed only after both of its queues have drained, so held bytes
            // still reach the other side.
            if (link.closing && link.toServer.empty() && link.toDesk.empty()) {
                ::close(link.desk);
                ::close(link.server);
                it = d.links.erase(it);
            } else {
                ++it;
            }
        }
        // Slot 0 is the listener. Then each non-closing link adds desk and server, in this order,
        // which the read loop relies on.
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
        for (const auto &link : d.links) {
            if (link->closing)
                continue;
            fds.push_back({link->desk, POLLIN, 0});
            fds.push_back({link->server, POLLIN, 0});
        }
        // A past deadline leaves the timeout zero, so ppoll returns at once and the due packets go
        // out.
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now());
        timespec timeout{};
        if (wait.count() > 0) {
            timeout.tv_sec = time_t(wait.count() / 1000000000);
            timeout.tv_nsec = long(wait.count() % 1000000000);
        }
        if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) <= 0)
            continue;
        const Clock::time_point arrived = Clock::now();
        const auto delay = std::chrono::microseconds(m_delayUs.load());
        // Same skip rule and order as the poll list, so fds[at] stays in step with each link. New
        // links are added only after this loop.
        size_t at = 1;
        for (auto &link : d.links) {
            if (link->closing)
                continue;
            for (const bool fromDesk : {true, false}) {
                const pollfd &p = fds[at++];
                // A hang-up or error also triggers a recv, which returns 0 or less and marks the
                // link closing.
                if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(p.fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) {
                    link->closing = true;
                    continue;
                }
                std::string bytes(buffer.data(), size_t(n));
                if (fromDesk) {
                    // A round trip counts when the desk speaks after the server last did, or
                    // speaks first. Several desk chunks in a row count once.
                    if (!link->deskTurn) {
                        std::lock_guard lock(d.mutex);
                        ++d.traffic.roundTrips;
                    }
                    link->deskTurn = true;
                    link->pending += bytes;
                    d.readMessages(*link);
                } else {
                    link->deskTurn = false;
                }
                auto &queue = fromDesk ? link->toServer : link->toDesk;
                // Sent at once only with no delay and nothing already held, so a later chunk never
                // overtakes an earlier one.
                if (delay.count() == 0 && queue.empty())
                    sendAll(fromDesk ? link->server : link->desk, bytes.data(), bytes.size());
                else
                    queue.push_back({arrived + delay, std::move(bytes)});
            }
        }
        // New connections are handled after reading, so the fds built this pass still match the
        // links.
        if (fds[0].revents & POLLIN) {
            const int desk = ::accept(m_listener, nullptr, nullptr);
            if (desk >= 0) {
                const int one = 1;
                ::setsockopt(desk, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                const int server = connectUpstream();
                if (server < 0) {
                    ::close(desk);
                } else {
                    auto link = std::make_unique<Impl::Link>();
                    link->desk = desk;
                    link->server = server;
                    d.links.push_back(std::move(link));
                    std::lock_guard lock(d.mutex);
                    ++d.traffic.connections;
                }
            }
        }
    }
}

// ------------------------------------------------------------------ the floor's connection

Connection::Connection(const std::string &conninfo)
    : m_conn(PQconnectdb(conninfo.c_str()))
{
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const std::string error = PQerrorMessage(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw std::runtime_error("cannot connect to the server: " + error);
    }
}

Connection::~Connection()
{
    PQfinish(m_conn);
}

void Connection::execute(const std::string &sql, bool strict)
{
    // The error text is copied before PQclear, because it lives inside the result.
    PGresult *r = PQexec(m_conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (strict && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("statement failed: " + error + " in " + sql.substr(0, 200));
}

std::vector<std::string> Connection::column(const std::string &sql)
{
    PGresult *r = PQexec(m_conn, sql.c_str());
    std::vector<std::string> out;
    // A failed statement, or one that returns no rows, gives an empty vector.
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(r); ++i)
            out.emplace_back(PQgetvalue(r, i, 0));
    }
    PQclear(r);
    return out;
}

size_t Connection::replay(const std::vector<std::string> &statements)
{
    size_t rows = 0;
    for (const std::string &sql : statements) {
        // Matching uses only the lower-cased first 40 characters.
        const std::string head = lower(sql.substr(0, 40));
        const auto startsWith = [&head](const char *word) { return head.rfind(word, 0) == 0; };
        // The session's set-up: the floor's connection is set up once, as a kept connection is.
        if (startsWith("select version()") || startsWith("select '\\") || startsWith("show ") ||
            (startsWith("set ") && !startsWith("set transaction")))
            continue;
        if (startsWith("deallocate"))
            continue;
        if (startsWith("prepare ")) {
            // For "PREPARE s1 AS SELECT ...", the name is taken between character 8 and the next
            // space: s1. It is lower-cased from head.
            const std::string name = head.substr(8, head.find(' ', 8) - 8);
            if (std::find(m_prepared.begin(), m_prepared.end(), name) != m_prepared.end())
                continue;
            m_prepared.push_back(name);
        }
        // A commit is run as ROLLBACK, so a replayed write is undone and later runs see the same
        // data.
        PGresult *r = PQexec(m_conn, startsWith("commit") ? "ROLLBACK" : sql.c_str());
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            const int n = PQntuples(r), columns = PQnfields(r);
            size_t bytes = 0;
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < columns; ++c)
                    bytes += size_t(PQgetlength(r, i, c)) + (PQgetvalue(r, i, c)[0] != 0);
            }
            rows = size_t(n) + (bytes == size_t(-1));
        }
        PQclear(r);
    }
    // If a statement left a transaction open or failed, it is rolled back, so the next replay
    // starts idle.
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        PQclear(PQexec(m_conn, "ROLLBACK"));
    return rows;
}

// ------------------------------------------------------------------ set-up

void makeDatabase(const Server &server, const std::string &database, const std::string &schemaFile,
                  const std::string &copyTool, const std::string &file, const std::string &workDir)
{
    {
        Connection admin(server.conninfo("postgres"));
        admin.execute("drop database if exists " + database);
        // Template0 is the template that accepts an encoding and C collation different from the
        // server's defaults.
        admin.execute("create database " + database + " encoding 'UTF8' lc_collate 'C' lc_ctype 'C' template template0");
    }
    {
        std::ifstream in(schemaFile);
        std::stringstream schema;
        schema << in.rdbuf();
        if (schema.str().empty())
            throw std::runtime_error("cannot read " + schemaFile);
        Connection c(server.conninfo(database));
        // The whole schema goes in one PQexec; PostgreSQL runs a multi-statement text in order.
        c.execute(schema.str());
    }
    const std::string conf = workDir + "/copy-" + database + ".conf";
    {
        std::ofstream out(conf, std::ios::trunc);
        out << "[database]\nhost=" << server.host << "\nport=" << server.port << "\ndbname=" << database << "\n";
        if (!server.user.empty())
            out << "user=" << server.user << "\n";
    }
    // Paths are wrapped in single quotes for the shell. A nonzero exit throws with the command
    // line.
    const std::string command = "'" + copyTool + "' --conf '" + conf + "' '" + file + "' >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the copy tool failed: " + command);
    Connection c(server.conninfo(database));
    // Analyze gathers planner statistics on the freshly copied data before any timing.
    c.execute("analyze");
}

std::string confText(int relayPort, const std::string &database, const std::string &user)
{
    std::string s = "[database]\nhost=127.0.0.1\nport=" + std::to_string(relayPort) + "\ndbname=" + database + "\n";
    if (!user.empty())
        s += "user=" + user + "\n";
    return s;
}

} // namespace ServerBench
