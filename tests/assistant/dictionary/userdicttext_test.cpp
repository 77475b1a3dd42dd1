// User dictionaries come from any editor: the encodings they are saved in all reach the
// merge as the same code page 1252 text.
#include "assistant/dictfixture.h"
#include "dictionary/userdicttext.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

namespace {

// Builds the UTF-16 byte form of s, two bytes per code unit in the chosen order, with the byte
// order mark in front unless bMark is false. Code units are copied as they stand, so surrogate
// pairs and lone surrogates reach the converter unchanged, which the surrogate rows rely on.
// Example: u"a" big-endian with a mark gives FE FF 00 61.
std::string Utf16(std::u16string_view s, bool bBigEndian, bool bMark = true) {
    std::string out = bMark ? (bBigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char16_t u : s) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bBigEndian ? hi : lo;
        out += bBigEndian ? lo : hi;
    }
    return out;
}

// Each row pairs raw file bytes with the code page 1252 text UserDictionaryTextToCp1252 must
// return. The row's name goes into the failure message, so a failing row is named in the test
// output.
TEST(UserDictionaryText, EncodingsTable) {
    // "Grüße € – Köln" in code page 1252.
    const std::string cp = "Gr\xFC\xDF"
                           "e \x80 \x96 K\xF6ln";
    // u16 and u8 hold the same text as cp, as UTF-16 code units and UTF-8 bytes, so the first four
    // rows must all reduce to cp.
    const std::u16string u16 = u"Gr\u00FC\u00DFe \u20AC \u2013 K\u00F6ln";
    const std::string u8 = "Gr\xC3\xBC\xC3\x9F"
                           "e \xE2\x82\xAC \xE2\x80\x93 K\xC3\xB6ln";
    const struct {
        const char* name;
        std::string bytes, expected;
    } cases[] = {
        {"UTF-8 without a mark", u8, cp},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + u8, cp},
        {"UTF-16 little-endian", Utf16(u16, false), cp},
        {"UTF-16 big-endian", Utf16(u16, true), cp},
        {"Windows-1252", cp, cp},
        {"ASCII", "Haus und Hof", "Haus und Hof"},
        {"empty", "", ""},
        {"only a UTF-16 mark", "\xFF\xFE", ""},
        // One character, one byte: what the code page lacks becomes a single placeholder.
        {"UTF-8 outside the code page",
         "a\xE4\xB8\xAD"
         "b\xF0\x9F\x98\x80"
         "c",
         "a?b?c"},
        {"UTF-16 pair outside the code page",
         Utf16(u"a\u4E2Db\xD83D\xDE00"
               "c",
               false),
         "a?b?c"},
        {"UTF-16 lone surrogate",
         Utf16(u"a\xD800"
               "b",
               true),
         "a?b"},
        {"UTF-16 odd last byte", Utf16(u"ab", false) + "x", "ab?"},
        {"C1 control from UTF-8",
         "a\xC2\x81"
         "b",
         "a?b"},
        // Invalid UTF-8 without a mark is Windows-1252, byte for byte.
        {"overlong form is no UTF-8", "\xC0\xAF\xFC", "\xC0\xAF\xFC"},
        {"surrogate in UTF-8 is no UTF-8", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"cut sequence is no UTF-8", "K\xC3", "K\xC3"},
        {"broken sequence after a UTF-8 mark",
         "\xEF\xBB\xBF"
         "a\xFF"
         "b",
         "a?b"},
        // A NUL ends a line, never the text.
        {"NUL in Windows-1252", std::string("eins\0zwei \xFC", 11), "eins\nzwei \xFC"},
        {"NUL in UTF-8", std::string("eins\0zwei", 9), "eins\nzwei"},
        {"NUL in UTF-16", Utf16(std::u16string(u"eins\0zwei", 9), false), "eins\nzwei"},
    };
    // EXPECT rather than ASSERT: one failing row does not stop the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ(UserDictionaryTextToCp1252(c.bytes), c.expected) << c.name;
}

// SetUp installs m_app as the application state and TearDown clears it again, so no later test
// reaches m_app after it is destroyed. The load reads the user words file name from m_app, and
// m_folder holds the files written for each test.
class UserDictionaryMerge : public ::testing::Test {
protected:
    void SetUp() override { SetTavrinApp(&m_app); }
    void TearDown() override { SetTavrinApp(nullptr); }
    CTavrinAppState m_app;
    CTestFolder m_folder;
};

// The whole file joins the model whatever its encoding; a NUL no longer ends the merge.
TEST_F(UserDictionaryMerge, EveryEncodingMergesAllItsWords) {
    // The base dictionary holds only "Haus", so each expected word below can only have come from
    // the merged user file.
    TestDict spec;
    spec.words = {"Haus"};
    spec.sentences = {"Haus."};
    const std::string dict = m_folder.WriteDict(spec);
    const std::u16string text =
        u"Gr\u00FC\u00DFe aus K\u00F6ln.\nDer Stra\u00DFenbahnfahrer gr\u00FC\u00DFt.";
    const std::string u8 = "Gr\xC3\xBC\xC3\x9F"
                           "e aus K\xC3\xB6ln.\nDer Stra\xC3\x9F"
                           "enbahnfahrer gr\xC3\xBC\xC3\x9Ft.";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-16 little-endian", Utf16(text, false)},
        {"UTF-16 big-endian", Utf16(text, true)},
        {"UTF-8", u8},
        {"Windows-1252", "Gr\xFC\xDF"
                         "e aus K\xF6ln.\nDer Stra\xDF"
                         "enbahnfahrer gr\xFC\xDFt."},
        {"NUL between the lines", "Gr\xFC\xDF"
                                  "e aus K\xF6ln." +
                                      std::string(1, '\0') +
                                      "Der Stra\xDF"
                                      "enbahnfahrer gr\xFC\xDFt."},
    };
    // The words as lower-case keys in code page 1252. The last three come from the second line, so
    // in the NUL row they show that reading goes on after the NUL.
    const std::vector<std::string> expected = {"gr\xFC\xDF"
                                               "e",
                                               "aus",
                                               "k\xF6ln",
                                               "der",
                                               "stra\xDF"
                                               "enbahnfahrer",
                                               "gr\xFC\xDFt"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round writes user.txt anew with this row's bytes and points the app at it before a
        // fresh document loads.
        m_app.m_strUserWordsFileNameGer = m_folder.WriteText("user.txt", c.bytes);
        CTavrinDoc doc;
        ASSERT_TRUE(doc.LoadDictionary(dict));
        // A word that is found gives an index below size(); size() itself means it is absent.
        for (const std::string& w : expected)
            EXPECT_LT(FindDictWord(doc.m_pWords->m_words, w), doc.m_pWords->size()) << w;
        // The key is lower case, while the display list at the same index must keep the capital as
        // it was written.
        const std::size_t k = FindDictWord(doc.m_pWords->m_words, "k\xF6ln");
        ASSERT_LT(k, doc.m_pWords->size());
        EXPECT_EQ(doc.m_pDisplayWords->m_words[k], "K\xF6ln");
    }
}

} // namespace
