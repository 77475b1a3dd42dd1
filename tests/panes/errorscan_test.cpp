// The spelling error scan on a real engine window: which words of a text get a row, with which
// line, column, position, span and count, and whether a range an earlier scan found still holds
// its word.
#include "assistant/longtokens.h"
#include "assistant/spelling/wordfallback_fake.h"
#include "errorpanefixture.h"
#include "errorscan.h"
#include "text/charclass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each expected row gives the word, line, column, position, span and count of one record. Line,
// column and position start at 1: a word at byte 9 of the first paragraph has column 10 and
// position 10. The defaulted == compares all six fields, so a difference in any of them fails the
// test.
struct Row {
    std::string word;
    int line, column, position, chars, count;
    bool operator==(const Row&) const = default;
};

// Lets gtest print a differing row as, for example, {Teh 1:1 @1 +3 x2} instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.word << " " << r.line << ":" << r.column << " @" << r.position << " +" << r.chars
              << " x" << r.count << "}";
}

class ErrorScanTest : public ErrorPaneTest {
protected:
    // Runs the same FillErrorList the pane uses over the fixture's engine window and word model.
    // Each record is flattened into a Row in the order the list returned it.
    std::vector<Row> Scan() {
        std::vector<CErrorRecord> records;
        FillErrorList(h(), &m_doc, records);
        std::vector<Row> rows;
        for (const CErrorRecord& r : records)
            rows.push_back({r.strWord, r.nLine, r.nColumn, r.nPosition, r.nChars, r.nCount});
        return rows;
    }
};

// The hidden ranges are applied after the text is set, because Hide selects positions that must
// already exist.
struct ScanCase {
    const char* name;
    std::string text;
    std::vector<std::pair<int, int>> hidden; // [from, to) positions
    std::vector<Row> rows;
};

TEST_F(ErrorScanTest, RowsFollowTheScanRules) {
    const std::vector<ScanCase> cases = {
        {"repeated misspelling in any case is counted",
         "Teh Haus teh.",
         {},
         {{"Teh", 1, 1, 1, 3, 2}, {"teh", 1, 10, 10, 3, 2}}},
        {"digits, single letters and words without letters get no row", "A4 x -- 3D Haus", {}, {}},
        {"rows in text order with lines and columns",
         "Haus\rTeh Garten\rGartn teh",
         {},
         {{"Teh", 2, 1, 6, 3, 2}, {"Gartn", 3, 1, 17, 5, 1}, {"teh", 3, 7, 23, 3, 2}}},
        {"compound of known parts", "Haus-T\xFCr und Garten-Haus", {}, {}},
        {"compound with an unknown part", "Haus-Tuer", {}, {{"Haus-Tuer", 1, 1, 1, 9, 1}}},
        {"trailing hyphen: the word is checked without it", "Vor- und Nachteil", {}, {}},
        {"trailing hyphen after an unknown word", "Vr- und Nachteil", {}, {{"Vr-", 1, 1, 1, 3, 1}}},
        {"non-breaking hyphen reads as '-' and joins a compound",
         "Haus\x17T\xFCr Hxus\x17T\xFCr",
         {},
         {{"Hxus-T\xFCr", 1, 10, 10, 8, 1}}},
        {"optional hyphen inside a word is counted, not shown",
         "Feh\x06lr Haus",
         {},
         {{"Fehlr", 1, 1, 1, 6, 1}}},
        {"optional hyphen that ends the text's last line is not counted",
         "Haus Fehlr\x06",
         {},
         {{"Fehlr", 1, 6, 6, 5, 1}}},
        {"optional hyphen makes a known word", "Feh\x06ler", {}, {}},
        {"an abbreviation of the language is a word", "Das z.B. ist", {}, {}},
        {"abbreviation at the very end of the text", "Haus z.B.", {}, {}},
        {"known abbreviation with its dot", "Haus usw. und", {}, {}},
        {"a dot before a letter joins, a dot at the end does not",
         "Haus.Tuer und Tuer.",
         {},
         {{"Haus.Tuer", 1, 1, 1, 9, 1}, {"Tuer", 1, 15, 15, 4, 1}}},
        {"hidden characters inside a word are skipped and counted",
         "FeXXhlr Haus",
         {{2, 4}},
         {{"Fehlr", 1, 1, 1, 7, 1}}},
        {"hidden characters can make a known word", "FehXXler", {{3, 5}}, {}},
        {"hidden text between words is no word", "Haus Teh und", {{5, 8}}, {}},
        {"a hidden first letter does not start the word", "Xehlr", {{0, 1}}, {{"ehlr", 1, 2, 2, 4, 1}}},
        {"a word runs on over a hidden paragraph end", "Feh\rlr Haus", {{3, 4}}, {{"Fehlr", 1, 1, 1, 6, 1}}},
        {"empty document", "", {}, {}},
    };
    // All cases share one editor. SetText starts a new document, so text and hidden styles from
    // the previous case do not carry over.
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetText(c.text);
        for (const auto& [from, to] : c.hidden)
            Hide(from, to);
        EXPECT_EQ(Scan(), c.rows);
    }
}

// The abbreviation set is keyed by the lowercase form without its final dot. Once "z.b" is erased,
// the final dot is not part of the word. The word is then "z.B", starting at byte 4, which gives
// position 5 and span 3.
TEST_F(ErrorScanTest, WithoutTheAbbreviationTheDotStaysOutside) {
    m_doc.m_pAbbreviations->erase("z.b");
    SetText("Das z.B. ist");
    EXPECT_EQ(Scan(), (std::vector<Row>{{"z.B", 1, 5, 5, 3, 1}}));
}

// The ignore list holds the lowercase form, so "teh" removes both Teh and teh. Clearing the list
// brings all three rows back.
TEST_F(ErrorScanTest, IgnoredWordsGetNoRowUntilTheListIsEmptied) {
    SetText("Teh und teh und Gartn");
    m_app.AddToIgnoreList("teh");
    EXPECT_EQ(Scan(), (std::vector<Row>{{"Gartn", 1, 17, 17, 5, 1}}));
    m_app.ClearIgnoreList();
    EXPECT_EQ(Scan().size(), 3u);
}

// While the switch is off, nCreated stays 0, so the factory is never called. Once the switch is
// on, the fake accepts "Gartn" and only "Teh" is left.
TEST_F(ErrorScanTest, SecondCheckerIsAskedOnlyWhenSwitchedOn) {
    FakeWordRecord record;
    record.script.accepted = {"Gartn"};
    m_app.m_fnCreateWordApplication = MakeFakeWordFactory(record);
    SetText("Gartn und Teh");
    EXPECT_EQ(Scan().size(), 2u);
    EXPECT_EQ(record.nCreated, 0);
    m_app.m_bUseWinWordSpellChecker = true;
    // The word goes in the letter case of the text.
    EXPECT_EQ(Scan(), (std::vector<Row>{{"Teh", 1, 11, 11, 3, 1}}));
    m_app.ShutDownWordApplication();
}

TEST_F(ErrorScanTest, LinesOfAnyLengthAreReadWhole) {
    // Far beyond any fixed line buffer: the word at the end keeps its exact column.
    std::string text;
    for (int i = 0; i < 1200; ++i)
        text += "Haus ";
    text += "Gartn\rTeh";
    SetText(text);
    EXPECT_EQ(Scan(), (std::vector<Row>{{"Gartn", 1, 6001, 6001, 5, 1}, {"Teh", 2, 1, 6007, 3, 1}}));
}

// Each row loads its own dictionary with the row's language and the shared long-token words. An
// incorrect token must give exactly one row spanning all of its bytes.
TEST_F(ErrorScanTest, LongTokensGetTheVerdictOfTheirRules) {
    for (const LongToken& row : LongTokens()) {
        SCOPED_TRACE(row.name);
        TestDict spec;
        spec.language = row.language;
        spec.words = LongTokenWords();
        ASSERT_TRUE(m_doc.LoadDictionary(m_folder.WriteDict(spec, "long.dic")));
        SetText(row.token);
        const int n = static_cast<int>(row.token.size());
        const std::vector<Row> expected =
            row.correct ? std::vector<Row>{} : std::vector<Row>{{row.token, 1, 1, 1, n, 1}};
        // Compared without printing 100 KB on failure.
        EXPECT_TRUE(Scan() == expected);
    }
}

// Here spec.language is 1. The dictionary has "Herat" capitalised, so the lowercase "herat" is
// reported. "Herat", the all-capitals "HERAT" and "heart" all pass.
TEST_F(ErrorScanTest, NamesWantTheirCapitalOutsideGerman) {
    TestDict spec;
    spec.language = 1;
    spec.words = {"heart", "Herat"};
    ASSERT_TRUE(m_doc.LoadDictionary(m_folder.WriteDict(spec, "english.dic")));
    SetText("herat Herat HERAT heart");
    EXPECT_EQ(Scan(), (std::vector<Row>{{"herat", 1, 1, 1, 5, 1}}));
}

// A null editor, a null document, and a document with no dictionary loaded each add no records.
// The same vector is reused, so the checks also cover the earlier calls.
TEST_F(ErrorScanTest, NothingToCheckAgainstGivesNoRows) {
    SetText("Teh Gartn");
    std::vector<CErrorRecord> records;
    FillErrorList(nullptr, &m_doc, records);
    FillErrorList(h(), nullptr, records);
    EXPECT_TRUE(records.empty());
    CTavrinDoc empty;
    FillErrorList(h(), &empty, records);
    EXPECT_TRUE(records.empty());
}

// start is the 0-based byte position, and span is the number of positions the range covers, hidden
// ones included.
struct RangeCase {
    const char* name;
    int start, span;
    const char* word;
    bool expected;
};

// Byte layout of the text: "TeXh" occupies 14..17, with X hidden at 16. "z.B." is at 19..22.
// "Feh\x06lr" is at 24..29. The last paragraph "Feh" is 35..37, its end at 38 is hidden, and "lr"
// is 39..40. So range 35 with span 6 reads "Fehlr" across the hidden paragraph end, while 39 with
// span 2 is only the tail of that word.
TEST_F(ErrorScanTest, RangeHoldsItsWordOnlyAsTheScanWouldCutIt) {
    // "Teh Tehr xTeh Te" + hidden "X" + "h z.B. Feh" + optional hyphen + "lr"
    SetText("Teh Tehr xTeh TeXh z.B. Feh\x06lr\rabc\rFeh\rlr");
    Hide(16, 17);
    Hide(38, 39);
    // The scan is built after both Hide calls, so every IsWordAt sees the final styles.
    CErrorScan scan(h(), &m_doc);
    const std::vector<RangeCase> cases = {
        {"the word itself", 0, 3, "Teh", true},
        {"a range inside a longer word", 4, 3, "Teh", false},
        {"a range at the end of a longer word", 10, 3, "Teh", false},
        {"the longer word whole", 4, 4, "Tehr", true},
        {"letter case must match", 0, 3, "teh", false},
        {"a span that is too short", 0, 2, "Te", false},
        {"a hidden character inside", 14, 4, "Teh", true},
        {"the abbreviation with its dot", 19, 4, "z.B.", true},
        {"the abbreviation without its dot", 19, 3, "z.B", false},
        {"an optional hyphen inside", 24, 6, "Fehlr", true},
        {"a word over a hidden paragraph end, from its first line", 35, 6, "Fehlr", true},
        {"its second part alone", 39, 2, "lr", false},
        {"outside the text", 500, 3, "Teh", false},
        {"a negative start", -1, 3, "Teh", false},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(scan.IsWordAt(c.start, c.span, c.word), c.expected) << c.name;
}

} // namespace

// The list filled piece by piece holds exactly the rows of one scan over the whole text, also
// where a word goes on across lines (a hidden paragraph end joins "Gar" and "tn") right at the
// places where a piece may end.
TEST_F(ErrorScanTest, PiecewiseFillGivesTheRowsOfOneWholeScan) {
    // Paragraph 0 is "Teh Haus Gar". Each later paragraph starts with "tn Haus " followed by the
    // next iteration's prefix. So every paragraph whose prefix ends in "Gar" splits "Gartn" across
    // a paragraph end.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += (i % 9 == 4 ? std::string("Haus Gartn") : std::string("Teh Haus Gar")) + "\r" + "tn Haus ";
    SetText(text);
    // The listed lines are joined, including runs of neighbours and pairs around where a piece may
    // end.
    const std::vector<int> joined = {0, 1, 2, 62, 63, 64, 65, 127, 128, 200, 298};
    for (int line : joined) {
        const int end = TerLineColToPos(h(), line + 1, 0) - 1;
        Hide(end, end + 1);
    }
    // The reference: the scan rules over the whole text at once.
    CErrorScan scan(h(), &m_doc);
    std::vector<Row> whole;
    // CScannedWord carries a 0-based line and column, so 1 is added to each to match the record
    // convention. The count is left 0 and checked separately below.
    scan.ScanWords(0, -1, [&](const CScannedWord& w) {
        if (scan.IsMisspelled(w))
            whole.push_back({w.strWord, w.nLine + 1, w.nColumn + 1,
                             TerLineColToPos(h(), w.nLine, w.nColumn) + 1, w.nSpan, 0});
        return true;
    });
    ASSERT_GT(whole.size(), 300u);
    // The joined words are among them, spanning the hidden paragraph end.
    EXPECT_NE(std::find_if(whole.begin(), whole.end(),
                           [](const Row& r) { return r.word == "Gartn" && r.chars == 6; }),
              whole.end());

    CErrorListFill fill(h(), &m_doc);
    int steps = 0;
    // More than two steps show that the fill really was split into pieces, so words crossing a
    // piece boundary are exercised.
    while (!fill.Step(0))
        ++steps;
    EXPECT_GT(steps, 2);
    std::vector<Row> pieces;
    for (const CErrorRecord& r : fill.GetRecords())
        pieces.push_back({r.strWord, r.nLine, r.nColumn, r.nPosition, r.nChars, 0});
    EXPECT_EQ(pieces, whole);
    // The counts are those of the whole text.
    for (const CErrorRecord& r : fill.GetRecords()) {
        // Counts ignore letter case: each record's count must equal the number of whole-scan rows
        // whose lowercased word matches. MakeLowerWord lowers its argument in place, so both sides
        // are copied first.
        const auto same = std::count_if(whole.begin(), whole.end(), [&](const Row& w) {
            std::string a = w.word, b = r.strWord;
            MakeLowerWord(a);
            MakeLowerWord(b);
            return a == b;
        });
        ASSERT_EQ(r.nCount, same) << r.strWord;
    }
}
