#include "profile.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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

} // namespace
