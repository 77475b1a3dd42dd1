// Two ways a write runs out of room, for tests of everything that saves.
//
// FullFileSystem mounts a small tmpfs on a folder and fills it to the last block, as a user's
// full disk is; mounting needs the right to mount, and a test skips with the reason where the
// system does not give it. FileSizeLimit makes every write of this process beyond a size fail
// as a full disk does, anywhere, which works without any right.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

class FullFileSystem {
public:
    // The folder must exist and be empty; it holds the file system while the object lives.
    explicit FullFileSystem(const QString& folder, const char* size = "256k") : m_folder(folder) {
        const QByteArray options = QByteArray("size=") + size;
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_reason = QStringLiteral("a file system cannot be mounted here: ") +
                       QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~FullFileSystem() {
        if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    std::string reason() const { return m_reason.toStdString(); }

    // Takes every block that is left with a file of its own.
    bool fill() const {
        const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/.filler"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const QByteArray block(4096, 'x');
        bool full = false;
        for (int i = 0; i < 1 << 20 && !full; ++i)
            full = ::write(fd, block.constData(), static_cast<size_t>(block.size())) < 0 && errno == ENOSPC;
        // A block may still hold a few bytes: those go too.
        for (int i = 0; i < 4096 && ::write(fd, "x", 1) == 1; ++i) {
        }
        ::close(fd);
        return full;
    }

private:
    QString m_folder;
    QString m_reason;
    bool m_mounted = false;
};

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t nBytes) {
        // The signal a write past the limit raises would end the test program; the write
        // then fails with an error, as a full disk's does.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = nBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
