// The native document type on the desktop: what is written, that an unchanged registration
// writes nothing, that failures stay quiet, and which programs are never registered.
#include "filetyperegistration.h"
#include "platform/fulldisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Reads an Exec value back as a desktop environment does: the string value's escapes first, then
// the quoted arguments, then the field codes (%f becomes the file, %% a percent sign).
QStringList RunExec(const QString& value, const QString& file) {
    QString line;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            line += n == QLatin1Char('s')   ? QChar(' ')
                    : n == QLatin1Char('n') ? QChar('\n')
                    : n == QLatin1Char('t') ? QChar('\t')
                    : n == QLatin1Char('r') ? QChar('\r')
                                            : n;
        } else {
            line += value[i];
        }
    }
    // Second pass splits on plain spaces outside double quotes. Inside quotes a backslash takes
    // the next character literally, so \" yields a quote mark, and a quote starts an argument even
    // if it stays empty. Tabs do not separate arguments here.
    QStringList args;
    QString arg;
    bool inArg = false, quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                arg += line[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                arg += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = inArg = true;
        } else if (c == QLatin1Char(' ')) {
            if (inArg) args << arg;
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg) args << arg;
    // Third pass expands field codes in each argument: %% gives one percent sign, %f the file, and
    // any other code such as %u is dropped with its letter. Example: "/a b/x" %f splits into /a
    // b/x and %f, and the second becomes /tmp/Brief 1.td.
    for (QString& a : args) {
        QString out;
        for (int i = 0; i < a.size(); ++i) {
            if (a[i] == QLatin1Char('%') && i + 1 < a.size()) {
                const QChar code = a[++i];
                if (code == QLatin1Char('%')) out += QLatin1Char('%');
                if (code == QLatin1Char('f')) out += file;
            } else {
                out += a[i];
            }
        }
        a = out;
    }
    return args;
}

// Each path mixes in something that must survive both escape layers: blanks, quote marks, percent
// signs, shell syntax, a backslash, or text that looks like field codes. The round trip must give
// exactly two arguments, the unchanged path and the file.
TEST(FileTypeExec, QuotedPathsComeBackUnchanged) {
    const QString paths[] = {
        QStringLiteral("/opt/tavrin/tavrin-desk"),
        QStringLiteral("/home/anna/Meine Programme/tavrin desk"),
        QStringLiteral("/home/anna/\"Zitat\" und 100% sicher/tavrin-desk"),
        QStringLiteral("/home/anna/$HOME `uname` back\\slash/tavrin-desk"),
        QStringLiteral("/home/anna/%f %u %%/tavrin-desk"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QString exec = CFileTypeRegistration::ExecValue(path);
        EXPECT_EQ(RunExec(exec, QStringLiteral("/tmp/Brief 1.td")),
                  (QStringList{path, QStringLiteral("/tmp/Brief 1.td")}));
        // The program is one argument: quoted where its path needs it, bare otherwise, which is
        // the only form xdg-open reads (it takes the first word as the program).
        EXPECT_EQ(exec.startsWith(QLatin1Char('"')), !CFileTypeRegistration::IsLaunchablePath(path));
    }
    // Checked on its own, QuoteExecArgument escapes each quote mark with a backslash, doubles each
    // percent sign and wraps the result in quote marks, so a "b" 5% becomes "a \"b\" 5%%".
    EXPECT_EQ(CFileTypeRegistration::QuoteExecArgument(QStringLiteral("a \"b\" 5%")),
              QStringLiteral("\"a \\\"b\\\" 5%%\""));
}

// Each test gets a minimal executable script in its own folder under ~/.cache, plus a separate
// empty temporary folder, data, that receives whatever a registration writes. A registration into
// data succeeds in the tests below although data lies in the system temporary folder.
class FileTypeTest : public ::testing::Test {
protected:
    // A stand-in program in a safe place: the build folder may itself lie in a temporary folder,
    // where the program is never registered, so it goes into the user's cache folder.
    void SetUp() override {
        // mkpath is needed because a fresh home folder may have no .cache yet. QTemporaryDir
        // replaces the XXXXXX with random characters, so parallel runs do not share a folder.
        const QString cache = QDir::homePath() + QStringLiteral("/.cache");
        QDir().mkpath(cache);
        // Held by pointer because its template path is only known here in SetUp. It is removed
        // with the fixture, taking the script and everything the tests put beside it.
        safe = std::make_unique<QTemporaryDir>(cache + QStringLiteral("/tavrin-filetype-test-XXXXXX"));
        ASSERT_TRUE(safe->isValid());
        program = safe->filePath(QStringLiteral("tavrin-desk"));
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A shebang line is enough for the registration tests. The launcher test overwrites it
        // with a script that logs its arguments.
        f.write("#!/bin/sh\n");
        f.close();
        // Owner-only permissions matter: a program file writable by others counts as unsafe, as
        // the last test shows, and the check below would then skip every test.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // If even this folder is judged unsafe, tests that need a registrable program are skipped
        // rather than failed.
        if (CFileTypeRegistration::IsUnsafeLocation(program))
            GTEST_SKIP() << "no safe folder for a program: " << program.toStdString();
    }
    std::unique_ptr<QTemporaryDir> safe;
    QString program;
    QTemporaryDir data;
};

// A path counts as launchable only when it is absolute and free of anything an opener would have
// to unquote. Non-ASCII letters, underscores, dots, hyphens and plus signs pass. Blanks, percent,
// dollar, quote marks, semicolons, tabs and relative paths do not.
TEST(FileTypeExec, OnlyPathsEveryOpenerStartsAreRegistered) {
    const struct {
        const char* path;
        bool launchable;
    } cases[] = {
        {"/opt/tavrin/tavrin-desk", true},
        {"/home/j\xC3\xBCrgen/Programme/tavrin_desk-2.1+neu/tavrin-desk", true},
        {"/home/anna/Meine Programme/tavrin-desk", false},
        {"/home/anna/100%/tavrin-desk", false},
        {"/home/anna/$HOME/tavrin-desk", false},
        {"/home/anna/\"Zitat\"/tavrin-desk", false},
        {"/home/anna/a;b/tavrin-desk", false},
        {"/home/anna/tab\there/tavrin-desk", false},
        {"relativ/tavrin-desk", false},
    };
    for (const auto& c : cases) {
        // Read as UTF-8, so the second case reaches IsLaunchablePath as a non-ASCII letter rather
        // than as separate bytes.
        const QString path = QString::fromUtf8(c.path);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CFileTypeRegistration::IsLaunchablePath(path), c.launchable);
        if (!c.launchable) continue;
        // For launchable paths Exec is exactly the bare path, one space and %f, leaving nothing
        // for a word-splitting opener to misread.
        const QString exec = CFileTypeRegistration::ExecValue(path);
        // xdg-open: the first word is the program, the rest its arguments.
        EXPECT_EQ(exec.section(QLatin1Char(' '), 0, 0), path);
        EXPECT_EQ(exec.section(QLatin1Char(' '), 1), QStringLiteral("%f"));
    }
}

// The entry as the desktop's own launcher reads it: GIO starts the program with the file.
TEST_F(FileTypeTest, TheDesktopsLauncherStartsTheProgramWithTheFile) {
    // Skipped without gio. Otherwise gio launch reads the entry as the desktop does and starts its
    // Exec line with the document.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) GTEST_SKIP() << "no gio here to launch desktop entries";
    const QString log = safe->filePath(QStringLiteral("aufruf.txt"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script prints each argument on its own line into the log. QString::arg replaces only
        // %1, so printf's %s is left intact, and the log path sits in single quotes for the shell.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(log).toUtf8());
    }
    // The entry is written by hand under a test name rather than through Register, so only the
    // DesktopEntry bytes are under test here.
    CFileTypeRegistration reg(program, data.path());
    QFile entry(data.filePath(QStringLiteral("test.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(reg.DesktopEntry());
    entry.close();
    const QString document = data.filePath(QStringLiteral("Brief mit Leerzeichen.td"));
    QProcess p;
    // The document name contains blanks, so it must reach the program as a single argument.
    p.start(gio, {QStringLiteral("launch"), entry.fileName(), document});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The launcher does not wait for the program.
    for (int i = 0; i < 500 && !QFileInfo(log).size(); ++i)
        QThread::msleep(10);
    // The wait above ends after at most 500 polls of 10 ms, which is five seconds. If the script
    // never wrote the log, opening it fails here.
    QFile out(log);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Exactly one line equal to the path proves that gio passed one argument, the whole file name.
    EXPECT_EQ(QString::fromUtf8(out.readAll()), document + QLatin1Char('\n'));
}

// The first registration writes the MIME package, the desktop entry and the icon under data. The
// system caches are checked only where their tools exist.
TEST_F(FileTypeTest, WritesTheTypeAndTheEntryOnceThenNothing) {
    ASSERT_FALSE(CFileTypeRegistration::IsUnsafeLocation(program)) << program.toStdString();
    CFileTypeRegistration reg(program, data.path());
    // ASSERT rather than EXPECT, because every later check reads files this call must have
    // created.
    ASSERT_EQ(reg.Register(), CFileTypeRegistration::Written);
    QFile mime(data.filePath("mime/packages/norvello-tavrin-desk.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QByteArray xml = mime.readAll();
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-norvello-tddokument\">")) << xml.constData();
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.td\"/>"));
    EXPECT_TRUE(xml.contains("Norvello Tavrin Desk Dokument"));
    QFile entry(data.filePath("applications/norvello-tavrin-desk.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString desktop = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(desktop.contains("MimeType=application/x-norvello-tddokument;\n"));
    EXPECT_TRUE(desktop.contains("Exec=" + CFileTypeRegistration::ExecValue(program) + "\n"));
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(QFileInfo::exists(data.filePath("icons/hicolor/64x64/apps/norvello-tavrin-desk.png")));
    // The desktop finds the program for the type through the refreshed databases.
    if (!QStandardPaths::findExecutable("update-desktop-database").isEmpty()) {
        // The desktop database cache must map the type to the entry by its file name.
        QFile cache(data.filePath("applications/mimeinfo.cache"));
        ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            cache.readAll().contains("application/x-norvello-tddokument=norvello-tavrin-desk.desktop;"));
    }
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(data.filePath("mime/mime.cache")));
    }

    // Recorded before the second run, so even a rewrite with equal content would still show up as
    // a changed timestamp.
    const QDateTime written = QFileInfo(entry.fileName()).lastModified();
    // The entry is made read-only. The second run must then leave both the timestamp and the
    // missing write bit as they are, so Unchanged has to be decided without touching the file.
    QFile::setPermissions(entry.fileName(), QFileDevice::ReadOwner);
    // A new object is used, so nothing held by the first one takes part in deciding Unchanged.
    EXPECT_EQ(CFileTypeRegistration(program, data.path()).Register(), CFileTypeRegistration::Unchanged);
    EXPECT_EQ(QFileInfo(entry.fileName()).lastModified(), written);
    EXPECT_EQ(QFileInfo(entry.fileName()).permissions() & QFileDevice::WriteOwner, 0);
}

TEST_F(FileTypeTest, ADataFolderThatCannotBeWrittenFailsQuietly) {
    // A file where the folder should be cannot become a folder, whoever runs the test.
    QFile blocker(data.filePath("blocked"));
    // Once created, data/blocked is a plain file, and no folder can be made beneath it, whatever
    // the user's rights.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Failed covers a data folder path that exists but cannot hold the registration's folders.
    EXPECT_EQ(CFileTypeRegistration(program, blocker.fileName()).Register(), CFileTypeRegistration::Failed);
    // An empty data folder path yields Refused, not Failed: there is nowhere to write at all.
    EXPECT_EQ(CFileTypeRegistration(program, QString()).Register(), CFileTypeRegistration::Refused);
}

// Old files of an earlier registration stay as they were when the new ones cannot be written
// whole, and pipes or links to devices in their place hold nothing up.
TEST_F(FileTypeTest, AFullDataFolderOrPipesInPlaceOfTheFilesChangeNothing) {
    const QString folder = data.filePath("voll");
    ASSERT_TRUE(QDir().mkpath(folder));
    CFileTypeRegistration reg(program, folder);
    // The three target files are taken from the registration itself, so the test follows wherever
    // it writes them.
    const QString paths[] = {reg.MimePackagePath(), reg.DesktopEntryPath(), reg.IconPath()};
    // Writes recognisable old content into each target, creating parent folders first. An ASSERT
    // failure inside a lambda ends only the lambda, not the test.
    const auto placeOld = [&] {
        for (const QString& path : paths) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("alte Fassung");
        }
    };
    const auto expectOld = [&] {
        for (const QString& path : paths) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            EXPECT_EQ(f.readAll(), QByteArray("alte Fassung")) << path.toStdString();
        }
    };
    {
        placeOld();
        // While limit is in scope Register must report Failed. After the scope ends, all three old
        // files must still hold their old content rather than a cut-off new version.
        FileSizeLimit limit(8);
        EXPECT_EQ(reg.Register(), CFileTypeRegistration::Failed);
    }
    expectOld();
    {
        // This block checks something only where the helper provides a filled file system at
        // folder; elsewhere it is passed over.
        FullFileSystem disk(folder);
        if (disk.mounted()) {
            placeOld();
            ASSERT_TRUE(disk.fill());
            EXPECT_EQ(reg.Register(), CFileTypeRegistration::Failed);
            expectOld();
        }
    }
    // Each old file is removed first because mkfifo fails on an existing path. Opening a FIFO for
    // writing without a reader would wait, so returning Failed here also shows the call does not
    // hang.
    for (const QString& path : paths) {
        QFile::remove(path);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    EXPECT_EQ(reg.Register(), CFileTypeRegistration::Failed);
    // The FIFOs are removed in turn and replaced by symbolic links to /dev/zero.
    for (const QString& path : paths) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::link("/dev/zero", path));
    }
    EXPECT_EQ(reg.Register(), CFileTypeRegistration::Failed);
    // Register must leave the links in place, still pointing at /dev/zero, rather than replacing
    // them with regular files.
    for (const QString& path : paths)
        EXPECT_EQ(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/zero"));
}

// A program path with a blank yields RefusedPath, which is distinct from Refused for unsafe
// places. The data folder must stay completely empty.
TEST_F(FileTypeTest, AProgramWhosePathNeedsQuotesIsNotRegistered) {
    const QString folder = safe->filePath(QStringLiteral("Meine Programme"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString inBlanks = folder + QStringLiteral("/tavrin-desk");
    ASSERT_TRUE(QFile::copy(program, inBlanks));
    EXPECT_EQ(CFileTypeRegistration(inBlanks, data.path()).Register(), CFileTypeRegistration::RefusedPath);
    EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// A copy in the system temporary folder must be judged unsafe, refused, and leave data empty.
TEST_F(FileTypeTest, AProgramInATemporaryOrWorldWritableFolderIsNeverRegistered) {
    QTemporaryDir temp;
    const QString inTemp = temp.filePath("tavrin-desk");
    ASSERT_TRUE(QFile::copy(program, inTemp));
    EXPECT_TRUE(CFileTypeRegistration::IsUnsafeLocation(inTemp));
    EXPECT_EQ(CFileTypeRegistration(inTemp, data.path()).Register(), CFileTypeRegistration::Refused);
    EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    // The user learns why, in the status bar.
    const QString why =
        CFileTypeRegistration(inTemp, data.path()).RefusalText(CFileTypeRegistration::Refused);
    // RefusalText gives the status-bar message for a result. For Refused it names the file type
    // and the temporary-folder reason; for Written it is empty.
    EXPECT_TRUE(why.startsWith(QStringLiteral("Tavrin-Desk-Dokumente (.td) werden nicht")))
        << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("tempor\u00E4ren Ordner"))) << why.toStdString();
    EXPECT_TRUE(
        CFileTypeRegistration(program, data.path()).RefusalText(CFileTypeRegistration::Written).isEmpty());

    // A world-writable folder beside the test program, outside any temporary folder.
    const QString open = QFileInfo(program).absolutePath() + "/world-writable-" +
                         QString::number(QCoreApplication::applicationPid());
    // The folder lies inside the fixture's cache folder, so it starts out safe. The process id
    // keeps its name unique.
    ASSERT_TRUE(QDir().mkpath(open));
    const QString inOpen = open + "/tavrin-desk";
    ASSERT_TRUE(QFile::copy(program, inOpen));
    EXPECT_FALSE(CFileTypeRegistration::IsUnsafeLocation(inOpen));
    // Adding read, write and search rights for others to the folder makes the same program path
    // unsafe, and Register refuses it.
    QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    EXPECT_TRUE(CFileTypeRegistration::IsUnsafeLocation(inOpen));
    EXPECT_EQ(CFileTypeRegistration(inOpen, data.path()).Register(), CFileTypeRegistration::Refused);
    // The folder goes back to owner-only first, so the next check shows that a program file
    // writable by others is enough on its own.
    QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The program file itself writable by anyone.
    QFile::setPermissions(inOpen, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::WriteOther);
    EXPECT_TRUE(CFileTypeRegistration::IsUnsafeLocation(inOpen));
    // Clean-up stays inside the fixture folder. Data must still be empty, because none of the
    // refused calls above wrote anything there.
    QDir(open).removeRecursively();
    EXPECT_TRUE(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

} // namespace
