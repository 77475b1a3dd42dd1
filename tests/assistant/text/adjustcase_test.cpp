/*
 * Tests CTavrinDoc::AdjustCase, which rewrites a text in place from a start offset. Words found in
 * the word model take their display spelling, the first word of each sentence is capitalised,
 * optional hyphens are dropped, and only the text from the start offset on is kept. The fixture
 * fills a small word model and replaces the abbreviation list, so a period after one of those
 * abbreviations does not end a sentence.
 */
#include "assistant/similar_testdoc.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// start is the offset passed to AdjustCase; expected is the whole text afterwards, which holds
// only what lies from start on.
struct CaseCase {
    const char* name;
    std::string text;
    int start;
    std::string expected;
};

class AdjustCaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        similar_test::FillWordModel(doc, {{"Haus", 10},
                                          {"und", 10},
                                          {"Maus", 10},
                                          {"IBM", 10},
                                          {"gro\xDF", 10},
                                          {"Ende", 10},
                                          {"O'Neill", 10}});
        // Cleared first so that only these two abbreviations count; they are stored in lower case,
        // and z.b keeps its inner dot.
        doc.m_pAbbreviations->clear();
        doc.m_pAbbreviations->insert("usw");
        doc.m_pAbbreviations->insert("z.b");
    }
    CTavrinDoc doc;
};

TEST_F(AdjustCaseTest, Table) {
    // In the range cases a word begun before start is still judged as a whole: "ibm" from offset 7
    // becomes "BM". A start at or past the end gives an empty text, and a negative start keeps the
    // whole text.
    const CaseCase cases[] = {
        {"dictionary spellings, first word capitalised", "das haus und die maus", 0, "Das Haus und die Maus"},
        {"all-capital words take the display form", "HAUS und ibm GRO\xDF", 0, "Haus und IBM gro\xDF"},
        {"join characters inside a word", "o'neill und o'neill", 0, "O'Neill und O'Neill"},
        {"period after a word", "ende. und", 0, "Ende. Und"},
        {"period after an abbreviation", "usw. und", 0, "Usw. und"},
        {"abbreviation with inner dots", "z.B. und", 0, "Z.b. und"},
        {"blanks and brackets before the period", "haus ) . und", 0, "Haus ) . Und"},
        {"abbreviation survives blanks before the period", "usw ) . und", 0, "Usw ) . und"},
        {"colon", "ende: und", 0, "Ende: Und"},
        {"semicolon", "ende; und", 0, "Ende; Und"},
        {"exclamation and question marks", "ende! und? maus", 0, "Ende! Und? Maus"},
        {"comma is no sentence end", "ende, und", 0, "Ende, und"},
        {"line feed", "ende\nund", 0, "Ende\nUnd"},
        {"paragraph end", "ende\rund", 0, "Ende\rUnd"},
        {"digit at a sentence start", "ende. 3d-druck", 0, "Ende. 3d-druck"},
        {"unknown word inside a sentence keeps its spelling", "die xYz", 0, "Die xYz"},
        {"range inside a sentence", "die und", 4, "und"},
        {"range at a sentence start", "ende. und", 6, "Und"},
        {"range starting in the middle of a word", "ende. ibm", 7, "BM"},
        {"range starting in the blanks", "ende.  und", 6, " Und"},
        {"optional hyphens are removed", "ha\x06us und\x06", 0, "Haus und"},
        {"optional hyphen in the kept part of a word begun earlier",
         "i\x06"
         "bm",
         1, "BM"},
        {"optional hyphen before the kept part", "ha\x06us", 3, "us"},
        {"range starting at an optional hyphen", "ha\x06us", 2, "us"},
        {"no letters", " ,;!? \x06.", 0, " ,;!? ."},
        {"empty text", "", 0, ""},
        {"start past the end", "haus", 9, ""},
        {"negative start takes everything", "haus", -2, "Haus"},
        {"start at the end", "haus", 4, ""},
    };
    // One fixture document serves every case; AdjustCase changes only the text passed in.
    for (const auto& c : cases) {
        std::string text = c.text;
        doc.AdjustCase(text, c.start);
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

// Without a word model no word gets a dictionary spelling, so only sentence starts change, and
// capitalising "hAUS" also lowers the rest of it.
TEST(AdjustCase, WithoutDictionaryOnlySentenceStartsChange) {
    CTavrinDoc doc;
    std::string text = "hAUS. und ibm";
    doc.AdjustCase(text, 0);
    EXPECT_EQ(text, "Haus. Und ibm");
}

// An empty display form differs in length from the typed word, so AdjustCase keeps the typed
// spelling "UND".
TEST_F(AdjustCaseTest, DisplayFormOfAnotherLengthKeepsTheTypedWord) {
    // A merged word without a recorded spelling has an empty display form.
    doc.m_pDisplayWords->m_words[static_cast<std::size_t>(similar_test::IdOf(doc, "und"))].clear();
    std::string text = "maus UND";
    doc.AdjustCase(text, 0);
    EXPECT_EQ(text, "Maus UND");
}

} // namespace
