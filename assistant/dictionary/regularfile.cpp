#include "dictionary/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

RegularFileResult ReadRegularFile(const std::string& strPath, std::string& strData, std::size_t nMaxBytes) {
    struct stat st;
    if (strPath.empty() || ::stat(strPath.c_str(), &st) != 0) return RegularFileResult::CannotOpen;
    if (!S_ISREG(st.st_mode)) return RegularFileResult::NotRegularFile;
    // The path may have been replaced since the stat: the open must not wait for a writer
    // of a pipe, and what was opened is checked once more.
    FileDescriptor fd(::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) return RegularFileResult::CannotOpen;
    if (::fstat(fd.Get(), &st) != 0) return RegularFileResult::CannotOpen;
    if (!S_ISREG(st.st_mode)) return RegularFileResult::NotRegularFile;

    std::string data;
    const auto nSize = static_cast<std::uint64_t>(st.st_size);
    data.resize(static_cast<std::size_t>(nSize < nMaxBytes ? nSize : nMaxBytes));
    std::size_t nRead = 0;
    while (nRead < data.size()) {
        const ssize_t n = ::read(fd.Get(), data.data() + nRead, data.size() - nRead);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return RegularFileResult::CannotOpen;
        if (n == 0) break; // the file shrank while it was read
        nRead += static_cast<std::size_t>(n);
    }
    data.resize(nRead);
    strData = std::move(data);
    return RegularFileResult::Ok;
}
