// Print preview in the main window: the command bars and panes make way for it and come back as
// they were, around the same editor.
#include "appfixture.h"
#include "commandtable.h"
#include "tavrinview.h"
#include "terapi.h"
#include "xtppreviewview.h"

#include <QApplication>
#include <QDockWidget>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <map>

namespace {

// start() opens the program on a three-word, one-sentence test dictionary and forces a normal
// 1200x800 window, so geometry read before and after the preview comes from the same fixed size.
class PrintPreviewTest : public ProgramFolderTest {
protected:
    CMainFrame* start() {
        TestDict d;
        d.words = {"Haus", "gehen", "er"};
        d.sentences = {"Er geht ins Haus."};
        CMainFrame* frame = startWith(d);
        if (frame) {
            frame->showNormal();
            frame->resize(1200, 800);
            QApplication::processEvents();
        }
        return frame;
    }
    // Five rounds of delivering posted LayoutRequest events and then the rest, so dock and toolbar
    // layouts have finished before any geometry is read.
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    }
    // Collects the visible menu widget, then direct-child toolbars and docks in the order
    // findChildren returns them, so comparing two results checks both which widgets are shown and
    // their order.
    static std::vector<QWidget*> Shown(CMainFrame* frame) {
        std::vector<QWidget*> out;
        if (frame->menuWidget() && frame->menuWidget()->isVisible()) out.push_back(frame->menuWidget());
        for (QToolBar* bar : frame->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible()) out.push_back(bar);
        for (QDockWidget* dock : frame->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (dock->isVisible()) out.push_back(dock);
        return out;
    }
};

TEST_F(PrintPreviewTest, ThePreviewTakesTheWindowAndGivesBackTheEditorWithItsBarsAndPanes) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    CTavrinView* editor = frame->m_pEditorView;
    ASSERT_NE(editor, nullptr);
    // Shown so that at least one dock counts among the visible widgets; at least three are then
    // required.
    frame->GetPane(ID_PANE_CORRECTION)->show();
    Settle();
    const std::vector<QWidget*> before = Shown(frame);
    ASSERT_GE(before.size(), 3u);
    // Each dock's area is recorded so the test can check that every dock comes back on the same
    // side.
    std::map<QDockWidget*, Qt::DockWidgetArea> areas;
    for (QDockWidget* dock : frame->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        areas[dock] = frame->dockWidgetArea(dock);
    const QRect editorRect = editor->geometry();

    // Command 53717 must succeed and put a CXTPPreviewView in the central widget; while it is
    // there, no bar or pane may be visible, the status bar stays and the editor pointer is kept.
    ASSERT_TRUE(GetCommandTable()->execute(53717));
    auto* preview = qobject_cast<CXTPPreviewView*>(frame->centralWidget());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(frame->GetActiveView(), preview);
    EXPECT_TRUE(Shown(frame).empty());
    EXPECT_FALSE(frame->statusBar()->isHidden());
    EXPECT_EQ(frame->m_pEditorView, editor);

    // Closed through the preview's own handler; Settle runs before the bars, docks and editor
    // geometry are compared with the state before.
    preview->OnPreviewClose();
    Settle();
    EXPECT_EQ(frame->centralWidget(), editor);
    EXPECT_EQ(frame->GetActiveView(), editor);
    EXPECT_EQ(Shown(frame), before);
    for (const auto& [dock, area] : areas)
        EXPECT_EQ(frame->dockWidgetArea(dock), area) << dock->windowTitle().toStdString();
    EXPECT_EQ(editor->geometry(), editorRect);
    EXPECT_FALSE(TerIsPrintMode(editor->GetEngineWindow()));
}

// The frame is closed during the preview; QPointer confirms it was deleted, and the stored Visible
// entries of Bar0 and Bar1 must be 1, the state before the preview, with -1 telling a missing key
// apart.
TEST_F(PrintPreviewTest, ClosingTheWindowDuringThePreviewStoresTheBarsAsTheyWere) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->m_pStandardBar->isHidden());
    ASSERT_TRUE(GetCommandTable()->execute(53717));
    ASSERT_NE(qobject_cast<CXTPPreviewView*>(frame->centralWidget()), nullptr);
    QPointer<CMainFrame> alive = frame;
    frame->close();
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(Profile::getInt("CommandBars-Bar0", "Visible", -1), 1);
    EXPECT_EQ(Profile::getInt("CommandBars-Bar1", "Visible", -1), 1);
}

// Margin is read in the order left, top, right, bottom, in twips, next to orientation and paper
// code.
TEST_F(PrintPreviewTest, ANewDocumentTakesThePageOfTheProfile) {
    Profile::writeString("PageSetup", "Margin", "567,850,1134,1417");
    Profile::writeInt("PageSetup", "Orientation", 2);
    Profile::writeInt("PageSetup", "PaperSize", 11);
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    const TerEditor::PageRecord& p = frame->m_pEditorView->GetEngineWindow()->pageRecord();
    EXPECT_EQ(p.leftTwips, 567);
    EXPECT_EQ(p.topTwips, 850);
    EXPECT_EQ(p.rightTwips, 1134);
    EXPECT_EQ(p.bottomTwips, 1417);
    EXPECT_EQ(p.orientation, 2);
    EXPECT_EQ(p.paperCode, 11);
    // File > New as well.
    TerSetPageMargins(frame->m_pEditorView->GetEngineWindow(), 2000, 2000, 2000, 2000, false);
    TerSetModified(frame->m_pEditorView->GetEngineWindow(), false);
    ASSERT_TRUE(GetCommandTable()->execute(57600));
    EXPECT_EQ(frame->m_pEditorView->GetEngineWindow()->pageRecord().leftTwips, 567);
}

} // namespace
