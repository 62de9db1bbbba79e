#include "lists/SafeWrite.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#ifdef Q_OS_WIN
#include <QRandomGenerator>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace SafeWrite {

namespace {

QString g_databaseFile; // see limitToReadersOf

#ifdef Q_OS_WIN
// Windows names files in UTF-16 and has no mkstemp, fsync or replacing rename: its own calls.
const wchar_t *wide(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

// The error number the Windows error of the last call stands for.
int lastError()
{
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}
#endif

// Creates a new file of its own from the name's pattern (ending in XXXXXX, replaced); gives its
// descriptor and its name, or -1 with errno set.
int createUnique(QString *path)
{
#ifdef Q_OS_WIN
    const QString pattern = path->chopped(6);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = pattern + QString::number(QRandomGenerator::global()->generate() % 1000000u).rightJustified(6, u'0');
        const int fd = _wopen(wide(*path), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
#else
    QByteArray name = QFile::encodeName(*path);
    const int fd = ::mkstemp(name.data());
    *path = QFile::decodeName(name);
    if (fd >= 0) {
        // Readable by others as any new file of the user would be (mkstemp makes it private), but
        // by nobody who may not read the database file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_t mode = 0666 & ~mask;
        struct stat database {};
        if (!g_databaseFile.isEmpty() && ::stat(QFile::encodeName(g_databaseFile).constData(), &database) == 0)
            mode &= (database.st_mode & 0066) | 0600;
        ::fchmod(fd, mode);
    }
    return fd;
#endif
}

// Puts what was written on the disk.
int syncToDisk(int fd)
{
#ifdef Q_OS_WIN
    return _commit(fd);
#else
    return ::fsync(fd);
#endif
}

// Renames from over to, replacing it; errno set on failure.
bool replace(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = lastError();
    return false;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

void removeFile(const QString &path)
{
#ifdef Q_OS_WIN
    _wunlink(wide(path));
#else
    ::unlink(QFile::encodeName(path).constData());
#endif
}

} // namespace

QString causeOf(int e)
{
    switch (e) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入该位置的权限");
    case EROFS:
        return QStringLiteral("该位置只能读取,不能写入");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("磁盘空间不足");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("已有同名的文件夹");
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return QStringLiteral("文件正被其他程序使用");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    default:
        return QString::fromLocal8Bit(std::strerror(e));
    }
}

void limitToReadersOf(const QString &databaseFile)
{
    g_databaseFile = databaseFile;
}

QString readersLimitedTo()
{
    return g_databaseFile;
}

TemporaryBeside::TemporaryBeside(const QString &target)
    : m_target(target)
{
}

TemporaryBeside::~TemporaryBeside()
{
    if (!m_committed)
        discard();
}

bool TemporaryBeside::create(QString *cause)
{
    const QFileInfo info(m_target);
    if (info.isDir()) {
        *cause = causeOf(EISDIR);
        return false;
    }
    // A hidden name in the same folder, so that the rename stays on one file system.
    QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX");
    m_fd = createUnique(&name);
    if (m_fd < 0) {
        *cause = causeOf(errno);
        return false;
    }
    m_path = name;
    return true;
}

bool TemporaryBeside::write(const QByteArray &bytes, QString *cause)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *cause = causeOf(errno);
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool TemporaryBeside::commit(QString *cause)
{
    // The descriptor stays open while another writer fills the file through its path; its
    // fsync puts that content on the disk too, as it is the same file.
    if (syncToDisk(m_fd) != 0) {
        *cause = causeOf(errno);
        return false;
    }
    if (::close(m_fd) != 0) {
        m_fd = -1;
        *cause = causeOf(errno);
        return false;
    }
    m_fd = -1;
    if (!replace(m_path, m_target)) {
        *cause = causeOf(errno);
        return false;
    }
    m_committed = true;
    return true;
}

void TemporaryBeside::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.isEmpty())
        removeFile(m_path);
}

bool writeFile(const QString &target, const QByteArray &bytes, QString *cause)
{
    TemporaryBeside file(target);
    return file.create(cause) && file.write(bytes, cause) && file.commit(cause);
}

} // namespace SafeWrite
