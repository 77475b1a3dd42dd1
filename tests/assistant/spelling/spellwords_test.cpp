// Words that the spelling check accepts although the word list does not hold them as they
// stand: abbreviations, elided forms, words joined by slashes, truncated compounds. Each line
// goes through the engine's callbacks as the engine uses them: StParseLine cuts the words,
// SpellWord judges each.
#include "assistant/dictfixture.h"
#include "assistant/fakeframe.h"
#include "spelling/spellcallbacks.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/languagelists.h"
#include "text/textresources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CDocFrame : public CFakeFrame {
public:
    CTavrinDoc* m_pDoc = nullptr;
    CTavrinDoc* GetDocument() override { return m_pDoc; }
};

struct LineRow {
    const char* line;
    std::vector<std::string> rejected; // the words SpellWord rejects, in line order
};

class SpellWords : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame.m_pDoc = &m_doc;
        SetTavrinApp(&m_app);
    }
    void TearDown() override { SetTavrinApp(nullptr); }

    void Load(int nLanguage, std::vector<std::string> words) {
        TestDict spec;
        spec.language = nLanguage;
        spec.words = std::move(words);
        ASSERT_TRUE(m_doc.LoadDictionary(m_folder.WriteDict(spec)));
        ASSERT_EQ(m_doc.m_nLanguage, nLanguage);
    }

    // The words of the line that SpellWord rejects, cut by StParseLine.
    static std::vector<std::string> Rejected(const std::string& line) {
        std::vector<std::string> out;
        const auto* pLine = reinterpret_cast<const unsigned char*>(line.data());
        const auto nEnd = static_cast<std::int32_t>(line.size());
        std::vector<unsigned char> word(line.size() + 1);
        std::int32_t nPos = 0, nStart = 0;
        while (nPos < nEnd) {
            const std::int32_t n = StParseLine(pLine, word.data(), &nStart, &nPos, nEnd);
            if (n == 0) break;
            StrStResult result;
            if (SpellWord(word.data(), static_cast<std::uint32_t>(n), nullptr, &result) == 0)
                out.emplace_back(reinterpret_cast<const char*>(word.data()), static_cast<std::size_t>(n));
        }
        return out;
    }

    void CheckRows(const std::vector<LineRow>& rows) {
        for (const LineRow& row : rows) {
            SCOPED_TRACE(row.line);
            EXPECT_EQ(Rejected(row.line), row.rejected);
        }
    }

    CTestFolder m_folder;
    CTavrinDoc m_doc;
    CDocFrame m_frame;
    CTavrinAppState m_app;
};

TEST_F(SpellWords, EveryEntryOfTheAbbreviationListsIsAWord) {
    // Each language's own list as the program loads it, with and without the closing dot.
    for (int nLanguage = 0; nLanguage <= 4; ++nLanguage) {
        SCOPED_TRACE(nLanguage);
        Load(nLanguage, {"wort"});
        ASSERT_FALSE(m_doc.m_pAbbreviations->empty());
        for (const std::string& entry : *m_doc.m_pAbbreviations) {
            for (const std::string& word : {entry, entry + "."}) {
                StrStResult result;
                EXPECT_EQ(SpellWord(reinterpret_cast<const unsigned char*>(word.c_str()),
                                    static_cast<std::uint32_t>(word.size()), nullptr, &result),
                          1)
                    << word;
            }
        }
    }
}

TEST_F(SpellWords, AbbreviationsInRunningText) {
    Load(1, {"see", "the", "list", "that", "is", "it"});
    CheckRows({
        {"see e.g. the list", {}},
        {"that is, i.e. it", {}},
        {"E.g. the list, vs. it", {}},
        {"see e.q. the list", {"e.q"}}, // no abbreviation of the language
        {"the lits", {"lits"}},
    });
    Load(0, {"das", "ist", "gut"});
    CheckRows({
        {"das ist z.B. gut", {}},
        {"das ist usw. gut", {}},
        {"das ist e.g. gut", {"e.g"}}, // an English abbreviation, not a German one
    });
}

TEST_F(SpellWords, ItalianAndSpanishAbbreviations) {
    Load(3, {"il", "signor", "rossi", "e", "la", "dottoressa", "bianchi"});
    CheckRows({
        {"il sig. Rossi e la sig.ra Bianchi", {}},
        {"il dott. Rossi, la dott.ssa Bianchi, l'ing. Rossi, l'avv. Bianchi", {}},
        {"p.es. il sig.na Rossi", {}},
        {"il sgi. Rossi", {"sgi"}},
    });
    Load(4, {"en", "los", "por", "ejemplo"});
    CheckRows({
        {"p. ej. en los EE. UU.", {}},
        {"p.ej. en los EE.UU.", {}},
        {"por ej. en los EE. UU.", {}},
        {"p. ejj. en", {"ejj"}},
    });
}

TEST_F(SpellWords, ElidedFormsBeforeAKnownWord) {
    Load(2, {"archive", "empaquetage", "il", "un", "autre", "homme", "est", "aujourd'hui"});
    CheckRows({
        {"d'empaquetage d'archive", {}},
        {"L'archive qu'il", {}},
        {"jusqu'un lorsqu'il puisqu'il", {}},
        {"j'archive m'archive n'est s'il t'archive c'est", {}},
        {"l\x92homme", {}}, // the typographic apostrophe
        {"aujourd'hui", {}},
        {"d'archivve", {"d'archivve"}},     // the word after the elision is unknown
        {"x'archive", {"x'archive"}},       // no elision of the language
        {"dell'archive", {"dell'archive"}}, // an Italian one
        {"d'", {}},                         // the apostrophe at the end is no part of the word
    });
    Load(3, {"archivio", "altra", "anno", "uomo", "altro", "era", "ora", "acqua", "io"});
    CheckRows({
        {"dell'archivio un'altra l'anno", {}},
        {"all'uomo dall'altro nell'anno sull'acqua", {}},
        {"quest'anno quell'uomo c'era s'era m'era t'era v'era anch'io", {}},
        {"anch'ora d'altro", {}},
        {"qu'altro", {"qu'altro"}}, // a French one
    });
    Load(0, {"archiv"});
    CheckRows({{"d'archiv", {"d'archiv"}}}); // no elisions in German
}

TEST_F(SpellWords, WordsJoinedBySlashes) {
    Load(0, {"und", "oder", "GNU", "Linux", "Sommer", "Winterreifen", "km", "h"});
    CheckRows({
        {"und/oder", {}},
        {"GNU/Linux", {}},
        {"km/h", {}},
        {"und/oder/und", {}},
        {"24/7 und", {}},
        {"/und/", {}},
        {"Sommer-/Winterreifen", {}},
        {"und/odr", {"und/odr"}},
        {"und//oder", {}},
        {"/", {}},
    });
}

TEST_F(SpellWords, DashFragments) {
    Load(0, {"Sommer", "Paket", "und", "Haus", "T\xFCr", "Winterreifen"});
    CheckRows({
        {"--", {}},
        {"und -- und", {}},
        {"---", {}},
        {"Sommer- und Winterreifen", {}},
        {"Haus- und -paket", {}},
        {"-Paket", {}},
        {"Haus-T\xFCr-", {}},
        {"Somer-", {"Somer-"}},
        {"-Pakt", {"-Pakt"}},
        {"Haus--T\xFCr", {"Haus--T\xFCr"}}, // a doubled hyphen inside is no truncation
    });
}

TEST_F(SpellWords, LigatureOEIsALetter) {
    // Written through the dictionary writer: the words with the ligature are found again.
    Load(2, {"\x9C"
             "uvre",
             "c\x9C"
             "ur",
             "b\x9C"
             "uf",
             "\x8C"
             "dipe",
             "man\x9C"
             "uvre",
             "coeur", "cour"});
    CheckRows({
        {"\x9C"
         "uvre c\x9C"
         "ur b\x9C"
         "uf",
         {}},
        {"\x8C"
         "uvre C\x8C"
         "UR \x8C"
         "dipe",
         {}},
        {"man\x9C"
         "uvre, coeur, cour",
         {}},
        {"l'\x9C"
         "uvre d'\x9C"
         "dipe",
         {}},
        {"c\x9C"
         "ru",
         {"c\x9C"
          "ru"}}, // one word, rejected as a whole, not two fragments
    });
}

TEST_F(SpellWords, GermanCompoundsOfNouns) {
    Load(0, {"Umgebung", "Typ", "Entwicklung", "Dateien",
             "B\xFC"
             "ro",
             "St\xFChle", "Anwalt", "Kanzlei", "Haus", "T\xFCr", "Hund", "Zeit", "Tag", "gehen", "sch\xF6n",
             "er", "in", "Ei", "Hase"});
    CheckRows({
        {"Umgebungstyp Entwicklungsdateien B\xFCrost\xFChle Anwaltskanzlei", {}},
        {"Haust\xFCr Hundehaus Hasenzeit hundehaus", {}}, // links "e" and "n"; any case
        {"Anwaltskanzleityp Umgebungsb\xFCrost\xFChle",
         {"Anwaltskanzleityp", "Umgebungsb\xFCrost\xFChle"}},      // two parts only
        {"Hausgehen Sch\xF6nhaus", {"Hausgehen", "Sch\xF6nhaus"}}, // a verb or an adjective is no part
        {"Hauser Hausin Hauss Haushaus-",
         {"Hauser", "Hausin", "Hauss"}}, // no links at the end, no short words
        {"Tageszeit Eihaus Typhaus", {"Tageszeit", "Eihaus", "Typhaus"}}, // no short noun in front
        {"Hausst\xFCr Hundeetyp Hausnzeit",
         {"Hausst\xFCr", "Hundeetyp", "Hausnzeit"}}, // a link doubles no letter; "n" follows "e"
        {"Haustyr Umgebungxtyp Hauseei", {"Haustyr", "Umgebungxtyp", "Hauseei"}},
        {"Umgebungtyp Entwicklungendateien",
         {"Umgebungtyp", "Entwicklungendateien"}},    // "-ung" links with "s"
        {"Hsau Zeti Hudn", {"Hsau", "Zeti", "Hudn"}}, // slips of the nouns stay slips
    });
    // Only German joins its nouns so.
    Load(1, {"House", "Door"});
    CheckRows({{"Housedoor", {"Housedoor"}}});
}

TEST_F(SpellWords, NamesAndAcronymsWantTheirCapital) {
    // The lists hold the common words in lower case and the names and acronyms that make
    // lower-case slips of them look right with their capital.
    Load(1, {"heart", "Herat", "last", "LSAT", "his", "IHS", "test", "Tets", "chain", "Chian", "being",
             "Beng", "balance", "Ballance", "turkey", "Turkey", "English", "iPhone"});
    CheckRows({
        {"herat lsat ihs tets chian beng ballance",
         {"herat", "lsat", "ihs", "tets", "chian", "beng", "ballance"}},
        {"Herat LSAT Lsat IHS Tets Chian Beng Ballance HERAT", {}},
        {"heart last his test chain being balance", {}},
        {"Heart LAST His", {}},           // a lower-case word takes any case
        {"turkey Turkey", {}},            // the list holds it in both cases
        {"english English", {"english"}}, // as Hunspell judges it
        {"iphone IPHONE iPhone", {}},     // no capital first letter to want
        {"herat-heart herat/heart", {}},  // the parts of a compound keep any case
    });
    Load(2, {"mions", "Mions", "Los", "lot", "Paris"});
    CheckRows({
        {"mions los paris", {"los", "paris"}},
        {"Mions Los Paris PARIS", {}},
        {"d'paris", {}}, // after an elision the case is free
    });
    Load(3, {"pino", "Pina"});
    CheckRows({{"pina Pina pino", {"pina"}}});
    Load(4, {"cuarto", "Cuart"});
    CheckRows({{"cuart Cuart cuarto", {"cuart"}}});
    // German writes its nouns with a capital and the lists hold them so: any case is correct.
    Load(0, {"Haus", "gehen", "Herat"});
    CheckRows({{"haus Haus gehen Gehen herat", {}}});
}

} // namespace
