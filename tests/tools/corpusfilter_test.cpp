// The builder's word check of corpus sentences and the display forms of corpus words.
#include "corpusfilter.h"
#include "displayforms.h"
#include "hunspellchecker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kGermanHunspell[] = "/usr/share/hunspell/de_DE";

bool HaveGermanHunspell() {
    std::FILE* f = std::fopen((std::string(kGermanHunspell) + ".dic").c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

TEST(CorpusFilter, KnownWordsOnly) {
    if (!HaveGermanHunspell()) GTEST_SKIP() << "no German Hunspell dictionary";
    CHunspellChecker checker;
    std::string error;
    ASSERT_TRUE(checker.Open(kGermanHunspell, error)) << error;
    CCorpusFilter filter(0, {"Haus", "gehen", "Xylofonbauer"}, &checker);
    struct Case {
        const char* line;
        bool accepted;
        const char* unknown;
    };
    const Case cases[] = {
        {"Er geht ins Haus.", true, ""},
        // The word list compares in lower case; Hunspell takes the word as written.
        {"HAUS und haus, Xylofonbauer.", true, ""},
        {"Die Stra\xDF"
         "enbahnhaltestelle ist nah.",
         true, ""}, // a compound Hunspell knows
        {"Er geht vieleicht ins Haus.", false, "vieleicht"},
        {"die stra\xDF"
         "enbahnhaltestelle ist nah.",
         false,
         "stra\xDF"
         "enbahnhaltestelle"},
        {"\"Hallo\", sagte er.", true, ""}, // quotes and punctuation are no words
        {"Er kam 2010 z.B. nach Hause.", true, ""},
    };
    for (const Case& c : cases) {
        std::string unknown;
        EXPECT_EQ(filter.Accepts(c.line, &unknown), c.accepted) << c.line;
        if (!c.accepted) {
            EXPECT_EQ(unknown, c.unknown) << c.line;
        }
    }
    EXPECT_TRUE(filter.IsKnownWord("stra\xDF"
                                   "enbahnhaltestelle"));
    EXPECT_TRUE(filter.IsKnownWord("xylofonbauer"));
    EXPECT_FALSE(filter.IsKnownWord("vieleicht")); // its line was dropped
}

TEST(CorpusFilter, WithoutHunspellTheWordListDecides) {
    CCorpusFilter filter(1, {"the", "cat", "sat"}, nullptr);
    EXPECT_TRUE(filter.Accepts("The cat sat."));
    EXPECT_FALSE(filter.Accepts("The cat sat down."));
}

TEST(DisplayForms, SpellingInsideRunningText) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* lower;
        const char* expected;
    };
    const Case cases[] = {
        {"sentence start only", {"Unsurprisingly, it rained."}, "unsurprisingly", "unsurprisingly"},
        {"heading only", {"SUBSPECIES AND GENERA", "The subspecies differ."}, "genera", "genera"},
        {"heading and running text",
         {"SUBSPECIES AND GENERA", "Two subspecies differ."},
         "subspecies",
         "subspecies"},
        {"inside a sentence",
         {"Er mag Hafenkr\xE4ne sehr.", "Hafenkr\xE4ne sind gro\xDF."},
         "hafenkr\xE4ne",
         "Hafenkr\xE4ne"},
        {"most frequent form",
         {"Wir nutzen Linux.", "Sie nutzen Linux.", "Ich nutze linux."},
         "linux",
         "Linux"},
        {"after a full stop inside a line",
         {"Es regnet. Unsurprisingly so."},
         "unsurprisingly",
         "unsurprisingly"},
        {"after a colon", {"Er sagte: \"Toll\"."}, "toll", "toll"},
        {"never seen", {"Nothing here."}, "absent", "absent"},
    };
    for (const Case& c : cases) {
        CDisplayForms forms(1);
        for (const std::string& line : c.lines)
            forms.AddLine(line);
        EXPECT_EQ(forms.Choose(c.lower), c.expected) << c.what;
    }
}

TEST(DisplayForms, LowerCaseOnlyWhereHunspellKnowsIt) {
    if (!HaveGermanHunspell()) GTEST_SKIP() << "no German Hunspell dictionary";
    CHunspellChecker checker;
    std::string error;
    ASSERT_TRUE(checker.Open(kGermanHunspell, error)) << error;
    CDisplayForms forms(0);
    for (const char* line :
         {"Hafenkr\xE4ne sind gro\xDF.", "Schnell lief er.", "DIE HAFENMAUER", "Rot ist sie."})
        forms.AddLine(line);
    struct Case {
        const char* lower;
        const char* expected;
    };
    // A noun seen only at a sentence start keeps its capital, one seen only in a heading gets a
    // capital first letter; words that Hunspell knows in lower case get lower case.
    const Case cases[] = {{"hafenkr\xE4ne", "Hafenkr\xE4ne"},
                          {"schnell", "schnell"},
                          {"hafenmauer", "Hafenmauer"},
                          {"rot", "rot"}};
    for (const Case& c : cases) {
        EXPECT_EQ(forms.Choose(c.lower, &checker), c.expected) << c.lower;
        EXPECT_EQ(forms.Choose(c.lower), c.lower) << c.lower; // without a checker: lower case
    }
}

} // namespace
