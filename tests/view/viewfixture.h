// An editor view on a real engine window with a real word model: the dictionary is written by
// the test through the project's writer, the word bars are plain row lists held by a stand-in
// frame that also records the status bar's message pane.
#pragma once

#include "assistant/dictfixture.h"
#include "assistanthooks.h"
#include "engine/formats/cp1252.h"
#include "engine/terapi.h"
#include "engine/tereditor.h"
#include "platform/document.h"
#include "platform/profile.h"
#include "prediction/correlationlist.h"
#include "tavrindoc.h"
#include "tavrinview.h"
#include "viewframe.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>
#include <set>

// Serialize hands the archive to the first attached view that is a CTerView; if there is none, the
// archive is marked as failed.
class ViewTestDocument : public CDocument, public CTavrinDoc {
public:
    void Serialize(CArchive& ar) override {
        for (CView* v : GetViews())
            if (auto* t = qobject_cast<CTerView*>(v)) return t->SerializeText(ar);
        ar.SetFailed();
    }
};

// On construction the frame installs itself as the global assistant frame and view frame, and
// removes both on destruction. At most one should exist at a time, and it has to outlive the view
// that calls it.
class ViewTestFrame : public IAssistantFrame, public IViewFrame {
public:
    explicit ViewTestFrame(CTavrinDoc* doc) {
        // Every word bar gets the document, so each bar can reach the word model loaded in SetUp.
        for (auto& bar : bars)
            bar.m_pDocument = doc;
        SetAssistantFrame(this);
        SetViewFrame(this);
    }
    ~ViewTestFrame() override {
        SetAssistantFrame(nullptr);
        SetViewFrame(nullptr);
    }
    // There is no status bar, so progress reports have no sink.
    IProgressSink* GetStatusBar() override { return nullptr; }
    // The id indexes bars directly and must be below 3.
    CCorrelationList* GetWordBar(WordBarId id) override { return &bars[id]; }
    IEditorHooks* GetEditorView() override { return view; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    // A pane counts as closed only if a test has put its id into closed.
    bool IsPaneClosed(int nPaneId) const override { return closed.count(nPaneId) != 0; }
    void SetMessageText(const QString& strText) override { message = strText; }
    unsigned GetThemeColor(int) const override { return 0xC0C0C0; }
    void GetEditorFont(QString* pFace, int* pTenths, unsigned* pStyle, unsigned* pColor) const override {
        *pFace = QStringLiteral("DejaVu Sans");
        *pTenths = 120;
        *pStyle = 0;
        *pColor = 0;
    }

    // Indexed by WordBarId; the following-word bar is what Selected reads by default.
    CCorrelationList bars[3];
    std::set<int> closed;
    QString message;
    CTavrinView* view = nullptr;
};

// German sentences in which "Hallo" is the most frequent word that starts with "Hal" and
// "Welt" the word that most often follows it.
inline TestDict ViewTestDict() {
    TestDict d;
    d.words = {"Hallo", "Halle", "Welt",    "Haus",     "Hund",   "der", "die", "das",
               "ist",   "und",   "gro\xDF", "sch\xF6n", "Garten", "z.B", "bzw"};
    // Six repeats plus "Hallo Hund." give "Hallo" 7 occurrences against 1 for "Halle", and "Welt"
    // follows "Hallo" 6 times against 1 for "Hund".
    for (int i = 0; i < 6; ++i) {
        d.sentences.push_back("Hallo Welt, das ist sch\xF6n.");
        d.sentences.push_back("Der Hund ist im Garten.");
    }
    d.sentences.push_back("Das Haus ist gro\xDF und sch\xF6n.");
    d.sentences.push_back("Hallo Hund.");
    d.sentences.push_back("Die Halle ist gro\xDF.");
    return d;
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The profile file points into the temporary directory before anything reads a setting, so
        // every test starts from an empty profile.
        Profile::setFileName(dir.filePath("profile.ini"));
        // The dictionary is loaded before the frame and the view exist, so the word bars and the
        // view find a loaded model.
        ASSERT_TRUE(doc.LoadDictionary(folder.WriteDict(ViewTestDict())));
        frame = std::make_unique<ViewTestFrame>(&doc);
        host = std::make_unique<QWidget>();
        host->resize(700, 400);
        view = CTerView::CreateView<CTavrinView>(host.get());
        ASSERT_NE(view, nullptr);
        view->resize(700, 400);
        frame->view = view;
        doc.AddView(view);
        // OnInitialUpdate runs only after AddView, so the view is already attached to the
        // document.
        view->OnInitialUpdate();
        host->show();
        QApplication::setActiveWindow(host.get());
        h()->setFocus();
        // Lets showing, activation and focus settle before the test sends keys to the engine
        // window.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The view is removed from the document before the host widget destroys it.
        if (view) doc.RemoveView(view);
        host.reset();
        // The frame unregisters itself after the view is gone, and the profile file is reset last.
        frame.reset();
        Profile::setFileName(QString());
    }

    TerEditor* h() const { return view->GetEngineWindow(); }
    // The whole text in code page 1252, without the final paragraph end.
    std::string Text() const {
        QString t = h()->document()->toPlainText();
        // Line breaks become '\r', so the tests write paragraph ends as \r in expected strings.
        t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
        const QByteArray b = Cp1252::encode(t);
        return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
    int Caret() const {
        int pos = 0, col = -1;
        // Only the position is returned; the column that TerGetCaretPos fills is ignored.
        TerGetCaretPos(h(), &pos, &col);
        return pos;
    }
    void Type(const char* utf8) { QTest::keyClicks(h(), QString::fromUtf8(utf8)); }
    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(h(), k, m); }
    QString TipText() const { return view->GetTipWnd()->GetWindowText(); }
    std::string Selected(WordBarId id = WORDBAR_FOLLOWING) {
        std::string w;
        frame->bars[id].GetSelectedWord(w);
        return w;
    }

    QTemporaryDir dir;
    CTestFolder folder;
    ViewTestDocument doc;
    std::unique_ptr<ViewTestFrame> frame;
    std::unique_ptr<QWidget> host;
    CTavrinView* view = nullptr;
};
