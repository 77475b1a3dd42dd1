/*
 * Checks how CTavrinDoc breaks text into word ids and which word lists it reads for that.
 * ParseTextToWordIds turns text into indexes into the document's sorted lower-case word list,
 * gives negative ids for unknown words and puts the boundary word's index at sentence ends. It can
 * also count the spellings it meets in a CCaseForms. The two helpers fill all three word lists of
 * a default document and render an id sequence back to text, so each table case states its
 * expected tokens as a readable string. Further tests cover the spelling CCaseForms prefers, the
 * abbreviation and substitution lists loaded per language, and the two readers that parse those
 * lists from text resources.
 */
#include "tavrindoc.h"
#include "text/caseforms.h"
#include "text/languagelists.h"
#include "text/utilities.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Kept as std::string so it can be pushed into a word vector and compared with list entries using
// ==.
const std::string kEos = kEndOfSentenceWord;

// A document whose lower-case list holds the given words (and the boundary word).
void SetWordList(CTavrinDoc& doc, std::vector<std::string> words) {
    // The boundary word joins the list, and the list is put in DictLess order before it is copied
    // into all three lists, so an id names the same word in each of them.
    words.push_back(kEos);
    std::sort(words.begin(), words.end(), DictLess);
    doc.m_pWords->m_words = words;
    doc.m_pDisplayWords->m_words = words;
    doc.m_pPhoneticKeys->m_words = words;
}

// The ids as words; "?" for -1 and "|" for the boundary.
std::string Render(const CTavrinDoc& doc, const std::vector<std::int32_t>& ids) {
    std::string out;
    for (std::int32_t id : ids) {
        if (!out.empty()) out += ' ';
        // Ids index m_pWords directly, so any non-negative id must be below the list size; the
        // boundary is recognised by its text, not by a fixed id.
        if (id < 0)
            out += '?';
        else if (doc.m_pWords->m_words[static_cast<std::size_t>(id)] == kEos)
            out += '|';
        else
            out += doc.m_pWords->m_words[static_cast<std::size_t>(id)];
    }
    return out;
}

// The table shows the tokenizer's rules by example: text is lower-cased, a line break ends a
// sentence, and a period is its own token that ends the sentence unless the word with the period
// is a listed abbreviation. Quotes vanish, and some symbols only separate words while others leave
// an unknown token; "Er kam..." gives three period tokens, each followed by a boundary except the
// last.
TEST(ParseTextToWordIds, Table) {
    CTavrinDoc doc; // German lists
    // The list mixes ordinary words, punctuation, abbreviations stored with their period, single
    // letters and an apostrophe, so each case can show which of them a piece of text maps to.
    SetWordList(doc, {"er",
                      "kam",
                      "dann",
                      "ging",
                      ".",
                      ",",
                      "!",
                      "?",
                      ":",
                      ";",
                      "(",
                      ")",
                      "usw.",
                      "und",
                      "z.b.",
                      "so",
                      "hallo",
                      "welt",
                      "ja",
                      "sagte",
                      "dass",
                      "geht's",
                      "s",
                      "a",
                      "b",
                      "'",
                      "3",
                      "c\x9C"
                      "ur"});
    const struct {
        const char* text;
        const char* ids;
    } cases[] = {
        {"", ""},
        {"   \r\n\t ", ""},
        {"Er kam. Dann ging er.", "er kam . | dann ging er ."},
        {"usw. und", "usw. und"},
        {"z.B. so", "z.b. so"},
        {"Hallo\r\nWelt", "hallo | welt"},
        {"Hallo\nWelt", "hallo | welt"},
        {"Hallo \nWelt", "hallo | welt"},
        {"Hallo\rWelt", "hallo | welt"},
        {"\"Ja\", sagte er", "ja , sagte er"},
        {"da\xDF er", "dass er"},
        {"DA\xDF", "dass"},
        {"geht's", "geht's"},
        {"'s", "s"},
        {"-- / --", ""},
        {"a+b", "a b"},
        {"a*b=c#a", "a b ? a"},
        {"a\x06"
         "b\x17"
         "a",
         "a b a"},
        {"Er kam! Dann? Er: ja; so", "er kam ! dann ? er : ja ; so"},
        {"Er kam. \"Ja\"", "er kam . | ja"},
        {"Er kam. \"\r\n", "er kam . |"}, // the quote comes after the boundary
        {"xyz kam", "? kam"},
        {"(3)", "( | 3 )"}, // punctuation leaves the sentence start pending
        {"Er kam...", "er kam . | . | ."},
        {"a.b", "?"},
        {"a. .b", "? . | b"}, // "a" is an abbreviation: "a." is one token
        {"usw.", "usw."},
        {"usw.\r\nund", "usw. | und"},
        {"-a-", "?"},
        {"C\x9C"
         "ur, C\x8C"
         "UR",
         "c\x9C"
         "ur , c\x9C"
         "ur"}, // the ligature oe is a letter
    };
    // One doc serves every case because each case starts from an empty ids vector; with an empty
    // sequence no boundary comes before the first token, which is why no expected string begins
    // with "|".
    for (const auto& c : cases) {
        std::vector<std::int32_t> ids;
        doc.ParseTextToWordIds(c.text, ids, nullptr);
        EXPECT_EQ(Render(doc, ids), c.ids) << c.text;
    }
}

// The second call adds to what the first call left in ids and puts a boundary before its own
// tokens, so "a" then "b" renders as "a | b"; the first call, on an empty vector, adds none.
TEST(ParseTextToWordIds, AppendsToTheGivenSequenceAndStartsWithABoundary) {
    CTavrinDoc doc;
    SetWordList(doc, {"a", "b"});
    std::vector<std::int32_t> ids;
    doc.ParseTextToWordIds("a", ids, nullptr);
    doc.ParseTextToWordIds("b", ids, nullptr);
    EXPECT_EQ(Render(doc, ids), "a | b");
}

TEST(ParseTextToWordIds, WithoutBoundaryWordIdZeroServes) {
    CTavrinDoc doc;
    // Only m_pWords is set and it holds no boundary word, so "xa" is 0, "xb" is 1 and "." is 2;
    // the expected 1, 2, 0, 0 shows the boundary after the period written as id 0, the same id as
    // "xa".
    doc.m_pWords->m_words = {"xa", "xb", "."};
    std::vector<std::int32_t> ids;
    doc.ParseTextToWordIds("xb. xa", ids, nullptr);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 0, 0}));
}

TEST(ParseTextToWordIds, CountsCaseForms) {
    CTavrinDoc doc;
    SetWordList(doc, {"haus", "das", "."});
    // CCaseForms is sized to the word count so every id has a slot.
    CCaseForms forms(doc.m_pWords->size());
    std::vector<std::int32_t> ids;
    // Weights follow from the expected counts: an occurrence at a sentence start counts 1 and any
    // other counts 10. "HAUS" opens the text (1), the two "Haus" are mid-sentence (20), "das" is
    // mid-sentence (10) and "Das" follows the period (1). The unknown "xyz" is counted nowhere.
    doc.ParseTextToWordIds("HAUS das Haus. Das Haus xyz", ids, &forms);
    const auto haus = static_cast<std::int32_t>(FindDictWord(doc.m_pWords->m_words, "haus"));
    const auto das = static_cast<std::int32_t>(FindDictWord(doc.m_pWords->m_words, "das"));
    EXPECT_EQ(forms.m_forms[static_cast<std::size_t>(haus)],
              (std::map<std::string, std::int32_t>{{"HAUS", 1}, {"Haus", 20}}));
    EXPECT_EQ(forms.m_forms[static_cast<std::size_t>(das)],
              (std::map<std::string, std::int32_t>{{"Das", 1}, {"das", 10}}));
    EXPECT_EQ(forms.GetPreferredForm(haus), "Haus");
}

// AddOccurrence's bool marks a sentence start, weighted 1 against 10. Two mid-sentence "Wolke"
// (20) beat one "WOLKE" (1). On equal weights the byte-wise smaller spelling wins, and ASCII
// capitals sort before small letters, so "Abc" beats "abc". Three starts give "abc" 2 against 1,
// and no occurrence gives an empty string.
TEST(CaseForms, PreferredFormTable) {
    const struct {
        std::vector<std::pair<const char*, bool>> occurrences;
        const char* preferred;
    } cases[] = {
        {{}, ""},
        {{{"WOLKE", true}}, "WOLKE"},
        {{{"Wolke", false}, {"Wolke", false}, {"WOLKE", true}}, "Wolke"},
        {{{"abc", false}, {"Abc", false}}, "Abc"}, // equal weights: first in byte order
        {{{"abc", true}, {"Abc", true}, {"abc", true}}, "abc"},
    };
    for (const auto& c : cases) {
        CCaseForms forms(1);
        for (const auto& [spelling, start] : c.occurrences)
            forms.AddOccurrence(0, spelling, start);
        EXPECT_EQ(forms.GetPreferredForm(0), c.preferred);
    }
}

// Each case sets m_nLanguage and loads both lists, then checks entries that must and must not be
// there. Abbreviations are stored without their final period, so "z.b" is present and "z.b."
// absent. Numbers and roman numerals appear in some lists and not in others, and language 9 gives
// the same results as 0 for the words checked.
TEST(LanguageLists, AbbreviationsAndSubstitutionsPerLanguage) {
    const struct {
        int language;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {0,
         {"z.b", "d.h", "usw", "bzw", "best.-nr", "dr.-ing", "e.v", "u.a", "ggf", "vgl", "a", "\xFC", "0",
          "11", "100", "ii", "ix"},
         {"10", "a.m", "z.b."}},
        {1, {"a.m", "p.m", "e.g", "i.e", "viz", "vs", "mr", "mrs", "c.o.d", "57", "viii"}, {"10", "usw"}},
        {2,
         {"c.\xE0.d", "p.ex", "s.v.p", "r.s.v.p",
          "n/r\xE9"
          "f",
          "tr/mn", "dom-tom", "c", "pc", "f", "\xE9.-u", "iv"},
         {"11", "100", "a.m",
          "\xB0"
          "c"}},
        {3,
         {"e.g", "viz", "mrs", "vii", "9", "sig", "sig.ra", "sig.na", "dott", "dott.ssa", "ing", "avv",
          "p.es"},
         {"11", "a.m", "p.m", "p.ej", "ee"}},
        {4,
         {"e.g", "viz", "mrs", "vii", "9", "p.ej", "ej", "ee", "uu"},
         {"11", "a.m", "p.m", "dott", "p.es"}},
        {9, {"z.b", "usw"}, {"a.m"}},
    };
    for (const auto& c : cases) {
        CTavrinDoc doc;
        doc.m_nLanguage = c.language;
        doc.LoadAbbreviations();
        doc.LoadSubstitutions();
        for (const char* w : c.present)
            EXPECT_EQ(doc.m_pAbbreviations->count(w), 1u) << c.language << ' ' << w;
        for (const char* w : c.absent)
            EXPECT_EQ(doc.m_pAbbreviations->count(w), 0u) << c.language << ' ' << w;
        // Every language checked gets this same map: the quote entries map to nothing, which is
        // how quotes vanish in the tokenizer table, and one spelling maps to "dass".
        const std::map<std::string, std::string> subst = {{"\"", ""},        {"'", ""},    {"\x84", ""},
                                                          {"\x93", ""},      {"\xBB", ""}, {"\xAB", ""},
                                                          {"da\xDF", "dass"}};
        EXPECT_EQ(*doc.m_pSubstitutions, subst) << c.language;
    }
}

// Each resource must end every line with CR LF and hold no bare LF: the CR LF count, the LF count
// and the expected line count must agree, and the text must end with CR LF.
TEST(LanguageLists, ResourcesHaveTheirLinesWithCrLf) {
    const struct {
        int id;
        int lines;
    } cases[] = {{137, 7},   {138, 305}, {139, 7}, {140, 383}, {141, 232},
                 {142, 299}, {143, 296}, {144, 7}, {145, 7},   {146, 7}};
    for (const auto& c : cases) {
        auto text = LoadTextDocumentResource(c.id);
        ASSERT_NE(text, nullptr) << c.id;
        const std::string s = text.get();
        int crlf = 0;
        // i + 1 < s.size() keeps s[i + 1] inside the string.
        for (std::size_t i = 0; i + 1 < s.size(); ++i)
            crlf += s[i] == '\r' && s[i + 1] == '\n';
        EXPECT_EQ(crlf, c.lines) << c.id;
        EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), c.lines) << c.id;
        EXPECT_EQ(s.substr(s.size() - 2), "\r\n") << c.id;
    }
    // Italian and Spanish share the list they start with and add their own abbreviations.
    const std::string italian = LoadTextDocumentResource(142).get();
    const std::string spanish = LoadTextDocumentResource(143).get();
    // The shared part ends where the first Italian-only entry "sig" begins; Spanish must match up
    // to there and then hold only its own five entries.
    const std::size_t nShared = italian.find("\r\nsig\r\n");
    ASSERT_NE(nShared, std::string::npos);
    EXPECT_EQ(italian.substr(0, nShared), spanish.substr(0, nShared));
    EXPECT_EQ(spanish.substr(nShared), "\r\np.ej\r\nej\r\nee\r\nuu\r\nee.uu\r\n");
    // Resource 138 begins with single letters, each on its own CR LF line.
    EXPECT_EQ(std::string(LoadTextDocumentResource(138).get()).substr(0, 12), "a\r\nb\r\nc\r\nd\r\n");
}

// A default-built document already holds its lists without any Load call.
TEST(LanguageLists, ConstructorLoadsTheGermanLists) {
    CTavrinDoc doc;
    EXPECT_EQ(doc.m_pSubstitutions->count("da\xDF"), 1u);
    EXPECT_EQ(doc.m_pAbbreviations->count("z.b"), 1u);
}

// ParseSubstitutionList reads lines of key, TAB, value. Keys and values are lower-cased, so "A\tB"
// gives a to b. Blank lines and lone CR or LF are skipped, and a line without a TAB maps its key
// to an empty value.
TEST(LanguageLists, SubstitutionReaderTable) {
    using Map = std::map<std::string, std::string>;
    const struct {
        const char* text;
        Map expected;
    } cases[] = {
        {"", {}},
        {"a\tb\r\n", {{"a", "b"}}},
        {"A\tB\r\n\r\n\n\rc\r\n", {{"a", "b"}, {"c", ""}}},
        {"a\tb\r\na\tc\r\n", {{"a", "b"}}}, // the first value stays
        {"\tx\r\nk\r\n", {{"k", ""}}},      // an empty key adds nothing
        {"k\tv\r\nlast", {{"k", "v"}}},     // a final key without line end is not read
        {"k\tv\r\nlast\tvalue", {{"k", "v"}, {"last", "value"}}},
        {"k\t\tv\n", {{"k", "\tv"}}}, // one TAB is passed over
    };
    for (const auto& c : cases) {
        Map m;
        ParseSubstitutionList(c.text, m);
        EXPECT_EQ(m, c.expected) << c.text;
    }
}

// ParseAbbreviationList lower-cases each entry and drops a final period. It splits an entry at an
// apostrophe or parentheses, as "pc(f)" gives "pc" and "f", but keeps inner periods, hyphens and
// colons. The set with DictLessCmp keeps one copy of entries that differ only in case.
TEST(LanguageLists, AbbreviationReaderTable) {
    const struct {
        const char* text;
        std::vector<std::string> expected; // in DictLess order
    } cases[] = {
        {"", {}},
        {"best.-nr\r\npc(f)\r\n\xB0"
         "c\r\nII\r\nz.B\r\n",
         {"best.-nr", "c", "f", "ii", "pc", "z.b"}},
        {"o'neill\r\nd:x\r\na.\r\n", {"a", "d:x", "neill", "o"}},
        {"usw\r\nUSW\r\nusw", {"usw"}},
    };
    for (const auto& c : cases) {
        std::set<std::string, DictLessCmp> s;
        ParseAbbreviationList(c.text, s);
        EXPECT_EQ(std::vector<std::string>(s.begin(), s.end()), c.expected) << c.text;
    }
}

} // namespace
