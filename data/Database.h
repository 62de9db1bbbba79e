#pragma once
// The database connection each window carries, and the record sets its queries give.
//
// A handler opens the connection, runs its statements, reads what it needs and closes the
// connection again before it returns. Opening an open connection keeps it open and usable;
// closing a closed one does nothing. The file is never created: a missing file stays missing
// and every statement on it fails.
//
// When a Sorvane.conf stands beside the database file, the connection goes to the PostgreSQL
// server that file names instead (see ServerSettings.h), with the same statements and the same
// behaviour. A server that cannot be reached, or a settings file that cannot be used, fails every
// statement as a missing file does; the connection then tells the user once which server it could
// not reach, until a later open succeeds again.
#include "data/Actor.h"
#include "data/Convert.h"
#include "data/Outcome.h"
#include "data/PackedRows.h"
#include "data/Statements.h"

#include <QObject>
#include <QSqlRecord>
#include <QSqlDatabase>
#include <QLoggingCategory>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <stdexcept>
#include <utility>
#include <vector>

class QSqlQuery;
struct sqlite3_stmt;
class QSqlError;
struct ServerSettings;

// Where every database failure is written: the statement's kind (never its values) and the
// driver's own text, so that support can see why an action failed.
Q_DECLARE_LOGGING_CATEGORY(lcData)

// Thrown by a read when the file does not have the form the program expects: a column that is
// not there, or a value of the wrong kind (text where a count belongs). The handler that meets
// it stops, changes nothing, and says so.
class SchemaMismatch : public std::runtime_error {
public:
    explicit SchemaMismatch(const QString &what);
    QString detail;
};

// The rows of one query. A new record set stands on its first row. A record set that could not
// be made ("none") is always at its end, so walking it reads nothing and reading it gives the
// empty text or 0. A walk that the database breaks off (a damaged page, a lock) also ends it;
// status() then says why, so that a short list is never taken for the whole.
class RecordSet {
public:
    RecordSet();
    ~RecordSet();
    RecordSet(RecordSet &&) noexcept;
    RecordSet &operator=(RecordSet &&) noexcept;

    bool isNone() const;
    // Success while the rows come as they should; the failure that made the record set "none" or
    // broke its walk off.
    const Outcome &status() const { return m_status; }
    void moveFirst();
    bool isEnd() const;
    void moveNext();

    // A text column of the current row; a column without a value reads as the empty text.
    QString text(const QString &column) const;
    // A numeric column as the database delivered it (any integer or floating kind).
    Convert::Number number(const QString &column) const;
    // A numeric column as a 32-bit whole number; a fraction is cut toward zero.
    qint32 integer(const QString &column) const;
    // Any value as text; used for the counts.
    QString anyAsText(const QString &column) const;

    void close();

private:
    friend class Database;
    RecordSet(std::unique_ptr<QSqlQuery> q, std::weak_ptr<int> connection);
    explicit RecordSet(Outcome failure);
    int columnIndex(const QString &column) const;
    bool live() const;
    void step(); // to the next row, noting a walk the database breaks off
    Outcome m_status = Outcome::success();
    std::unique_ptr<QSqlQuery> m_query;
    QSqlRecord m_columns; // the result's column names, read once
    std::weak_ptr<int> m_connection; // expires when the connection closes
    // The column names asked for so far and where they stand: a walk asks for the same few
    // columns on every row, and finding a name among the columns (a comparison without regard
    // to case, letter by letter) costs more than reading its value.
    mutable std::vector<std::pair<QString, int>> m_found;
};

// One row as Database::readRows hands it over: the wanted columns by their place in the list
// of names given. Valid only during the call it is handed to.
class RowCells {
public:
    // A text column; a column without a value is the empty text. A value that is not text ends
    // the walk with Cause::WrongForm.
    QStringView text(int column) const;
    // A numeric column as the database delivered it (any integer or floating kind); a column
    // without a value is 0. A value that is not a number ends the walk with Cause::WrongForm.
    Convert::Number number(int column) const;

private:
    friend class Database;
    RowCells(void *statement, const std::vector<int> *at, const QStringList &names);
    RowCells(const RecordSet &record, const QStringList &names);
    void *m_statement = nullptr;         // on the file: the statement standing on the row
    const std::vector<int> *m_at = nullptr; // the statement's column of each wanted column
    const RecordSet *m_record = nullptr; // on the server
    const QStringList &m_names;
    mutable std::vector<QString> m_held; // on the server: the texts handed out for this row
};

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    using Outcome = ::Outcome;

    // Opens the file at path for reading and writing, never creating it, or the server named by
    // the Sorvane.conf beside it. Opening an open connection keeps it as it is. The result is
    // given, though most handlers ignore it.
    bool open(const QString &path);
    bool isOpen() const;
    // Whether the open connection (or the last attempt to open) is on a server.
    bool onServer() const { return m_onServer; }
    // Whether big reads and repeated writes of this open file go through SQLite's own handle
    // (its functions found in the library the driver loaded); otherwise, and on a server, they go
    // through the driver, with the same cells but more slowly.
    bool readsFileDirectly() const { return fileHandle() != nullptr; }
    // The statements this connection takes: the file's, or the server's once open on one.
    Sql::Dialect dialect() const { return m_onServer ? Sql::Dialect::Server : Sql::Dialect::File; }
    // Runs a query; a record set on its first row, or none when the statement cannot run.
    RecordSet query(const QString &sql);
    // Runs a statement that writes and gives rows (a whole write in one statement on a server).
    // When the link is lost while it runs, the server may have stored it all the same: the
    // failure's cause is then Cause::OutcomeUnknown, as for a commit whose answer never came.
    RecordSet queryWriting(const QString &sql);
    // Runs an insert, update or delete.
    Outcome execute(const QString &sql);
    // Runs an insert, update or delete whose values stand apart from its text, one "?" mark each,
    // in order. The statement is prepared once and kept until the connection closes, so a
    // transaction that writes thousands of rows parses it once instead of once per row; the
    // values never become part of the text, so none needs quoting. A text without a value
    // (a null QString) is stored as the empty text.
    Outcome execute(const QString &sql, const QVariantList &values);
    // Runs a query and hands every row to row, in order. A value of the wrong form (thrown by the
    // record set's readers) ends the walk with Cause::WrongForm; a failed query or a walk the
    // database breaks off gives its cause.
    Outcome each(const QString &sql, const std::function<void(const RecordSet &)> &row);
    // Runs a query and packs the named columns of every row, as texts in that order, into rows:
    // the same cells as reading each row's text() of those columns, without a string per cell.
    // A column without a value is the empty text; a missing column or a value that is not text
    // ends the walk with Cause::WrongForm. Nothing stays open when it returns. On the file the
    // texts are read through SQLite's own handle in the file's encoding; on the server through
    // the record set.
    Outcome readTexts(const QString &sql, const QStringList &columns, PackedRows &rows);
    // Runs a query and hands every row to row, its named columns in that order (see RowCells),
    // without a string or a QVariant per cell on the file. A missing column, or a value of the
    // wrong form read through the row, ends the walk with Cause::WrongForm. Nothing stays open
    // when it returns.
    Outcome readRows(const QString &sql, const QStringList &columns, const std::function<void(const RowCells &)> &row);

    // Writes a consistent copy of the open file into a new file at absolutePath: every page,
    // read in one read transaction of the file, so another desk's write is in it whole or not at
    // all. Inside a write transaction of this connection the copy is made under its lock, so no
    // other desk's write can come between the copy and what the transaction does next. On the
    // file only; a file at absolutePath is replaced.
    Outcome copyFileTo(const QString &absolutePath);

    // A write transaction that holds the write lock from its start, so that a read inside it
    // and the write that follows cannot interleave with another desk's. On a server no other
    // desk's write transaction or change of a room can run until it ends; reads go on.
    bool beginWrite();
    // A read transaction: the reads inside it, until commit or rollback, see the data as one
    // moment left it, whatever other desks write meanwhile (on the file their commits wait for
    // its end; on a server it reads a snapshot).
    bool beginRead();
    bool commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // How many write transactions this connection has committed since it was made (a write of
    // one statement outside a transaction, queryWriting, counts as one). A commit on the server
    // whose answer never came counts too: it may have been stored. The lists on screen are read
    // again when it moves.
    quint64 writesCommitted() const { return m_writesCommitted; }

    // Ends any transaction (rolled back), releases every record set, closes the file. On a
    // server the link itself is kept for the next open of any connection of the thread (a
    // window's own too), which then pays no connection set-up: it is checked first (a server
    // that restarted or a link that broke meanwhile is connected anew), and used only by an open
    // with the same settings.
    void close();
    // Closes the link to the server too (close() keeps it); on the file the same as close().
    void disconnect();

    // Who works on this connection: the account signed in on it (setActor), else the one signed
    // in to the program (setSignedIn), else nobody. The core's writes check its role.
    Actor actor() const;
    void setActor(const Actor &actor);
    static void setSignedIn(const Actor &actor);
    static Actor signedIn();

    // On a server: whether the stay history's table has been seen on this link (a table is never
    // dropped while desks work), so that it is not asked again on every action.
    bool historyTableSeen() const { return m_historyTableSeen; }
    void noteHistoryTable() { m_historyTableSeen = m_onServer; }

    QString lastError() const { return m_lastError; }
    // Whether the last failure was the server refusing a transaction because of another desk's at
    // the same moment (a serialization failure or a deadlock): the same transaction run again
    // may go through.
    bool lastFailureWasConflict() const { return m_lastConflict; }
    // The failure of the last open, statement, begin or commit that failed, with its cause.
    Outcome lastFailure() const { return Outcome::failure(m_lastCause, m_lastError); }

    // The cause of a driver error on a file or a server connection.
    static Cause causeOf(const QSqlError &error, bool onServer);

    // How long a statement waits for another desk's write lock before it fails.
    static void setBusyTimeoutMs(int ms);
    static int busyTimeoutMs();

    // On a server: how long the server works on one statement before it ends it itself (its
    // statement_timeout, set by the program when it connects).
    static void setStatementTimeoutMs(int ms);
    static int statementTimeoutMs();
    // How long the program waits for the server's reply to one statement, or to a begin, commit
    // or rollback, before it cuts the link: half as long again as the statement limit, so that a
    // server that is alive answers with its own error first. A link cut this way fails the
    // statement, closes the connection and names the server to the user.
    static int replyBoundMs();

signals:
    // The server named in the settings cannot be used; raised once until a later open succeeds.
    // The window that owns the connection tells the user.
    void connectionProblem(const QString &text);

private:
    QString m_name;
    QString m_lastError;
    Cause m_lastCause = Cause::Other;
    bool m_lastConflict = false;
    // Notes a failure of the statement (or step) of the given kind: cause, text, and the log.
    void fail(const QString &kind, const QSqlError &error);
    void fail(const QString &kind, Cause cause, const QString &text);
    bool m_inTransaction = false;
    bool m_writing = false;
    quint64 m_writesCommitted = 0; // the open transaction is a write
    bool m_onServer = false;
    bool m_problemShown = false; // the user has been told that the server cannot be reached
    bool m_inUse = false;        // opened for an action (on a server the link outlasts it)
    QString m_linkKey;           // on a server: the settings the kept link was made with
    bool m_historyTableSeen = false;
    std::optional<Actor> m_actor;
    // Whether the driver's connection is open.
    bool linkOpen() const;
    // Takes up a link to the server of these settings kept by an earlier action of this thread.
    bool adoptKeptLink(const ServerSettings &settings);
    QString m_serverText;        // the server as named to the user
    bool begin(bool write);
    bool openFile(const QString &path);
    bool openServer(const ServerSettings &settings);
    void tellProblemOnce(const QString &text);
    static QString unreachableText(const QString &serverText);
    // The wait bound for the next exchange: none on the file.
    int serverBoundMs() const;
    // After a failed statement: when the link to the server is broken, closes the connection,
    // tells the user which server was lost, and says true.
    bool lostServer();
    QSqlDatabase connectionFor(const QString &driver);
    std::shared_ptr<int> m_openToken; // held while open; record sets watch it
    // The statements run with values apart, prepared on this connection; released before it
    // closes, so that nothing stays open on the file after a handler.
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
    // On the file the same statements are kept as SQLite's own (sqlite3_stmt *), bound and run
    // through its handle: the driver's binding costs more than running an insert.
    std::unordered_map<QString, sqlite3_stmt *> m_fileStatements;
    Outcome executeOnFile(void *sqlite, const QString &sql, const QVariantList &values);
    // SQLite's own handle of the open file (a sqlite3 *); none on the server.
    void *fileHandle() const;
    // Notes a failure of SQLite's own calls as the driver would have reported it.
    Outcome failOnFile(void *sqlite, const QString &kind, int code, const char *driverText);
    QSqlDatabase handle() const;
    Outcome readRowsFromFile(void *sqlite, const QString &sql, const QStringList &columns,
                             const std::function<void(const RowCells &)> &row);
};
