#include "lists/SafeWrite.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeWrite {

QString causeOf(int e)
{
    switch (e) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入该位置的权限");
    case EROFS:
        return QStringLiteral("该位置只能读取,不能写入");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("已有同名的文件夹");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被其他程序使用");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    default:
        return QString::fromLocal8Bit(std::strerror(e));
    }
}

namespace {
QString g_databaseFile;
} // namespace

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
    QByteArray name = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    m_fd = ::mkstemp(name.data());
    if (m_fd < 0) {
        *cause = causeOf(errno);
        return false;
    }
    m_path = QFile::decodeName(name);
    // Readable by others as any new file of the user would be (mkstemp makes it private), but
    // by nobody who may not read the database file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat database {};
    if (!g_databaseFile.isEmpty() && ::stat(QFile::encodeName(g_databaseFile).constData(), &database) == 0)
        mode &= (database.st_mode & 0066) | 0600;
    ::fchmod(m_fd, mode);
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
    if (::fsync(m_fd) != 0) {
        *cause = causeOf(errno);
        return false;
    }
    if (::close(m_fd) != 0) {
        m_fd = -1;
        *cause = causeOf(errno);
        return false;
    }
    m_fd = -1;
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0) {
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
        ::unlink(QFile::encodeName(m_path).constData());
}

bool writeFile(const QString &target, const QByteArray &bytes, QString *cause)
{
    TemporaryBeside file(target);
    return file.create(cause) && file.write(bytes, cause) && file.commit(cause);
}

} // namespace SafeWrite
