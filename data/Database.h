#pragma once
// The database connection each window carries, and the record sets its queries give.
//
// A handler opens the connection, runs its statements, reads what it needs and closes the
// connection again before it returns. Opening an open connection keeps it open and usable;
// closing a closed one does nothing. The file is never created: a missing file stays missing
// and every statement on it fails.
#include "data/Convert.h"

#include <QObject>
#include <QSqlRecord>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class QSqlQuery;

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
// empty text or 0.
class RecordSet {
public:
    RecordSet();
    ~RecordSet();
    RecordSet(RecordSet &&) noexcept;
    RecordSet &operator=(RecordSet &&) noexcept;

    bool isNone() const;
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
    int columnIndex(const QString &column) const;
    bool live() const;
    std::unique_ptr<QSqlQuery> m_query;
    QSqlRecord m_columns; // the result's column names, read once
    std::weak_ptr<int> m_connection; // expires when the connection closes
    // The column names asked for so far and where they stand: a walk asks for the same few
    // columns on every row, and finding a name among the columns (a comparison without regard
    // to case, letter by letter) costs more than reading its value.
    mutable std::vector<std::pair<QString, int>> m_found;
};

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    struct Outcome {
        bool ok = false;
        int rowsChanged = 0;
    };

    // Opens the file at path for reading and writing, never creating it. Opening an open
    // connection keeps it as it is. The result is given, though most handlers ignore it.
    bool open(const QString &path);
    bool isOpen() const;
    // Runs a query; a record set on its first row, or none when the statement cannot run.
    RecordSet query(const QString &sql);
    // Runs an insert, update or delete.
    Outcome execute(const QString &sql);

    // A write transaction that holds the write lock from its start, so that a read inside it
    // and the write that follows cannot interleave with another desk's.
    bool beginWrite();
    bool commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Ends any transaction (rolled back), releases every record set, closes the file.
    void close();

    QString lastError() const { return m_lastError; }

    // How long a statement waits for another desk's write lock before it fails.
    static void setBusyTimeoutMs(int ms);
    static int busyTimeoutMs();

private:
    QString m_name;
    QString m_lastError;
    bool m_inTransaction = false;
    std::shared_ptr<int> m_openToken; // held while open; record sets watch it
    QSqlDatabase handle() const;
};
