/*
 * Tests how an editor text becomes sentences, and how the sentences a user dictionary file lacks
 * are appended to it. LinesSource stands in for the editor, giving lines with per-byte hidden
 * flags to CollectUserDictSentences and AppendDocumentToUserDictionary. UserDictLineHashes is
 * checked on its own for how it splits a file into lines. The append tests cover a new file,
 * repeats, files saved by other editors, a source with no count, paths that cannot be written, and
 * a write cut short by a size limit. The encoding tests then reload the file through
 * CTavrinDoc::LoadDictionary and check that its words come out whole.
 */
#include "assistant/dictfixture.h"
#include "assistant/filesizelimit.h"
#include "dictionary/userdictappend.h"
#include "dictionary/userdicttext.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using Sentences = std::vector<std::string>;

// Lines of an editor text; '[' and ']' in a line's markup mark hidden text and are not part of
// the line's bytes.
class LinesSource : public IUserDictTextSource {
public:
    // A count of -2 reports the real number of lines; any other value is reported as given, so -1
    // acts as a source that cannot count. '[' turns hiding on and ']' off; both are dropped, and
    // every kept byte gets a flag, so hidden and text always have the same length: "Das ist
    // [geheim ]sichtbar." keeps all letters and flags the seven bytes "geheim ".
    LinesSource(std::vector<std::string> lines, int nCount = -2) : m_nCount(nCount) {
        for (const std::string& markup : lines) {
            std::string text;
            std::vector<bool> hidden;
            bool bHidden = false;
            for (char c : markup) {
                if (c == '[' || c == ']') {
                    bHidden = c == '[';
                    continue;
                }
                text.push_back(c);
                hidden.push_back(bHidden);
            }
            m_lines.push_back(text);
            m_hidden.push_back(hidden);
        }
    }
    int GetLineCount() override { return m_nCount == -2 ? static_cast<int>(m_lines.size()) : m_nCount; }
    bool GetLine(int nLine, std::string& strText, std::vector<bool>& hidden) override {
        // An unreadable line still fills strText, so a test can show that text from a failed read
        // is never used.
        if (m_unreadable.count(nLine)) {
            strText = "Verloren.";
            return false;
        }
        // Out of range returns false without touching the outputs.
        if (nLine < 0 || nLine >= static_cast<int>(m_lines.size())) return false;
        strText = m_lines[static_cast<std::size_t>(nLine)];
        hidden = m_hidden[static_cast<std::size_t>(nLine)];
        return true;
    }
    std::set<int> m_unreadable;

private:
    std::vector<std::string> m_lines;
    std::vector<std::vector<bool>> m_hidden;
    int m_nCount;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(CollectUserDictSentences, Table) {
    // Abbreviations are listed lower-case without their final dot, so "z.b" covers "z.B." and "3"
    // lets "3." stand as an ordinal; cases without the flag pass nullptr, so those dots end the
    // sentence.
    const AbbreviationSet abbreviations = {"z.b", "bzw", "3"};
    const struct {
        const char* name;
        std::vector<std::string> lines;
        bool bAbbreviations;
        Sentences expected;
    } cases[] = {
        {"abbreviation keeps the sentence",
         {"Wir kommen z.B. morgen.\r", "Gut."},
         true,
         {"Wir kommen z.B. morgen.", "Gut."}},
        {"unknown abbreviation ends it",
         {"Wir kommen z.B. morgen.\r"},
         false,
         {"Wir kommen z.B.", "morgen."}},
        {"ordinal number from the list", {"Am 3. Mai kam er.\r"}, true, {"Am 3. Mai kam er."}},
        {"a line without terminator runs on",
         {"Der Hund ", "ist im Garten.\r", "Ende."},
         false,
         {"Der Hund ist im Garten.", "Ende."}},
        {"paragraph end ends a sentence",
         {"Der Hund\r", "ist hier.\r", ""},
         false,
         {"Der Hund", "ist hier."}},
        {"heading at the document end",
         {"Erster Satz. Kapitel zwei"},
         false,
         {"Erster Satz.", "Kapitel zwei"}},
        {"digits and signs only", {"1.-3. 4711\r", "Text."}, false, {"Text."}},
        {"tab and other control codes become blanks",
         {"Name\tWert und\x01mehr\x1F"
          "da.\r"},
         false,
         {"Name Wert und mehr da."}},
        {"a trailing tab leaves no blank", {"Titel\t\r"}, false, {"Titel"}},
        {"optional and non-breaking hyphens",
         {"Rosen\x06garten und Nord\x17S\xFC"
          "d.\r"},
         false,
         {"Rosengarten und Nord-S\xFC"
          "d."}},
        {"sentence marks", {"Ja! Nein? Gut; dann: los.\r"}, false, {"Ja!", "Nein?", "Gut;", "dann:", "los."}},
        {"'.' and ':' inside a word",
         {"Es stand 3:1 auf www.example.org heute.\r"},
         false,
         {"Es stand 3:1 auf www.example.org heute."}},
        {"line break, cell and row ends",
         {"Zeile eins\nZeile zwei\x0f", "Zelle\x10", "Rest\x0c"},
         false,
         {"Zeile eins", "Zeile zwei", "Zelle", "Rest"}},
        {"quotes before the first word are skipped",
         {"\x84Hallo Welt.\x93 Und dann.\r"},
         false,
         {"Hallo Welt.", "Und dann."}},
        {"hidden text is left out", {"Das ist [geheim ]sichtbar.\r"}, false, {"Das ist sichtbar."}},
        {"hidden text starts no sentence", {"[Verborgen.] Offen.\r"}, false, {"Offen."}},
        {"nothing but hidden text", {"[Alles verborgen.]\r"}, false, {}},
        {"empty text", {}, false, {}},
        {"empty lines", {"", "\r", "", "Wort"}, false, {"Wort"}},
        {"signs without a word", {"-- / --\r"}, false, {}},
    };
    // A line ending in '\r' closes its paragraph and with it the sentence, while a line without it
    // runs on into the next; as the cases show, '\n', '\x0f', '\x10' and '\x0c' inside a line end
    // a sentence as well.
    for (const auto& c : cases) {
        LinesSource source(c.lines);
        EXPECT_EQ(CollectUserDictSentences(source, c.bAbbreviations ? &abbreviations : nullptr), c.expected)
            << c.name;
    }
}

TEST(CollectUserDictSentences, UnreadableLinesAndNoCountGiveNothingOfThem) {
    LinesSource source({"Erster Satz.\r", "Zweiter Satz.\r", "Dritter Satz."});
    source.m_unreadable = {1};
    EXPECT_EQ(CollectUserDictSentences(source, nullptr), (Sentences{"Erster Satz.", "Dritter Satz."}));
    LinesSource none({"Satz."}, -1);
    EXPECT_TRUE(CollectUserDictSentences(none, nullptr).empty());
}

TEST(UserDictLineHashes, EveryNonEmptyLineAtCrOrLf) {
    // Lines break at CR or LF, empty lines are skipped, and trailing blanks are dropped, so "drei
    // " hashes as "drei"; the hash is case-sensitive.
    const auto hashes = UserDictLineHashes("eins\r\nzwei\n\n\rdrei  \rvier");
    EXPECT_EQ(hashes.size(), 4u);
    for (const char* line : {"eins", "zwei", "drei", "vier"})
        EXPECT_EQ(hashes.count(UserDictLineHash(line)), 1u) << line;
    EXPECT_NE(UserDictLineHash("eins"), UserDictLineHash("Eins"));
    EXPECT_TRUE(UserDictLineHashes("\r\n\n").empty());
}

TEST(AppendDocumentToUserDictionary, CreatesTheFileAndWritesEachSentenceOnce) {
    CTestFolder folder;
    const std::string path = folder.Path("UserDictGer.txt");
    LinesSource source({"Der Hund bellt. Die Katze schl\xE4"
                        "ft.\r",
                        "Der Hund bellt.\r", "Ende"});
    // The first append writes three sentences: "Der Hund bellt." occurs twice in the document but
    // is written once. The Windows-1252 umlaut of the source is written as two bytes, and each
    // line ends in CRLF.
    const UserDictAppendResult first = AppendDocumentToUserDictionary(path, source, nullptr);
    EXPECT_EQ(first.status, UserDictAppendStatus::Appended);
    EXPECT_EQ(first.nWritten, 3);
    // A new file is UTF-8.
    const std::string expected = "Der Hund bellt.\r\nDie Katze schl\xC3\xA4"
                                 "ft.\r\nEnde\r\n";
    EXPECT_EQ(ReadFile(path), expected);

    // The same document again adds nothing.
    const UserDictAppendResult second = AppendDocumentToUserDictionary(path, source, nullptr);
    EXPECT_EQ(second.status, UserDictAppendStatus::Appended);
    EXPECT_EQ(second.nWritten, 0);
    EXPECT_EQ(ReadFile(path), expected);

    // A grown document adds only its new sentence, after the old lines.
    LinesSource grown({"Der Hund bellt. Neu ist das.\r", "Ende"});
    EXPECT_EQ(AppendDocumentToUserDictionary(path, grown, nullptr).nWritten, 1);
    EXPECT_EQ(ReadFile(path), expected + "Neu ist das.\r\n");
}

// The old file uses LF line ends, trailing blanks and no final line end, yet all three of the
// document's first sentences count as present. A CRLF is added after "Letzte Zeile" before the one
// new line, so the two never run together.
TEST(AppendDocumentToUserDictionary, LinesOfAnEditedFileCountAsPresent) {
    CTestFolder folder;
    // Unix line ends, a trailing blank and no final line end, as a text editor may leave them.
    const std::string old = "Der Hund bellt.\nDie Katze schl\xE4"
                            "ft.  \nLetzte Zeile";
    const std::string path = folder.WriteText("user.txt", old);
    LinesSource source({"Die Katze schl\xE4"
                        "ft. Der Hund bellt. Letzte Zeile\r",
                        "Neuer Satz."});
    const UserDictAppendResult r = AppendDocumentToUserDictionary(path, source, nullptr);
    EXPECT_EQ(r.status, UserDictAppendStatus::Appended);
    EXPECT_EQ(r.nWritten, 1);
    // The old last line keeps its own line.
    EXPECT_EQ(ReadFile(path), old + "\r\nNeuer Satz.\r\n");
}

TEST(AppendDocumentToUserDictionary, NoTextLeavesTheFileAlone) {
    CTestFolder folder;
    const std::string path = folder.WriteText("user.txt", "Alt.\r\n");
    // A count of -1 reports NoText and leaves the file byte for byte as it was.
    LinesSource source({"Neu."}, -1);
    const UserDictAppendResult r = AppendDocumentToUserDictionary(path, source, nullptr);
    EXPECT_EQ(r.status, UserDictAppendStatus::NoText);
    EXPECT_EQ(ReadFile(path), "Alt.\r\n");
}

TEST(AppendDocumentToUserDictionary, PathsThatCannotBeWrittenFail) {
    CTestFolder folder;
    LinesSource source({"Neu."});
    // Neither a file in a folder that does not exist nor a path with an empty name can be written,
    // and both report no sentence written.
    for (const std::string& path : {folder.Path("fehlt/user.txt"), folder.Path("")}) {
        const UserDictAppendResult r = AppendDocumentToUserDictionary(path, source, nullptr);
        EXPECT_EQ(r.status, UserDictAppendStatus::Failed) << path;
        EXPECT_EQ(r.nWritten, 0) << path;
    }
}

TEST(AppendDocumentToUserDictionary, AFailedWriteLeavesTheFileAsItWas) {
    CTestFolder folder;
    const std::string old = "Erster alter Satz.\r\nZweiter alter Satz.\r\n";
    const std::string path = folder.WriteText("user.txt", old);
    std::vector<std::string> lines;
    for (int i = 0; i < 50; ++i)
        lines.push_back("Das ist der neue Satz Nummer " + std::to_string(i) + ".\r");
    LinesSource source(lines);
    UserDictAppendResult r;
    {
        // Room for part of the first new sentence only: the write breaks off in the middle.
        FileSizeLimit limit(old.size() + 10);
        // Without the limit the write could not break off, and the test would not check a failed
        // append.
        ASSERT_TRUE(limit.IsSet());
        r = AppendDocumentToUserDictionary(path, source, nullptr);
    }
    EXPECT_EQ(r.status, UserDictAppendStatus::Failed);
    EXPECT_EQ(r.nWritten, 0);
    // Nothing of the broken-off sentence may remain, and the old lines must stay as they were.
    EXPECT_EQ(ReadFile(path), old);
    // Once there is room again, the same document goes in whole.
    r = AppendDocumentToUserDictionary(path, source, nullptr);
    EXPECT_EQ(r.status, UserDictAppendStatus::Appended);
    EXPECT_EQ(r.nWritten, 50);
    // Only the prefix is compared, since the 50 new lines follow the old bytes.
    EXPECT_EQ(ReadFile(path).substr(0, old.size()), old);
}

// Writes the byte order mark, then each unit as high and low byte, high first for big-endian: u'A'
// (0x0041) becomes 41 00 little-endian and 00 41 big-endian.
std::string Utf16(std::u16string_view text, bool bBigEndian) {
    std::string out = bBigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bBigEndian ? hi : lo;
        out += bBigEndian ? lo : hi;
    }
    return out;
}

class UserDictionaryEncodings : public ::testing::Test {
protected:
    // The app state holds the user dictionary path that LoadDictionary reads, so it is set before
    // each test and cleared after.
    void SetUp() override { SetTavrinApp(&m_app); }
    void TearDown() override { SetTavrinApp(nullptr); }
    CTavrinAppState m_app;
    CTestFolder m_folder;
};

// Whatever encoding the user's editor saved the file in, the sentences appended to it read back
// as written, the old lines count as present, and the merge learns the words whole.
TEST_F(UserDictionaryEncodings, AppendedFilesReloadInTheirEncoding) {
    TestDict spec;
    spec.words = {"Haus"};
    spec.sentences = {"Haus."};
    const std::string dict = m_folder.WriteDict(spec);

    // "Alter Satz in Köln." and, in the second row of a file, a line without its line end.
    const std::string cpOld = "Alter Satz in K\xF6ln.\r\nOhne Ende";
    const std::string u8Old = "Alter Satz in K\xC3\xB6ln.\r\nOhne Ende";
    const std::u16string u16Old = u"Alter Satz in K\u00F6ln.\r\nOhne Ende";
    const std::string cpAfter = cpOld + "\r\n"; // the old last line gets its line end
    const struct {
        const char* name;
        std::string old;
        UserDictEncoding encoding;
        // Every encoding converts to the same Windows-1252 text, so the expected lines depend only
        // on the text, not on its bytes.
        std::string oldText;   // the old bytes as the merge reads them
        std::string afterText; // the same after the append, up to the first new line
    } cases[] = {
        {"Windows-1252", cpOld, UserDictEncoding::Cp1252, cpOld, cpAfter},
        {"UTF-8", u8Old, UserDictEncoding::Utf8, cpOld, cpAfter},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + u8Old, UserDictEncoding::Utf8WithMark, cpOld, cpAfter},
        {"UTF-16 little-endian", Utf16(u16Old, false), UserDictEncoding::Utf16LE, cpOld, cpAfter},
        {"UTF-16 big-endian", Utf16(u16Old, true), UserDictEncoding::Utf16BE, cpOld, cpAfter},
        {"ASCII is UTF-8", "Alter Satz.\n", UserDictEncoding::Utf8, "Alter Satz.\n", "Alter Satz.\n"},
        {"empty file", "", UserDictEncoding::Utf8, "", ""},
        {"only a UTF-16 mark", "\xFE\xFF", UserDictEncoding::Utf16BE, "", ""},
        // Half a unit at the end is completed, so the new units stay aligned.
        {"UTF-16 with an odd byte", Utf16(u"Alt.\r\n", false) + "x", UserDictEncoding::Utf16LE, "Alt.\r\n?",
         "Alt.\r\nx\r\n"},
    };
    // The second and third lines match the old file's two lines in the first five cases, so there
    // only the greeting and "Noch ein Satz." are new; "ASCII is UTF-8" and the empty files lack
    // all four.
    LinesSource source({"Gr\xFC\xDF"
                        "e aus K\xF6ln. Alter Satz in K\xF6ln.\r",
                        "Ohne Ende\r", "Noch ein Satz."});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.WriteText("user.txt", c.old);
        ASSERT_EQ(DetectUserDictEncoding(c.old), c.encoding);
        ASSERT_EQ(UserDictionaryTextToCp1252(c.old), c.oldText);

        const UserDictAppendResult r = AppendDocumentToUserDictionary(path, source, nullptr);
        ASSERT_EQ(r.status, UserDictAppendStatus::Appended);
        // Only what the file lacks is appended.
        std::string expectedNew;
        // A sentence found anywhere in the old text counts as present; the count of '\n' in what
        // remains gives the number that should be written.
        for (const std::string line : {"Gr\xFC\xDF"
                                       "e aus K\xF6ln.",
                                       "Alter Satz in K\xF6ln.", "Ohne Ende", "Noch ein Satz."})
            if (c.oldText.find(line) == std::string::npos) expectedNew += line + "\r\n";
        EXPECT_EQ(r.nWritten, std::count(expectedNew.begin(), expectedNew.end(), '\n'));

        const std::string bytes = ReadFile(path);
        EXPECT_EQ(bytes.substr(0, c.old.size()), c.old) << "the old bytes stay";
        // The encoding detected after the append must be the one found before, so the new lines
        // were written in the file's own encoding.
        EXPECT_EQ(DetectUserDictEncoding(bytes), c.encoding);
        EXPECT_EQ(UserDictionaryTextToCp1252(bytes), c.afterText + expectedNew);

        // Appending the same document again finds every sentence in the file.
        EXPECT_EQ(AppendDocumentToUserDictionary(path, source, nullptr).nWritten, 0);
        EXPECT_EQ(ReadFile(path), bytes);

        // The reload learns the words as they were written.
        m_app.m_strUserWordsFileNameGer = path;
        CTavrinDoc doc;
        ASSERT_TRUE(doc.LoadDictionary(dict));
        const auto& words = doc.m_pWords->m_words;
        for (const char* w : {"gr\xFC\xDF"
                              "e",
                              "k\xF6ln", "ende", "satz"})
            EXPECT_LT(FindDictWord(words, w), doc.m_pWords->size()) << w;
        for (const char* broken : {"gr\xC3", "k\xC3", "ln"})
            EXPECT_EQ(FindDictWord(words, broken), doc.m_pWords->size()) << broken;
    }
}

} // namespace
