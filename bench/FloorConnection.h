#pragma once
// One connection of the floor to a database file: opened read-write without creating the file,
// closed on scope exit. Shared by every floor, so that each one opens the file the same way.
#include <string>
#include <vector>

struct sqlite3;

namespace Floor {

class Connection {
public:
    explicit Connection(const std::string &path); // throws when the file cannot be opened
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const { return m_db; }
    // Runs a statement that gives no rows; gives the rows changed, or -1 on failure.
    int execute(const std::u16string &sql);
    // Runs UTF-8 statements that give no rows; false on failure.
    bool execute(const std::string &sql);
    // Every row of a query as UTF-8 texts (a NULL as an empty text).
    std::vector<std::vector<std::string>> rows(const std::string &sql);

private:
    sqlite3 *m_db = nullptr;
};

// A text for a literal between single quotes: each quote doubled.
std::string quote(const std::string &v);
std::u16string quote(const std::u16string &v);

} // namespace Floor
