#pragma once
// A write transaction for one action: the write lock is taken when it begins, and it is rolled
// back unless committed, also when a read inside it throws. Core-internal.
#include "data/Database.h"

// A write that the database accepted but that changed another number of rows than the one it
// was meant for (a trigger of a foreign file may swallow an insert) has not done its work.
inline Outcome changedOneRow(const Outcome &written)
{
    if (written.ok && written.rowsChanged != 1)
        return Outcome::failure(Cause::NotStored, QStringLiteral("the statement changed %1 rows").arg(written.rowsChanged));
    return written;
}

// A write of a row that another desk may have removed meanwhile: no row changed is right when
// the row is gone, and a failure while it is still there. stillThere() gives a Result<bool>.
template <typename StillThere>
Outcome changedUnlessGone(const Outcome &written, StillThere &&stillThere)
{
    if (!written.ok || written.rowsChanged > 0)
        return written;
    const auto there = stillThere();
    if (!there.ok())
        return there.outcome;
    return there.value ? Outcome::failure(Cause::NotStored, QStringLiteral("the statement changed no row")) : written;
}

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
    // Why it could not begin (the lock not had, the file read-only, no connection).
    Outcome beginFailure() const { return m_db.lastFailure(); }
    Outcome commit()
    {
        m_committed = m_db.commit();
        return m_committed ? Outcome::success() : m_db.lastFailure();
    }

private:
    Database &m_db;
    bool m_started;
    bool m_committed = false;
};

// Runs body (giving an Outcome) inside one read transaction: every read of it sees the data as
// one moment left it. Inside a transaction already open (a write's), it runs inside that one,
// which does the same. A value of the wrong form read inside it gives WrongForm.
template <typename Body>
Outcome inReadTransaction(Database &db, Body &&body)
{
    if (db.inTransaction())
        return body();
    try {
        if (!db.beginRead())
            return db.lastFailure();
        Outcome done = body();
        if (!done.ok) {
            db.rollback();
            return done;
        }
        return db.commit() ? done : db.lastFailure();
    } catch (const SchemaMismatch &mismatch) {
        db.rollback();
        return Outcome::failure(Cause::WrongForm, mismatch.detail);
    }
}

template <typename Attempt>
Outcome retriedOnConflict(Database &db, Attempt &&attempt);

// Runs body (giving an Outcome) inside one write transaction and commits when it succeeds. A
// failure of the body, or a value of the wrong form read inside it, rolls everything back. A
// transaction the server refuses for a conflict with another desk's is run again (see
// retriedOnConflict), so body may run more than once.
template <typename Body>
Outcome inWriteTransaction(Database &db, Body &&body)
{
    return retriedOnConflict(db, [&db, &body] {
        try {
            WriteTransaction tx(db);
            if (!tx.started())
                return tx.beginFailure();
            Outcome done = body();
            if (!done.ok)
                return done;
            const Outcome committed = tx.commit();
            return committed.ok ? done : committed;
        } catch (const SchemaMismatch &mismatch) {
            return Outcome::failure(Cause::WrongForm, mismatch.detail);
        }
    });
}

// How often a write the server refused for a conflict with another desk's (a serialization
// failure or a deadlock) is run again before the desk is told that the database is busy.
inline constexpr int kConflictRetries = 3;

// Runs a whole write (attempt gives its Outcome) and runs it again, at most kConflictRetries
// times, while the server refuses it for a conflict with another desk's write; nothing of a
// refused attempt is stored. Then a conflict is told as Cause::Busy.
template <typename Attempt>
Outcome retriedOnConflict(Database &db, Attempt &&attempt)
{
    for (int retries = 0;; ++retries) {
        Outcome done = attempt();
        if (done.ok || !db.lastFailureWasConflict() || retries == kConflictRetries)
            return done;
    }
}
