#include "core/system/OwnerOnly.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnly {

bool create(const QString &file, QString *why)
{
    // O_EXCL: a file left by someone else is never taken over with its wider mode.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The umask can only narrow 0600; fchmod makes sure of it all the same.
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

bool restrict(const QString &file)
{
    return ::chmod(QFile::encodeName(file).constData(), 0600) == 0;
}

bool copyMode(const QString &like, const QString &file)
{
    struct stat st {};
    mode_t mode = 0600;
    if (::stat(QFile::encodeName(like).constData(), &st) == 0)
        mode = st.st_mode & 07777;
    return ::chmod(QFile::encodeName(file).constData(), mode) == 0;
}

} // namespace OwnerOnly
