#include "safefile.h"

#include "dictionary/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// A new file is written as ".<name>.tdsave-" and six letters, hidden beside the old one: the rename
// that puts it in place stays on one file system. The mark sets our files apart from anything else
// of a similar name, which the clean-up below must never take.
constexpr char kTempMark[] = ".tdsave-";
constexpr qsizetype kRandomLetters = 6;

// The temporary name without its letters. A document's name near the folder's limit on a name's
// length is cut so that the whole temporary name fits; a cut never splits a character.
QByteArray tempPrefix(const QByteArray& folder, const QByteArray& name) {
    long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (limit <= 0 || limit > NAME_MAX) limit = NAME_MAX;
    const qsizetype room = qsizetype(limit) - 1 - qsizetype(sizeof(kTempMark) - 1) - kRandomLetters;
    qsizetype n = std::clamp<qsizetype>(room, 0, name.size());
    while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    return '.' + name.left(n) + kTempMark;
}

bool isRandomLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A save that was killed while writing (by the file-size limit, a crash, the power) left its
// temporary file behind. The next save of the document removes those of its own name: regular
// files of ours that no running save holds locked. A link, a folder or another user's file of that
// name stays, and so does every other file.
void removeStaleTemps(const QByteArray& folder, const QByteArray& prefix) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.size() != prefix.size() + kRandomLetters || !name.startsWith(prefix) ||
            !std::all_of(name.end() - kRandomLetters, name.end(), isRandomLetter))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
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
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    const QByteArray prefix = tempPrefix(folder, QFile::encodeName(targetInfo.fileName()));
    removeStaleTemps(folder, prefix);
    QByteArray temp = folder + '/' + prefix + QByteArray(kRandomLetters, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The lock tells another save's clean-up that this file is being written; it lasts until the
    // file has its name, through a second descriptor that stays open past the first one's close.
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock >= 0) ::flock(lock, LOCK_EX);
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
    if (!ok) ::unlink(temp.constData());
    if (lock >= 0) ::close(lock);
    if (!ok) return false;
    // The new name is on the disk once its folder is; a folder that cannot be synced does not
    // undo a complete file.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
