/*
 * Tests the single-byte character tables. DictLess sorts letters by base letter, with the plain
 * letter before its accented forms, and places every non-letter after all letters. FindDictWord
 * searches a list sorted that way. The case mapping, the capitalisation of words and the class
 * predicates are tested as well. Bytes 0x8C and 0x9C count as a case pair of letters that sort
 * with o.
 */
#include "text/charclass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct LessCase {
    const char* a;
    const char* b;
    bool less;
};

// A prefix sorts first. Lower-case letters, accented ones included, come before every non-letter,
// and upper-case ASCII sorts among the non-letters: "zebra" < "9" < "Zebra" < "{x", and high
// non-letter bytes come before ASCII punctuation.
TEST(DictLess, PairTable) {
    const LessCase cases[] = {
        {"abc", "abc", false},
        {"", "a", true},
        {"a", "", false},
        {"", "", false},
        {"abc", "abcd", true},
        {"abcd", "abc", false},
        {"a", "\xE4", true},  // a < ä
        {"\xE4", "b", true},  // ä < b
        {"e", "\xE9", true},  // e < é
        {"\xE9", "f", true},  // é < f
        {"ss", "\xDF", true}, // ss < ß
        {"strasse",
         "stra\xDF"
         "e",
         true},
        {"y", "\xFF", true},      // y < ÿ
        {"\xFF", "z", true},      // ÿ < z
        {"zebra", "Zebra", true}, // upper-case ASCII sorts after all letters
        {"\xE4"
         "bc",
         "Zebra", true},
        {"9x", "Zebra", true},
        {"Zebra", "{x", true},
        {"\xA7x", "-x", true}, // § before -
        {"\xD7", "0", true},   // × before 0
        {"zebra", "9", true},
        {"a", "A", true},
        {"\xC0", "\xE0", true}, // À before à (same base, raw byte)
        {"z", "%$", true},
        {"o", "\x9C", true},    // the ligature oe sorts with the o: after it,
        {"\x8C", "\x9C", true}, // its capital before its small form,
        {"\x9C", "\xD2", true}, // before the accented o,
        {"\x9C", "p", true},    // and before p
        {"coeur",
         "c\x9C"
         "ur",
         true},
        {"c\x9C"
         "ur",
         "cour", false},
        {"c\x9C"
         "ur",
         "czar", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DictLess(c.a, c.b), c.less) << '"' << c.a << "\" < \"" << c.b << '"';
    }
}

// Sorts all 256 single bytes. After the letters come the non-letter bytes 0x80 to 0xBF, then six
// further high bytes, then 0x00 to 0x60 in byte order with the upper-case ASCII letters among
// them, and last 0x7B to 0x7F.
TEST(DictLess, SingleByteOrderIsTheDocumentedSequence) {
    std::vector<std::string> bytes;
    for (int c = 0; c < 256; ++c)
        bytes.emplace_back(1, static_cast<char>(c));
    std::sort(bytes.begin(), bytes.end(), DictLess);
    std::string order;
    for (const auto& b : bytes)
        order += b;
    // Letters by base letter, plain ASCII first then accented forms by byte value.
    const std::string letters = "a\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xE0\xE1\xE2\xE3\xE4\xE5\xE6"
                                "bc\xC7\xE7"
                                "d\xD0\xF0"
                                "e\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB"
                                "fghi\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF"
                                "jklmn\xD1\xF1"
                                "o\x8C\x9C\xD2\xD3\xD4\xD5\xD6\xF2\xF3\xF4\xF5\xF6"
                                "pqrs\xDFtu\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC"
                                "vwxy\xDD\xFD\xFFz";
    // Stops here when the letter block is wrong, since the comparison of the rest would then fail
    // as well.
    ASSERT_EQ(order.substr(0, letters.size()), letters);
    std::string rest;
    for (int c = 0x80; c <= 0xBF; ++c)
        if (c != 0x8C && c != 0x9C) rest += static_cast<char>(c);
    rest += "\xD7\xD8\xDE\xF7\xF8\xFE";
    for (int c = 0x00; c <= 0x60; ++c)
        rest += static_cast<char>(c);
    for (int c = 0x7B; c <= 0x7F; ++c)
        rest += static_cast<char>(c);
    EXPECT_EQ(order.substr(letters.size()), rest);
}

// For each length from 0 to 12, each element is found at its index, and every absent word, whether
// below, between or above the entries, returns n, the list size.
TEST(FindDictWord, ListSizesZeroToTwelve) {
    const std::vector<std::string> all = {"b", "d", "f", "h", "j", "l", "n", "p", "r", "t", "v", "x"};
    const std::string between[] = {"a", "c", "e", "g", "i", "k", "m", "o", "q", "s", "u", "w", "y"};
    for (std::size_t n = 0; n <= all.size(); ++n) {
        std::vector<std::string> list(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(FindDictWord(list, list[i]), i) << n;
        for (std::size_t i = 0; i <= n; ++i)
            EXPECT_EQ(FindDictWord(list, between[i]), n) << n << ' ' << i;
        // "bb" falls between "b" and "d", and "" sorts before everything; both return n.
        EXPECT_EQ(FindDictWord(list, "bb"), n);
        EXPECT_EQ(FindDictWord(list, ""), n);
    }
}

struct WordCase {
    const char* in;
    const char* out;
};

// Both mappings change only letters that have a case pair: D7 and F7 stay as they are under both,
// and MakeUpperWord leaves FF unchanged.
TEST(CaseMapping, Table) {
    std::string s = "\xC4\xD6\xDC\xD7";
    MakeLowerWord(s);
    EXPECT_EQ(s, "\xE4\xF6\xFC\xF7");
    s = "\xE4\xF6\xFC\xFF\xF7";
    MakeUpperWord(s);
    EXPECT_EQ(s, "\xC4\xD6\xDC\xFF\xD7");
    // The ligature oe is a letter with a case pair.
    s = "\x8C"
        "UVRE C\x8C"
        "UR";
    MakeLowerWord(s);
    EXPECT_EQ(s, "\x9C"
                 "uvre c\x9C"
                 "ur");
    MakeUpperWord(s);
    EXPECT_EQ(s, "\x8C"
                 "UVRE C\x8C"
                 "UR");

    // The first letter of each word is raised and the rest lowered, even after a digit ("3d"
    // becomes "3D"). An apostrophe or a dot keeps the word going ("o'neill", "z.B."), while a
    // hyphen, a slash, a backslash or a blank starts a new word.
    const WordCase cap[] = {
        {"", ""},
        {"123 -- !", "123 -- !"},
        {"--abc", "--Abc"},
        {"o'neill-meier", "O'neill-Meier"},
        {"3d-DRUCK", "3D-Druck"},
        {"z.B.", "Z.b."},
        {"\xE4pfel und BIRNEN", "\xC4pfel Und Birnen"},
        {"\xFF"
         "x",
         "\xFF"
         "x"},
        {"a/b\\c", "A/B\\C"},
        {"\x9C"
         "uvre",
         "\x8C"
         "uvre"},
        {"C\x8C"
         "UR",
         "C\x9C"
         "ur"},
    };
    for (const auto& c : cap) {
        std::string t = c.in;
        CapitalizeWords(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
}

// 0x91, 0x92 and 0xB4 are word characters, while the ASCII apostrophe, dot and colon are not. The
// apostrophe counts as a punctuation token but not as closing punctuation.
TEST(CharClasses, Predicates) {
    EXPECT_TRUE(IsWordChar(0x91));
    EXPECT_TRUE(IsWordChar(0x92));
    EXPECT_TRUE(IsWordChar(0xB4));
    EXPECT_FALSE(IsWordChar(0x27));
    EXPECT_FALSE(IsWordChar(0x2E));
    EXPECT_FALSE(IsWordChar(0x3A));
    EXPECT_TRUE(IsPunctuationToken(0x27));
    EXPECT_FALSE(IsClosingPunctuation(0x27));
    EXPECT_TRUE(IsUpperChar(0xD7));
    EXPECT_FALSE(IsUpperChar(0xDF));
    EXPECT_FALSE(IsLetterOrDigit(6));
    EXPECT_FALSE(IsLetterOrDigit(23));
    // Counts over all 256 bytes pin the exact sizes of both sets: 20 punctuation tokens, 13 of
    // them closing.
    int punct = 0, closing = 0;
    for (int c = 0; c < 256; ++c) {
        punct += IsPunctuationToken(static_cast<unsigned char>(c));
        closing += IsClosingPunctuation(static_cast<unsigned char>(c));
    }
    EXPECT_EQ(punct, 20);
    EXPECT_EQ(closing, 13);
    // FoldAccentLower lowers and strips accents, folding DF to 's', and leaves a byte it has no
    // base letter for, such as D8, unchanged.
    EXPECT_EQ(FoldAccentLower(0xDF), 's');
    EXPECT_EQ(FoldAccentLower(0xD8), 0xD8);
    EXPECT_EQ(FoldAccentLower('Q'), 'q');
    for (const unsigned char oe : {0x8C, 0x9C}) {
        EXPECT_TRUE(IsLetter(oe));
        EXPECT_TRUE(IsLetterOrDigit(oe));
        EXPECT_TRUE(IsWordChar(oe));
        EXPECT_EQ(FoldAccentLower(oe), 'o');
    }
    EXPECT_TRUE(IsUpperChar(0x8C));
    EXPECT_FALSE(IsUpperChar(0x9C));
    EXPECT_FALSE(IsLetter(0x8A)); // the other signs of 0x80-0xBF stay what they were
    EXPECT_FALSE(IsWordChar(0x9A));
    EXPECT_TRUE(ContainsDigit("ab3"));
    EXPECT_FALSE(ContainsDigit("abc"));
}

} // namespace
