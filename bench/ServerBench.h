#pragma once
// The benchmark on a PostgreSQL server: a relay on the loopback address between the program and
// the server that holds every packet a set time each way (an office network; no netem needed)
// and counts the round trips an action makes, and the floor's own connection, which runs the
// statements the program sent through the client library directly.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct pg_conn PGconn;

namespace ServerBench {

// Where the server is: a host name or the folder of its socket, a port and a login.
struct Server {
    std::string host;
    int port = 5432;
    std::string user;
    // A client library connection string for one database on it.
    std::string conninfo(const std::string &database) const;
};

// What passed through the relay between mark() and take().
struct Traffic {
    int roundTrips = 0;  // turns of the desk: bytes sent after an answer came back (or first)
    int connections = 0; // connections opened
    std::vector<std::string> statements; // the texts of the simple queries and parses the desk sent
};

class Relay {
public:
    explicit Relay(Server upstream);
    ~Relay();
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;
    int port() const { return m_port; }
    // Every packet is held this long in each direction from now on.
    void setDelayMs(double ms) { m_delayUs.store(static_cast<long long>(ms * 1000)); }
    void mark();
    Traffic take();

private:
    struct Impl;
    void run();
    Server m_upstream;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<long long> m_delayUs{0};
    std::atomic<bool> m_stop{false};
    std::unique_ptr<Impl> m_impl;
    std::thread m_thread;
};

// One client library connection, kept for the floor's runs.
class Connection {
public:
    explicit Connection(const std::string &conninfo); // throws when it cannot connect
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    // Runs one statement; throws on failure when strict.
    void execute(const std::string &sql, bool strict = true);
    // The first column of every row.
    std::vector<std::string> column(const std::string &sql);
    // Runs the statements an action sent, as the program sent them but on this one connection:
    // a statement prepared here once stays prepared (its preparation and release are skipped
    // afterwards), and a commit becomes a rollback so that a write leaves nothing behind. Gives
    // the cells of the rows of the last statement that gave rows, as texts.
    size_t replay(const std::vector<std::string> &statements);

private:
    PGconn *m_conn = nullptr;
    std::vector<std::string> m_prepared;
};

// A new database of that name on the server (an old one of that name dropped first), with the
// program's tables from the schema file, filled from the database file by the copy tool.
void makeDatabase(const Server &server, const std::string &database, const std::string &schemaFile,
                  const std::string &copyTool, const std::string &file, const std::string &workDir);

// A Sorvane.conf naming that database through the relay.
std::string confText(int relayPort, const std::string &database, const std::string &user);

} // namespace ServerBench
