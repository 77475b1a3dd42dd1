// The correction list's world for tests: a real engine host view with a document that is also
// the word model (loaded from a dictionary the test writes through the project's writer), an
// application state of the test's own, a stand-in frame whose editor hooks record the refresh
// timers, and a profile in a temporary folder.
#pragma once

#include "assistant/dictfixture.h"
#include "assistanthooks.h"
#include "engine/terapi.h"
#include "engine/tereditor.h"
#include "enginehost/terview.h"
#include "platform/document.h"
#include "platform/profile.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for captions.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class ErrorTestDocument : public CDocument, public CTavrinDoc {};

class RecordingEditorHooks : public IEditorHooks {
public:
    CTavrinDoc* GetDocument() override { return pDoc; }
    void ResetContextAfterDictionaryChange() override {}
    void RecheckSpelling() override { calls.push_back("recheck"); }
    void StartErrorListTimer(unsigned nElapse, bool bForced) override {
        calls.push_back("errors " + std::to_string(nElapse) + (bForced ? " forced" : ""));
    }
    void StartBarRefreshTimer(unsigned nElapse) override {
        calls.push_back("bars " + std::to_string(nElapse));
    }
    CTavrinDoc* pDoc = nullptr;
    std::vector<std::string> calls;
};

class ErrorTestFrame : public IAssistantFrame {
public:
    IProgressSink* GetStatusBar() override { return nullptr; }
    CCorrelationList* GetWordBar(WordBarId) override { return nullptr; }
    IEditorHooks* GetEditorView() override { return &editor; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    RecordingEditorHooks editor;
};

// Words that the texts of the tests use correctly; everything else is misspelled.
inline TestDict ErrorTestDict() {
    TestDict d;
    d.words = {"Haus", "T\xFCr", "und", "der",   "Garten", "vor",  "ist", "sch\xF6n", "Fehler",
               "Tee",  "Reh",    "geh", "gehen", "usw.",   "Welt", "Tag", "Nachteil"};
    d.sentences = {"Das Haus hat eine T\xFCr und der Garten ist sch\xF6n.", "Der Tee ist hei\xDF.",
                   "Das Reh ist im Garten.", "Wir gehen vor das Haus.", "Der Fehler ist klein."};
    return d;
}

class ErrorPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Profile::setFileName(m_dir.filePath("profile.ini"));
        SetTavrinApp(&m_app);
        ASSERT_TRUE(m_doc.LoadDictionary(m_folder.WriteDict(ErrorTestDict())));
        m_frame.editor.pDoc = &m_doc;
        SetAssistantFrame(&m_frame);
        m_host = std::make_unique<QWidget>();
        m_host->resize(900, 500);
        m_view = CTerView::CreateView<CTerView>(m_host.get());
        ASSERT_NE(m_view, nullptr);
        m_view->setGeometry(0, 0, 500, 500);
        m_doc.AddView(m_view);
    }
    void TearDown() override {
        if (m_view) m_doc.RemoveView(m_view);
        m_host.reset();
        SetAssistantFrame(nullptr);
        SetTavrinApp(nullptr);
        Profile::setFileName(QString());
    }

    TerEditor* h() const { return m_view->GetEngineWindow(); }

    // The text (code page 1252, '\r' between paragraphs, engine codes as they are) replaces the
    // editor's; positions are those of the bytes.
    void SetText(const std::string& text) {
        m_view->NewDocument();
        ASSERT_TRUE(TerInsertTextAt(h(), text, 0, 0, false));
    }
    // Marks the positions [from, to) as hidden text.
    void Hide(int from, int to) {
        ASSERT_TRUE(TerSelectRange(h(), from, -1, to, -1, false));
        ASSERT_TRUE(TerSetCharStyle(h(), TER_STYLE_HIDDEN, true, false));
        TerSetCaretPos(h(), 0, -1, false);
    }
    // The whole text, paragraphs joined with '\r'.
    std::string Text() const {
        TerStateRecord st;
        TerGetState(h(), st);
        std::string all;
        for (int l = 0; l < st[TER_STATE_LINE_COUNT]; ++l) {
            std::string line;
            TerGetLineText(h(), l, &line);
            all += line;
        }
        return all;
    }

    QTemporaryDir m_dir;
    CTestFolder m_folder;
    CTavrinAppState m_app;
    ErrorTestDocument m_doc;
    ErrorTestFrame m_frame;
    std::unique_ptr<QWidget> m_host;
    CTerView* m_view = nullptr;
};
