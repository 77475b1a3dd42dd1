// Typing in the editor view with the assistant: the tip, the bars, acceptance by keys, ESC,
// the completion list and word insertion, on a real engine window and a real word model.
#include "enginehost/linkopener.h"
#include "popuplistbox.h"
#include "tipwnd.h"
#include "viewfixture.h"

#include <QTextBlock>
#include <QTextTable>
#include <random>

namespace {

class ScriptedList : public PopupListRunner {
public:
    int run(CXTPControlPopupListBox* list, const QPoint&, const QRect*) override {
        rows.clear();
        for (int i = 0; i < list->GetCount(); ++i)
            rows.push_back(list->GetText(i));
        ++shown;
        return answer;
    }
    QStringList rows;
    int shown = 0;
    int answer = -1;
};

} // namespace

TEST_F(ViewTest, TypingShowsTheRestOfTheWordAndFillsTheBars) {
    Type("Hal");
    EXPECT_EQ(Text(), "Hal");
    EXPECT_EQ(Selected(), "Hallo");
    EXPECT_EQ(frame->bars[WORDBAR_FOLLOWING].GetPrefix(), "Hal");
    EXPECT_TRUE(view->IsTipVisible());
    EXPECT_EQ(TipText(), QStringLiteral("lo"));
    EXPECT_GT(frame->bars[WORDBAR_SIMILAR].GetItemCount(), 0);
}

TEST_F(ViewTest, SpaceAcceptsKeepingTheTypedCaseAndEscTakesItBack) {
    struct Case {
        const char* typed;
        const char* accepted;
    } cases[] = {{"Hal", "Hallo "}, {"hal", "hallo "}};
    for (const Case& c : cases) {
        view->NewDocument();
        Type(c.typed);
        ASSERT_TRUE(view->IsTipVisible()) << c.typed;
        Key(Qt::Key_Space);
        EXPECT_EQ(Text(), c.accepted) << c.typed;
        EXPECT_EQ(Caret(), static_cast<int>(std::string(c.accepted).size()));
        EXPECT_FALSE(frame->message.isEmpty());
        Key(Qt::Key_Escape);
        EXPECT_EQ(Text(), std::string(c.typed) + " ") << c.typed;
        EXPECT_EQ(Caret(), static_cast<int>(std::string(c.typed).size()) + 1);
        EXPECT_TRUE(frame->message.isEmpty());
    }
}

TEST_F(ViewTest, InAHeaderTheTipWorksAndEscHidesItBeforeItEndsTheEditing) {
    ASSERT_TRUE(TerExecuteCommand(h(), TER_CMD_EDIT_HEADER_FOOTER));
    Type("Hal");
    EXPECT_EQ(Text(), "Hal");
    ASSERT_TRUE(view->IsTipVisible());
    EXPECT_EQ(TipText(), QStringLiteral("lo"));
    // The first ESC is the tip's; the second one gives the body back.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(view->IsTipVisible());
    EXPECT_EQ(TerIsCommandActive(h(), TER_CMD_EDIT_HEADER_FOOTER), 1);
    Key(Qt::Key_Escape);
    EXPECT_EQ(TerIsCommandActive(h(), TER_CMD_EDIT_HEADER_FOOTER), 0);
    EXPECT_EQ(Text(), "");
}

TEST_F(ViewTest, CommaAfterAWordAcceptsAndTheNextProposalShows) {
    Type("Hal");
    Type(",");
    EXPECT_EQ(Text(), "Hallo,");
    EXPECT_EQ(Caret(), 6);
    // ESC restores what was typed, the comma included.
    Key(Qt::Key_Escape);
    EXPECT_EQ(Text(), "Hal,");
}

TEST_F(ViewTest, SpaceAfterAnAcceptedWordShowsTheFollowingWord) {
    Type("Hal");
    Key(Qt::Key_Space);
    EXPECT_EQ(Text(), "Hallo ");
    EXPECT_EQ(Selected(), "Welt");
    EXPECT_EQ(TipText(), QStringLiteral("Welt"));
}

TEST_F(ViewTest, EnterAcceptsWithoutANewParagraph) {
    Type("Hal");
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), "Hallo");
    // Enter right after a word and a blank drops the blank and then starts the paragraph.
    Type(" ");
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text().substr(0, 6), "Hallo\r");
}

TEST_F(ViewTest, TabAcceptsAndEscTakesBackWordAndTab) {
    Type("Hal");
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text(), "Hallo\t");
    Key(Qt::Key_Escape);
    EXPECT_EQ(Text(), "Hal\t");
    EXPECT_EQ(Caret(), 4);
}

TEST_F(ViewTest, CtrlSpaceListsUpToFifteenWordsAndInsertsTheChoice) {
    ScriptedList list;
    SetPopupListRunner(&list);
    Type("Hal");
    list.answer = 0;
    Key(Qt::Key_Space, Qt::ControlModifier);
    SetPopupListRunner(nullptr);
    ASSERT_EQ(list.shown, 1);
    EXPECT_LE(list.rows.size(), 15);
    // The tip shows the selected word, so the list offers the others.
    EXPECT_FALSE(list.rows.contains(QStringLiteral("Hallo")));
    ASSERT_FALSE(list.rows.isEmpty());
    EXPECT_EQ(QString::fromLatin1(Text().c_str()), list.rows.first() + QLatin1Char(' '));
}

TEST_F(ViewTest, TabInATableCellMovesOnAndLeavesTheTypedWord) {
    ASSERT_TRUE(TerInsertTable(h(), 2, 2, true));
    Type("Hal");
    ASSERT_TRUE(view->IsTipVisible());
    Key(Qt::Key_Tab);
    QTextTable* t = h()->textCursor().currentTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("Hal"));
    // The caret went on to the next cell, which stays empty.
    EXPECT_EQ(t->cellAt(h()->textCursor()).column(), 1);
    EXPECT_TRUE(t->cellAt(0, 1).firstCursorPosition().block().text().isEmpty());
    // A blank before the caret stays as well.
    Type("Hund ");
    Key(Qt::Key_Tab);
    EXPECT_EQ(t->cellAt(0, 1).firstCursorPosition().block().text().left(5), QStringLiteral("Hund "));
    EXPECT_EQ(t->cellAt(h()->textCursor()).row(), 1);
}

TEST_F(ViewTest, ListChoiceAndTipClickKeepTheCapitalTheWriterTyped) {
    // After "Hallo" no sentence begins: the capital comes from the writer alone.
    Type("Hallo D");
    ASSERT_TRUE(view->IsTipVisible());
    const std::string tip = Selected();
    ASSERT_GE(tip.size(), 2u);
    ASSERT_EQ(tip[0], 'd'); // the dictionary writes the word in lower case
    ScriptedList list;
    SetPopupListRunner(&list);
    list.answer = 0;
    Key(Qt::Key_Down);
    SetPopupListRunner(nullptr);
    ASSERT_EQ(list.shown, 1);
    ASSERT_FALSE(list.rows.isEmpty());
    // The rows show the words as they would go in, as the tip does.
    for (const QString& row : list.rows)
        EXPECT_TRUE(row.startsWith(QLatin1Char('D'))) << row.toStdString();
    EXPECT_EQ(QString::fromLatin1(Text().c_str()),
              QStringLiteral("Hallo ") + list.rows.first() + QLatin1Char(' '));

    // A click on the tip gives the same case.
    Key(Qt::Key_Return);
    Type("Hallo D");
    ASSERT_TRUE(view->IsTipVisible());
    const std::string clicked = Selected();
    view->AcceptCompletion();
    const std::string text = Text();
    EXPECT_EQ(text.substr(text.rfind('\r') + 1), "Hallo D" + clicked.substr(1) + " ");
}

TEST_F(ViewTest, AWordOfThePrecedingBarAtTheEndKeepsTheNextWordApart) {
    ASSERT_TRUE(TerInsertTextAt(h(), "Hund ", 0, 0, true));
    TerSetCaretPos(h(), 5, -1, true);
    ASSERT_EQ(view->InsertWord("der", 0, 0, 0, 0, 1, 0, 0, 1), 1);
    Type("Garten");
    EXPECT_EQ(Text().substr(0, 15), "Hund der Garten");
}

TEST_F(ViewTest, EscAfterOpeningAnotherDocumentChangesNothing) {
    Type("Hal");
    Key(Qt::Key_Space);
    ASSERT_EQ(Text(), "Hallo ");
    view->NewDocument();
    ASSERT_TRUE(TerInsertTextAt(h(), "Ein ganz anderer Text", 0, 0, true));
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Text(), "Ein ganz anderer Text");
}

TEST_F(ViewTest, EscAfterAnEditInsideTheCompletionChangesNothing) {
    Type("Hal");
    Key(Qt::Key_Space);
    ASSERT_EQ(Text(), "Hallo ");
    // Text typed in front of the completion moves its range along.
    ASSERT_TRUE(TerInsertTextAt(h(), "Ja ", 0, -1, true));
    ASSERT_TRUE(TerSetCaretPos(h(), 9, -1, true));
    Key(Qt::Key_Escape);
    EXPECT_EQ(Text(), "Ja Hal ");
    // An edit inside the completion ends the record.
    view->NewDocument();
    Type("Hal");
    Key(Qt::Key_Space);
    ASSERT_TRUE(TerReplaceRange(h(), "XYZ", 0, 1, 1, true));
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Text(), "HXYZllo ");
}

TEST_F(ViewTest, OneRecomputationPerLetterNoneForReleasesOrUnchangedContext) {
    const int before = view->GetContextRecomputeCount();
    Type("Hund");
    EXPECT_EQ(view->GetContextRecomputeCount() - before, 4);
    const int typed = view->GetContextRecomputeCount();
    // Shift, Ctrl and the function keys change nothing.
    Key(Qt::Key_Shift);
    Key(Qt::Key_F5);
    view->UpdateContext(true);
    EXPECT_EQ(view->GetContextRecomputeCount(), typed);
    // A caret move is a new context.
    Key(Qt::Key_Left);
    EXPECT_EQ(view->GetContextRecomputeCount(), typed + 1);
}

TEST_F(ViewTest, BackspaceAndCursorKeysHideTheTip) {
    Type("Hal");
    ASSERT_TRUE(view->IsTipVisible());
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(view->IsTipVisible());
    Type("l");
    ASSERT_TRUE(view->IsTipVisible());
    Key(Qt::Key_Left);
    EXPECT_FALSE(view->IsTipVisible());
}

TEST_F(ViewTest, ContextLeavesOutHiddenTextAndOptionalHyphens) {
    // "Hal" + optional hyphen + "lo" reads as one word, a non-breaking hyphen as '-'; the hidden
    // "X Y " is not part of the context and does not move the caret index.
    ASSERT_TRUE(TerInsertTextAt(h(),
                                "Hund X Y Hal\x06lo a\x17"
                                "b",
                                0, 0, true));
    ASSERT_TRUE(TerSelectRange(h(), 0, 5, 0, 9, true));
    ASSERT_TRUE(TerSetCharStyle(h(), TER_STYLE_HIDDEN, true, true));
    TerSetCaretPos(h(), 15, -1, true);
    view->UpdateContext(false);
    EXPECT_EQ(view->m_strLastContext, "Hund Hallo a-b");
    EXPECT_EQ(view->m_nLastContextCaret, 10);
}

TEST_F(ViewTest, DictionaryChangeEmptiesEveryBar) {
    frame->closed = {10057};
    Type("Hal");
    ASSERT_GT(frame->bars[WORDBAR_FOLLOWING].GetItemCount(), 0);
    frame->bars[WORDBAR_PRECEDING].ResetItems(2);
    frame->bars[WORDBAR_PRECEDING].AddItem(1, 0, 0.5);
    TestDict other;
    other.words = {"Baum", "Blatt"};
    other.sentences = {"Der Baum hat ein Blatt."};
    ASSERT_TRUE(doc.SelectDictionary(folder.WriteDict(other, "other.dic"), true));
    // The closed bar keeps no ids of the old word list.
    EXPECT_EQ(frame->bars[WORDBAR_PRECEDING].GetItemCount(), 0);
    EXPECT_EQ(view->m_strLastContext, "Hal");
}

// A business letter's words: complete words that begin longer, more frequent ones, a number
// that begins a longer one, and words that follow a blank.
TestDict LetterDict() {
    TestDict d = ViewTestDict();
    for (const char* w : {"unser", "Angebot", "wir", "Uhr",
                          "gr\xFC"
                          "nden"})
        d.words.push_back(w);
    for (int i = 0; i < 6; ++i) {
        d.sentences.push_back("Wir senden Ihnen unsere Angebote.");
        d.sentences.push_back("Wir danken Ihnen.");
        d.sentences.push_back("Bei Regen zeigt er die Uhrzeit bis 180 an.");
    }
    d.sentences.push_back("Sie gr\xFC"
                          "nden eine Firma.");
    return d;
}

class LetterTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(doc.LoadDictionary(folder.WriteDict(LetterDict(), "letter.dic")));
    }
    // A blank, a mark or a letter is typed; a tab, a line feed and the escape code stand for the
    // Tab, Enter and ESC keys.
    void Press(char key) {
        if (key == '\t')
            Key(Qt::Key_Tab);
        else if (key == '\n')
            Key(Qt::Key_Return);
        else if (key == '\x1b')
            Key(Qt::Key_Escape);
        else if (static_cast<unsigned char>(key) < 0x80)
            Type(std::string(1, key).c_str());
        else {
            // A letter beyond ASCII, as a keyboard layout that has it types it.
            const QChar ch(Cp1252::toUnicode(static_cast<unsigned char>(key)));
            QTest::sendKeyEvent(QTest::Click, h(), static_cast<Qt::Key>(ch.toUpper().unicode()), QString(ch),
                                Qt::NoModifier);
        }
    }
    void PressAll(const char* keys) {
        for (const char* k = keys; *k; ++k)
            Press(*k);
    }
};

struct AcceptCase {
    const char* name;
    const char* typed;  // typed first
    const char* tip;    // what the tip shows then
    const char* keys;   // pressed next
    const char* after;  // the text afterwards
    const char* escape; // the text after ESC; null: not pressed
};

class AcceptTest : public LetterTest, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(AcceptTest, Table) {
    const AcceptCase& c = GetParam();
    PressAll(c.typed);
    ASSERT_TRUE(view->IsTipVisible());
    ASSERT_EQ(TipText().toLatin1().toStdString(), c.tip);
    PressAll(c.keys);
    EXPECT_EQ(Text(), c.after);
    EXPECT_EQ(Caret(), static_cast<int>(std::string(c.after).size()));
    if (c.escape) {
        Key(Qt::Key_Escape);
        EXPECT_EQ(Text(), c.escape);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptTest,
    ::testing::Values(
        // A word of the dictionary, a number and an abbreviation written with its dots stay as
        // typed when a blank or a mark follows them.
        AcceptCase{"CompleteWordAndBlank", "Wir senden Ihnen unser", "e", " ", "Wir senden Ihnen unser ",
                   nullptr},
        AcceptCase{"CompleteWordAndComma", "Wir senden Ihnen unser Angebot", "e", ",",
                   "Wir senden Ihnen unser Angebot,", nullptr},
        AcceptCase{"NumberAndBlank", "Es ist bis 18", "0", " ", "Es ist bis 18 ", nullptr},
        AcceptCase{"FirstDotOfAnAbbreviation", "Ja, z", "eigt", ". ", "Ja, z. ", nullptr},
        AcceptCase{"SecondDotOfAnAbbreviation", "Ja, z. B", "ei", ". ", "Ja, z. B. ", nullptr},
        // A real completion is still taken, the typed letters kept.
        AcceptCase{"CompletionByBlank", "Hal", "lo", " ", "Hallo ", "Hal "},
        AcceptCase{"CompletionByComma", "Hal", "lo", ",", "Hallo,", "Hal,"},
        // Tab and Enter take the proposal also after a complete word, in the case the tip shows.
        AcceptCase{"TabAfterACompleteWord", "Wir senden Ihnen unser", "e", "\t", "Wir senden Ihnen unsere\t",
                   "Wir senden Ihnen unser\t"},
        AcceptCase{"EnterInTheTipsCase", "Wir Gr\xFC", "nden", "\n",
                   "Wir Gr\xFC"
                   "nden",
                   "Wir Gr\xFC"},
        // After a blank, Tab takes a whole-word proposal as a blank would, and ESC gives back the
        // blank and the tab.
        AcceptCase{"TabAfterABlank", "Wir danken ", "Ihnen", "\t", "Wir danken Ihnen\t", "Wir danken \t"},
        AcceptCase{"BlankAfterABlank", "Wir danken ", "Ihnen", " ", "Wir danken Ihnen ", "Wir danken  "}),
    [](const ::testing::TestParamInfo<AcceptCase>& info) { return std::string(info.param.name); });

// The context follows the caret over several paragraphs, also onto the empty last one (which has
// no paragraph end of its own); '|' marks the caret, '\r' a paragraph end.
struct ContextCase {
    const char* name;
    const char* text;
    const char* context;
    int caret;
};

class ContextTest : public ViewTest, public ::testing::WithParamInterface<ContextCase> {};

TEST_P(ContextTest, Table) {
    const ContextCase& c = GetParam();
    std::string text = c.text;
    const auto bar = text.find('|');
    text.erase(bar, 1);
    ASSERT_TRUE(TerInsertTextAt(h(), text, 0, 0, true));
    ASSERT_EQ(Text(), text);
    TerSetCaretPos(h(), static_cast<int>(bar), -1, true);
    view->UpdateContext(false);
    EXPECT_EQ(view->m_strLastContext, c.context);
    EXPECT_EQ(view->m_nLastContextCaret, c.caret);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContextTest,
    ::testing::Values(ContextCase{"MiddleParagraph", "Der Hund\rist| im\rGarten", "Der Hund\rist im\rGarten",
                                  12},
                      ContextCase{"EmptyLastParagraph", "Hallo Welt.\r|", "Hallo Welt.\r", 12},
                      ContextCase{"BeforeAnEmptyLastParagraph", "Hallo W|elt.\r", "Hallo Welt.\r", 7}),
    [](const ::testing::TestParamInfo<ContextCase>& info) { return std::string(info.param.name); });

TEST_F(ViewTest, EnterAtTheEndRecomputesTheContextOnTheNewParagraph) {
    Type("Hallo ");
    ASSERT_EQ(TipText(), QStringLiteral("Welt"));
    const int y = view->GetTipWnd()->WindowRect().top();
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), "Hallo\r");
    EXPECT_EQ(view->m_strLastContext, "Hallo\r");
    EXPECT_EQ(view->m_nLastContextCaret, 6);
    // No tip stays behind at the end of the line above.
    if (view->IsTipVisible()) {
        EXPECT_GT(view->GetTipWnd()->WindowRect().top(), y);
    }
}

TEST_F(ViewTest, GoingBackUpAboveAnEmptyLastParagraphShowsTheTip) {
    Type("Der Hund ist im Garten.");
    Key(Qt::Key_Return);
    Key(Qt::Key_Up);
    Key(Qt::Key_End);
    Type(" Hal");
    EXPECT_EQ(Text(), "Der Hund ist im Garten. Hal\r");
    EXPECT_EQ(frame->bars[WORDBAR_FOLLOWING].GetPrefix(), "Hal");
    EXPECT_TRUE(view->IsTipVisible());
    EXPECT_EQ(TipText(), QStringLiteral("lo"));
}

TEST_F(ViewTest, ANewDocumentEmptiesTheBarsOfTheOldText) {
    Type("Hal");
    ASSERT_GT(frame->bars[WORDBAR_SIMILAR].GetItemCount(), 0);
    view->NewDocument();
    EXPECT_EQ(view->m_strLastContext, "");
    EXPECT_EQ(view->m_nLastContextCaret, 0);
    EXPECT_EQ(frame->bars[WORDBAR_FOLLOWING].GetPrefix(), "");
    EXPECT_EQ(frame->bars[WORDBAR_SIMILAR].GetItemCount(), 0);
    EXPECT_FALSE(view->IsTipVisible());
}

struct InsertCase {
    const char* name;
    const char* text; // before; '|' marks the caret
    const char* word;
    int f[8];
    const char* after; // '|' marks the caret
};

class InsertWordTest : public ViewTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertWordTest, Table) {
    const InsertCase& c = GetParam();
    std::string text = c.text;
    const auto bar = text.find('|');
    text.erase(bar, 1);
    if (!text.empty()) {
        ASSERT_TRUE(TerInsertTextAt(h(), text, 0, 0, true));
    }
    TerSetCaretPos(h(), static_cast<int>(bar), -1, true);
    const int* f = c.f;
    EXPECT_EQ(view->InsertWord(c.word, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]), 1);
    std::string got = Text();
    got.insert(static_cast<std::size_t>(Caret()), "|");
    EXPECT_EQ(got, c.after);
}

// Flags: complete typed, replace word, quote closes, keep typed, add blank, record undo, tip, repaint.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertWordTest,
    ::testing::Values(
        InsertCase{"SentenceStartCapitalises",
                   "Der Hund. ha|",
                   "hallo",
                   {1, 0, 0, 0, 1, 0, 0, 1},
                   "Der Hund. Hallo |"},
        InsertCase{"AfterAbbreviationNoCapital",
                   "Ein Hund, z.B. ha|",
                   "hallo",
                   {1, 0, 0, 0, 1, 0, 0, 1},
                   "Ein Hund, z.B. hallo |"},
        InsertCase{"AfterCommaNoCapital", "Ja, ha|", "hallo", {1, 0, 0, 0, 1, 0, 0, 1}, "Ja, hallo |"},
        InsertCase{"KeepTypedLetters", "hal|", "Hallo", {1, 0, 0, 1, 1, 1, 1, 1}, "hallo |"},
        InsertCase{"CommaReplacesTheBlank", "Hallo |", ",", {1, 0, 1, 1, 0, 0, 1, 1}, "Hallo,|"},
        InsertCase{"BracketSwallowsTheBlank", "Ja |", "(", {1, 0, 0, 1, 0, 0, 1, 1}, "Ja (|"},
        InsertCase{"PrecedingWordGoesInFront",
                   "Der |Hund",
                   "gro\xDF"
                   "e",
                   {0, 0, 0, 0, 1, 0, 0, 1},
                   "Der |gro\xDF"
                   "e Hund"},
        InsertCase{"PrecedingWordReplacesAWordAtTheEnd",
                   "Der Hund|",
                   "Garten",
                   {0, 0, 0, 0, 1, 0, 0, 1},
                   "Der Garten |"},
        InsertCase{
            "SimilarWordReplacesTheWordBefore", "Der Hnud |", "Hund", {0, 1, 0, 0, 1, 0, 0, 1}, "Der Hund| "},
        InsertCase{
            "PrecedingWordAtTheEndKeepsItsBlank", "Eins |", "der", {0, 0, 0, 0, 1, 0, 0, 1}, "Eins der |"},
        InsertCase{"PrecedingWordBeforeAParagraphEnd",
                   "Eins |\rZwei",
                   "der",
                   {0, 0, 0, 0, 1, 0, 0, 1},
                   "Eins der |\rZwei"},
        InsertCase{
            "WordBeforeSentencePunctuation", "Hallo.|", "Welt", {1, 0, 0, 0, 1, 0, 0, 1}, "Hallo Welt |."}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

TEST_F(ViewTest, ProtectedTextRefusesTheInsertion) {
    ASSERT_TRUE(TerInsertTextAt(h(), "Hal", 0, 0, true));
    TerSelectRange(h(), 0, 0, 0, 3, true);
    ASSERT_TRUE(TerExecuteCommand(h(), TER_CMD_PROTECTED));
    TerSetCaretPos(h(), 3, -1, true);
    EXPECT_EQ(view->InsertWord("Hallo", 1, 0, 0, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(Text(), "Hal");
    EXPECT_LT(view->m_nUndoStart, 0);
}

// A few thousand keys of typing with accepts and ESC: whatever the assistant did, the final text
// is what the keys mean when every acceptance and every ESC is replayed on a plain string.
TEST_F(ViewTest, RandomTypingLosesNothing) {
    std::mt19937 rng(1234);
    const char* words[] = {"Hal", "Hund", "ist", "sch", "Gar", "das", "Welt", "gro", "und"};
    std::string expected;
    for (int i = 0; i < 400; ++i) {
        const std::string w = words[rng() % std::size(words)];
        for (char ch : w) {
            Type(std::string(1, ch).c_str());
            expected.push_back(ch);
        }
        ASSERT_EQ(Text(), expected) << "after typing " << w;
        const int action = static_cast<int>(rng() % 4);
        if (action == 0) {
            // Space: accepted completions replace the typed word, ESC brings it back.
            Key(Qt::Key_Space);
            Key(Qt::Key_Escape);
            Key(Qt::Key_Escape);
            expected.push_back(' ');
        } else if (action == 1) {
            Type(",");
            Key(Qt::Key_Escape);
            Key(Qt::Key_Escape);
            expected.push_back(',');
            Key(Qt::Key_Escape);
            Type(" ");
            expected.push_back(' ');
            // A blank after punctuation never accepts.
        } else {
            Key(Qt::Key_Escape);
            Type(" ");
            expected.push_back(' ');
        }
        ASSERT_EQ(Text(), expected) << "step " << i << " action " << action;
    }
}

TEST_F(ViewTest, AClickPlacesTheCaretEndsTheSelectionAndUpdatesTheContext) {
    ASSERT_TRUE(TerInsertTextAt(h(), "Hallo Welt", 0, 0, true));
    int x = 0, y = 0;
    ASSERT_TRUE(TerLineColToPoint(h(), 1, 0, 8, &x, &y));
    const QPoint p(x + 1, y + TerGetCaretHeight(h()) / 2);
    QTest::mouseClick(h()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_EQ(Caret(), 8);
    EXPECT_EQ(view->m_nLastContextCaret, 8);
    // The engine saw the release: moving the mouse afterwards selects nothing.
    int x2 = 0, y2 = 0;
    ASSERT_TRUE(TerLineColToPoint(h(), 1, 0, 2, &x2, &y2));
    QTest::mouseMove(h()->viewport(), QPoint(x2 + 1, p.y()));
    EXPECT_FALSE(TerGetSelectedText(h()).has_value());
}

// The view looks at the release after the engine has had it: a link still opens on a click.
TEST_F(ViewTest, AClickOnALinkStillOpensIt) {
    struct Opener : LinkOpener {
        bool open(const QUrl& url) override {
            opened.push_back(url.toString());
            return true;
        }
        QStringList opened;
    } opener;
    SetLinkOpener(&opener);
    ASSERT_TRUE(TerSetDocumentBuffer(h(),
                                     "{\\rtf1\\ansi Vorher {\\field{\\*\\fldinst HYPERLINK "
                                     "\"https://example.org/seite\"}{\\fldrslt Beispielseite}} danach.}",
                                     "x.rtf", 0));
    if (!view->IsCommandChecked(TER_CMD_HYPERLINK_CURSOR)) view->SendEngineCommand(TER_CMD_HYPERLINK_CURSOR);
    const int pos = static_cast<int>(h()->document()->toPlainText().indexOf(QLatin1String("Beispiel"))) + 2;
    int x = 0, y = 0;
    ASSERT_TRUE(TerLineColToPoint(h(), 1, pos, -1, &x, &y));
    QTest::mouseClick(h()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(x + 1, y + TerGetCaretHeight(h()) / 2));
    SetLinkOpener(nullptr);
    EXPECT_EQ(opener.opened, QStringList{QStringLiteral("https://example.org/seite")});
}
