/*
 * Tests the Hunspell spelling checker directly and through CTavrinAppState, which builds its
 * checker from the replaceable factory m_fnCreateWordApplication. A parameterised test checks a
 * table of words per language against the system's dictionaries and skips, naming the package,
 * where one is missing. Other tests use a folder of their own holding either links to chosen
 * system dictionaries or small handwritten ones, so the result does not depend on what else is
 * installed. The checker is driven as a session: CreateDispatch starts it, documents and language
 * handles come from it, Quit ends it, and calls outside that order throw CWordAutomationError.
 */
#include "hunspellchecker.h"
#include "tavrinappstate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Used only for the skip message; any name not listed gets the last package.
const char* PackageOf(const std::string& dictionary) {
    if (dictionary == "de_DE") return "hunspell-de-de";
    if (dictionary == "en_US") return "hunspell-en-us";
    if (dictionary == "fr_FR") return "hunspell-fr";
    if (dictionary == "it_IT") return "hunspell-it";
    return "hunspell-es";
}

// A folder of its own that holds links to some of the system's dictionaries.
class DictionaryFolder {
public:
    // The process id in the name keeps concurrent test runs apart, and a folder left by an earlier
    // run with the same name is emptied first.
    explicit DictionaryFolder(const std::string& name) {
        m_path = std::filesystem::temp_directory_path() /
                 ("tavrin-hunspell-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    // The error_code overload is used so a failed cleanup cannot throw out of the destructor.
    ~DictionaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Both files of the dictionary are linked; canonical resolves the system path first, so each
    // link names the real file even when the system entry is itself a link, and it throws if the
    // dictionary is absent, which is why callers check hasDictionary first.
    void Link(const std::string& dictionary) {
        const std::filesystem::path system = HunspellChecker::defaultDictionaryFolder();
        for (const char* ext : {".aff", ".dic"}) {
            std::filesystem::create_symlink(std::filesystem::canonical(system / (dictionary + ext)),
                                            m_path / (dictionary + ext));
        }
    }
    // Binary mode writes the bytes unchanged, so a test dictionary keeps the exact encoding it is
    // given.
    void Write(const std::string& file, const std::string& bytes) {
        std::ofstream(m_path / file, std::ios::binary) << bytes;
    }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// nLanguage is both the index given to WordLanguageId and the language passed to
// WordCheckSpelling; the suite runs it for 0 to 4.
struct WordRow {
    int nLanguage;
    const char* word; // code page 1252
    bool bCorrect;
};

// clang-format off
const WordRow kWords[] = {
    {0, "Haus", true},
    {0, "Stra\xDF" "e", true},  // ß
    {0, "T\xFCr", true},        // ü
    {0, "M\xE4" "dchen", true}, // ä
    {0, "Hausqx", false},
    {0, "Tuer\xFC", false},
    {1, "house", true},
    {1, "houze", false},
    {2, "caf\xE9", true},       // é
    {2, "\x9C" "uvre", true},   // œ, a byte of code page 1252 beyond Latin-1
    {2, "cafzz", false},
    {3, "casa", true},
    {3, "cazza\xE9", false},
    {4, "ni\xF1o", true},       // ñ
    {4, "ni\xF1oqq", false},
};
// clang-format on

class HunspellLanguage : public ::testing::TestWithParam<int> {};

// WordCheckSpelling answers 1 for a correct word and 0 for a wrong one; afterwards the checker
// must still be usable and a document handle must have been taken.
TEST_P(HunspellLanguage, RealWords) {
    const int nLanguage = GetParam();
    const std::string dictionary = HunspellChecker::dictionaryForLanguage(WordLanguageId(nLanguage));
    if (!HunspellChecker().hasDictionary(dictionary)) {
        GTEST_SKIP() << dictionary << " is missing: the package " << PackageOf(dictionary)
                     << " is not installed";
    }
    CTavrinAppState app;
    app.m_fnCreateWordApplication = [] { return std::make_unique<HunspellChecker>(); };
    for (const auto& row : kWords) {
        if (row.nLanguage != nLanguage) continue;
        SCOPED_TRACE(row.word);
        EXPECT_EQ(app.WordCheckSpelling(row.word, row.nLanguage), row.bCorrect ? 1 : 0);
    }
    EXPECT_TRUE(app.m_bWordUsable);
    EXPECT_NE(app.m_pWordDocument, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, HunspellLanguage, ::testing::Values(0, 1, 2, 3, 4));

// Each .aff holds only its SET line, and each .dic starts with its word count; words arrive in
// code page 1252 and must be converted into the dictionary's encoding before lookup.
TEST(HunspellChecker, WordsReachTheDictionaryInItsOwnEncoding) {
    // clang-format off
    // Small German dictionaries of our own: the same words in Latin-1, Latin-9 and UTF-8.
    const struct {
        const char* encoding;
        std::string dic; // in that encoding
    } dictionaries[] = {
        {"ISO8859-1", "3\nStra\xDF" "e\ncaf\xE9\nHaus\n"},
        {"ISO8859-15", "4\nStra\xDF" "e\ncaf\xE9\nHaus\n\xBD" "uvre\n"},
        {"UTF-8", "4\nStra\xC3\x9F" "e\ncaf\xC3\xA9\nHaus\n\xC5\x93uvre\n"},
    };
    const struct {
        const char* word; // code page 1252
        bool bLatin1, bLatin9, bUtf8;
    } words[] = {
        {"Stra\xDF" "e", true, true, true},
        {"caf\xE9", true, true, true},
        {"Haus", true, true, true},
        {"\x9C" "uvre", false, true, true}, // œ: not in Latin-1
        {"\x80", false, false, false},      // €: in none of the word lists
        {"\x81" "x", false, false, false},  // a byte code page 1252 leaves unassigned
        {"Strasse", false, false, false},
    };
    // clang-format on
    for (const auto& d : dictionaries) {
        SCOPED_TRACE(d.encoding);
        DictionaryFolder folder(std::string("enc-") + d.encoding);
        folder.Write("de_DE.aff", std::string("SET ") + d.encoding + "\n");
        folder.Write("de_DE.dic", d.dic);
        HunspellChecker checker(folder.Path());
        ASSERT_TRUE(checker.CreateDispatch());
        for (const auto& w : words) {
            SCOPED_TRACE(w.word);
            const std::string encoding = d.encoding;
            // Picks the column of the words table that matches this dictionary's encoding.
            const bool bExpected = encoding == "ISO8859-1" ? w.bLatin1
                                   : encoding == "UTF-8"   ? w.bUtf8
                                                           : w.bLatin9;
            // An empty language and de_DE must agree, since de_DE is the default language.
            EXPECT_EQ(checker.CheckSpelling(w.word, ""), bExpected);
            EXPECT_EQ(checker.CheckSpelling(w.word, "de_DE"), bExpected);
        }
        checker.Quit();
    }
}

// With no dictionary at all the checker cannot start: the call answers 0, no application is kept,
// and a second call answers 0 again.
TEST(HunspellChecker, NoDictionaryMeansTheCheckerCannotStart) {
    DictionaryFolder empty("empty");
    CTavrinAppState app;
    app.m_fnCreateWordApplication = [&] { return std::make_unique<HunspellChecker>(empty.Path()); };
    EXPECT_EQ(app.WordCheckSpelling("Haus", 0), 0);
    EXPECT_FALSE(app.m_bWordUsable);
    EXPECT_EQ(app.m_pWordApp, nullptr);
    EXPECT_EQ(app.WordCheckSpelling("Haus", 0), 0);
}

// The folder holds English only, so asking for German first turns checking off for that app state,
// with nothing cached, and even English then answers 0; a new app state that asks for English
// first works, so the off state belongs to one app state.
TEST(HunspellChecker, MissingDictionaryOfTheLanguageSwitchesTheFallbackOff) {
    if (!HunspellChecker().hasDictionary("en_US"))
        GTEST_SKIP() << "the package hunspell-en-us is not installed";
    DictionaryFolder folder("en");
    folder.Link("en_US");
    const auto factory = [&] { return std::make_unique<HunspellChecker>(folder.Path()); };

    CTavrinAppState german;
    german.m_fnCreateWordApplication = factory;
    EXPECT_EQ(german.WordCheckSpelling("Haus", 0), 0);
    EXPECT_FALSE(german.m_bWordUsable);
    EXPECT_TRUE(german.m_mapWordSpellCache.empty());
    EXPECT_EQ(german.WordCheckSpelling("house", 1), 0); // off for the rest of the run

    CTavrinAppState english;
    english.m_fnCreateWordApplication = factory;
    EXPECT_EQ(english.WordCheckSpelling("house", 1), 1);
    EXPECT_TRUE(english.m_bWordUsable);
}

// Every handle must come from this session: unknown, wrong-kind or already released handles throw
// rather than returning a value.
TEST(HunspellChecker, CallsOutsideTheConversationFail) {
    if (!HunspellChecker().hasDictionary("en_US"))
        GTEST_SKIP() << "the package hunspell-en-us is not installed";
    DictionaryFolder folder("calls");
    folder.Link("en_US");
    HunspellChecker checker(folder.Path());
    EXPECT_THROW(checker.GetDocuments(), CWordAutomationError); // not started
    EXPECT_THROW(checker.CheckSpelling("house", "en_US"), CWordAutomationError);
    ASSERT_TRUE(checker.CreateDispatch());

    const WordDispatch hDocuments = checker.GetDocuments();
    ASSERT_NE(hDocuments, 0u);
    // hDocuments + 100 is a handle the checker never gave out.
    EXPECT_THROW(checker.AddDocument(hDocuments + 100), CWordAutomationError);
    const WordDispatch hDocument = checker.AddDocument(hDocuments);
    ASSERT_NE(hDocument, 0u);
    const WordDispatch hLanguages = checker.GetLanguages();
    EXPECT_THROW(checker.GetItem(hLanguages, 9999), CWordAutomationError); // no such language
    // Known language, but only en_US is linked into this folder.
    EXPECT_THROW(checker.GetItem(hLanguages, 1031), CWordAutomationError); // not installed here
    EXPECT_THROW(checker.GetItem(hDocuments, 1033), CWordAutomationError); // not the languages
    const WordDispatch hEnglish = checker.GetItem(hLanguages, 1033);
    EXPECT_EQ(checker.GetDefaultString(hEnglish), "en_US");
    EXPECT_THROW(checker.GetDefaultString(hDocuments), CWordAutomationError);
    EXPECT_TRUE(checker.CheckSpelling("house", "en_US"));
    EXPECT_THROW(checker.CheckSpelling("house", "xx_XX"), CWordAutomationError);
    EXPECT_THROW(checker.CheckSpelling("Haus", ""), CWordAutomationError); // German is the default, not here

    checker.CloseDocument(hDocument);
    // A closed document and a finished session cannot be ended twice.
    EXPECT_THROW(checker.CloseDocument(hDocument), CWordAutomationError);
    checker.Quit();
    EXPECT_THROW(checker.Quit(), CWordAutomationError);
}

} // namespace
