#pragma once
// Writing a file so that a failure or a cancel never leaves a half-written file: the content
// goes into a temporary file in the target's own folder, which is renamed over the target only
// once it is complete and on the disk. Until then the target (new or old) is untouched.
#include <QByteArray>
#include <QString>

namespace SafeWrite {

// Why a file could not be written, in the user's words, for a system error number.
QString causeOf(int errorNumber);

// The files this process writes hold the school's data (students' names, numbers and phones):
// nobody may read them who may not read the database file. Once this names that file, a new
// file gets at most its read permissions (its owner may always read and write it). Empty: the
// user's usual permissions.
void limitToReadersOf(const QString &databaseFile);
QString readersLimitedTo();

class TemporaryBeside {
public:
    explicit TemporaryBeside(const QString &target);
    ~TemporaryBeside(); // removes the temporary file unless it was committed
    TemporaryBeside(const TemporaryBeside &) = delete;
    TemporaryBeside &operator=(const TemporaryBeside &) = delete;

    // Creates the empty temporary file; on failure gives false and the cause.
    bool create(QString *cause);
    QString path() const { return m_path; }
    // Appends bytes to the temporary file (created by create()).
    bool write(const QByteArray &bytes, QString *cause);
    // Puts the temporary file's content on the disk and renames it over the target.
    bool commit(QString *cause);
    // Removes the temporary file now.
    void discard();

private:
    QString m_target;
    QString m_path;
    int m_fd = -1;
    bool m_committed = false;
};

// The whole file at once.
bool writeFile(const QString &target, const QByteArray &bytes, QString *cause);

} // namespace SafeWrite
