#include "fulldisk.h"
#include "profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { Profile::setFileName(dir.filePath("profile.ini")); }
    void TearDown() override { Profile::setFileName(QString()); }
    QTemporaryDir dir;
};

TEST_F(ProfileTest, DwordReadsStoredTextOrDefault) {
    struct Case {
        const char* stored; // null: value missing
        std::uint32_t expected;
    };
    const Case cases[] = {
        {nullptr, 77}, {"12", 12}, {"-5", 4294967291u}, {"4294967295", 4294967295u}, {"4294967296", 77},
        {"abc", 77},   {"", 77},   {" 7 ", 7},
    };
    for (const auto& c : cases) {
        Profile::remove("Settings", "X");
        if (c.stored) Profile::settings().setValue("Settings/X", QString::fromLatin1(c.stored));
        EXPECT_EQ(Profile::getDword("Settings", "X", 77), c.expected) << (c.stored ? c.stored : "(missing)");
    }
}

TEST_F(ProfileTest, ValuesRoundTripThroughTheFile) {
    Profile::writeInt("Settings", "TopLevelItems", 42);
    Profile::writeString("Settings", "Path", "/tmp/a,b,c.dic");
    Profile::writeBinary("ErrorView", "State", QByteArray("\x01\x00\xff", 3));
    ASSERT_TRUE(Profile::flush());
    // A fresh settings object reads what reached the disk.
    Profile::setFileName(dir.filePath("profile.ini"));
    EXPECT_EQ(Profile::getInt("Settings", "TopLevelItems", 0), 42);
    EXPECT_EQ(Profile::getString("Settings", "Path"), "/tmp/a,b,c.dic");
    EXPECT_EQ(Profile::getBinary("ErrorView", "State"), QByteArray("\x01\x00\xff", 3));
    EXPECT_EQ(Profile::getString("Settings", "Missing", "def"), "def");
    QSettings raw(dir.filePath("profile.ini"), QSettings::IniFormat);
    EXPECT_EQ(raw.value("Settings/TopLevelItems").toString(), "42");
}

// The file is checked against what the program holds after every write: text of any kind must
// come back from Qt's INI text as it went in, or every later write would count as failed.
TEST_F(ProfileTest, TextOfAnyKindRoundTripsAndCountsAsWritten) {
    const struct {
        QString text;
        QString kept; // null: all of it, exactly
    } cases[] = {
        {QString(), {}},
        {"", {}},
        {" f\u00fchrende und folgende Leerzeichen ", {}},
        {"@Variant(nicht)", {}},
        {"a;b=c,d \"zitiert\" [Abschnitt]", {}},
        {"Zeile\r\nZeile\tTab\\", {}},
        {QString::fromUtf8("\xC3\xA4\xE2\x82\xAC \xF0\x9F\x98\x80"), {}},
        {QString(3, QChar(0)), {}},
        {QString(QChar(0xFFFF)) + QChar(0xFFFE) + QChar(0xFEFF) + QStringLiteral("\u00ad\u2011\u200b"), {}},
        // Broken surrogate pairs, as a damaged file name may bring: UTF-8 cannot hold them.
        {QString(QChar(0xD800)) + "einsam", "einsam"},
        {"verdreht" + QString(QChar(0xDE00)) + QChar(0xD83D), "verdreht"},
    };
    for (const auto& c : cases) {
        const std::string shown = c.text.toStdString();
        EXPECT_TRUE(Profile::writeString("Settings", "Text", c.text)) << shown;
        EXPECT_TRUE(Profile::flush()) << shown;
        EXPECT_EQ(entries(dir.path()), QStringList{"profile.ini"});
        Profile::setFileName(dir.filePath("profile.ini"));
        const QString back = Profile::getString("Settings", "Text", "fehlt");
        if (c.kept.isNull())
            EXPECT_EQ(back, c.text) << shown;
        else
            EXPECT_TRUE(back.startsWith(c.kept) || back.endsWith(c.kept)) << shown;
    }
}

// Every way the profile reaches the disk, each while no write beyond a few kilobytes succeeds:
// the old file stays byte for byte, and nothing is left beside it.
TEST_F(ProfileTest, AFailedWriteKeepsTheOldFile) {
    const QString path = dir.filePath("profile.ini");
    const QString other = dir.filePath("other.ini");
    const struct {
        const char* how;
        bool keepsChanges; // the values not written are written at the next try
        std::function<bool()> write;
    } cases[] = {
        {"flush", true, [] { return Profile::flush(); }},
        {"deferred", true,
         [] {
             QCoreApplication::sendPostedEvents(&Profile::settings(), QEvent::UpdateRequest);
             return Profile::writeInt("Settings", "Probe", 1);
         }},
        {"another file", false,
         [&] {
             Profile::setFileName(other);
             return true;
         }},
    };
    for (const auto& c : cases) {
        QFile::remove(path);
        Profile::setFileName(path);
        Profile::writeString("Settings", "Name", QString(5000, 'a'));
        Profile::writeInt("Settings", "Gone", 7);
        ASSERT_TRUE(Profile::flush()) << c.how;
        const QByteArray old = contentsOf(path);

        Profile::writeString("Settings", "Name", QString(12000, 'b'));
        Profile::remove("Settings", "Gone");
        {
            FileSizeLimit limit(4096);
            const bool ok = c.write();
            if (c.keepsChanges) {
                EXPECT_FALSE(ok) << c.how;
            }
        }
        EXPECT_EQ(contentsOf(path), old) << c.how;
        EXPECT_EQ(entries(dir.path()), QStringList{"profile.ini"}) << c.how;

        Profile::setFileName(path);
        if (c.keepsChanges) {
            // The changes were kept and reached the disk as the object went.
            EXPECT_EQ(Profile::getString("Settings", "Name"), QString(12000, 'b')) << c.how;
            EXPECT_FALSE(Profile::contains("Settings", "Gone")) << c.how;
        } else {
            EXPECT_EQ(Profile::getString("Settings", "Name"), QString(5000, 'a')) << c.how;
            EXPECT_EQ(Profile::getInt("Settings", "Gone", 0), 7) << c.how;
        }
        EXPECT_TRUE(Profile::writeInt("Settings", "Probe", 2)) << c.how;
        EXPECT_TRUE(Profile::flush()) << c.how;
    }
}

TEST_F(ProfileTest, AWriteOntoAFullFileSystemKeepsTheOldFile) {
    const QString folder = dir.filePath("voll");
    ASSERT_TRUE(QDir(dir.path()).mkdir("voll"));
    FullFileSystem disk(folder);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();
    const QString path = folder + "/profile.ini";
    Profile::setFileName(path);
    Profile::writeString("Settings", "Name", QString(5000, 'a'));
    Profile::writeBinary("ErrorView", "State", QByteArray("\x01\x00\xff", 3));
    ASSERT_TRUE(Profile::flush());
    const QByteArray old = contentsOf(path);

    const QString spacer = folder + "/spacer";
    {
        QFile f(spacer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(8192, 's')), 8192);
    }
    ASSERT_TRUE(disk.fill());
    Profile::writeString("Settings", "Name", QString(40000, 'b'));

    // No room even for the lock Qt takes: Qt itself sees this failure.
    EXPECT_FALSE(Profile::flush());
    EXPECT_EQ(contentsOf(path), old);
    // Room for a little, as on a disk that is nearly full: the lock fits, the file does not,
    // and Qt, which still remembers its first failure, does not see this one.
    ASSERT_TRUE(QFile::remove(spacer));
    EXPECT_FALSE(Profile::flush());
    EXPECT_FALSE(Profile::writeInt("Settings", "Other", 1));
    EXPECT_EQ(contentsOf(path), old);
    EXPECT_EQ(entries(folder), (QStringList{".filler", "profile.ini"}));

    // Once there is room again, the kept change is written.
    ASSERT_TRUE(QFile::remove(folder + "/.filler"));
    EXPECT_TRUE(Profile::flush());
    Profile::setFileName(path);
    EXPECT_EQ(Profile::getString("Settings", "Name"), QString(40000, 'b'));
    EXPECT_EQ(Profile::getInt("Settings", "Other", 0), 1);
    EXPECT_EQ(Profile::getBinary("ErrorView", "State"), QByteArray("\x01\x00\xff", 3));
    Profile::setFileName(QString());
}

} // namespace
