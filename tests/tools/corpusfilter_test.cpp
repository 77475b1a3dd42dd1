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

TEST(CorpusFilter, AdmitsWordsFrequentAcrossSourcesButNoSlips) {
    // Without Hunspell the word list alone knows words.
    CCorpusFilter filter(1,
                         {"the", "their", "until", "people", "we", "see", "and", "muss", "kommt", "perch\xE9",
                          "car\xE1"
                          "cter",
                          "cote"},
                         nullptr);
    // The known words, 1000 times each in source 0, but "cote" twice.
    for (int i = 0; i < 1000; ++i)
        filter.Count("The people see their until and muss kommt perch\xE9 car\xE1"
                     "cter " +
                         std::to_string(i),
                     0);
    filter.Count("We see cote", 0);
    filter.Count("We see cote again", 0);
    struct Case {
        const char* word;
        int nLines;   // lines per source, each holding the word once
        int nSources; // sources 1, 2, ...
        bool admitted;
    };
    const Case cases[] = {
        {"debian", 3, 2, true},     // five times or more in two sources: a name
        {"wesmere", 20, 1, true},   // twenty times in one source: a name of that source
        {"systemd", 4, 1, false},   // rare in one source
        {"teh", 4, 2, false},       // letters swapped in "the"
        {"hte", 3, 3, false},       // letters swapped in "the"
        {"thier", 3, 2, false},     // letters swapped in "their"
        {"poeple", 3, 2, false},    // letters swapped in "people"
        {"untill", 3, 2, false},    // a letter doubled in "until"
        {"peple", 3, 2, false},     // a letter left out of "people"
        {"mu\xDF", 5, 2, false},    // the old spelling of "muss"
        {"ab", 3, 2, true},         // no slip: "a" and "b" are no frequent words
        {"k\xF6mmt", 3, 2, false},  // an umlaut that "kommt" lacks
        {"perch\xE8", 3, 2, false}, // another accent than "perch\xE9"
        {"caracter", 3, 2, false},  // without the accent of "car\xE1cter"
        {"d\xE9j\xE0", 3, 2, true}, // no known word without its accents
        {"c\xF4t\xE9", 3, 2, true}, // the word without accents is known but rarer
    };
    for (const Case& c : cases)
        for (int s = 1; s <= c.nSources; ++s)
            for (int i = 0; i < c.nLines; ++i)
                filter.Count(std::string("We see ") + c.word + " " + std::to_string(i), s);
    filter.Admit();
    for (const Case& c : cases)
        EXPECT_EQ(filter.IsAdmitted(c.word), c.admitted) << c.word;
}

TEST(CorpusFilter, RepeatedLinesCountOnce) {
    CCorpusFilter filter(1, {"we", "see"}, nullptr);
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 3; ++i)
            filter.Count("We see Debian.", s); // a weighted line: written three times in a row
    filter.Admit();
    EXPECT_FALSE(filter.IsAdmitted("debian")); // twice, not six times
}

TEST(CorpusFilter, SentencesEndAtSentenceEndsAndAreCutAtWordsNotAdmitted) {
    CCorpusFilter filter(0, {"er", "geht", "ins", "haus", "und", "debian", "sie", "kommt", "siehe", "ihre"},
                         nullptr);
    struct Case {
        const char* line;
        std::vector<std::string> parts;
        SentenceCounts counts;
    };
    const Case cases[] = {
        {"Er geht ins Haus.", {"Er geht ins Haus."}, {1, 0, 0}},
        // The words before a cut never ended a sentence; the rest of it enters.
        {"Er geht vieleicht ins Haus.", {"ins Haus."}, {1, 1, 0}},
        {"Vieleicht geht er.", {"geht er."}, {1, 0, 0}},
        {"Er geht gehn vieleicht ins Haus!", {"ins Haus!"}, {1, 1, 0}},
        // Punctuation after a cut starts no sentence.
        {"Er geht vieleicht, und Debian kommt?", {"und Debian kommt?"}, {1, 1, 0}},
        {"Er geht, vieleicht.", {}, {0, 1, 0}},
        {"Gehn.", {}, {0, 0, 0}},
        // A line without a final mark is a heading, a list item or a fragment.
        {"Siehe Ihre", {}, {0, 0, 1}},
        {"Er geht. Sie kommt, und", {"Er geht."}, {1, 0, 1}},
        {"Er geht vieleicht", {}, {0, 1, 0}},
        // Sentences that follow one another stay one part; a cut between them parts them.
        {"Er geht! Sie kommt. Er geht?", {"Er geht! Sie kommt. Er geht?"}, {3, 0, 0}},
        {"Er geht. Sie vieleicht kommt. Er geht.", {"Er geht.", "kommt. Er geht."}, {3, 1, 0}},
        // Closing quotes (removed by the substitutions) stay with the sentence; punctuation
        // after a sentence's end would start the next one and is left out.
        {"\"Er geht.\" Sie kommt.", {"Er geht.\" Sie kommt."}, {2, 0, 0}},
        {"\"Er geht.\" (Sie kommt.)", {"Er geht.\"", "Sie kommt."}, {2, 0, 0}},
        {"(Sie kommt.) Er", {"Sie kommt."}, {1, 0, 1}},
        {"Er geht... Sie kommt.", {"Er geht.", "Sie kommt."}, {2, 0, 0}},
        {"Er (geht). Sie kommt.", {"Er (geht). Sie kommt."}, {2, 0, 0}},
        // An ellipsis at the end ends the sentence: a full stop stands for it.
        {"Er geht\x85", {"Er geht."}, {1, 0, 0}},
        {"Er geht. Sie kommt\x85\x93", {"Er geht. Sie kommt."}, {2, 0, 0}},
        {"\"Er\" geht und Debian.", {"Er\" geht und Debian."}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SentenceCounts counts;
        EXPECT_EQ(filter.Sentences(c.line, true, &counts), c.parts) << c.line;
        EXPECT_EQ(counts.nSentences, c.counts.nSentences) << c.line;
        EXPECT_EQ(counts.nCutOff, c.counts.nCutOff) << c.line;
        EXPECT_EQ(counts.nUnended, c.counts.nUnended) << c.line;
    }
    EXPECT_TRUE(filter.IsKnownWord("haus"));
    EXPECT_FALSE(filter.IsKnownWord("vieleicht"));

    // Without cutting, every word stays; the sentence ends decide alone.
    EXPECT_EQ(filter.Sentences("Er geht vieleicht ins Haus. Siehe Ihre", false),
              (std::vector<std::string>{"Er geht vieleicht ins Haus."}));
}

TEST(DisplayForms, LowerCaseSpellingWhenAThirdOfRunningTextWritesIt) {
    CDisplayForms forms(1);
    for (const char* line :
         {"Set the Timeout.", "The Timeout is long.", "Set a timeout now.", "Wir nutzen Linux.",
          "Sie nutzen Linux.", "Er nutzt Linux.", "Ich nutze linux.", "Timeout."})
        forms.AddLine(line);
    EXPECT_EQ(forms.LowerCaseSpelling("timeout"), "timeout"); // one of three inside sentences
    EXPECT_EQ(forms.LowerCaseSpelling("linux"), "");          // one of four
    EXPECT_EQ(forms.LowerCaseSpelling("nutzen"), "nutzen");
    EXPECT_EQ(forms.LowerCaseSpelling("unknown"), "");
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
        // Past its first letter a word keeps its case at a sentence start.
        {"hyphenated noun at a sentence start", {"n-Wert: die Zahl der Grade."}, "n-wert", "n-Wert"},
        {"number and noun at a sentence start", {"14-J\xE4hriger kam."}, "14-j\xE4hriger", "14-J\xE4hriger"},
        {"inner capital at a sentence start", {"LibreOffice kann das."}, "libreoffice", "LibreOffice"},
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

TEST(DisplayForms, WordListWordsTakeTheFormOfRunningText) {
    CDisplayForms forms(0);
    for (const char* line :
         {"Vielen Dank f\xFCr die Zeit.", "Mit Dank und Zeit.", "Wir haben Dank gesagt.", "Sie liste es auf.",
          "Die Liste ist lang.", "Eine Liste hilft.", "Zur Liste.", "Er kam dank Hilfe.",
          "Er sieht das Rathaus.", "Wir sehen ein rathaus.", "Das rathaus ist alt.", "Er nutzt Linux.",
          "Sie nutzt Linux.", "Ich nutze linux."})
        forms.AddLine(line);
    struct Case {
        const char* lower;
        const char* listForm;
        std::vector<std::string> listForms;
        const char* expected;
    };
    const Case cases[] = {
        // Lower case only in the list, mostly capitalized inside sentences: a German noun.
        {"dank", "dank", {"dank"}, "Dank"},     // 3 of 4 inside sentences
        {"liste", "liste", {"liste"}, "Liste"}, // 3 of 4
        {"zeit", "zeit", {"zeit"}, "zeit"},     // only twice inside sentences: too few
        // A capitalized list word keeps its capital though the text writes it in lower case.
        {"rathaus", "Rathaus", {"Rathaus"}, "Rathaus"},
        // Of the list's own forms the one running text mostly writes.
        {"linux", "linux", {"linux", "Linux"}, "Linux"},
        {"nie", "nie", {"nie"}, "nie"}, // never seen
    };
    for (const Case& c : cases)
        EXPECT_EQ(forms.ChooseListed(c.lower, c.listForm, c.listForms), c.expected) << c.lower;
    // Only German capitalizes its nouns: elsewhere the list's form stays.
    CDisplayForms english(1);
    for (const char* line : {"Choose Format first.", "Then Format it.", "Use Format now."})
        english.AddLine(line);
    EXPECT_EQ(english.ChooseListed("format", "format", {"format"}), "format");
}

} // namespace
