#pragma once
// One write transaction on an open connection, rolled back unless it was committed, also when a
// read inside it throws.
#include "data/Database.h"

class WriteTransaction {
public:
    explicit WriteTransaction(Database &db)
        : m_db(db)
        , m_started(db.beginWrite())
    {
    }
    ~WriteTransaction()
    {
        if (m_started && !m_committed)
            m_db.rollback();
    }
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    bool started() const { return m_started; }
    bool commit()
    {
        m_committed = m_db.commit();
        return m_committed;
    }

private:
    Database &m_db;
    bool m_started;
    bool m_committed = false;
};
