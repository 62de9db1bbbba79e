#pragma once
// What every action that changes counts shares: one write transaction, rolled back unless it was
// committed (also when a read inside it throws), and the move of one room's count.
#include <QString>

class Database;

class WriteTransaction {
public:
    explicit WriteTransaction(Database &db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;
    bool started() const { return m_started; }
    bool commit();

private:
    Database &m_db;
    bool m_started;
    bool m_committed = false;
};

// Moves one room's count by delta, inside a write transaction. A room that is not there changes
// nothing and counts as done; false: a statement failed.
bool adjustOccupancy(Database &db, const QString &roomNo, int delta);
