/*
 * Tests CProfileSettings against a profile file in a temporary directory: bounds on TopLevelItems,
 * the placement string's round trip and refusals, all-or-nothing integer lists, and dictionary
 * paths. The fixture points Profile at profile.ini in the fresh directory in SetUp and resets the
 * name in TearDown, so each test starts with an empty file.
 */
#include "profile.h"
#include "profilesettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProfileSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Profile::setFileName(dir.filePath("profile.ini")); }
    void TearDown() override { Profile::setFileName(QString()); }
    QTemporaryDir dir;
};

// A missing or non-numeric value reads as 20, 0 and 1 read as 3, and 1000 as 250; writes are
// clamped to 3..250, so 300 stores 250 and both 2 and -7 store 3.
TEST_F(ProfileSettingsTest, TopLevelItemsIsBoundedOnReadAndWrite) {
    const struct {
        const char* stored;
        int read;
    } reads[] = {{nullptr, 20}, {"1", 3},      {"0", 3},    {"3", 3},
                 {"250", 250},  {"1000", 250}, {"-5", 250}, {"x", 20}};
    CProfileSettings s;
    for (const auto& c : reads) {
        // Removed first so the missing case is really missing and no earlier row's value lingers.
        Profile::remove("Settings", "TopLevelItems");
        if (c.stored) Profile::writeString("Settings", "TopLevelItems", c.stored);
        EXPECT_EQ(s.GetTopLevelItems(), c.read) << (c.stored ? c.stored : "missing");
    }
    const struct { int written, stored; } writes[] = {{300, 250}, {2, 3}, {-7, 3}, {77, 77}};
    for (const auto& c : writes) {
        s.WriteTopLevelItems(c.written);
        EXPECT_EQ(Profile::getInt("Settings", "TopLevelItems", 0), c.stored);
    }
}

// The string holds flags, showCmd, the two minimum-position coordinates, two further fields and
// the normal rectangle, ten in all.
TEST_F(ProfileSettingsTest, PlacementStringRoundTripAndRefusal) {
    WINDOWPLACEMENT wp;
    wp.flags = 2;
    wp.showCmd = 3;
    wp.ptMinPositionX = -1;
    wp.ptMinPositionY = -1;
    wp.rcNormalLeft = 10;
    wp.rcNormalTop = 20;
    wp.rcNormalRight = 810;
    wp.rcNormalBottom = 620;
    EXPECT_EQ(FormatWindowPlacement(wp), "2,3,-1,-1,0,0,10,20,810,620");
    CProfileSettings s;
    const WINDOWPLACEMENT def = DefaultWindowPlacement(1000, 800);
    s.WriteWindowPlacement("Settings", "MainWindowPlacement", wp);
    WINDOWPLACEMENT back;
    ASSERT_TRUE(s.ReadWindowPlacement("Settings", "MainWindowPlacement", back, def));
    EXPECT_EQ(back, wp);

    // Nine fields or a non-number are refused; ten fields, or more with the extras ignored, are
    // accepted.
    const struct {
        const char* stored;
        bool ok;
    } cases[] = {{"1,2,3,4,5,6,7,8,9", false},
                 {"a,2,3,4,5,6,7,8,9,10", false},
                 {"0,1,0,0,0,0,1,2,3,4", true},
                 {"0,1,0,0,0,0,1,2,3,4,99", true}};
    for (const auto& c : cases) {
        Profile::writeString("Settings", "MainWindowPlacement", c.stored);
        WINDOWPLACEMENT out;
        // Sentinel value, so any write into the output by a refused read shows up.
        out.rcNormalLeft = 4711;
        EXPECT_EQ(s.ReadWindowPlacement("Settings", "MainWindowPlacement", out, def), c.ok) << c.stored;
        if (!c.ok) {
            EXPECT_EQ(out.rcNormalLeft, 4711) << "a refused string leaves the output alone";
        }
    }
    // No stored value: the default, maximised with the normal rectangle at 10 % .. 90 %.
    Profile::remove("Settings", "MainWindowPlacement");
    WINDOWPLACEMENT out;
    ASSERT_TRUE(s.ReadWindowPlacement("Settings", "MainWindowPlacement", out, def));
    EXPECT_EQ(out.flags, 2u);
    EXPECT_EQ(out.showCmd, 3u);
    EXPECT_EQ(out.rcNormalLeft, 100);
    EXPECT_EQ(out.rcNormalTop, 80);
    EXPECT_EQ(out.rcNormalRight, 900);
    EXPECT_EQ(out.rcNormalBottom, 720);
}

// A list is accepted only with four non-empty numbers, a trailing comma after the fourth allowed;
// otherwise the output is filled with the defaults, as "720,1134,720," shows.
TEST_F(ProfileSettingsTest, IntListsAreAllOrNothing) {
    const int defaults[4] = {1134, 1134, 1134, 1134};
    const struct {
        const char* stored;
        bool ok;
        int values[4];
    } cases[] = {
        {"720,1134,720,1134", true, {720, 1134, 720, 1134}},
        {"720,1134,720,1134,", true, {720, 1134, 720, 1134}},
        {"720,1134,720", false, {1134, 1134, 1134, 1134}},
        {"720,,720,1134", false, {1134, 1134, 1134, 1134}},
        {"720,1134,720,", false, {1134, 1134, 1134, 1134}},
        {"", false, {1134, 1134, 1134, 1134}},
        {"-5,0,7,8", true, {-5, 0, 7, 8}},
    };
    CProfileSettings s;
    for (const auto& c : cases) {
        Profile::writeString("PageSetup", "Margin", c.stored);
        // Zeros, so that the copied defaults are visible when a list is refused.
        int out[4] = {0, 0, 0, 0};
        EXPECT_EQ(s.GetProfileIntList("PageSetup", "Margin", out, 4, defaults), c.ok) << c.stored;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.values[i]) << c.stored << " #" << i;
    }
    const int values[3] = {1, -2, 3};
    s.WriteProfileIntList("PageSetup", "List", values, 3);
    EXPECT_EQ(Profile::getString("PageSetup", "List"), "1,-2,3");
    // A count of zero stores an empty string; reading with "x" as the default tells an empty value
    // apart from a missing key.
    s.WriteProfileIntList("PageSetup", "List", values, 0);
    EXPECT_EQ(Profile::getString("PageSetup", "List", "x"), "");
}

// A non-ASCII path survives the round trip, writing "" clears it, and the Spanish name, never
// written, reads as empty.
TEST_F(ProfileSettingsTest, UserDictionaryPathsRoundTripAlsoEmpty) {
    CProfileSettings s;
    s.WriteUserWordsFileNameGer("/home/u/w\u00f6rter.txt");
    EXPECT_EQ(s.GetUserWordsFileNameGer(), QString::fromUtf8("/home/u/w\u00f6rter.txt"));
    s.WriteUserWordsFileNameGer("");
    EXPECT_EQ(s.GetUserWordsFileNameGer(), "");
    EXPECT_EQ(s.GetUserWordsFileNameSpan(), "");
}

} // namespace
