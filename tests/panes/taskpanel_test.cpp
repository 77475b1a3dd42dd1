// The task panel on real widgets over a real engine window: the recent-file links with their
// details, the find fields, the search dialog and replace runs answered through the runners.
#include "assistanthooks.h"
#include "engine/formats/cp1252.h"
#include "engine/terapi.h"
#include "engine/tercommands.h"
#include "engine/tereditor.h"
#include "engine/terreading.h"
#include "enginehost/terview.h"
#include "platform/profile.h"
#include "platform/recentfilelist.h"
#include "platform/runners.h"
#include "platform/winapp.h"
#include "taskpanel.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The editor view as the main frame offers it.
class PanelTestView : public CTerView, public IEditorHooks {
public:
    using CTerView::CTerView;
    // Stub answers: no document, spelling hooks that do nothing, and InsertWord reporting 0, so
    // the panel under test reaches nothing through this view but its engine window.
    CTavrinDoc* GetDocument() override { return nullptr; }
    void ResetContextAfterDictionaryChange() override {}
    void RecheckSpelling() override {}
    int InsertWord(std::string, int, int, int, int, int, int, int, int) override { return 0; }
};

// The assistant frame that SetUp registers. GetEditorView hands out the view field as it stands,
// so a test that sets view to nullptr makes the panel see no editor. The status bar and the word
// bars are always null here.
class PanelTestFrame : public IAssistantFrame {
public:
    IProgressSink* GetStatusBar() override { return nullptr; }
    CCorrelationList* GetWordBar(WordBarId) override { return nullptr; }
    IEditorHooks* GetEditorView() override { return view; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    // Filled by SetUp once the view exists; until then GetEditorView answers null.
    PanelTestView* view = nullptr;
};

// Answers the confirmation boxes from a script and records what each one showed.
class ConfirmScript : public DialogRunner {
public:
    // Records three things before answering: the text of the child label named "Content" (an empty
    // string if there is none), the window title, and the editor's selection at the moment of
    // asking. It then hands back the next scripted answer, or REPLACE_CANCEL once the script is
    // used up, so a run that asks more often than scripted ends instead of looping.
    int run(QDialog* dialog) override {
        auto* content = dialog->findChild<QLabel*>(QStringLiteral("Content"));
        shown.append(content ? content->text() : QString());
        titles.append(dialog->windowTitle());
        if (editor) selected.append(editor->textCursor().selectedText());
        // takeFirst consumes the answers in order, one per question.
        return answers.isEmpty() ? REPLACE_CANCEL : answers.takeFirst();
    }
    // Set by each test before the click that starts a run; a parameterised case copies its whole
    // list in at once.
    QList<int> answers;
    // One entry per question asked. The table test compares it with entries of the form "Alt:
    // old\nNeu: new".
    QStringList shown;
    QStringList titles;
    // The text selected in this window while each question was asked.
    TerEditor* editor = nullptr;
    // Stays empty while editor is null, because run only appends when an editor is set.
    QStringList selected;
};

// Turns the byte literals of the tests into QString through CP1252, so bytes above 0x7F in the
// literals match the characters the editor holds. Text() is its reverse.
QString Q(const std::string& bytes) {
    return Cp1252::decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Builds a host widget with the view on the left (600 wide) and the task panel on the right (300
// wide). The panel gets the editor through the registered frame, and it asks its questions through
// the two runners.
class TaskPanelTest : public ::testing::Test {
protected:
    // SetUp points the profile at a file inside this fixture's fresh temporary directory before
    // CWinApp exists, so each test starts from an empty profile and its own recent-file list.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Profile::setFileName(dir.filePath("profile.ini"));
        app = std::make_unique<CWinApp>(QStringLiteral("Tavrin Desk"));
        app->LoadStdProfileSettings(16);
        // Registered before the view and the panel are built. frame.view is only filled further
        // down, so anything asked during construction gets no editor.
        SetAssistantFrame(&frame);
        host = std::make_unique<QWidget>();
        host->resize(900, 500);
        // CreateView can return null, so the ASSERT ends SetUp before frame.view and the panel
        // depend on it.
        view = CTerView::CreateView<PanelTestView>(host.get());
        ASSERT_NE(view, nullptr);
        view->setGeometry(0, 0, 600, 500);
        frame.view = view;
        // The raw pointer is not owned here: host is the Qt parent, so host.reset() in TearDown
        // deletes the panel together with the view.
        panel = new CTaskPanel(host.get());
        panel->setGeometry(600, 0, 300, 500);
        panel->Init(2);
        host->show();
        // With these runners installed, every confirmation and message box is answered by the
        // scripts instead of waiting for a user.
        SetDialogRunner(&confirm);
        SetMessageBoxRunner(&messages);
    }
    // Undoes SetUp in reverse. The runners go first, so nothing can reach the scripts while
    // widgets are being destroyed. Then the widgets are destroyed before the frame is unregistered
    // and the app is destroyed, and the profile name is cleared last.
    void TearDown() override {
        SetDialogRunner(nullptr);
        SetMessageBoxRunner(nullptr);
        host.reset();
        SetAssistantFrame(nullptr);
        app.reset();
        Profile::setFileName(QString());
    }

    // The engine window behind the view. Every Ter* call and every cursor check in these tests
    // goes through it.
    TerEditor* h() const { return view->GetEngineWindow(); }
    // NewDocument empties the window before the insert at the start. An ASSERT inside this helper
    // only returns from the helper, so the calling test runs on even if the insert fails.
    void SetText(const std::string& text) {
        view->NewDocument();
        ASSERT_TRUE(TerInsertTextAt(h(), text, 0, 0, false));
    }
    // toPlainText separates paragraphs with '\n'. They become '\r' so that expectations can be
    // written like the inserted text, as OverParagraphs does. Encoding to CP1252 then lets the
    // result be compared byte for byte with the literals.
    std::string Text() const {
        QString t = h()->document()->toPlainText();
        t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        const QByteArray b = Cp1252::encode(t);
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
    // Writes a file of the given size and time of last change.
    QString WriteFile(const QString& name, qint64 size, const QDateTime& changed = QDateTime()) {
        // Every file lives in the temporary directory, so it goes away with the fixture.
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, because this helper returns a value. A failed open is
        // reported, and the path is still returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The content is size bytes of 'x'. Only the size matters to the details text.
        f.write(QByteArray(size, 'x'));
        // The modification time is only set when one is given. Otherwise the file keeps the time
        // of this write, which is why one test compares only the start of a details text.
        if (changed.isValid()) f.setFileTime(changed, QFileDevice::FileModificationTime);
        f.close();
        return path;
    }
    // The replace dialog is a member of the panel, so it lives exactly as long as the panel does.
    CTaskPanelReplaceDlg& Replace() { return panel->m_dlgReplace; }

    // Declared first, so it is destroyed after every other member and outlives anything that might
    // still refer to the profile file inside it.
    QTemporaryDir dir;
    std::unique_ptr<CWinApp> app;
    PanelTestFrame frame;
    std::unique_ptr<QWidget> host;
    // Both pointers are non-owning; the widgets belong to host.
    PanelTestView* view = nullptr;
    CTaskPanel* panel = nullptr;
    ConfirmScript confirm;
    // Collects the text of each message box in its asked list. Tests clear that list before each
    // run when they expect exactly one message.
    ScriptedMessageBoxRunner messages;
};

} // namespace

// Checks three things: the groups are stacked top to bottom in the order open, search, replace;
// each dialog sits inside its group; and each caption label is found on the group's parent, not on
// the group itself.
TEST_F(TaskPanelTest, GroupsInTheirOrderHostTheDialogs) {
    for (int id : {CTaskPanel::ID_GROUP_OPEN, CTaskPanel::ID_GROUP_SEARCH, CTaskPanel::ID_GROUP_REPLACE})
        ASSERT_NE(panel->GetGroup(id), nullptr) << id;
    // Positions are mapped into host coordinates, so the groups can be compared even though they
    // have different parents.
    const auto y = [this](int id) { return panel->GetGroup(id)->mapTo(host.get(), QPoint(0, 0)).y(); };
    // Processes pending events so the layout has placed the groups before the lambda reads their
    // positions.
    QApplication::processEvents();
    EXPECT_LT(y(CTaskPanel::ID_GROUP_OPEN), y(CTaskPanel::ID_GROUP_SEARCH));
    EXPECT_LT(y(CTaskPanel::ID_GROUP_SEARCH), y(CTaskPanel::ID_GROUP_REPLACE));
    EXPECT_EQ(panel->m_dlgSearch.parentWidget(), panel->GetGroup(CTaskPanel::ID_GROUP_SEARCH));
    EXPECT_EQ(panel->m_dlgReplace.parentWidget(), panel->GetGroup(CTaskPanel::ID_GROUP_REPLACE));
    const QStringList captions = {QStringLiteral("Datei \u00f6ffnen"), QStringLiteral("Suchen"),
                                  QStringLiteral("Ersetzen")};
    // i walks the captions in step with the ids of the loop below, so the order of the two lists
    // must match.
    int i = 0;
    for (int id : {CTaskPanel::ID_GROUP_OPEN, CTaskPanel::ID_GROUP_SEARCH, CTaskPanel::ID_GROUP_REPLACE}) {
        auto* caption = panel->GetGroup(id)->parentWidget()->findChild<QLabel*>(QStringLiteral("Caption"));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), captions.at(i++));
    }
}

// Links are looked up by an id whose distance from 57616 is the index in the recent-file list. A
// file missing on disk gets no link, but the other links keep their ids.
TEST_F(TaskPanelTest, RecentFilesWithAMissingMiddleEntry) {
    const QDateTime changed(QDate(2008, 3, 5), QTime(14, 7), Qt::LocalTime);
    const QString first = WriteFile(QStringLiteral("erste.txt"), 1234567, changed);
    const QString second = WriteFile(QStringLiteral("zweite.td"), 10);
    // A backslash is part of a name on this platform, not a folder boundary.
    const QString third = WriteFile(QStringLiteral("a\\b.rtf"), 999);
    // Each addition goes to the top of the list, so adding in reverse leaves first at index 0 (id
    // 57616) and third at index 2 (id 57618).
    for (const QString& p : {third, second, first})
        app->AddToRecentFileList(p);
    // Only the file on disk is removed. The list entry stays, and index 1 (id 57617) is the gap.
    ASSERT_TRUE(QFile::remove(second));
    panel->RefreshRecentFiles();

    QToolButton* a = panel->GetLink(57616);
    QToolButton* c = panel->GetLink(57618);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(panel->GetLink(57617), nullptr);
    EXPECT_EQ(a->text(), QStringLiteral("erste.txt"));
    EXPECT_EQ(c->text(), QStringLiteral("a\\b.rtf"));
    auto* details =
        panel->GetGroup(CTaskPanel::ID_GROUP_OPEN)->findChild<QLabel*>(QStringLiteral("Details-57616"));
    ASSERT_NE(details, nullptr);
    // The details label holds three lines: the folder in native separators, the size with dots
    // grouping the thousands (1234567 becomes "1.234.567 Byte"), and the change time as
    // day.month.year hour:minute.
    EXPECT_EQ(details->text(), QDir::toNativeSeparators(QFileInfo(first).path()) +
                                   QStringLiteral("\n1.234.567 Byte\n05.03.2008 14:07"));
    auto* thirdDetails =
        panel->GetGroup(CTaskPanel::ID_GROUP_OPEN)->findChild<QLabel*>(QStringLiteral("Details-57618"));
    ASSERT_NE(thirdDetails, nullptr);
    // Only the first two lines are fixed, because this file has the time of its own write.
    EXPECT_TRUE(thirdDetails->text().startsWith(QDir::toNativeSeparators(dir.path()) +
                                                QStringLiteral("\n999 Byte\n")));

    // A click names the entry of the list, not the place among the links.
    QSignalSpy clicks(panel, &CTaskPanel::itemClicked);
    // Clicking the last link must report id 57618, not the 57617 a renumbering after the gap would
    // give.
    QTest::mouseClick(c, Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 57618);
    // 57618 - 57616 = 2, the index of third, the oldest of the three additions.
    EXPECT_EQ((*app->GetRecentFileList())[57618 - 57616], third);

    // The list itself keeps the missing file; a rebuild after it is back shows it again.
    EXPECT_EQ(app->GetRecentFileList()->GetCount(), 3);
    // Recreating the file with the same name is enough for the next rebuild to show its link
    // again.
    WriteFile(QStringLiteral("zweite.td"), 10);
    panel->RefreshRecentFiles();
    EXPECT_NE(panel->GetLink(57617), nullptr);
}

// SetSearchText writes into a field only when the field's text differs. Setting the same text
// leaves the user's selection and cursor alone, and new text reaches both fields.
TEST_F(TaskPanelTest, SearchTextGoesIntoBothFindFieldsOnlyWhenItDiffers) {
    QLineEdit* find = panel->m_dlgSearch.m_editFind;
    QLineEdit* replaceFind = Replace().m_editFind;
    panel->SetSearchText(QStringLiteral("Haus"));
    EXPECT_EQ(find->text(), QStringLiteral("Haus"));
    EXPECT_EQ(replaceFind->text(), QStringLiteral("Haus"));
    // Selects one character from index 1, "au" of "Haus", to check that a second identical
    // SetSearchText leaves it alone.
    find->setSelection(1, 2);
    replaceFind->setCursorPosition(2);
    panel->SetSearchText(QStringLiteral("Haus"));
    EXPECT_EQ(find->selectedText(), QStringLiteral("au"));
    EXPECT_EQ(replaceFind->cursorPosition(), 2);
    panel->SetSearchText(QStringLiteral("T\u00fcr"));
    EXPECT_EQ(find->text(), QStringLiteral("T\u00fcr"));
    EXPECT_EQ(replaceFind->text(), QStringLiteral("T\u00fcr"));
}

// Return and Escape are sent to both find fields. Neither dialog may close, and the editor text
// must stay as it was.
TEST_F(TaskPanelTest, EnterAndEscInAFindFieldKeepTheDialogs) {
    SetText("Haus");
    for (QLineEdit* edit : {panel->m_dlgSearch.m_editFind, Replace().m_editFind}) {
        edit->setText(QStringLiteral("Haus"));
        // If Return in the replace field started a run, the confirmation script would have
        // recorded a question, and the empty shown list below would fail.
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Escape);
    }
    EXPECT_TRUE(panel->m_dlgSearch.isVisible());
    EXPECT_TRUE(Replace().isVisible());
    EXPECT_TRUE(confirm.shown.isEmpty()); // Enter is no button press
    EXPECT_EQ(Text(), "Haus");
}

// The search dialog paints its background in the colour of its group's window palette, and that
// colour follows the panel theme. UpdateBackgroundBrush has to be called after each theme change
// to pick the colour up.
TEST_F(TaskPanelTest, DialogsTakeTheColourOfTheirGroupWithTheTheme) {
    // Processes pending events first, so the group's palette is in place before the first colour
    // is read.
    QApplication::processEvents();
    panel->m_dlgSearch.UpdateBackgroundBrush();
    // Right after Init the panel reports theme 5.
    EXPECT_EQ(panel->GetPanelTheme(), 5);
    const QColor before = panel->m_dlgSearch.m_crBackground;
    EXPECT_EQ(before, panel->GetGroup(CTaskPanel::ID_GROUP_SEARCH)->palette().color(QPalette::Window));
    panel->SetFrameTheme(4);
    EXPECT_EQ(panel->GetPanelTheme(), 4);
    panel->m_dlgSearch.UpdateBackgroundBrush();
    const QColor after = panel->m_dlgSearch.m_crBackground;
    EXPECT_NE(after, before);
    EXPECT_EQ(after, panel->GetGroup(CTaskPanel::ID_GROUP_SEARCH)->palette().color(QPalette::Window));
    // The dialog's own painting shows the colour.
    const QImage shot = panel->m_dlgSearch.grab().toImage();
    // The pixel is taken two in from the lower right corner, where only the dialog's own
    // background is painted.
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 2, shot.height() - 2)), after);
    // The frame's theme switch names the panel's theme through a window property.
    panel->setProperty("taskPanelTheme", 5);
    EXPECT_EQ(panel->GetPanelTheme(), 5);
    // The property alone changes what GetPanelTheme reports. The brush again follows only after
    // UpdateBackgroundBrush, and it matches the colour first read.
    panel->m_dlgSearch.UpdateBackgroundBrush();
    EXPECT_EQ(panel->m_dlgSearch.m_crBackground, before);
}

// In "ein Haus und ein Haus" the matches start at 4 and 17. From the caret at 0, two forward
// clicks select 4 and then 17 without a note. The third click wraps round to 4 and opens an
// information box named TerSearchWrapped as a child of the engine window.
TEST_F(TaskPanelTest, ASearchPastTheLastMatchSaysItWentRoundTheEnd) {
    SetText("ein Haus und ein Haus");
    TerSetCaretPos(h(), 0, -1, false);
    CTaskPanelSearchDlg& dlg = panel->m_dlgSearch;
    dlg.m_editFind->setText(QStringLiteral("Haus"));
    // The note is found by its object name under the engine window, so each call sees whichever
    // note is open at that moment.
    const auto note = [this] { return h()->findChild<QMessageBox*>(QStringLiteral("TerSearchWrapped")); };
    QTest::mouseClick(dlg.m_btnForward, Qt::LeftButton);
    QTest::mouseClick(dlg.m_btnForward, Qt::LeftButton);
    EXPECT_EQ(h()->textCursor().selectionStart(), 17);
    EXPECT_EQ(note(), nullptr);
    // Past the last match the search begins again at the top, and says so.
    QTest::mouseClick(dlg.m_btnForward, Qt::LeftButton);
    EXPECT_EQ(h()->textCursor().selectionStart(), 4);
    ASSERT_NE(note(), nullptr);
    EXPECT_EQ(
        note()->text(),
        QStringLiteral("Das Ende des Dokuments wurde erreicht. Die Suche wurde am Anfang fortgesetzt."));
    EXPECT_EQ(note()->icon(), QMessageBox::Information);
    // Deleting the note makes sure the next lookup can only find a note opened by the backward
    // search.
    delete note();
    // Backwards past the first match it goes on from the end.
    QTest::mouseClick(dlg.m_btnBackward, Qt::LeftButton);
    EXPECT_EQ(h()->textCursor().selectionStart(), 17);
    ASSERT_NE(note(), nullptr);
    EXPECT_EQ(
        note()->text(),
        QStringLiteral("Der Anfang des Dokuments wurde erreicht. Die Suche wurde am Ende fortgesetzt."));
    // The next match found without going round closes the note.
    QTest::mouseClick(dlg.m_btnBackward, Qt::LeftButton);
    EXPECT_EQ(h()->textCursor().selectionStart(), 4);
    // The note is only gone once pending events have been processed, so the check comes after
    // processEvents.
    QApplication::processEvents();
    EXPECT_EQ(note(), nullptr);
}

// The text has "haus" in three spellings, at 4..8, 14..18 and 24..28. Each step sets the case
// option and clicks once, and the resulting selection is checked.
TEST_F(TaskPanelTest, SearchButtonsLeaveTheSearchingToTheEngine) {
    SetText("ein Haus, ein haus, ein HAUS");
    TerSetCaretPos(h(), 0, -1, false);
    CTaskPanelSearchDlg& dlg = panel->m_dlgSearch;
    // An empty field does nothing.
    QTest::mouseClick(dlg.m_btnForward, Qt::LeftButton);
    EXPECT_FALSE(h()->textCursor().hasSelection());

    dlg.m_editFind->setText(QStringLiteral("haus"));
    // One click per step. The backward flag picks the button, matchCase sets the case option, and
    // start/end is the selection expected afterwards.
    struct Step {
        bool backward, matchCase;
        int start, end;
    } steps[] = {{false, false, 4, 8},   {false, false, 14, 18}, {false, true, 14, 18},
                 {false, false, 24, 28}, {true, false, 14, 18},  {true, true, 14, 18}};
    for (const Step& s : steps) {
        dlg.m_btnMatchCase->setChecked(s.matchCase);
        QTest::mouseClick(s.backward ? dlg.m_btnBackward : dlg.m_btnForward, Qt::LeftButton);
        const QTextCursor c = h()->textCursor();
        EXPECT_EQ(c.selectionStart(), s.start);
        EXPECT_EQ(c.selectionEnd(), s.end);
    }
    // The panel's own searches leave the engine's find-next command disabled, and the text is
    // untouched.
    EXPECT_EQ(TerGetCommandEnable(h(), TER_CMD_FIND_NEXT), 0);
    EXPECT_EQ(Text(), "ein Haus, ein haus, ein HAUS");
}

namespace {

// One replace run. The caret or selection is placed, the find and replace fields are filled, and
// the click starts the run. The answers are fed to the confirmation script, and the case lists the
// text expected afterwards, the occurrences the questions showed, and the one message expected at
// the end.
struct ReplaceCase {
    const char* name;
    const char* text;
    int selBegin, selEnd; // selEnd < 0: the caret at selBegin
    bool backward;
    const char* find;
    const char* replace;
    // Consumed in order by ConfirmScript. Once exhausted, it answers cancel.
    QList<int> answers;
    // CP1252 bytes, with '\r' between paragraphs, as Text() returns them.
    const char* expected;
    std::vector<const char*> offered; // the occurrences as the boxes showed them, in order
    const char* message;              // null: no message box
};

// gtest prints a failing parameter with this function, so a failure names the case instead of
// dumping its fields.
void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplaceRunTest : public TaskPanelTest, public ::testing::WithParamInterface<ReplaceCase> {};

// Short names keep the answer lists of the table on one line.
constexpr int Y = REPLACE_YES, N = REPLACE_NO, A = REPLACE_ALL, C = REPLACE_CANCEL;

} // namespace

// Runs one ReplaceCase through the forward or backward button. Checks the resulting text, the
// question text and the selection at each question, and the single final message or its absence.
TEST_P(ReplaceRunTest, Table) {
    const ReplaceCase& c = GetParam();
    SetText(c.text);
    if (c.selEnd >= 0)
        TerSelectRange(h(), c.selBegin, -1, c.selEnd, -1, false);
    else
        TerSetCaretPos(h(), c.selBegin, -1, false);
    // Q turns the CP1252 bytes of the case into the text the fields hold.
    Replace().m_editFind->setText(Q(c.find));
    Replace().m_editReplace->setText(Q(c.replace));
    confirm.answers = c.answers;
    // Setting the editor makes the script record the selection at each question.
    confirm.editor = h();
    QTest::mouseClick(c.backward ? Replace().m_btnBackward : Replace().m_btnForward, Qt::LeftButton);

    EXPECT_EQ(Text(), c.expected);
    QStringList offered;
    for (const char* o : c.offered)
        offered.append(QStringLiteral("Alt:   %1\nNeu: %2").arg(Q(o), Q(c.replace)));
    EXPECT_EQ(confirm.shown, offered);
    // Each question is asked with its occurrence selected.
    QStringList selected;
    for (const char* o : c.offered)
        selected.append(Q(o));
    EXPECT_EQ(confirm.selected, selected);
    if (c.message) {
        ASSERT_EQ(messages.asked.size(), 1);
        EXPECT_EQ(messages.asked.front(), Q(c.message));
    } else {
        EXPECT_TRUE(messages.asked.isEmpty()) << messages.asked.join(QLatin1Char('|')).toStdString();
    }
    // After a run that found something nothing is selected.
    if (!c.offered.empty()) {
        EXPECT_FALSE(h()->textCursor().hasSelection());
    }
}

// Example, DeclinedStaysDeclinedForward: the caret is at 5, so the occurrences at 5 and 10 are
// declined. The run then wraps round to the one at 0 and replaces it, giving "H Haus Haus", with
// no message. An "All" answer asks nothing further, which is why offered lists a single
// occurrence. It also reports the total count, the earlier yes answers included: 2 + 2 = 4 in
// YesTwiceThenAll.
INSTANTIATE_TEST_SUITE_P(Panes, ReplaceRunTest,
                         ::testing::Values(ReplaceCase{"AllForward",
                                                       "Haus Haus Haus",
                                                       0,
                                                       -1,
                                                       false,
                                                       "Haus",
                                                       "Haust\xFCr",
                                                       {A},
                                                       "Haust\xFCr Haust\xFCr Haust\xFCr",
                                                       {"Haus"},
                                                       "Es wurden 3 Textstellen ersetzt."},
                                           ReplaceCase{"AllBackwardFromTheEnd",
                                                       "Haus Haus Haus",
                                                       14,
                                                       -1,
                                                       true,
                                                       "Haus",
                                                       "Haust\xFCr",
                                                       {A},
                                                       "Haust\xFCr Haust\xFCr Haust\xFCr",
                                                       {"Haus"},
                                                       "Es wurden 3 Textstellen ersetzt."},
                                           ReplaceCase{"AllBackwardFromTheMiddle",
                                                       "Haus Haus Haus",
                                                       7,
                                                       -1,
                                                       true,
                                                       "Haus",
                                                       "Haust\xFCr",
                                                       {A},
                                                       "Haust\xFCr Haust\xFCr Haust\xFCr",
                                                       {"Haus"},
                                                       "Es wurden 3 Textstellen ersetzt."},
                                           ReplaceCase{"AllForwardFromTheMiddle",
                                                       "Haus Haus Haus",
                                                       7,
                                                       -1,
                                                       false,
                                                       "Haus",
                                                       "H",
                                                       {A},
                                                       "H H H",
                                                       {"Haus"},
                                                       "Es wurden 3 Textstellen ersetzt."},
                                           ReplaceCase{"DeclinedStaysDeclinedBackward",
                                                       "Haus Haus Haus",
                                                       14,
                                                       -1,
                                                       true,
                                                       "Haus",
                                                       "Haust\xFCr",
                                                       {N, Y, Y},
                                                       "Haust\xFCr Haust\xFCr Haus",
                                                       {"Haus", "Haus", "Haus"},
                                                       nullptr},
                                           ReplaceCase{"DeclinedStaysDeclinedForward",
                                                       "Haus Haus Haus",
                                                       5,
                                                       -1,
                                                       false,
                                                       "Haus",
                                                       "H",
                                                       {N, N, Y},
                                                       "H Haus Haus",
                                                       {"Haus", "Haus", "Haus"},
                                                       nullptr},
                                           ReplaceCase{"ForwardFromTheCaretThenWrapping",
                                                       "eins Haus zwei HAUS drei haus",
                                                       12,
                                                       -1,
                                                       false,
                                                       "haus",
                                                       "x",
                                                       {N, N, N},
                                                       "eins Haus zwei HAUS drei haus",
                                                       {"HAUS", "haus", "Haus"},
                                                       nullptr},
                                           ReplaceCase{"BackwardFromTheCaretThenWrapping",
                                                       "eins Haus zwei HAUS drei haus",
                                                       12,
                                                       -1,
                                                       true,
                                                       "haus",
                                                       "x",
                                                       {N, Y, N},
                                                       "eins Haus zwei HAUS drei x",
                                                       {"Haus", "haus", "HAUS"},
                                                       nullptr},
                                           ReplaceCase{"YesTwiceThenAllCountsEverything",
                                                       "Haus Haus Haus Haus",
                                                       0,
                                                       -1,
                                                       false,
                                                       "Haus",
                                                       "Hof",
                                                       {Y, Y, A},
                                                       "Hof Hof Hof Hof",
                                                       {"Haus", "Haus", "Haus"},
                                                       "Es wurden 4 Textstellen ersetzt."},
                                           ReplaceCase{"CancelAtTheFirst",
                                                       "Haus Haus",
                                                       0,
                                                       -1,
                                                       false,
                                                       "Haus",
                                                       "Hof",
                                                       {C},
                                                       "Haus Haus",
                                                       {"Haus"},
                                                       nullptr},
                                           ReplaceCase{"CancelLaterKeepsWhatWasDone",
                                                       "Haus Haus Haus",
                                                       0,
                                                       -1,
                                                       false,
                                                       "Haus",
                                                       "Hof",
                                                       {Y, C},
                                                       "Hof Haus Haus",
                                                       {"Haus", "Haus"},
                                                       nullptr},
                                           ReplaceCase{"NotFound",
                                                       "Haus Haus",
                                                       0,
                                                       -1,
                                                       false,
                                                       "Hund",
                                                       "Hof",
                                                       {},
                                                       "Haus Haus",
                                                       {},
                                                       "Der Suchbegriff wurde nicht gefunden."},
                                           ReplaceCase{"EmptyReplacementDeletes",
                                                       "ein Haus hier",
                                                       0,
                                                       -1,
                                                       false,
                                                       "Haus",
                                                       "",
                                                       {Y},
                                                       "ein  hier",
                                                       {"Haus"},
                                                       nullptr},
                                           ReplaceCase{"SelectionStartsForwardAtItsBeginning",
                                                       "Haus Haus Haus",
                                                       5,
                                                       9,
                                                       false,
                                                       "Haus",
                                                       "Hof",
                                                       {Y, C},
                                                       "Haus Hof Haus",
                                                       {"Haus", "Haus"},
                                                       nullptr},
                                           ReplaceCase{"SelectionStartsBackwardAtItsEnd",
                                                       "Haus Haus Haus",
                                                       0,
                                                       9,
                                                       true,
                                                       "Haus",
                                                       "Hof",
                                                       {Y, C},
                                                       "Haus Hof Haus",
                                                       {"Haus", "Haus"},
                                                       nullptr},
                                           ReplaceCase{"ReplacementHoldsTheSearchText",
                                                       "Haus und Haus",
                                                       6,
                                                       -1,
                                                       false,
                                                       "Haus",
                                                       "HausHaus",
                                                       {A},
                                                       "HausHaus und HausHaus",
                                                       {"Haus"},
                                                       "Es wurden 2 Textstellen ersetzt."},
                                           ReplaceCase{"ReplacementHoldsTheSearchTextBackward",
                                                       "Haus und Haus",
                                                       6,
                                                       -1,
                                                       true,
                                                       "Haus",
                                                       "HausHaus",
                                                       {A},
                                                       "HausHaus und HausHaus",
                                                       {"Haus"},
                                                       "Es wurden 2 Textstellen ersetzt."},
                                           ReplaceCase{"OverParagraphs",
                                                       "Haus\rHaus\rHaus",
                                                       5,
                                                       -1,
                                                       true,
                                                       "Haus",
                                                       "T\xFCr",
                                                       {A},
                                                       "T\xFCr\rT\xFCr\rT\xFCr",
                                                       {"Haus"},
                                                       "Es wurden 3 Textstellen ersetzt."}),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) {
                             // The case name becomes the suffix of the test name, so names must be
                             // unique and made only of letters, digits and underscores, as gtest
                             // requires.
                             return std::string(info.param.name);
                         });

// With case matching and whole words on, only the leading "Haus" is replaced, and the longer word
// starting with "Haus" is left. With case matching off, "haus" and "HAUS" follow in a second run,
// and the "Hof" already written does not match.
TEST_F(TaskPanelTest, ReplaceHonoursCaseAndWholeWords) {
    SetText("Haus Haust\xFCr haus HAUS");
    Replace().m_editFind->setText(QStringLiteral("Haus"));
    Replace().m_editReplace->setText(QStringLiteral("Hof"));
    Replace().m_btnMatchCase->setChecked(true);
    Replace().m_btnWholeWords->setChecked(true);
    confirm.answers = {A};
    QTest::mouseClick(Replace().m_btnForward, Qt::LeftButton);
    // The first run reports 1, the second 2, each in its own message; the check on asked below
    // relies on that order.
    EXPECT_EQ(Text(), "Hof Haust\xFCr haus HAUS");
    Replace().m_btnMatchCase->setChecked(false);
    confirm.answers = {A};
    QTest::mouseClick(Replace().m_btnForward, Qt::LeftButton);
    EXPECT_EQ(Text(), "Hof Haust\xFCr Hof Hof");
    EXPECT_EQ(messages.asked, QStringList({QStringLiteral("Es wurden 1 Textstellen ersetzt."),
                                           QStringLiteral("Es wurden 2 Textstellen ersetzt.")}));
    // The question box's title carries the application name given to CWinApp in SetUp.
    EXPECT_EQ(confirm.titles.front(), QStringLiteral("Norvello Tavrin Desk"));
}

// The middle "Haus" (5..9) is protected first. A run that answers all from either end must step
// over it, leave it as it is and leave it out of the count.
TEST_F(TaskPanelTest, ReplaceRunOverProtectedText) {
    for (bool backward : {false, true}) {
        SCOPED_TRACE(backward);
        SetText("Haus Haus Haus");
        TerSelectRange(h(), 5, -1, 9, -1, false);
        ASSERT_TRUE(TerExecuteCommand(h(), TER_CMD_PROTECTED));
        // Backward starts from the end of the text (14), forward from the start (0).
        TerSetCaretPos(h(), backward ? 14 : 0, -1, false);
        Replace().m_editFind->setText(QStringLiteral("Haus"));
        Replace().m_editReplace->setText(QStringLiteral("Hof"));
        // Cleared each round, so only this round's message is counted.
        messages.asked.clear();
        confirm.answers = {A};
        QTest::mouseClick(backward ? Replace().m_btnBackward : Replace().m_btnForward, Qt::LeftButton);
        // The protected occurrence stays and is not counted; the others are replaced once.
        EXPECT_EQ(Text(), "Hof Haus Hof");
        ASSERT_EQ(messages.asked.size(), 1);
        EXPECT_EQ(messages.asked.front(), QStringLiteral("Es wurden 2 Textstellen ersetzt."));
    }
}

// Property test. Each round builds a random text and runs "All" from a random caret in a random
// direction. It then compares the result with a reference made by one left-to-right scan of the
// original.
TEST_F(TaskPanelTest, ReplaceAllFromAnyPlaceChangesEachOccurrenceOnce) {
    // Words apart by blanks, so a replacement never forms a new occurrence with its neighbours:
    // "Alle" must give the text in which every occurrence of the original was replaced once,
    // whatever the direction, the start and the lengths.
    std::mt19937 rng(4711);
    const char* words[] = {"Haus", "haus", "Maus", "Haust\xFCr", "x", "HAUS", "Hau", "us"};
    // Some replacements contain the search text again ("HausHaus", "hAuS"), and the empty one
    // deletes. A run that met its own output again would count too many occurrences or change them
    // twice.
    const char* replacements[] = {"", "H", "Hof", "Haust\xFCr", "HausHaus", "hAuS"};
    for (int round = 0; round < 60; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            if (i) text += ' ';
            text += words[rng() % std::size(words)];
        }
        const std::string repl = replacements[rng() % std::size(replacements)];
        std::string expected;
        int count = 0;
        // Reference scan: a 4-byte piece that equals "haus" with ASCII capitals lowered is
        // replaced and skipped whole; any other byte is copied. Example: "Haus x" with "Hof" gives
        // "Hof x" and a count of 1. A word that starts with "Haus" also has its first four bytes
        // replaced.
        for (std::size_t i = 0; i < text.size();) {
            std::string piece = text.substr(i, 4);
            for (char& ch : piece)
                ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
            if (piece == "haus") {
                expected += repl;
                ++count;
                i += 4;
            } else {
                expected += text[i++];
            }
        }
        // The caret may sit anywhere from 0 to text.size(), both ends included.
        const int caret = static_cast<int>(rng() % (text.size() + 1));
        const bool backward = rng() % 2;
        // Names text, replacement, caret and direction in any failure of this round.
        SCOPED_TRACE(text + " | " + repl + " | " + std::to_string(caret) + (backward ? " back" : " fwd"));
        SetText(text);
        TerSetCaretPos(h(), caret, -1, false);
        Replace().m_editFind->setText(QStringLiteral("Haus"));
        Replace().m_editReplace->setText(Q(repl));
        confirm.answers = {A};
        // Cleared each round so earlier rounds leave nothing in the lists.
        confirm.shown.clear();
        messages.asked.clear();
        QTest::mouseClick(backward ? Replace().m_btnBackward : Replace().m_btnForward, Qt::LeftButton);
        EXPECT_EQ(Text(), expected);
        ASSERT_EQ(messages.asked.size(), 1);
        // A run that finds nothing reports "not found" instead of a count of 0.
        EXPECT_EQ(messages.asked.front(), count
                                              ? QStringLiteral("Es wurden %1 Textstellen ersetzt.").arg(count)
                                              : QStringLiteral("Der Suchbegriff wurde nicht gefunden."));
    }
}

// The text as it now reads: without what tracked changes keep as deleted text.
std::string LiveText(TerEditor* e) {
    // Reads line after line until TerGetLineTextAndFonts returns a negative value. A byte is kept
    // unless the font at its index has the deleted attribute set to 1, and bytes beyond the fonts
    // vector always count as live. Lines are joined with no separator.
    std::string live, line;
    std::vector<int> fonts;
    for (int i = 0; TerGetLineTextAndFonts(e, i, &line, &fonts) >= 0; ++i)
        for (std::size_t k = 0; k < line.size(); ++k)
            if (k >= fonts.size() || TerGetFontAttribute(e, fonts[k], TER_ATTR_DELETED) != 1) live += line[k];
    return live;
}

// Like the test above, but each round first deletes some words as tracked changes and compares
// only the live text. The reference scan therefore runs over the live string.
TEST_F(TaskPanelTest, ReplaceAllWithTrackedChangesCountsOnlyTheLiveText) {
    // As above, with tracking on and some words deleted as changes beforehand: the deleted words
    // are no occurrences, and what a replacement writes is never met again, whatever the
    // direction and the start.
    std::mt19937 rng(815);
    const char* words[] = {"Haus",
                           "haus",
                           "Maus",
                           "Haust\xFC"
                           "r",
                           "x",
                           "HAUS",
                           "Hau",
                           "us"};
    const char* replacements[] = {"",
                                  "H",
                                  "Hof",
                                  "Haust\xFC"
                                  "r",
                                  "HausHaus",
                                  "hAuS"};
    for (int round = 0; round < 60; ++round) {
        std::vector<std::string> chosen;
        std::vector<bool> deleted;
        const int n = 1 + static_cast<int>(rng() % 10);
        std::string text;
        for (int i = 0; i < n; ++i) {
            chosen.push_back(words[rng() % std::size(words)]);
            // Each word is deleted with a chance of one in three.
            deleted.push_back(rng() % 3 == 0);
            if (i) text += ' ';
            text += chosen.back();
        }
        const std::string repl = replacements[rng() % std::size(replacements)];
        std::string live;
        // The live string keeps the blanks around a deleted word. In "Haus x Maus" with x deleted
        // it reads "Haus  Maus", with two blanks, exactly as the editor shows it after deleting
        // only the word's bytes.
        for (int i = 0; i < n; ++i) {
            if (i) live += ' ';
            if (!deleted[static_cast<std::size_t>(i)]) live += chosen[static_cast<std::size_t>(i)];
        }
        std::string expected;
        int count = 0;
        for (std::size_t i = 0; i < live.size();) {
            std::string piece = live.substr(i, 4);
            for (char& ch : piece)
                ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
            if (piece == "haus") {
                expected += repl;
                ++count;
                i += 4;
            } else {
                expected += live[i++];
            }
        }
        const bool backward = rng() % 2;
        SetText(text);
        // Tracking must be off when the round starts. The toggle at the end of each round restores
        // that state for the next one.
        ASSERT_EQ(TerGetCommandCheck(h(), TER_CMD_TRACK_CHANGES), 0);
        ASSERT_TRUE(TerExecuteCommand(h(), TER_CMD_TRACK_CHANGES));
        // The chosen words deleted as changes, from the end so the places stay.
        int pos = static_cast<int>(text.size());
        // pos starts at the end of the text. Subtracting a word's length gives its first byte, and
        // the extra 1 skips the blank before it. In "Haus x", x is at 5, then pos drops to 4 and
        // "Haus" starts at 0.
        for (int i = n - 1; i >= 0; --i) {
            const int len = static_cast<int>(chosen[static_cast<std::size_t>(i)].size());
            pos -= len;
            if (deleted[static_cast<std::size_t>(i)]) {
                // The range end is pos + len - 1, the last byte of the word.
                ASSERT_TRUE(TerReplaceRange(h(), "", 0, pos, pos + len - 1, false));
            }
            pos -= 1;
        }
        // Checks the deletions before the run, so a later mismatch is down to the replace run and
        // not to the setup.
        ASSERT_EQ(LiveText(h()), live);
        // The caret is drawn over the full text, deleted words included, so a run may also start
        // inside deleted text.
        const int caret = static_cast<int>(rng() % (text.size() + 1));
        SCOPED_TRACE(text + " | " + live + " | " + repl + " | " + std::to_string(caret) +
                     (backward ? " back" : " fwd"));
        TerSetCaretPos(h(), caret, -1, false);
        Replace().m_editFind->setText(QStringLiteral("Haus"));
        Replace().m_editReplace->setText(Q(repl));
        confirm.answers = {A};
        messages.asked.clear();
        QTest::mouseClick(backward ? Replace().m_btnBackward : Replace().m_btnForward, Qt::LeftButton);
        EXPECT_EQ(LiveText(h()), expected);
        ASSERT_EQ(messages.asked.size(), 1);
        EXPECT_EQ(messages.asked.front(), count
                                              ? QStringLiteral("Es wurden %1 Textstellen ersetzt.").arg(count)
                                              : QStringLiteral("Der Suchbegriff wurde nicht gefunden."));
        // Switches tracking off again; its result is not checked.
        TerExecuteCommand(h(), TER_CMD_TRACK_CHANGES);
    }
}

// Shows that an empty find field, or a frame that reports no editor, makes both dialogs' buttons
// do nothing: no question, no message and no change to the text.
TEST_F(TaskPanelTest, ButtonsDoNothingWithoutTextOrEditor) {
    SetText("Haus");
    // The find field is still empty here, so not even the "not found" message may appear.
    QTest::mouseClick(Replace().m_btnForward, Qt::LeftButton);
    EXPECT_TRUE(messages.asked.isEmpty());
    Replace().m_editFind->setText(QStringLiteral("Haus"));
    // The view itself still exists; only the frame now answers that there is no editor, and that
    // is all the panel sees.
    frame.view = nullptr;
    QTest::mouseClick(Replace().m_btnForward, Qt::LeftButton);
    panel->m_dlgSearch.m_editFind->setText(QStringLiteral("Haus"));
    QTest::mouseClick(panel->m_dlgSearch.m_btnForward, Qt::LeftButton);
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_TRUE(confirm.shown.isEmpty());
    EXPECT_EQ(Text(), "Haus");
}
