// Typing in the program's main window: the frame's three word bars follow the caret, a click in
// a bar puts its word into the text and the keyboard stays with the editor.
#include "appfixture.h"
#include "assistant/dictfixture.h"
#include "commandtable.h"
#include "correlationview.h"
#include "engine/formats/cp1252.h"
#include "mainframe.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

namespace {

class TypingTest : public ProgramFolderTest {
protected:
    CMainFrame* start() {
        TestDict d;
        d.words = {"Hallo", "Welt", "Hund", "Haus", "ist", "sch\xF6n"};
        for (int i = 0; i < 5; ++i)
            d.sentences.push_back("Hallo Welt, das ist sch\xF6n.");
        d.sentences.push_back("Der Hund ist im Haus.");
        CMainFrame* frame = startWith(d);
        settle();
        return frame;
    }
    // The active window, wide enough that the toolbar boxes are on their bars, not in the
    // overflow menu.
    CMainFrame* startActive() {
        CMainFrame* frame = start();
        if (!frame) return nullptr;
        frame->showNormal();
        frame->resize(1800, 900);
        settle();
        QApplication::setActiveWindow(frame);
        return frame;
    }
    void settle(int ms = 0) {
        if (ms > 0) QTest::qWait(ms);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    static std::string Text(CMainFrame* frame) {
        const QByteArray b =
            Cp1252::encode(frame->m_pEditorView->GetEngineWindow()->document()->toPlainText());
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
};

TEST_F(TypingTest, BarsFollowTheCaretAndAClickInsertsTheWord) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->GetEditorDocument()->m_strDictionaryPath.empty());
    CTavrinView* view = frame->m_pEditorView;
    TerEditor* h = view->GetEngineWindow();
    QTest::keyClicks(h, QStringLiteral("Hal"));
    settle();

    std::string word;
    ASSERT_TRUE(frame->m_pFollowingWordsView->GetSelectedWord(word));
    EXPECT_EQ(word, "Hallo");
    EXPECT_TRUE(view->IsTipVisible());
    EXPECT_GT(frame->m_pSimilarWordsView->GetList().GetItemCount(), 0);
    EXPECT_GT(frame->m_pPrecedingWordsView->GetList().GetItemCount(), 0);

    // A click on the selected row of the following words completes the typed word.
    CCorrelationView* bar = frame->m_pFollowingWordsView;
    const int row = bar->GetList().m_nSelected;
    const QPoint p(20,
                   row * bar->GetRowHeight() + bar->GetRowHeight() / 2 - bar->verticalScrollBar()->value());
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    settle();
    EXPECT_EQ(Text(frame), "Hallo ");
    // The bar never keeps the keyboard: typing goes on in the text.
    QTest::keyClicks(h, QStringLiteral("W"));
    EXPECT_EQ(Text(frame), "Hallo W");
}

TEST_F(TypingTest, AShownBarGetsTheWordsAtTheCaret) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    QDockWidget* similar = frame->GetPane(ID_PANE_SIMILAR_WORDS);
    similar->close();
    settle();
    QTest::keyClicks(frame->m_pEditorView->GetEngineWindow(), QStringLiteral("Hund"));
    settle();
    frame->m_pSimilarWordsView->GetList().ResetItems(0);
    similar->show();
    settle(120);
    std::string word;
    ASSERT_TRUE(frame->m_pSimilarWordsView->GetSelectedWord(word));
    EXPECT_EQ(word, "Hund");
}

TEST_F(TypingTest, ABoxGivesTheKeyboardBackToTheText) {
    CMainFrame* frame = startActive();
    ASSERT_NE(frame, nullptr);
    TerEditor* h = frame->m_pEditorView->GetEngineWindow();
    QComboBox* combo = frame->GetDictionaryCombo();
    ASSERT_TRUE(combo->isVisible());
    ASSERT_GE(combo->count(), 1);
    const std::string path = frame->GetEditorDocument()->m_strDictionaryPath;

    // A choice, then typing: the letters go into the text and the dictionary stays.
    combo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), combo);
    emit combo->activated(0);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), h);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Das"));
    settle();
    EXPECT_EQ(Text(frame), "Das");
    EXPECT_EQ(frame->GetEditorDocument()->m_strDictionaryPath, path);

    // ESC in a box leaves it as it was and returns to the text.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), h);
    EXPECT_EQ(combo->currentIndex(), frame->m_nDictionary);
}

// A menu opened with the mouse and closed with ESC: the keys that follow are text.
TEST_F(TypingTest, EscOnAMenuGivesTheKeyboardBackToTheText) {
    CMainFrame* frame = startActive();
    ASSERT_NE(frame, nullptr);
    TerEditor* h = frame->m_pEditorView->GetEngineWindow();
    h->setFocus();
    settle();
    QTest::keyClicks(h, QStringLiteral("Es"));
    settle();

    QMenuBar* bar = frame->menuBar();
    QAction* file = bar->actions().value(0);
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file).center());
    settle();
    ASSERT_TRUE(file->menu()->isVisible());
    QTest::keyClick(file->menu(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(file->menu()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), h);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" gibt"));
    settle();
    EXPECT_EQ(Text(frame), "Es gibt");
    EXPECT_FALSE(file->menu()->isVisible());
}

// A box's open list closed with ESC gives the keyboard back to the text, so letters typed then
// neither pick another dictionary nor go astray.
TEST_F(TypingTest, EscOnABoxsOpenListGivesTheKeyboardBackToTheText) {
    CMainFrame* frame = startActive();
    ASSERT_NE(frame, nullptr);
    TerEditor* h = frame->m_pEditorView->GetEngineWindow();
    for (QComboBox* box : {frame->GetDictionaryCombo(), frame->GetZoomCombo()}) {
        ASSERT_NE(box, nullptr);
        SCOPED_TRACE(box->objectName().toStdString());
        const QString before = box->currentText();
        h->setFocus();
        settle();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        settle();
        box->setFocus();
        if (!box->view()->isVisible()) box->showPopup();
        settle();
        ASSERT_TRUE(box->view()->isVisible());
        QTest::keyClick(box->view(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(box->view()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), h);
        EXPECT_EQ(box->currentText(), before);
    }
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Es gibt"));
    settle();
    EXPECT_EQ(Text(frame), "Es gibt");
}

TEST_F(TypingTest, TheZoomBoxShowsAndSetsTheEnginesZoom) {
    CMainFrame* frame = startActive();
    ASSERT_NE(frame, nullptr);
    TerEditor* h = frame->m_pEditorView->GetEngineWindow();
    QComboBox* box = frame->GetZoomCombo();
    ASSERT_TRUE(box->isVisible());
    h->setFocus();
    GetCommandTable()->updateAll();
    EXPECT_EQ(box->currentText(), QStringLiteral("100%"));
    EXPECT_TRUE(box->isEnabled());

    // A pick from the list applies at once, also as the first thing after the start while the
    // caret is still in the text.
    for (const char* picked : {"50%", "150%"}) {
        SCOPED_TRACE(picked);
        h->setFocus();
        settle();
        box->showPopup();
        settle();
        const int row = box->findText(QString::fromLatin1(picked));
        ASSERT_GE(row, 0);
        box->view()->setCurrentIndex(box->model()->index(row, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
        settle();
        EXPECT_EQ(TerSetZoom(h, -2), QString::fromLatin1(picked).chopped(1).toInt());
        EXPECT_EQ(QApplication::focusWidget(), h);
    }

    // Typed and confirmed, typed and left, not a number, ESC.
    const struct {
        const char* typed;
        Qt::Key key;
        int zoom;
    } cases[] = {{"80%", Qt::Key_Return, 80},
                 {" 120 %", Qt::Key_Tab, 120},
                 {"abc", Qt::Key_Return, 100},
                 {"55", Qt::Key_Escape, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromLatin1(c.typed));
        if (c.key == Qt::Key_Tab)
            h->setFocus();
        else
            QTest::keyClick(box->lineEdit(), c.key);
        settle();
        EXPECT_EQ(TerSetZoom(h, -2), c.zoom);
        EXPECT_EQ(QApplication::focusWidget(), h);
    }

    // The buttons run through the box's values.
    const struct {
        int from;
        int command;
        int to;
    } steps[] = {{95, 32816, 100},  {100, 32816, 110}, {150, 32816, 175}, {290, 32816, 300},
                 {175, 32817, 150}, {105, 32817, 95},  {12, 32817, 10}};
    for (const auto& st : steps) {
        TerSetZoom(h, st.from);
        EXPECT_TRUE(GetCommandTable()->execute(st.command));
        EXPECT_EQ(TerSetZoom(h, -2), st.to) << st.from;
    }
}

} // namespace
