// The task panel in the program's main window: the recent files after opening and saving, a
// click that reopens a file, the selection in the find fields, and the case commands by key.
#include "appfixture.h"
#include "assistant/dictfixture.h"
#include "commandtable.h"
#include "doctemplate.h"
#include "engine/formats/cp1252.h"
#include "mainframe.h"
#include "recentfilelist.h"
#include "runners.h"
#include "taskpanel.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace {

// Starts the main window over a small test dictionary and offers helpers for files in the test
// folder and for reading the editor's text as bytes.
class TaskPanelFrameTest : public ProgramFolderTest {
protected:
    // Builds a five-word dictionary with five copies of one sentence and starts the frame with it.
    // The frame is shown normal at 1600 by 900 and made the active window, so that key and mouse
    // clicks reach its widgets; returns null if startWith fails.
    CMainFrame* start() {
        TestDict d;
        d.words = {"Hallo", "Welt", "Haus", "ist", "der"};
        for (int i = 0; i < 5; ++i)
            d.sentences.push_back("Hallo Welt, der Haus ist.");
        CMainFrame* frame = startWith(d);
        if (!frame) return nullptr;
        frame->showNormal();
        frame->resize(1600, 900);
        settle();
        QApplication::setActiveWindow(frame);
        return frame;
    }
    // Five rounds of event processing let posted work run before the next check.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QString WriteText(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Encodes the editor's plain text as code page 1252, so that expectations can be written as
    // byte strings, such as "\xFC" for the u umlaut in "Haust\xFCr".
    static std::string Text(CMainFrame* frame) {
        const QByteArray b =
            Cp1252::encode(frame->m_pEditorView->GetEngineWindow()->document()->toPlainText());
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
};

} // namespace

TEST_F(TaskPanelFrameTest, OpenedFilesShowAsLinksAndAClickReopensOne) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    CTaskPanel* panel = frame->GetTaskPanel();
    ASSERT_NE(panel, nullptr); // the pane is open at the first start
    EXPECT_EQ(frame->GetPane(ID_PANE_ACTIONS)->widget(), panel);

    const QString first = WriteText(QStringLiteral("erster.txt"), "erster Text");
    const QString second = WriteText(QStringLiteral("zweiter.txt"), "zweiter Text");
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(first), nullptr);
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(second), nullptr);
    settle();
    // The newest file holds link 57616 and the one opened before it 57617.
    QToolButton* newest = panel->GetLink(57616);
    QToolButton* older = panel->GetLink(57617);
    ASSERT_NE(newest, nullptr);
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(newest->text(), QStringLiteral("zweiter.txt"));
    EXPECT_EQ(older->text(), QStringLiteral("erster.txt"));

    // The click reopens erster.txt, which puts its text in the editor and moves it to the first
    // link.
    QTest::mouseClick(older, Qt::LeftButton);
    settle();
    EXPECT_EQ(Text(frame), "erster Text");
    ASSERT_NE(panel->GetLink(57616), nullptr);
    EXPECT_EQ(panel->GetLink(57616)->text(), QStringLiteral("erster.txt"));

    // Saving under a new name lists that name first.
    auto* doc = frame->GetEditorDocument();
    ASSERT_NE(doc, nullptr);
    const QString saved = dir.filePath(QStringLiteral("dritter.txt"));
    ASSERT_TRUE(doc->DoSave(saved, true));
    settle();
    ASSERT_NE(panel->GetLink(57616), nullptr);
    EXPECT_EQ(panel->GetLink(57616)->text(), QStringLiteral("dritter.txt"));

    // Toggled off and on, the pane shows the files as they are now.
    ASSERT_TRUE(QFile::remove(first));
    // Running the command twice hides and shows the pane. The list is then dritter, erster,
    // zweiter, and erster.txt has been deleted. Link 57617 is gone while zweiter keeps 57618, so a
    // missing file leaves a gap instead of moving the later entries up.
    GetCommandTable()->execute(ID_VIEW_ACTION_BAR);
    GetCommandTable()->execute(ID_VIEW_ACTION_BAR);
    settle();
    EXPECT_EQ(panel->GetLink(57617), nullptr);
    EXPECT_NE(panel->GetLink(57618), nullptr);
    EXPECT_EQ(frame->OnTaskPanelNotify(2, 0), 1);
}

TEST_F(TaskPanelFrameTest, CaseKeysAndSelectionReachTheText) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    CTavrinView* view = frame->m_pEditorView;
    TerEditor* h = view->GetEngineWindow();
    ASSERT_TRUE(TerInsertTextAt(h, "das haus hier", 0, 0, true));
    h->setFocus();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* expected;
    } steps[] = {{Qt::Key_G, Qt::ControlModifier, "das Haus hier"},
                 {Qt::Key_M, Qt::ControlModifier, "das HAUS hier"},
                 {Qt::Key_K, Qt::ControlModifier, "das haus hier"},
                 {Qt::Key_F4, Qt::NoModifier, "das Haus hier"}};
    // The caret is put at 6, inside "haus", before each key, so each case command acts on the word
    // around the caret, with no selection.
    for (const Step& s : steps) {
        TerSetCaretPos(h, 6, -1, true);
        QTest::keyClick(h, s.key, s.mods);
        settle();
        EXPECT_EQ(Text(frame), s.expected) << s.key;
    }

    // A selection made with the keyboard goes into both find fields.
    CTaskPanel* panel = frame->GetTaskPanel();
    ASSERT_NE(panel, nullptr);
    // From 4, four Shift+Right presses select positions 4 to 8, the word "Haus".
    TerSetCaretPos(h, 4, -1, true);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(h, Qt::Key_Right, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(panel->m_dlgSearch.m_editFind->text(), QStringLiteral("Haus"));
    EXPECT_EQ(panel->m_dlgReplace.m_editFind->text(), QStringLiteral("Haus"));
}

TEST_F(TaskPanelFrameTest, SearchAndReplaceActOnTheEditorView) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    CTaskPanel* panel = frame->GetTaskPanel();
    ASSERT_NE(panel, nullptr);
    TerEditor* h = frame->m_pEditorView->GetEngineWindow();
    ASSERT_TRUE(TerInsertTextAt(h, "Haus Haus Haus", 0, 0, true));
    // Position 14 is the end of "Haus Haus Haus".
    TerSetCaretPos(h, 14, -1, true);

    panel->m_dlgSearch.m_editFind->setText(QStringLiteral("Haus"));
    // Searching backward from the end finds the last "Haus", which starts at 10.
    QTest::mouseClick(panel->m_dlgSearch.m_btnBackward, Qt::LeftButton);
    EXPECT_EQ(h->textCursor().selectionStart(), 10);

    ScriptedDialogRunner answers;
    // The scripted runner answers the replace dialog with REPLACE_ALL, so all three matches are
    // replaced and one message box reports the count.
    answers.answer = [](QDialog*) { return static_cast<int>(REPLACE_ALL); };
    SetDialogRunner(&answers);
    panel->m_dlgReplace.m_editFind->setText(QStringLiteral("Haus"));
    panel->m_dlgReplace.m_editReplace->setText(QStringLiteral("Haust\u00fcr"));
    QTest::mouseClick(panel->m_dlgReplace.m_btnBackward, Qt::LeftButton);
    SetDialogRunner(nullptr);
    settle();
    EXPECT_EQ(Text(frame), "Haust\xFCr Haust\xFCr Haust\xFCr");
    EXPECT_EQ(answers.shown.size(), 1);
    ASSERT_FALSE(boxes.asked.isEmpty());
    EXPECT_EQ(boxes.asked.last(), QStringLiteral("Es wurden 3 Textstellen ersetzt."));
    // Replacing all leaves no selection behind.
    EXPECT_FALSE(h->textCursor().hasSelection());
}
