// The correction pane in the program's main window: it lists the text's misspellings a moment
// after typing stops, and the editor's right click and keys find their rows.
#include "appfixture.h"
#include "assistant/dictfixture.h"
#include "commandtable.h"
#include "engine/terinput.h"
#include "enginehost/appprinter.h"
#include "errorlistmodel.h"
#include "errorscan.h"
#include "errorview.h"
#include "mainframe.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"
#include "terreading.h"

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <functional>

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

// With the keyboard in the list, the print command prints the list as it shows it: its shown
// columns with their captions and its rows, not the document.
TEST_F(CorrectionTest, ThePrintCommandPrintsTheListWhileItHasTheKeyboard) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(GetCommandTable()->execute(ID_VIEW_CORRECTION_BAR));
    ASSERT_NE(frame->m_pErrorView, nullptr);
    QTest::keyClicks(frame->m_pEditorView->GetEngineWindow(), QStringLiteral("Der Hnud ist im Huas"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Words(frame).size() == 2; }));
    const QString pdf = dir.filePath("liste.pdf");
    QPrinter& printer = GetAppPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    frame->m_pErrorView->GetReport()->setFocus();
    ASSERT_TRUE(GetCommandTable()->execute(57608)); // print without the dialog
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(exe.isEmpty()) << "tools/setup-debian.sh installs poppler-utils";
    QProcess p;
    p.start(exe, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* word : {"Wort", "Zeile", "Hnud", "Huas"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(word))) << word << " in " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Spalte"))) << "a hidden column is not printed";
    EXPECT_FALSE(text.contains(QStringLiteral("Der Hnud"))) << "the document is not printed";
    ResetAppPrinter();
}

// The pane opens wide enough that its shown columns need no sideways scrolling, and its
// column chooser closes when the list is closed, floated, docked or moved away from it.
TEST_F(CorrectionTest, ThePaneFitsItsColumnsAndTakesItsChooserAlong) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    frame->resize(1400, 900);
    QDockWidget* pane = frame->GetPane(ID_PANE_CORRECTION);
    QDockWidget* following = frame->GetPane(ID_PANE_FOLLOWING_WORDS);
    QTest::qWait(20);
    const int followingWidth = following->width();
    QDockWidget* chooser = frame->GetPane(ID_PANE_COLUMN_CHOOSER);
    ASSERT_TRUE(GetCommandTable()->execute(ID_VIEW_CORRECTION_BAR));
    ASSERT_NE(frame->m_pErrorView, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame->m_pErrorView->width() >= frame->m_pErrorView->GetPreferredWidth(); }));
    QTreeView* report = frame->m_pErrorView->GetReport();
    const int zeile = 1;
    EXPECT_FALSE(report->header()->isSectionHidden(zeile));
    EXPECT_LE(report->header()->sectionViewportPosition(zeile) +
                  report->header()->fontMetrics().horizontalAdvance(QStringLiteral("Zeile")),
              report->viewport()->width());
    // The word bar beside it keeps the width its title needs; the room comes from the text.
    EXPECT_GE(following->width(), std::min(followingWidth, 200));
    EXPECT_EQ(report->horizontalScrollBar()->maximum(), 0)
        << "pane " << pane->width() << " view " << frame->m_pErrorView->width() << " wanted "
        << frame->m_pErrorView->GetPreferredWidth() << " frame " << frame->width() << " viewport "
        << report->viewport()->width() << " header " << report->header()->length();

    const struct {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"pane closed", [&] { pane->close(); }},
        {"pane floated", [&] { pane->setFloating(true); }},
        {"floating pane moved", [&] { pane->move(pane->pos() + QPoint(40, 30)); }},
        {"pane docked again", [&] { pane->setFloating(false); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (pane->isHidden()) pane->show();
        QTest::qWait(20);
        frame->m_pErrorView->OnToggleColumnChooser();
        ASSERT_TRUE(chooser->isVisible());
        step.act();
        QTest::qWait(20);
        EXPECT_FALSE(chooser->isVisible());
    }
}

// The list belongs to the body: while the header is edited in place it keeps the body's words,
// a rebuild then scans the body, the header keeps its own marks, a row selects in the body,
// and leaving the header brings no other rows.
TEST_F(CorrectionTest, WhileTheHeaderIsEditedTheListKeepsTheBodysWords) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(GetCommandTable()->execute(ID_VIEW_CORRECTION_BAR));
    ASSERT_NE(frame->m_pErrorView, nullptr);
    TerEditor* h = frame->m_pEditorView->GetEngineWindow();
    TerSetFlags3(h, true, 0x100);
    QTest::keyClicks(h, QStringLiteral("Der Hauss ist im Gartn"));
    const std::vector<std::string> body{"Hauss", "Gartn"};
    ASSERT_TRUE(QTest::qWaitFor([&] { return Words(frame) == body; }));

    // Header editing from the command table; what is typed goes into the header.
    ASSERT_TRUE(GetCommandTable()->execute(53677));
    ASSERT_TRUE(TerIsEditingPart(h));
    QTest::keyClicks(h, QStringLiteral("Kopfzeille"));
    std::string line;
    TerGetLineText(h, 0, &line);
    EXPECT_EQ(line, "Kopfzeille");
    QTest::qWait(1300);
    EXPECT_EQ(Words(frame), body);
    // A rebuild now, as after a dictionary change, still scans the body, and the header stays
    // the text being edited.
    frame->m_pErrorView->RebuildList(frame->m_pEditorView, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Words(frame) == body; }));
    EXPECT_TRUE(TerIsEditingPart(h));
    TerGetLineText(h, 0, &line);
    EXPECT_EQ(line, "Kopfzeille");
    // The header's own marks.
    TerSetCaretPos(h, 3, -1, false);
    ASSERT_TRUE(terinput::settleSpelling(*h));
    EXPECT_EQ(TerGetSpellErrorPos(h), 0);
    // The caret on the header's misspelling moves no row of the body's list.
    const QModelIndex before = frame->m_pErrorView->GetReport()->currentIndex();
    frame->m_pEditorView->SelectErrorAtCaret();
    EXPECT_EQ(frame->m_pErrorView->GetReport()->currentIndex(), before);

    // A row selects its word in the body, which is edited again.
    QModelIndex row;
    for (const QModelIndex& i : frame->m_pErrorView->GetDisplayRows())
        if (const CErrorRecord* r = frame->m_pErrorView->GetModel()->GetRecord(i); r && r->strWord == "Hauss")
            row = i;
    ASSERT_TRUE(row.isValid());
    frame->m_pErrorView->GoToError(row);
    EXPECT_FALSE(TerIsEditingPart(h));
    const QTextCursor c = h->textCursor();
    EXPECT_EQ(c.selectionStart(), 4);
    EXPECT_EQ(c.selectionEnd(), 9);
    QTest::qWait(1300);
    EXPECT_EQ(Words(frame), body);
}

} // namespace
