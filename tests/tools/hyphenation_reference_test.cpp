// The project's hyphenation against libhyphen on the same libhyphen pattern files, for
// 20,000 words of each language's word list. English, French and Spanish must agree exactly.
#include "assistant/dictfixture.h"
#include "hyphenation/hyphenpatterns.h"
#include "patternfiles.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef TAVRIN_HAVE_LIBHYPHEN
#include <hyphen.h>
#endif

namespace {

// One parameter set for the reference test: the name used in the test's name, then the paths of
// the libhyphen pattern file and of the word list. The test skips itself when either file is
// absent.
struct Language {
    const char* name;
    const char* patterns;
    const char* words;
};

// Lower-case words of letters only, in UTF-8 and in code page 1252.
void ReadWords(const std::string& path, std::size_t nMax, std::vector<std::string>& utf8,
               std::vector<std::string>& cp1252) {
    // Words are read until `nMax` are kept, so rejected lines don't count toward the limit. The
    // two vectors stay parallel: entry i of each is the same word.
    std::ifstream in(path);
    std::string line, cp;
    while (std::getline(in, line) && utf8.size() < nMax) {
        // A line with any character that has no code page 1252 byte is passed over whole.
        if (line.empty() || !Utf8ToCp1252(line, cp)) continue;
        bool ok = true;
        // Only a to z and the bytes from 0xDF upward, without 0xF7, pass. So one capital, digit,
        // apostrophe or hyphen rejects the word.
        for (unsigned char c : cp)
            if (!((c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7))) ok = false;
        if (!ok) continue;
        utf8.push_back(line);
        cp1252.push_back(cp);
    }
}

// Break positions as character indexes, from either side.
std::vector<int> OurBreaks(const CHyphenPatterns& h, const std::string& word) {
    std::vector<int> v;
    // The hyphenator is given the code page 1252 bytes, so a byte index is also a character index.
    h.Hyphenate(word, v);
    return v;
}

#ifdef TAVRIN_HAVE_LIBHYPHEN
std::vector<int> ReferenceBreaks(HyphenDict* dict, const std::string& utf8, std::size_t nChars) {
    // One digit per character is expected back. Characters start as '0', meaning no break.
    std::vector<char> hyphens(utf8.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    // The four 2s are libhyphen's left and right minimums and its compound left and right
    // minimums. No hyphenated word is asked for. `rep`, `pos` and `cut` are only set when a
    // pattern gives a non-standard break.
    hnj_hyphen_hyphenate3(dict, utf8.c_str(), static_cast<int>(utf8.size()), hyphens.data(), nullptr, &rep, &pos,
                          &cut, 2, 2, 2, 2);
    std::vector<int> v;
    // An odd digit at i is a break after character i. The last character is never looked at, as
    // nothing can follow it.
    for (std::size_t i = 0; i + 1 < nChars; ++i)
        if (hyphens[i] & 1) v.push_back(static_cast<int>(i));
    if (rep) {
        // libhyphen's `rep` has one slot per byte of the word. Each slot is freed, then the array.
        for (std::size_t i = 0; i < utf8.size(); ++i) free(rep[i]);
        free(rep);
    }
    free(pos);
    free(cut);
    return v;
}
#endif

// Builds the project's dictionary from the same pattern file, loads it as a document would, then
// hyphenates every word both ways. Returns how many words disagree, and describes only the first
// disagreement in `firstDifference`.
std::size_t CountDifferences(const Language& lang, std::string& firstDifference) {
#ifndef TAVRIN_HAVE_LIBHYPHEN
    (void)lang;
    (void)firstDifference;
    return 0;
#else
    LiangPatternFile file;
    std::string err;
    EXPECT_TRUE(ReadLiangPatternFile(lang.patterns, file, err)) << err;
    TestDict spec;
    // The dictionary holds a single word; only its hyphenation patterns are compared.
    spec.words = {"haus"};
    CDictWriter w = MakeTestWriter(spec);
    for (const auto& p : file.patterns) w.AddLiangPattern(p);
    CTestFolder folder;
    const std::string path = folder.Path("lang.dic");
    EXPECT_TRUE(w.WriteFile(path, err)) << err;
    CTavrinDoc doc;
    EXPECT_TRUE(doc.LoadDictionary(path));
    // A failed load counts as one difference, so the test fails instead of dereferencing null.
    if (!doc.m_pHyphenator) return 1;

    HyphenDict* dict = hnj_hyphen_load(lang.patterns);
    EXPECT_NE(dict, nullptr);
    if (!dict) return 1;
    // The file's own minimums would override the ones passed; compare both with two.
    dict->lhmin = 2;
    dict->rhmin = 2;
    std::vector<std::string> utf8, cp;
    ReadWords(lang.words, 20000, utf8, cp);
    EXPECT_GE(utf8.size(), 10000u) << lang.words;
    std::size_t differences = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto ours = OurBreaks(*doc.m_pHyphenator, cp[i]);
        // The character count is the code page 1252 length. For a word such as "été" that is 3,
        // while the UTF-8 string is 5 bytes.
        const auto theirs = ReferenceBreaks(dict, utf8[i], cp[i].size());
        if (ours != theirs) {
            if (differences == 0) {
                firstDifference = utf8[i] + ": ours";
                for (int p : ours) firstDifference += " " + std::to_string(p);
                firstDifference += ", libhyphen";
                for (int p : theirs) firstDifference += " " + std::to_string(p);
            }
            ++differences;
        }
    }
    hnj_hyphen_free(dict);
    return differences;
#endif
}

class HyphenationReference : public ::testing::TestWithParam<Language> {};

TEST_P(HyphenationReference, AgreesWithLibhyphen) {
#ifndef TAVRIN_HAVE_LIBHYPHEN
    GTEST_SKIP() << "libhyphen-dev is not installed";
#endif
    const Language lang = GetParam();
    if (!std::filesystem::exists(lang.patterns) || !std::filesystem::exists(lang.words))
        GTEST_SKIP() << lang.patterns << " or " << lang.words << " is missing (hyphen-* and word-list packages)";
    std::string first;
    // The first disagreement is printed with the failure, as the word, our indexes, then
    // libhyphen's.
    EXPECT_EQ(CountDifferences(lang, first), 0u) << first;
}

// The lambda turns the language name into the test name's suffix, such as
// `AgreesWithLibhyphen/French`.
INSTANTIATE_TEST_SUITE_P(Languages, HyphenationReference,
                         ::testing::Values(Language{"English", "/usr/share/hyphen/hyph_en_US.dic",
                                                    "/usr/share/dict/american-english"},
                                           Language{"French", "/usr/share/hyphen/hyph_fr.dic", "/usr/share/dict/french"},
                                           Language{"Spanish", "/usr/share/hyphen/hyph_es_ES.dic",
                                                    "/usr/share/dict/spanish"}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

TEST(PatternFiles, ReadsAllThreeFormats) {
    CTestFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> patterns;
        std::size_t dropped;
        bool ok;
    };
    // The cases are pattern-per-line text, libhyphen .dic files with an encoding line, and plain
    // text without one. UTF-8 patterns arrive as code page 1252 bytes. The first case's last
    // pattern is the one dropped. In the .dic cases the header, the LEFTHYPHENMIN line, the %
    // comment and the pattern with a slash are not kept. NEXTLEVEL is accepted before any pattern
    // and rejects the file after one.
    const Case cases[] = {
        {"hyph-xx.pat.txt", ".ab1c a2b\n\xC3\xA4" "1b \xE2\x80\x99" "2 \xE4\xB8\x80" "1a\n", {".ab1c", "a2b", "\xE4" "1b", "\x92" "2"}, 1, true},
        {"hyph_xx.dic", "UTF-8\nLEFTHYPHENMIN 2\n% comment\n.a1b\n\xC3\xA9" "1t\nc1k/k=k,1,2\n", {".a1b", "\xE9" "1t"}, 1, true},
        {"hyph_yy.dic", "ISO8859-1\n\xE9" "1t\n", {"\xE9" "1t"}, 0, true},
        {"hyph_fr.dic", "UTF-8\nLEFTHYPHENMIN 2\nNEXTLEVEL\na1b\n", {"a1b"}, 0, true},
        {"hyph_de.dic", "ISO8859-1\na1b\nNEXTLEVEL\nc1d\n", {}, 0, false},
        {"plain.txt", "a1b\n\xE4" "1b\n", {"a1b", "\xE4" "1b"}, 0, true},
    };
    for (const auto& c : cases) {
        LiangPatternFile file;
        std::string err;
        const bool ok = ReadLiangPatternFile(folder.WriteText(c.name, c.bytes), file, err);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << err;
        if (!ok) continue;
        EXPECT_EQ(file.patterns, c.patterns) << c.name;
        EXPECT_EQ(file.nDropped, c.dropped) << c.name;
    }
    LiangPatternFile none;
    std::string err;
    // A file that can't be opened is a failure, not an empty list.
    EXPECT_FALSE(ReadLiangPatternFile(folder.Path("missing.dic"), none, err));
}

} // namespace
