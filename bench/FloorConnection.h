#pragma once
// One connection of the floor to a database file: opened read-write without creating the file,
// closed on scope exit. Shared by every floor, so that each one opens the file the same way.
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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

// One prepared statement, finalized on scope exit. A statement that cannot be prepared gives no
// rows and runs as a failure.
class Statement {
public:
    Statement(sqlite3 *db, std::u16string_view sql);
    Statement(Connection &c, std::u16string_view sql)
        : Statement(c.handle(), sql)
    {
    }
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt *get() const { return m_stmt; }
    // The next row; false at the end or on failure.
    bool step();
    // Runs a statement that gives no rows: the rows it changed, or -1 on failure.
    int run();
    // Binds a text parameter (1-based); the text must outlive the statement's steps.
    void bind(int i, std::u16string_view text);
    int columns() const;
    // The column of that name: find gives -1 when there is none, column throws.
    int find(const char *name) const;
    int column(const char *name) const;
    std::u16string_view name(int i) const;
    // The cell in the file's own encoding: no conversion on a UTF-16 file.
    std::u16string_view view(int i) const;
    bool isNull(int i) const;
    bool isInteger(int i) const;
    long long integer(int i) const;
    double real(int i) const;
    // A count as the program takes it: a whole number, or a fraction cut toward zero.
    long long whole(int i) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// A text for a literal between single quotes: each quote doubled.
std::string quote(const std::string &v);
std::u16string quote(const std::u16string &v);

} // namespace Floor
