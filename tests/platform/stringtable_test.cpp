/*
 * Checks the string helpers: FormatString fills its placeholders in order from a list, the command
 * and resource lookups return fixed German texts, ShortcutFromMenuText reads the key after a tab,
 * and the Cp1252 conversions turn each of the 256 bytes into one character and back.
 */
#include "codepage.h"
#include "stringtable.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, FormatFillsInOrder) {
    const struct {
        const char* format;
        std::initializer_list<QString> args;
        const char* expected;
    } cases[] = {
        {"Seite %ld von %ld", {"3", "7"}, "Seite 3 von 7"},
        {"%ld %%", {"31"}, "31 %"},
        {"%s, %ld Punkt, %s", {"Arial", "11", "Standard"}, "Arial, 11 Punkt, Standard"},
        {"nur %s", {}, "nur "},
    };
    // "%%" gives one "%", and a placeholder with no argument left, as in "nur %s", gives nothing.
    for (const auto& c : cases)
        EXPECT_EQ(FormatString(QString::fromUtf8(c.format), c.args), c.expected);
}

TEST(StringTable, CommandPromptAndTitle) {
    EXPECT_EQ(CommandTitle(32773), QString::fromUtf8("Wörterbuch auswählen"));
    EXPECT_TRUE(CommandPrompt(32773).startsWith(QString::fromUtf8("Das ausgewählte Wörterbuch")));
    EXPECT_EQ(LoadStringResource(57345), "Bereit");
    EXPECT_EQ(ShortcutFromMenuText(QString::fromUtf8("A&utom. Groß-/Kleinschreibung\tF4")), "F4");
    // The German key name "Strg" comes back as "Ctrl"; menu text without a tab has no shortcut.
    EXPECT_EQ(ShortcutFromMenuText("&Neu\tStrg+N"), "Ctrl+N");
    EXPECT_EQ(ShortcutFromMenuText("&Beenden"), "");
}

TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = QStringFromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0xE4), QChar(0xE4));
    EXPECT_EQ(Cp1252FromQString(text), all);
    // A character with no byte in the code page becomes "?".
    EXPECT_EQ(Cp1252FromQString(QString::fromUtf8("a\u4e2db")), "a?b");
}

} // namespace
