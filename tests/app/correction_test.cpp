// The correction pane in the program's main window: it lists the text's misspellings a moment
// after typing stops, and the editor's right click and keys find their rows.
#include "appfixture.h"
#include "assistant/dictfixture.h"
#include "commandtable.h"
#include "errorlistmodel.h"
#include "errorscan.h"
#include "errorview.h"
#include "mainframe.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"

#include <QApplication>
#include <QDockWidget>
#include <QTest>

namespace {

class CorrectionTest : public ProgramFolderTest {
protected:
    CMainFrame* start() {
        TestDict d;
        d.words = {"der", "Hund", "ist", "im", "Haus", "Garten"};
        d.sentences = {"Der Hund ist im Haus.", "Der Hund ist im Garten."};
        CMainFrame* frame = startWith(d);
        QTest::qWait(50);
        return frame;
    }
    static std::vector<std::string> Words(CMainFrame* frame) {
        std::vector<std::string> out;
        for (const CErrorRecord& r : frame->m_pErrorView->GetModel()->GetRecords())
            out.push_back(r.strWord);
        return out;
    }
};

TEST_F(CorrectionTest, TheOpenedPaneListsWhatWasTypedWrongAfterAPause) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    // Opened from the menu, the pane leaves the keyboard with the text.
    QApplication::setActiveWindow(frame);
    frame->m_pEditorView->GetEngineWindow()->setFocus();
    EXPECT_TRUE(GetCommandTable()->execute(ID_VIEW_CORRECTION_BAR));
    QTest::qWait(100);
    ASSERT_NE(frame->m_pErrorView, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), frame->m_pEditorView->GetEngineWindow());
    EXPECT_EQ(frame->GetPane(ID_PANE_COLUMN_CHOOSER)->widget(), frame->m_pErrorView->GetColumnChooser());

    QTest::keyClicks(frame->m_pEditorView->GetEngineWindow(), QStringLiteral("Der Hnud ist im Huas"));
    // The list waits for a second without changes.
    QTest::qWait(300);
    EXPECT_TRUE(Words(frame).empty());
    QTest::qWait(1000);
    EXPECT_EQ(Words(frame), (std::vector<std::string>{"Hnud", "Huas"}));

    // A closed pane is not scanned.
    frame->GetPane(ID_PANE_CORRECTION)->close();
    QTest::keyClicks(frame->m_pEditorView->GetEngineWindow(), QStringLiteral(" Gartn"));
    QTest::qWait(1200);
    EXPECT_EQ(Words(frame).size(), 2u);
}

} // namespace
