#include "platform/fulldisk.h"
#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Everything in the folder but the files the test made: a failed write leaves no stray file.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

TEST(SafeFile, WritesNewAndReplacedFilesAndFollowsLinks) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("alt.txt");
    put(existing, "alter Inhalt");
    ::chmod(QFile::encodeName(existing).constData(), 0640);
    const QString linked = dir.filePath("verweis.txt");
    ASSERT_TRUE(QFile::link(existing, linked));

    ASSERT_TRUE(writeFileSafely(dir.filePath("neu.txt"), "neu"));
    EXPECT_EQ(contentsOf(dir.filePath("neu.txt")), QByteArray("neu"));

    ASSERT_TRUE(writeFileSafely(existing, "ersetzt"));
    EXPECT_EQ(contentsOf(existing), QByteArray("ersetzt"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(existing).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Through the link the file it names is replaced; the link stays a link.
    ASSERT_TRUE(writeFileSafely(linked, "durch den Verweis"));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(contentsOf(existing), QByteArray("durch den Verweis"));

    // An empty file is a file too.
    ASSERT_TRUE(writeFileSafely(existing, QByteArray()));
    EXPECT_EQ(QFileInfo(existing).size(), 0);
    EXPECT_EQ(entries(dir.path()), (QStringList{"alt.txt", "neu.txt", "verweis.txt"}));
}

TEST(SafeFile, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("voll"));
    const QString folder = dir.filePath("voll");
    const QString fifo = dir.filePath("rohr");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray old = "alter Inhalt: 211 Bytes passen noch";
    const QByteArray longer(64 * 1024, 'n');

    // A limit on the size of any file this process writes fails the write as a full disk does,
    // whether the file is small (held back in a buffer) or large.
    for (const QByteArray& bytes : {QByteArray("neuer, etwas l\xC3\xA4ngerer Inhalt"), longer}) {
        put(folder + "/alt.rtf", old);
        {
            FileSizeLimit limit(8);
            EXPECT_FALSE(writeFileSafely(folder + "/alt.rtf", bytes));
        }
        EXPECT_EQ(contentsOf(folder + "/alt.rtf"), old);
        EXPECT_EQ(entries(folder), QStringList{"alt.rtf"});
    }

    // Names that are no file to replace: a pipe (which must not block), a folder, a missing folder.
    for (const QString& path : {fifo, folder, dir.filePath("fehlt/neu.txt")})
        EXPECT_FALSE(writeFileSafely(path, "x")) << path.toStdString();
    EXPECT_EQ(entries(dir.path()), (QStringList{"rohr", "voll"}));
}

TEST(SafeFile, ASaveOntoAFullFileSystemKeepsTheOldFile) {
    QTemporaryDir dir;
    FullFileSystem disk(dir.path());
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const struct {
        const char* name;
        QByteArray old;
        QByteArray now;
    } cases[] = {
        {"brief.rtf", QByteArray("{\\rtf1\\ansi ") + QByteArray(190, 'a') + "\\par}", QByteArray(300, 'b')},
        {"notiz.txt", "fuenfzehn Bytes", "sechzehn Bytes!!"},
        {"gross.td", QByteArray(270, 't'), QByteArray(200 * 1024, 'g')},
    };
    for (const auto& c : cases)
        put(dir.filePath(c.name), c.old);
    ASSERT_TRUE(disk.fill());
    for (const auto& c : cases) {
        EXPECT_FALSE(writeFileSafely(dir.filePath(c.name), c.now)) << c.name;
        EXPECT_EQ(contentsOf(dir.filePath(c.name)), c.old) << c.name;
    }
    EXPECT_EQ(entries(dir.path()), (QStringList{".filler", "brief.rtf", "gross.td", "notiz.txt"}));
}

// Names up to the file system's limit of 255 bytes save and save again; the temporary name is cut
// to fit, never inside a character.
TEST(SafeFile, NamesUpToTheLengthLimitSave) {
    QTemporaryDir dir;
    const QString umlauts = QString::fromUtf8("\xC3\xA4").repeated(127); // 254 bytes
    const struct {
        const char* name;
        QString fileName;
    } cases[] = {
        {"247 bytes", QString(244, 'a') + ".td"},
        {"248 bytes", QString(245, 'b') + ".td"},
        {"255 bytes", QString(252, 'c') + ".td"},
        {"255 bytes of two-byte letters and a dot", umlauts + "."},
        {"254 bytes of two-byte letters", umlauts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(QFile::encodeName(c.fileName).size(), 255);
        const QString path = dir.filePath(c.fileName);
        ASSERT_TRUE(writeFileSafely(path, "erste Fassung"));
        ASSERT_TRUE(writeFileSafely(path, "zweite Fassung"));
        EXPECT_EQ(contentsOf(path), QByteArray("zweite Fassung"));
        EXPECT_EQ(entries(dir.path()), QStringList{c.fileName});
        QFile::remove(path);
    }
}

// A save killed while it writes (here by the file-size limit's signal) leaves its temporary file;
// the next save of the document removes it. Files of other names and patterns, links, folders
// and a temporary file that a running save holds stay.
TEST(SafeFile, TheNextSaveRemovesWhatAKilledSaveLeftBehind) {
    QTemporaryDir dir;
    const QString path = dir.filePath("brief.td");
    put(path, "alter Inhalt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        writeFileSafely(path, QByteArray(1024 * 1024, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(contentsOf(path), QByteArray("alter Inhalt"));
    QStringList left = entries(dir.path());
    ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
    left.removeAll("brief.td");
    ASSERT_EQ(left.size(), 1);
    const QString stale = left.at(0);
    EXPECT_TRUE(stale.startsWith(".brief.td.")) << stale.toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath(stale)).size(), 64 * 1024);

    // What must stay: near misses of the pattern, another document's file, a link, a folder.
    const QStringList others = {".brief.td.backup",         ".brief.td.tdsave-Ab12C",
                                ".brief.td.tdsave-Ab12Cd7", ".brief.td.tdsave-Ab_2Cd",
                                ".brief.tdx.tdsave-Ab12Cd", "brief.td.tdsave-Ab12Cd",
                                ".Brief.td.tdsave-Ab12Cd",  ".andere.td.tdsave-Ab12Cd"};
    for (const QString& name : others)
        put(dir.filePath(name), "fremd");
    ASSERT_TRUE(QFile::link(path, dir.filePath(".brief.td.tdsave-Link00")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".brief.td.tdsave-Ordner"));
    // One of ours that a save still writes: it holds the lock.
    put(dir.filePath(".brief.td.tdsave-Laeuft"), "halb");
    QFile running(dir.filePath(".brief.td.tdsave-Laeuft"));
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(running.handle(), LOCK_EX), 0);
    // And one more that a killed save left, written by hand.
    put(dir.filePath(".brief.td.tdsave-zZ09aA"), "liegengeblieben");

    ASSERT_TRUE(writeFileSafely(path, "neuer Inhalt"));
    EXPECT_EQ(contentsOf(path), QByteArray("neuer Inhalt"));
    QStringList expected = others;
    expected << "brief.td"
             << ".brief.td.tdsave-Link00"
             << ".brief.td.tdsave-Ordner"
             << ".brief.td.tdsave-Laeuft";
    expected.sort();
    QStringList now = entries(dir.path());
    now.sort();
    EXPECT_EQ(now, expected);
    for (const QString& name : others)
        EXPECT_EQ(contentsOf(dir.filePath(name)), QByteArray("fremd")) << name.toStdString();
    running.close();
}

TEST(SafeFile, ReadsOnlyRegularFilesOfBoundedSize) {
    QTemporaryDir dir;
    put(dir.filePath("text.txt"), "Hallo");
    const QString fifo = dir.filePath("rohr");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("null.txt")));
    ASSERT_TRUE(QFile::link(fifo, dir.filePath("rohr.rtf")));
    const struct {
        const char* what;
        QString path;
        qint64 bound;
        SafeReadResult result;
        QByteArray bytes;
    } cases[] = {
        {"a file", dir.filePath("text.txt"), 100, SafeReadResult::Ok, "Hallo"},
        {"a file of just the bound", dir.filePath("text.txt"), 5, SafeReadResult::Ok, "Hallo"},
        {"a file beyond the bound", dir.filePath("text.txt"), 4, SafeReadResult::TooLarge, ""},
        {"a named pipe", fifo, 100, SafeReadResult::NotRegularFile, ""},
        {"a link to a pipe", dir.filePath("rohr.rtf"), 100, SafeReadResult::NotRegularFile, ""},
        {"a link to /dev/zero", dir.filePath("null.txt"), kMaxDocumentBytes, SafeReadResult::NotRegularFile,
         ""},
        {"a folder", dir.path(), 100, SafeReadResult::NotRegularFile, ""},
        {"a missing file", dir.filePath("fehlt.txt"), 100, SafeReadResult::CannotOpen, ""},
    };
    for (const auto& c : cases) {
        QByteArray bytes;
        EXPECT_EQ(readFileSafely(c.path, &bytes, c.bound), c.result) << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
    }
}

} // namespace
