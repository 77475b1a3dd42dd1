#include "safefile.h"

#include "dictionary/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* data, qsizetype size) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

mode_t newFileMode() {
    // The process mask is read by setting it: nothing else in the program creates files
    // between the two calls that would mind.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool writeFileSafely(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return false;
    QString target = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(target);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty()) target = resolved;
    }
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old;
    const bool replacing = ::stat(targetName.constData(), &old) == 0;
    // Only a file is replaced: a folder, pipe or device under the name stays what it is.
    if (replacing && !S_ISREG(old.st_mode)) return false;

    const QFileInfo targetInfo(target);
    QByteArray temp = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") +
                                        targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    if (replacing) {
        // The file keeps its owner where the process may give it, and its permissions.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        }
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    } else {
        ok = ::fchmod(fd, newFileMode()) == 0;
    }
    ok = ok && writeAll(fd, bytes.constData(), bytes.size());
    // A file system may accept the bytes and find out only now that it has no room for them.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), targetName.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // The new name is on the disk once its folder is; a folder that cannot be synced does not
    // undo a complete file.
    const int dir =
        ::open(QFile::encodeName(targetInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

SafeReadResult readFileSafely(const QString& path, QByteArray* pBytes, qint64 nMaxBytes) {
    std::string data;
    // One byte beyond the bound tells a file that is too large from one that just fits.
    switch (ReadRegularFile(QFile::encodeName(path).toStdString(), data,
                            static_cast<std::size_t>(nMaxBytes) + 1)) {
    case RegularFileResult::Ok:
        break;
    case RegularFileResult::NotRegularFile:
        return SafeReadResult::NotRegularFile;
    default:
        return SafeReadResult::CannotOpen;
    }
    if (static_cast<qint64>(data.size()) > nMaxBytes) return SafeReadResult::TooLarge;
    if (pBytes) *pBytes = QByteArray(data.data(), static_cast<qsizetype>(data.size()));
    return SafeReadResult::Ok;
}
