#pragma once
// What became of a statement, a transaction or a whole action: done, or why not.
//
// The cause is what the user's message is chosen by; the driver's own text stays in detail, for
// the log (category sorvane.data), and is never shown in a message box.
#include <QString>
#include <utility>

enum class Cause {
    None,              // done
    DuplicateKey,      // a row with the same key is already stored
    Busy,              // another desk held the lock for longer than the busy timeout
    FileMissing,       // the database file is not there or cannot be opened
    ReadOnly,          // the file (or its folder) may be read but not written
    WrongForm,         // a table of the file lacks a column, or a value is of the wrong kind
    ServerUnreachable, // the server of Sorvane.conf cannot be reached, or the file is unusable
    Damaged,           // the file is not a database, or a page of it is damaged
    NotStored,         // the statement ran but changed no row where one had to change
    NoSuchRow,         // the row the action names is not stored (no such room, no such resident)
    Occupied,          // the room still has residents
    OutcomeUnknown,    // the link to the server broke before it answered a write's commit: the
                       // change may be stored or not, and only a look at the data tells
    NotPermitted,      // the account's role may not do this (or an account must sign in first)
    LoginRefused,      // no such account, or the wrong password
    LoginWait,         // too many wrong tries: count = the seconds still to wait
    Other,             // anything else the database refused
};

struct Outcome {
    bool ok = false;
    int rowsChanged = 0;
    Cause cause = Cause::Other;
    QString detail; // the driver's text; for the log only
    qint64 count = 0; // a number the refusal names (the residents of an occupied room)

    static Outcome success(int rowsChanged = 0) { return {true, rowsChanged, Cause::None, QString(), 0}; }
    static Outcome failure(Cause cause, QString detail = QString())
    {
        return {false, 0, cause, std::move(detail), 0};
    }
};

// A read's rows (or any value) together with what became of the read. A read that failed part of
// the way keeps what it got, but outcome says it failed, so nobody takes it for the whole.
template <typename T>
struct Result {
    Outcome outcome = Outcome::success();
    T value{};
    bool ok() const { return outcome.ok; }
};
