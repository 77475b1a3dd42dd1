// The dictionary builder as the data scripts run it.
#include "../assistant/barframe.h"
#include "../assistant/dictfixture.h"
#include "hyphenation/hyphenpatterns.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/utilities.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

// The outcome of one builder run: its exit code and what it wrote to standard output, with
// standard error added when asked for.
struct RunResult {
    int exitCode;
    std::string out;
};

// Runs tavrin-dictbuild from the build tree through the shell and reads its output to the end. The
// arguments are pasted into the command unquoted, so a value with spaces needs shell quotes, as
// the title in Common has. With bWithMessages standard error is merged into the output; otherwise
// it is thrown away.
RunResult RunBuilder(const std::string& args, bool bWithMessages = false) {
    const std::string cmd = std::string(TAVRIN_BINARY_DIR) + "/tools/tavrin-dictbuild " + args +
                            (bWithMessages ? " 2>&1" : " 2>/dev/null");
    RunResult r{-1, {}};
    std::FILE* p = popen(cmd.c_str(), "r");
    // If the shell cannot be started, the result keeps exit code -1.
    if (!p) return r;
    char buf[256];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p))
        r.out.append(buf, n);
    const int status = pclose(p);
    // A run ended by a signal also reports -1, so the checks for a nonzero exit count it as a
    // failure.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class DictBuild : public ::testing::Test {
protected:
    // The app state is registered globally before the inputs are written. words.txt mixes CRLF and
    // LF line ends, a blank line, surrounding spaces and "Haus" in three cases, so the builder's
    // trimming and case merging are exercised.
    void SetUp() override {
        SetTavrinApp(&m_app);
        m_words = m_folder.WriteText("words.txt", "Haus\r\ngehen\r\n  Stra\xDF"
                                                  "e \r\n\r\nhaus\nHAUS\n");
        m_words2 = m_folder.WriteText("words2.txt", "er\n");
        m_corpus = m_folder.WriteText("corpus.txt", "Er geht ins Haus.\r\nDie Stra\xDF"
                                                    "e ist lang.\r\n");
        // Three pattern lines and a blank one; the second and third share the letters "ab" and
        // merge into one pattern.
        m_patterns = m_folder.WriteText("patterns.txt", ".ab1c\na2b\na1b3\n\n");
    }
    // Clears the global pointer so that no later test sees the destroyed m_app.
    void TearDown() override { SetTavrinApp(nullptr); }

    // Every option a build needs except --output; the two --words options give two word lists, and
    // "er" from the second reaches the dictionary.
    std::string Common() const {
        return "--title 'Deutsch \xC3\xBC' --version 'V 1' --language 0 --date 2024-02-29 --words " +
               m_words + " --words " + m_words2 + " --corpus " + m_corpus;
    }

    CTavrinAppState m_app;
    CTestFolder m_folder;
    std::string m_words, m_words2, m_corpus, m_patterns;
};

TEST_F(DictBuild, BuildsAFileThatLoadsAndReportsItsInfo) {
    const std::string out = m_folder.Path("out.dic");
    ASSERT_EQ(RunBuilder(Common() + " --patterns " + m_patterns + " --output " + out).exitCode, 0);

    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(out));
    // The title's last letter passes the command line as two bytes and is held by the loaded
    // document as one byte.
    EXPECT_EQ(doc.m_strDictionaryTitle, "Deutsch \xFC");
    EXPECT_EQ(doc.m_strVersion, "V 1");
    EXPECT_EQ(doc.m_timeCreated.wYear, 2024);
    EXPECT_EQ(doc.m_timeCreated.wMonth, 2);
    EXPECT_EQ(doc.m_timeCreated.wDay, 29);
    EXPECT_EQ(doc.m_timeCreated.wDayOfWeek, 4); // a Thursday
    // "Haus", "haus" and "HAUS" in the word list keep the lower-case form; "Die" is only
    // seen at a sentence start, which says nothing about its case.
    const std::vector<std::string> display = {"die",
                                              "er",
                                              "gehen",
                                              "geht",
                                              "haus",
                                              "ins",
                                              "ist",
                                              "lang",
                                              "Stra\xDF"
                                              "e",
                                              kEndOfSentenceWord,
                                              "."};
    // The three list spellings of "Haus" collapse to one entry, and the boundary word and "." are
    // entries too, so the list has 11 words.
    EXPECT_EQ(doc.m_pDisplayWords->m_words, display);
    std::vector<std::string> corpus;
    // The corpus is a sequence of ids into m_pWords, whose forms are lower case; the boundary word
    // follows the first line's full stop, and none follows the last line.
    for (std::int32_t j = 0; j < doc.m_pCorpus->size(); ++j)
        corpus.push_back(doc.m_pWords->m_words[static_cast<std::size_t>((*doc.m_pCorpus)[j])]);
    EXPECT_EQ(corpus, (std::vector<std::string>{"er", "geht", "ins", "haus", ".", kEndOfSentenceWord, "die",
                                                "stra\xDF"
                                                "e",
                                                "ist", "lang", "."}));
    // ".ab1c" is one key, and "a2b" with "a1b3" share another, so there are 2 patterns.
    ASSERT_NE(doc.m_pHyphenator, nullptr);
    EXPECT_EQ(doc.m_pHyphenator->GetCount(), 2u);
    const CHyphenPattern* ab = doc.m_pHyphenator->Lookup("ab");
    ASSERT_NE(ab, nullptr);
    // The digits stand before, between and after the two letters: a2b gives 0,2,0 and a1b3 gives
    // 0,1,3, and the maximum at each place is 0,2,3.
    EXPECT_EQ(std::vector<std::int32_t>(ab->m_pDigits.get(), ab->m_pDigits.get() + 3),
              (std::vector<std::int32_t>{0, 2, 3})); // a2b and a1b3 merged by maximum

    // --info reads the file back; its 11 corpus entries are the ids traced above, and the single
    // boundary is the one between the two lines.
    const RunResult info = RunBuilder("--info " + out);
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.out, "title: Deutsch \xC3\xBC\nlanguage: 0\nwords: 11\ncorpus: 11\n"
                        "sentence boundaries: 1, after a word: 0, after other punctuation than . ! ?: 0; "
                        "sentences that start with punctuation: 0\n");
}

TEST_F(DictBuild, RefusesBadArgumentsAndInputs) {
    const std::string out = m_folder.Path("bad.dic");
    const std::string bad = m_folder.WriteText("bad.txt", "ab1c\na12b\n");
    const struct {
        const char* what;
        std::string args;
    } cases[] = {
        {"no arguments", ""},
        {"no output", Common()},
        {"no corpus",
         "--title T --version V --language 0 --date 2024-01-01 --words " + m_words + " --output " + out},
        {"language 5", "--title T --version V --language 5 --date 2024-01-01 --words " + m_words +
                           " --corpus " + m_corpus + " --output " + out},
        {"bad date", "--title T --version V --language 0 --date 2023-02-29 --words " + m_words +
                         " --corpus " + m_corpus + " --output " + out},
        {"missing word list", Common() + " --words " + m_folder.Path("none.txt") + " --output " + out},
        {"not a pattern", Common() + " --patterns " + bad + " --output " + out},
        {"unknown option", Common() + " --colour blue --output " + out},
        {"info of a missing file", "--info " + m_folder.Path("none.dic")},
        {"info of a text file", "--info " + bad},
    };
    // All cases share one output path, so a case that wrongly wrote the file would also fail the
    // existence check of every case after it.
    for (const auto& c : cases) {
        EXPECT_NE(RunBuilder(c.args).exitCode, 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
}

// The builder must leave the output untouched until a build succeeds: the bad pattern file fails
// this build, and the old bytes have to stay.
TEST_F(DictBuild, AFailedBuildLeavesAnExistingFileAlone) {
    const std::string out = m_folder.WriteText("keep.dic", "old contents");
    const std::string bad = m_folder.WriteText("bad.txt", "a12b\n");
    EXPECT_NE(RunBuilder(Common() + " --patterns " + bad + " --output " + out).exitCode, 0);
    std::string data;
    ASSERT_TRUE(ReadWholeFile(out, data));
    EXPECT_EQ(data, "old contents");
}

// Hunspell's German dictionary, as the setup script installs it.
const char kGermanHunspell[] = "/usr/share/hunspell/de_DE";

// Only the .dic half of the dictionary is looked for; when it is absent, the tests that need
// Hunspell are skipped, not failed.
bool HaveGermanHunspell() {
    const std::string prefix = kGermanHunspell;
    std::FILE* f = std::fopen((prefix + ".dic").c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

TEST_F(DictBuild, AWordNobodyKnowsCutsItsSentenceAndTheRestEnters) {
    if (!HaveGermanHunspell()) GTEST_SKIP() << "no German Hunspell dictionary";
    // "geht" and "ins" only Hunspell knows, the compound too; "vieleicht" nobody knows.
    const std::string corpus = m_folder.WriteText("known.txt", "Er geht ins Haus.\n"
                                                               "Er geht vieleicht ins Haus.\n"
                                                               "Die Stra\xDF"
                                                               "enbahnhaltestelle ist lang.\n");
    const std::string out = m_folder.Path("known.dic");
    // --hunspell lets the builder admit words that no word list holds; the messages are captured
    // so that a failed exit shows them.
    const RunResult r = RunBuilder("--title T --version V --language 0 --date 2024-02-29 --words " + m_words +
                                       " --words " + m_words2 + " --corpus " + corpus + " --hunspell " +
                                       kGermanHunspell + " --output " + out,
                                   true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Three lines give three sentences; the second loses "Er geht vieleicht" to the unknown word,
    // and each line still leaves one part.
    EXPECT_NE(r.out.find(corpus + ": 3 lines, 3 sentences, 1 beginnings cut off at words not admitted, 0 "
                                  "sentences without . ! ? left out, 3 parts"),
              std::string::npos)
        << r.out;

    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(out));
    const auto& words = doc.m_pWords->m_words;
    // FindDictWord gives an index below the list's size only for a word it finds.
    auto has = [&](const std::string& w) { return FindDictWord(words, w) < words.size(); };
    EXPECT_FALSE(has("vieleicht"));
    EXPECT_TRUE(has("stra\xDF"
                    "enbahnhaltestelle"));
    EXPECT_TRUE(has("geht"));
    // The cut sentence gave "ins Haus." alone: "Er geht" ended no sentence. Three parts, two
    // boundaries, each after a full stop.
    std::vector<std::string> corpusWords;
    for (std::int32_t j = 0; j < doc.m_pCorpus->size(); ++j)
        corpusWords.push_back(words[static_cast<std::size_t>((*doc.m_pCorpus)[j])]);
    EXPECT_EQ(corpusWords, (std::vector<std::string>{"er", "geht", "ins", "haus", ".", kEndOfSentenceWord,
                                                     "ins", "haus", ".", kEndOfSentenceWord, "die",
                                                     "stra\xDF"
                                                     "enbahnhaltestelle",
                                                     "ist", "lang", "."}));

    // A Hunspell dictionary that is not there is refused.
    EXPECT_NE(RunBuilder(Common() + " --hunspell " + m_folder.Path("none") + " --output " + out).exitCode, 0);
}

// A line that ends without a sentence end must not put a boundary after its last word: the
// model proposes the words that start sentences after every word a boundary follows anywhere,
// and "Siehe Ihre" made "die" the tip after every "Ihre".
TEST_F(DictBuild, OnlySentenceEndsAreFollowedByBoundaries) {
    const std::string words = m_folder.WriteText("rw.txt", "Danke\n");
    const std::string corpus = m_folder.WriteText("rc.txt", "Danke f\xFCr Ihre Bestellung.\n"
                                                            "Danke f\xFCr Ihre Bestellung.\n"
                                                            "Siehe Ihre\n"
                                                            "Die Katze schl\xE4"
                                                            "ft.\n"
                                                            "Die Sonne scheint.\n"
                                                            "Die T\xFCr ist zu.\n");
    const std::string out = m_folder.Path("r.dic");
    const RunResult r = RunBuilder("--title T --version V --language 0 --date 2024-02-29 --words " + words +
                                       " --corpus " + corpus + " --output " + out,
                                   true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Of six lines, "Siehe Ihre" has no final mark and is dropped; the two identical lines both
    // count, so 5 sentences remain in 5 parts.
    EXPECT_NE(r.out.find(": 6 lines, 5 sentences, 0 beginnings cut off at words not admitted, 1 sentences "
                         "without . ! ? left out, 5 parts"),
              std::string::npos)
        << r.out;
    // Five parts give four boundaries, one between each pair of neighbours and none after the
    // last, and each follows a sentence end.
    const std::string check =
        "sentence boundaries: 4, after a word: 0, after other punctuation than . ! ?: 0; "
        "sentences that start with punctuation: 0";
    EXPECT_NE(r.out.find(check), std::string::npos) << r.out;
    // --info must report the same counts as the build's own log, so they are read back from the
    // file.
    EXPECT_NE(RunBuilder("--info " + out).out.find(check), std::string::npos);

    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(out));
    // ComputeContextWords fills the following and preceding lists of the registered assistant
    // frame; the frame lives on the stack and is unregistered right after the call.
    BarFrame frame;
    CCorrelationList following(&doc), preceding(&doc);
    frame.bars[WORDBAR_FOLLOWING] = &following;
    frame.bars[WORDBAR_PRECEDING] = &preceding;
    SetAssistantFrame(&frame);
    const std::string text = "Wir pr\xFC"
                             "fen Ihre ";
    std::vector<char> buffer(text.begin(), text.end());
    // The buffer ends in a NUL, and the length passed leaves the terminator out.
    buffer.push_back(0);
    doc.ComputeContextWords(buffer.data(), static_cast<int>(text.size()), 1, nullptr);
    SetAssistantFrame(nullptr);
    // The tip is the row of the highest score, the first of equal ones.
    int nBest = -1;
    for (int i = 0; i < following.GetItemCount(); ++i)
        if (nBest < 0 || following.GetItem(i).dScore > following.GetItem(nBest).dScore) nBest = i;
    ASSERT_GE(nBest, 0);
    // "Bestellung" follows "Ihre" twice in the corpus, while "Die" starts three sentences.
    EXPECT_EQ(doc.m_pDisplayWords->m_words[static_cast<std::size_t>(following.GetItem(nBest).nWordId)],
              "Bestellung");
}

// Hunspell's American English dictionary, as the setup script installs it.
const char kEnglishHunspell[] = "/usr/share/hunspell/en_US";

TEST_F(DictBuild, FormsEnterOnlyWhereHunspellAcceptsThem) {
    if (!HaveGermanHunspell()) GTEST_SKIP() << "no German Hunspell dictionary";
    // "ginge" and "Hauses" are German; "gehn" and "vieleicht" are typos a loose rule could make;
    // "HAUS" is in the word list in another case and is not added twice.
    const std::string forms = m_folder.WriteText("forms.txt", "ginge\nHauses\ngehn\nvieleicht\nHAUS\n");
    const std::string out = m_folder.Path("forms.dic");
    const std::string args = "--title T --version V --language 0 --date 2024-02-29 --words " + m_words +
                             " --corpus " + m_corpus + " --forms " + forms;
    const RunResult r = RunBuilder(args + " --hunspell " + kGermanHunspell + " --output " + out, true);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("added 2 of 5 word forms that Hunspell accepts"), std::string::npos) << r.out;

    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(out));
    const auto& words = doc.m_pWords->m_words;
    auto has = [&](const std::string& w) { return FindDictWord(words, w) < words.size(); };
    EXPECT_TRUE(has("ginge"));
    // Added forms are stored in lower case like the list's words, so "Hauses" is found as
    // "hauses".
    EXPECT_TRUE(has("hauses"));
    EXPECT_FALSE(has("gehn"));
    EXPECT_FALSE(has("vieleicht"));

    // Forms without Hunspell to check them are refused.
    EXPECT_NE(RunBuilder(args + " --output " + out).exitCode, 0);
}

TEST_F(DictBuild, NamesFrequentAcrossSourcesEnterButTyposDoNot) {
    if (!HaveGermanHunspell()) GTEST_SKIP() << "no German Hunspell dictionary";
    {
        // Both the German and the English dictionary are needed, since the loop builds one
        // dictionary for each language.
        std::FILE* f = std::fopen((std::string(kEnglishHunspell) + ".dic").c_str(), "rb");
        if (!f) GTEST_SKIP() << "no English Hunspell dictionary";
        std::fclose(f);
    }
    // Three sources. The typos of each class stand in several lines of two sources, as often
    // as the names "Debian" and "Wesmere"; the words they are slips of are far more frequent.
    struct Language {
        // Passed to --language; 1 goes with the English data and 0 with the German.
        int number;
        const char* hunspell;
        std::vector<std::string> wordList;
        std::vector<std::string> common; // lines that make the right words frequent
        std::vector<std::string> typoLines;
        std::vector<std::string> typos;
        std::vector<std::string> admitted;
    };
    const Language languages[] = {
        {1,
         kEnglishHunspell,
         {"the", "their", "until", "people", "house", "we", "wait", "for", "see"},
         {"The people wait for the house until their day.", "We see the people and their house."},
         {"We wait untill teh people see thier house on Debian.", "Hte poeple see Wesmere and Debian.",
          "We see Wesmere, Debian and teh people."},
         {"teh", "thier", "untill", "hte", "poeple"},
         {"debian", "wesmere"}},
        {0,
         kGermanHunspell,
         {"vielleicht", "gehen", "wir", "nach", "Hause"},
         {"Wir gehen vielleicht nach Hause.", "Vielleicht gehen wir nach Hause."},
         {"Wir gehn vieleicht mit Debian nach Hause.", "Vieleicht gehn wir mit Debian und Wesmere."},
         {"vieleicht", "gehn"},
         {"debian", "wesmere"}},
    };
    for (const Language& l : languages) {
        std::string words;
        for (const std::string& w : l.wordList)
            words += w + "\n";
        std::string args = "--title T --version V --language " + std::to_string(l.number) +
                           " --date 2024-02-29 --words " + m_folder.WriteText("tw.txt", words);
        // Each of three sources gets 200 common lines with a line number appended, so no two lines
        // are alike; repeated lines count only once.
        for (int source = 0; source < 3; ++source) {
            std::string text;
            for (int i = 0; i < 200; ++i) // the common words: 200 lines in each source
                text +=
                    l.common[static_cast<std::size_t>(i) % l.common.size()] + " " + std::to_string(i) + "\n";
            // Only sources 0 and 1 get the typo lines, four rounds each. Per source, English
            // "Debian" stands 12 times and "Wesmere" 8, German "Debian" 8 times and "Wesmere" 4,
            // and each typo 4 or 8 times.
            if (source < 2)
                for (int i = 0; i < 4; ++i)
                    for (const std::string& line : l.typoLines)
                        text += line + " " + std::to_string(i) + "\n";
            const std::string name = "tc" + std::to_string(source) + ".txt";
            // Each source has its own file and its own --corpus option, so the builder sees three
            // sources.
            args += " --corpus " + m_folder.WriteText(name, text);
        }
        const std::string out = m_folder.Path("typos.dic");
        const RunResult r = RunBuilder(args + " --hunspell " + l.hunspell + " --output " + out, true);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        CTavrinDoc doc;
        ASSERT_TRUE(doc.LoadDictionary(out));
        const auto& list = doc.m_pWords->m_words;
        auto has = [&](const std::string& w) { return FindDictWord(list, w) < list.size(); };
        for (const std::string& typo : l.typos)
            EXPECT_FALSE(has(typo)) << typo;
        for (const std::string& name : l.admitted)
            EXPECT_TRUE(has(name)) << name;
        // The other words of the typos' lines entered.
        EXPECT_TRUE(has(l.number == 0 ? "mit" : "on"));
        EXPECT_TRUE(has(l.number == 0 ? "und" : "and"));
    }
}

TEST_F(DictBuild, DisplayFormsComeFromTheWordListOrFromRunningText) {
    // The word list's "Rathaus" stays although the text writes it in lower case; "Wir" only
    // starts sentences and "ALT" stands in a heading; "Turm" is spelled so inside sentences.
    const std::string words = m_folder.WriteText("dw.txt", "Rathaus\n");
    const std::string corpus = m_folder.WriteText("dc.txt", "Wir sehen das rathaus und den Turm.\n"
                                                            "DAS RATHAUS IST ALT\n"
                                                            "Das rathaus ist alt, der Turm auch.\n");
    const std::string out = m_folder.Path("dw.dic");
    ASSERT_EQ(RunBuilder("--title T --version V --language 0 --date 2024-02-29 --words " + words +
                         " --corpus " + corpus + " --output " + out)
                  .exitCode,
              0);
    CTavrinDoc doc;
    ASSERT_TRUE(doc.LoadDictionary(out));
    struct Case {
        const char* lower;
        const char* display;
    };
    const Case cases[] = {{"rathaus", "Rathaus"}, {"wir", "wir"}, {"alt", "alt"},
                          {"turm", "Turm"},       {"das", "das"}, {"sehen", "sehen"}};
    for (const Case& c : cases) {
        // m_pWords and m_pDisplayWords share their ids, so the index of the lower-case form picks
        // its display form.
        const std::size_t id = FindDictWord(doc.m_pWords->m_words, c.lower);
        ASSERT_LT(id, doc.m_pWords->size()) << c.lower;
        EXPECT_EQ(doc.m_pDisplayWords->m_words[id], c.display) << c.lower;
    }
}

TEST_F(DictBuild, OutsideGermanOnlyNamesAndAcronymsShowACapital) {
    // Running text writes "Parliament" with a capital more often than not; the list holds it in
    // both cases, "Herat" and "LSAT" only so.
    const std::string words = m_folder.WriteText("cw.txt", "parliament\nParliament\nHerat\nLSAT\nheart\n");
    const std::string corpus = m_folder.WriteText("cc.txt", "We saw the Parliament in Herat.\n"
                                                            "They left the Parliament.\n"
                                                            "The Parliament met, the parliament sat.\n"
                                                            "We took the LSAT by heart.\n"
                                                            "Set the Timeout.\nThe Timeout is long.\n"
                                                            "Set a timeout now.\n");
    struct Case {
        int language;
        const char* lower;
        const char* display;
    };
    // In English "parliament" stays lower case although running text writes "Parliament" three
    // times to one; German takes the capital.
    const Case cases[] = {{1, "parliament", "parliament"},
                          {1, "herat", "Herat"},
                          {1, "lsat", "LSAT"},
                          {0, "parliament", "Parliament"},
                          {0, "herat", "Herat"},
                          // Only the corpus knows it, and a third of running text writes it in lower case.
                          {1, "timeout", "timeout"},
                          {0, "timeout", "Timeout"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + c.lower);
        // Each case builds its own file for its language from the same word list and corpus.
        const std::string out = m_folder.Path("caps" + std::to_string(c.language) + ".dic");
        ASSERT_EQ(RunBuilder("--title T --version V --language " + std::to_string(c.language) +
                             " --date 2024-02-29 --words " + words + " --corpus " + corpus + " --output " +
                             out)
                      .exitCode,
                  0);
        CTavrinDoc doc;
        ASSERT_TRUE(doc.LoadDictionary(out));
        const std::size_t id = FindDictWord(doc.m_pWords->m_words, c.lower);
        ASSERT_LT(id, doc.m_pWords->size());
        EXPECT_EQ(doc.m_pDisplayWords->m_words[id], c.display);
        // Suggestions are checked on the English build only: a lower-case misspelling gets the
        // lower form, a capitalized one gets the capital, and "herta" gets the name with the
        // capital it has in the list.
        if (c.language == 1 && std::string(c.lower) == "parliament") {
            // The suggestions take the case the misspelling asks for.
            const std::vector<SpellingSuggestion> lower = doc.FindSpellingSuggestions("parliment");
            ASSERT_FALSE(lower.empty());
            EXPECT_EQ(lower[0].strText, "parliament");
            const std::vector<SpellingSuggestion> upper = doc.FindSpellingSuggestions("Parliment");
            ASSERT_FALSE(upper.empty());
            EXPECT_EQ(upper[0].strText, "Parliament");
            const std::vector<SpellingSuggestion> name = doc.FindSpellingSuggestions("herta");
            ASSERT_FALSE(name.empty());
            EXPECT_EQ(name[0].strText, "Herat");
        }
    }
}

} // namespace
