// The case commands on the words at the caret or in the selection, and the hand-over of the
// selected text to the find fields of the task panel.
#include "engine/trackmarks.h"
#include "terreading.h"
#include "tertrack.h"
#include "viewfixture.h"

#include <QTextFrame>
#include <QTextTable>

namespace {

// One row of the case table. The name names the generated test and is all PrintTo shows. type
// picks the command: the rows show 0 capitalising, 1 lowering, 2 raising and 3 choosing the case
// by the dictionary and sentence starts.
struct CaseCase {
    const char* name;
    // '|' marks the caret, '[' and ']' a selection; '\r' ends a paragraph.
    const char* text;
    int type;
    const char* expected;
};

// gtest calls this to print a parameter, so failure messages show only the row's name and not its
// text with '\r' and Latin-1 bytes.
void PrintTo(const CaseCase& c, std::ostream* os) {
    *os << c.name;
}

class CaseCommandTest : public ViewTest, public ::testing::WithParamInterface<CaseCase> {
protected:
    // Puts the text into the editor and places the caret or the selection its marks give.
    void Load(const std::string& marked) {
        // Each mark is dropped from the text, and the length of the plain text so far becomes its
        // offset. For example, "ha|llo" gives "hallo" with caret 2, and "ha[llo wel]t" gives
        // "hallo welt" with selection 2 to 9.
        std::string plain;
        int caret = -1, selBegin = -1, selEnd = -1;
        for (char ch : marked) {
            if (ch == '|')
                caret = static_cast<int>(plain.size());
            else if (ch == '[')
                selBegin = static_cast<int>(plain.size());
            else if (ch == ']')
                selEnd = static_cast<int>(plain.size());
            else
                plain.push_back(ch);
        }
        // Nothing is inserted for an empty text, as in the row "|", which gives plain "" and caret
        // 0.
        if (!plain.empty()) {
            ASSERT_TRUE(TerInsertTextAt(h(), plain, 0, 0, true));
        }
        if (selBegin >= 0) {
            // The selection takes precedence over any caret mark. As the other tests show, a
            // column of -1 makes the value before it a character offset from the start of the
            // document, so "ha[llo wel]t" selects 2 to 9.
            ASSERT_TRUE(TerSelectRange(h(), selBegin, -1, selEnd, -1, true));
        } else {
            ASSERT_TRUE(TerSetCaretPos(h(), caret, -1, true));
        }
    }
};

} // namespace

// Every row runs through ChangeCaseAtCaret with its own type and is judged on the whole plain text
// afterwards.
TEST_P(CaseCommandTest, Table) {
    const CaseCase& c = GetParam();
    Load(c.text);
    view->ChangeCaseAtCaret(c.type);
    EXPECT_EQ(Text(), c.expected);
}

// The rows fix the word rules. A caret just before or just after a word takes that word. Blanks at
// either end of a selection are dropped, and a selection starting or ending inside a word takes
// the whole word. Periods, apostrophes, hyphens and a time's colon stay inside a word. The sharp s
// keeps its form in upper case. Literals like "GR\xD6\xDF" "E" are split because a hex escape
// would otherwise swallow the following letter.
INSTANTIATE_TEST_SUITE_P(
    View, CaseCommandTest,
    ::testing::Values(
        CaseCase{"CaretInsideCapitalises", "ha|llo", 0, "Hallo"},
        CaseCase{"CaretInsideUpperCase", "ha|llo", 2, "HALLO"},
        CaseCase{"CaretInsideLowerCase", "HA|LLO", 1, "hallo"},
        CaseCase{"CaretBeforeTheWord", "das |hallo da", 2, "das HALLO da"},
        CaseCase{"CaretJustAfterTheWord", "das hallo| da", 2, "das HALLO da"},
        CaseCase{"SelectionInsideTwoWordsTakesBothWhole", "ha[llo wel]t", 0, "Hallo Welt"},
        CaseCase{"TrailingBlankOfASelectionStaysOut", "[hallo ]welt", 2, "HALLO welt"},
        CaseCase{"LeadingBlankOfASelectionStaysOut", "hallo[ welt]", 2, "hallo WELT"},
        CaseCase{"AbbreviationWithItsPeriods", "siehe z.B.| hier", 2, "siehe Z.B. hier"},
        CaseCase{"ApostropheAndHyphenJoin", "o'ne|ill-meier", 0, "O'neill-Meier"},
        CaseCase{"TimeWithAColon", "um 12:3|0uhr", 2, "um 12:30UHR"},
        CaseCase{"BlankOnEachSideConvertsNothing", "ab | cd", 2, "ab  cd"},
        CaseCase{"EmptyTextConvertsNothing", "|", 0, ""},
        CaseCase{"CaretAtTheEndOfTheText", "hallo|", 2, "HALLO"},
        CaseCase{"WordInALaterParagraph", "eins\rzwei\rdrei\rvier\rf\xFCnf ha|llo sechs", 2,
                 "eins\rzwei\rdrei\rvier\rf\xFCnf HALLO sechs"},
        CaseCase{"SelectionOverParagraphs", "ei[ns\rzwei\rdr]ei vier", 2, "EINS\rZWEI\rDREI vier"},
        CaseCase{"UmlautsAndSharpS", "gr\xF6\xDF|e", 2,
                 "GR\xD6\xDF"
                 "E"},
        CaseCase{"AutomaticCaseUsesTheDictionary", "[der hund ist im garten. hallo welt]", 3,
                 "Der Hund ist im Garten. Hallo Welt"},
        CaseCase{"AutomaticCaseOnlyTheWordAtTheCaret", "das ist gut. der h|und", 3, "das ist gut. der Hund"},
        CaseCase{"AutomaticCaseStartsASentence", "das ist gut. gartenz|aun", 3, "das ist gut. Gartenzaun"}),
    [](const ::testing::TestParamInfo<CaseCase>& info) { return std::string(info.param.name); });

// The text is 4000 copies of "wort ", exactly 20000 characters, so the selection 0 to 20000 ends
// right before "danach".
TEST_F(ViewTest, CaseCommandOnALongSelectionConvertsAllOfIt) {
    // Far more than one window of a few lines: every character of the selection is converted and
    // nothing after it.
    std::string words;
    while (words.size() < 20000)
        words += "wort ";
    // Since 5 divides 20000, the resize only pins the length and cuts nothing.
    words.resize(20000);
    ASSERT_TRUE(TerInsertTextAt(h(), words + "danach", 0, 0, true));
    ASSERT_TRUE(TerSelectRange(h(), 0, -1, 20000, -1, true));
    view->OnUpperCase();
    std::string expected = words;
    // The words hold only lower-case ASCII letters and blanks, so shifting each non-blank by 'a' -
    // 'A' yields its capital.
    for (char& ch : expected)
        if (ch != ' ') ch = static_cast<char>(ch - 'a' + 'A');
    EXPECT_EQ(Text(), expected + "danach");

    // The same over many paragraphs.
    TerSelectRange(h(), 0, -1, 20006, -1, true);
    // The last argument is the inclusive last position, as `second - 1` in the tracked Load shows.
    // So 0 to 20005 removes all 20006 characters and leaves the document empty.
    ASSERT_TRUE(TerReplaceRange(h(), "", 0, 0, 20005, true));
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "abc defgh\r";
    ASSERT_TRUE(TerInsertTextAt(h(), lines + "rest", 0, 0, true));
    // 2000 lines of 10 characters give 20000. Ending at 19999 stops before the last '\r', so
    // "rest" lies outside the selection and stays in lower case.
    ASSERT_TRUE(TerSelectRange(h(), 0, -1, static_cast<int>(lines.size()) - 1, -1, true));
    view->OnCapitalize();
    std::string capitalised;
    for (int i = 0; i < 2000; ++i)
        capitalised += "Abc Defgh\r";
    EXPECT_EQ(Text(), capitalised + "rest");
}

TEST_F(ViewTest, AutomaticCaseAfterACompletionTakesTheCompletedWord) {
    ASSERT_TRUE(TerInsertTextAt(h(), "hallo\rund noch mehr", 0, 0, true));
    TerSetCaretPos(h(), 15, -1, true); // in "noch"
    // With the view's completion start and caret set, and m_nUndoCaret 5 at the end of "hallo",
    // OnAdjustCase converts that word instead of the one at the caret. It capitalises "hallo" as
    // the start of the text.
    view->m_nUndoStart = 2;
    view->m_nUndoCaret = 5;
    view->OnAdjustCase();
    EXPECT_EQ(Text(), "Hallo\rund noch mehr");
    // With -1 the caret's own word is used again, and the text stays as it is.
    view->m_nUndoStart = -1;
    view->OnAdjustCase();
    EXPECT_EQ(Text(), "Hallo\rund noch mehr"); // "noch" is no sentence start and not in the dictionary
}

TEST_F(ViewTest, CaseCommandsLeaveProtectedTextAlone) {
    ASSERT_TRUE(TerInsertTextAt(h(), "hallo welt", 0, 0, true));
    TerSelectRange(h(), 0, 0, 0, 5, true);
    ASSERT_TRUE(TerExecuteCommand(h(), TER_CMD_PROTECTED));
    TerSetCaretPos(h(), 2, -1, true);
    view->OnUpperCase();
    EXPECT_EQ(Text(), "hallo welt");
    TerSetCaretPos(h(), 8, -1, true);
    view->OnUpperCase();
    EXPECT_EQ(Text(), "hallo WELT");
}

namespace {

// Every character's format and every paragraph's format of the document, in position order.
struct DocFormats {
    // There is one entry per character rather than per fragment, so the comparison only fails on a
    // real format change and not on a merge or split of fragments.
    std::vector<QTextCharFormat> chars;
    std::vector<QTextBlockFormat> blocks;
    // The defaulted comparison checks both vectors element by element.
    bool operator==(const DocFormats&) const = default;
};

DocFormats FormatsOf(QTextDocument* d) {
    DocFormats out;
    // Blocks come in document order. The fragments of a block exclude its paragraph separator, so
    // separators get a block format but no character entry.
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
        out.blocks.push_back(b.blockFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out.chars.insert(out.chars.end(), static_cast<std::size_t>(it.fragment().length()),
                             it.fragment().charFormat());
    }
    return out;
}

int TableCount(QTextDocument* d) {
    int n = 0;
    for (QTextFrame* f : d->rootFrame()->childFrames())
        n += qobject_cast<QTextTable*>(f) != nullptr;
    return n;
}

} // namespace

// A case command changes letters only: every character keeps its format (also letters of one
// word with formats of their own), every paragraph its format, a table stays a table, and the
// selection stays, so the next command converts the same text again.
TEST_F(ViewTest, CaseCommandsKeepFormatsTablesAndTheSelection) {
    ASSERT_TRUE(TerInsertTextAt(h(), "eins zwei\rdrei vier\r", 0, 0, true));
    // characterCount() counts the final paragraph separator too, so subtracting 1 places the caret
    // at the very end, after the two paragraphs, where the 2 by 2 table goes.
    TerSetCaretPos(h(), h()->document()->characterCount() - 1, -1, true);
    ASSERT_TRUE(TerInsertTable(h(), 2, 2, true));
    std::vector<int> cellLines;
    // The test expects four engine lines ending in '\x0f' or '\x10' for the 2 by 2 table, and
    // writes "zelle0" to "zelle3" at their starts.
    for (int line = 0; line < h()->document()->blockCount(); ++line) {
        std::string text;
        TerGetLineTextAndFonts(h(), line, &text, nullptr);
        if (!text.empty() && (text.back() == '\x0f' || text.back() == '\x10')) cellLines.push_back(line);
    }
    ASSERT_EQ(cellLines.size(), 4u);
    for (std::size_t i = 0; i < cellLines.size(); ++i)
        ASSERT_TRUE(TerInsertTextAt(h(), "zelle" + std::to_string(i), cellLines[i], 0, true));
    // "zwei" bold, "in" of "eins" italic, the second paragraph centred.
    TerSelectRange(h(), 5, -1, 9, -1, true);
    // Positions 5 to 9 hold "zwei" and 1 to 3 hold "in" of "eins". Position 12 lies in "drei", so
    // centring applies to the second paragraph.
    ASSERT_TRUE(TerSetCharStyle(h(), TER_STYLE_BOLD, true, true));
    TerSelectRange(h(), 1, -1, 3, -1, true);
    ASSERT_TRUE(TerSetCharStyle(h(), TER_STYLE_ITALIC, true, true));
    TerSetCaretPos(h(), 12, -1, true);
    ASSERT_TRUE(TerExecuteCommand(h(), TER_CMD_CENTER));
    // This snapshot is the reference for every later format check. upper raises only ASCII a to z,
    // and the text holds no other letters, so "zelle0" becomes "ZELLE0".
    const DocFormats before = FormatsOf(h()->document());
    const std::string lower = Text();
    std::string upper = lower;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');

    // A word at the caret whose letters carry different formats.
    TerSetCaretPos(h(), 2, -1, true);
    // The caret at 2 sits in "eins", whose letters carry plain, italic and plain formats, so one
    // word spans three formats.
    view->OnUpperCase();
    EXPECT_EQ(Text().substr(0, 5), "EINS ");
    EXPECT_EQ(FormatsOf(h()->document()), before);
    EXPECT_EQ(Caret(), 2);
    // This brings the text back to lower case so that the whole-document check below starts from
    // lower.
    view->OnLowerCase();

    const int end = h()->document()->characterCount() - 1;
    // The selection covers everything, including the table, whose cell text must convert while the
    // table itself stays.
    TerSelectRange(h(), 0, -1, end, -1, true);
    view->OnUpperCase();
    EXPECT_EQ(Text(), upper);
    EXPECT_EQ(TableCount(h()->document()), 1);
    EXPECT_EQ(FormatsOf(h()->document()), before);
    // The selection is kept: the next command takes all of it again.
    view->OnLowerCase();
    EXPECT_EQ(Text(), lower);
    view->OnCapitalize();
    // Only the first 20 characters, the two paragraphs before the table, are compared after
    // capitalising.
    EXPECT_EQ(Text().substr(0, 20), "Eins Zwei\rDrei Vier\r");
    EXPECT_EQ(FormatsOf(h()->document()), before);
    EXPECT_EQ(TableCount(h()->document()), 1);
    QTextCursor c = h()->textCursor();
    // After three commands the selection still runs from 0 to end.
    EXPECT_EQ(c.anchor(), 0);
    EXPECT_EQ(c.position(), end);
}

TEST_F(ViewTest, AutomaticCaseDropsOptionalHyphensAndKeepsFormats) {
    // Positions 4 to 10 hold "gar", '\x06' and "ten", and position 11 is the blank. Bold therefore
    // covers the whole word with its '\x06'. The whole text is 20 characters, so 0 to 20 selects
    // all of it.
    ASSERT_TRUE(TerInsertTextAt(h(), "der gar\x06ten ist gro\xDF", 0, 0, true));
    TerSelectRange(h(), 4, -1, 11, -1, true);
    ASSERT_TRUE(TerSetCharStyle(h(), TER_STYLE_BOLD, true, true));
    TerSelectRange(h(), 0, -1, 20, -1, true);
    view->OnAdjustCase();
    EXPECT_EQ(Text(), "Der Garten ist gro\xDF");
    QTextCursor c(h()->document());
    // A cursor's charFormat is that of the character before its position. After "gar\x06ten"
    // becomes "Garten" at 4 to 9, position 5 reads the G, 10 reads the n, and 12 reads the i of
    // "ist".
    c.setPosition(5);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold) << "the G of Garten";
    c.setPosition(10);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold) << "the n of Garten";
    c.setPosition(12);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
    // The selection ends where it ended, one position earlier for the hyphen removed.
    EXPECT_EQ(h()->textCursor().anchor(), 0);
    // There are 20 characters less the removed '\x06', which gives 19.
    EXPECT_EQ(h()->textCursor().position(), 19);
}

namespace {

class PanelFrame : public ViewTestFrame {
public:
    using ViewTestFrame::ViewTestFrame;
    // The panel flag lets one test switch the task panel off. Each text the view hands over is
    // recorded in passed, in order.
    bool HasTaskPanel() const override { return panel; }
    void SetTaskPanelSearchText(const QString& text) override { passed.append(text); }
    bool panel = true;
    QStringList passed;
};

} // namespace

TEST_F(ViewTest, SelectionGoesToTheTaskPanelWithoutItsBlanks) {
    frame.reset();
    auto panelFrame = std::make_unique<PanelFrame>(&doc);
    panelFrame->view = view;
    // The literal is split before "ber" because "\xFCber" would read as one escape. Offsets: the
    // double blanks sit at 3 to 4 and 9 to 10, "Haus" at 5 to 8, "über" at 17 to 20, and the 300
    // x's at 22 to 321.
    ASSERT_TRUE(TerInsertTextAt(h(),
                                "ein  Haus  steht \xFC"
                                "ber " +
                                    std::string(300, 'x'),
                                0, 0, true));
    struct Step {
        int begin, end;
        // Blanks around the selection are trimmed. A selection of blanks alone passes nothing. 255
        // x's are passed but 300 are not.
        const char* expected; // null: nothing is passed
    } steps[] = {{3, 11, "Haus"},
                 {5, 9, "Haus"},
                 {17, 21,
                  "\xFC"
                  "ber"},
                 {3, 5, nullptr},
                 {22, 322, nullptr},
                 {22, 277, "xxx"}};
    for (const Step& s : steps) {
        panelFrame->passed.clear();
        TerSelectRange(h(), s.begin, -1, s.end, -1, true);
        view->PassSelectionToTaskPanel();
        if (s.expected) {
            ASSERT_EQ(panelFrame->passed.size(), 1) << s.begin;
            const std::string bytes = s.expected;
            // "xxx" stands for the 255-letter string checked here. The other expectations are
            // Windows-1252 bytes and are decoded before comparing.
            if (bytes == "xxx")
                EXPECT_EQ(panelFrame->passed.front(), QString(255, QLatin1Char('x')));
            else
                EXPECT_EQ(panelFrame->passed.front(),
                          Cp1252::decode(QByteArrayView(bytes.data(), qsizetype(bytes.size()))));
        } else {
            EXPECT_TRUE(panelFrame->passed.isEmpty()) << s.begin;
        }
    }
    // Without a task panel nothing is asked of the engine or passed.
    panelFrame->panel = false;
    panelFrame->passed.clear();
    TerSelectRange(h(), 5, -1, 9, -1, true);
    view->PassSelectionToTaskPanel();
    EXPECT_TRUE(panelFrame->passed.isEmpty());

    // A selection made with the keyboard or the mouse is passed when the key or button comes up.
    panelFrame->panel = true;
    TerSetCaretPos(h(), 5, -1, true);
    // Four Shift+Right from 5 select 5 to 9, "Haus". Every key release may pass text, so only the
    // last entry is checked.
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_FALSE(panelFrame->passed.isEmpty());
    EXPECT_EQ(panelFrame->passed.back(), QStringLiteral("Haus"));
    panelFrame.reset();
}

namespace {

// Text in braces stays in the plain text but is deleted with tracking on before the command. The
// expected text shows insertions as [+A:..] and deletions as [-A:..], with '|' between paragraphs,
// as the paragraph row shows.
struct TrackedCaseCase {
    const char* name;
    // '|' marks the caret, '[' and ']' a selection, '{' and '}' text deleted as a change before.
    const char* text;
    int type;
    bool tracking;
    // The text afterwards with its changes spelled out by author "A".
    const char* expected;
};

void PrintTo(const TrackedCaseCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackedCaseTest : public ViewTest, public ::testing::WithParamInterface<TrackedCaseCase> {
protected:
    // For example, "ha{xy}l|lo" gives "haxyllo", deletion 2 to 4 and caret 5.
    void Load(const std::string& marked, bool tracking) {
        std::string plain;
        int caret = -1, selBegin = -1, selEnd = -1;
        std::vector<std::pair<int, int>> deleted;
        for (char ch : marked) {
            const int at = static_cast<int>(plain.size());
            if (ch == '|')
                caret = at;
            else if (ch == '[')
                selBegin = at;
            else if (ch == ']')
                selEnd = at;
            else if (ch == '{')
                deleted.push_back({at, -1});
            else if (ch == '}')
                deleted.back().second = at;
            else
                plain.push_back(ch);
        }
        TerTrack* track = TerTrack::of(h()->model());
        track->setAuthor(QStringLiteral("A"));
        // The text goes in untracked, so it counts as original text. Only the brace deletions are
        // recorded as changes by "A".
        track->setOn(false);
        ASSERT_TRUE(TerInsertTextAt(h(), plain, 0, 0, true));
        track->setOn(true);
        // Deleting from the last range to the first keeps the offsets of the ranges still to come
        // correct. The `second - 1` turns the exclusive end into the inclusive last position.
        for (auto it = deleted.rbegin(); it != deleted.rend(); ++it)
            ASSERT_TRUE(TerReplaceRange(h(), "", 0, it->first, it->second - 1, true));
        // Tracking is set to the row's state only after the setup edits, so only the command
        // itself depends on it.
        track->setOn(tracking);
        if (selBegin >= 0)
            ASSERT_TRUE(TerSelectRange(h(), selBegin, -1, selEnd, -1, true));
        else
            ASSERT_TRUE(TerSetCaretPos(h(), caret, -1, true));
    }
    QString Marks() const { return trackmarks::marks(h()->document()); }
};

} // namespace

TEST_P(TrackedCaseTest, Table) {
    const TrackedCaseCase& c = GetParam();
    Load(c.text, c.tracking);
    view->ChangeCaseAtCaret(c.type);
    EXPECT_EQ(Marks(), QString::fromLatin1(c.expected));
}

// With tracking on, a conversion inserts the new letters and marks the old ones deleted, and only
// where the letters differ: "Hallo" raised keeps "H". A deletion inside or next to a word joins
// the old letters' deletion, as "haxy" shows.
INSTANTIATE_TEST_SUITE_P(
    View, TrackedCaseTest,
    ::testing::Values(
        TrackedCaseCase{"OffChangesInPlace", "ha|llo", 2, false, "HALLO"},
        TrackedCaseCase{"OnMarksTheWholeWord", "ha|llo", 2, true, "[+A:HALLO][-A:hallo]"},
        TrackedCaseCase{"OnMarksOnlyTheChangedLetters", "Ha|llo welt", 2, true, "H[+A:ALLO][-A:allo] welt"},
        TrackedCaseCase{"OnCapitaliseMarksOneLetter", "das |haus", 0, true, "das [+A:H][-A:h]aus"},
        TrackedCaseCase{"OnNothingToChange", "Hal|lo", 0, true, "Hallo"},
        TrackedCaseCase{"OnSelectionOfTwoWords", "[eins Zwei]", 2, true,
                        "[+A:EINS][-A:eins] Z[+A:WEI][-A:wei]"},
        TrackedCaseCase{"OnDeletedTextInsideTheWordStays", "ha{xy}l|lo", 2, true,
                        "[+A:HA][-A:haxy][+A:LLO][-A:llo]"},
        TrackedCaseCase{"OffDeletedTextInsideTheWordStays", "ha{xy}l|lo", 2, false, "HA[-A:xy]LLO"},
        TrackedCaseCase{"OnStruckOutWordBeforeACompletionStaysDeleted", "{Haus}hausboot|", 0, true,
                        "[-A:Haus][+A:H][-A:h]ausboot"},
        TrackedCaseCase{"OffStruckOutWordBeforeACompletionStaysDeleted", "{Haus}hausboot|", 0, false,
                        "[-A:Haus]Hausboot"},
        TrackedCaseCase{"OnDeletedTextJoinsTheWordsAroundIt", "das{alte}|haus", 2, true,
                        "[+A:DAS][-A:dasalte][+A:HAUS][-A:haus]"},
        TrackedCaseCase{"OnCaretInDeletedTextTakesTheLiveWordAroundIt", "ab {w|ort} cd", 2, true,
                        "ab [-A:wort] cd"},
        TrackedCaseCase{"OnOverParagraphs", "e[ins\rzw]ei", 2, true,
                        "[+A:EINS][-A:eins]|[+A:ZWEI][-A:zwei]"}),
    [](const ::testing::TestParamInfo<TrackedCaseCase>& info) { return std::string(info.param.name); });

// Converting a tracked conversion again gives the letters once: the first conversion's
// letters are the writer's own insertion and go for real, the text before them stays deleted.
TEST_F(ViewTest, CaseCommandsWithTrackingNeverDoubleTheWord) {
    // The text is typed before tracking is switched on, so "hallo" is original text. Each later
    // conversion replaces the previous tracked insertion instead of adding to it, and rejecting
    // all restores "hallo".
    TerTrack* track = TerTrack::of(h()->model());
    track->setAuthor(QStringLiteral("A"));
    ASSERT_TRUE(TerInsertTextAt(h(), "hallo", 0, 0, true));
    track->setOn(true);
    TerSetCaretPos(h(), 2, -1, true);
    view->OnUpperCase();
    EXPECT_EQ(trackmarks::marks(h()->document()), "[+A:HALLO][-A:hallo]");
    view->OnLowerCase();
    EXPECT_EQ(trackmarks::marks(h()->document()), "[+A:hallo][-A:hallo]");
    view->OnCapitalize();
    EXPECT_EQ(trackmarks::marks(h()->document()), "[+A:Hallo][-A:hallo]");
    // Rejecting everything gives the text as it was.
    ASSERT_TRUE(TerExecuteCommand(h(), TER_CMD_REJECT_ALL_CHANGES));
    EXPECT_EQ(Text(), "hallo");
}

// Each converted letter keeps its own format, with tracking on and off, after Select All.
TEST_F(ViewTest, CaseCommandsAfterSelectAllKeepEachLettersFormat) {
    for (bool tracking : {false, true}) {
        SCOPED_TRACE(tracking);
        // A fresh document each round keeps the second round free of the first round's changes.
        view->NewDocument();
        TerTrack* track = TerTrack::of(h()->model());
        track->setOn(false);
        ASSERT_TRUE(TerInsertTextAt(h(), "eins zwei drei", 0, 0, true));
        TerSelectRange(h(), 5, -1, 9, -1, true);
        // Bold is set on "zwei" at 5 to 9 with tracking off, so the format itself is no tracked
        // change.
        ASSERT_TRUE(TerSetCharStyle(h(), TER_STYLE_BOLD, true, true));
        track->setOn(tracking);
        ASSERT_TRUE(TerExecuteCommand(h(), TER_CMD_SELECT_ALL));
        view->OnUpperCase();
        // Every live character: bold exactly where "zwei" stood.
        QString live, bold;
        for (QTextBlock b = h()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                // Deleted fragments are skipped, so with tracking on only the inserted letters are
                // compared. bold gets one B or '.' per live character.
                if (RevisionMarks::isDeleted(f)) continue;
                live += it.fragment().text();
                bold += QString(it.fragment().length(), f.fontWeight() == QFont::Bold ? u'B' : u'.');
            }
        EXPECT_EQ(live, "EINS ZWEI DREI");
        EXPECT_EQ(bold, ".....BBBB.....");
        track->setOn(false);
    }
}
