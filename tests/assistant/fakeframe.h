// A recording stand-in for the main frame, its status bar and the editor view.
#pragma once

#include "assistanthooks.h"

#include <string>
#include <vector>

// While an object lives it is the registered assistant frame, and destroying it clears the
// registration. It serves as its own status bar and editor view, and each call is logged as text.
class CFakeFrame : public IAssistantFrame, public IProgressSink, public IEditorHooks {
public:
    CFakeFrame() { SetAssistantFrame(this); }
    ~CFakeFrame() override { SetAssistantFrame(nullptr); }

    // Set to false to make GetStatusBar return null, so code paths without a status bar can be
    // run.
    bool m_bStatusBar = true;
    // Set to false to make GetEditorView return null.
    bool m_bEditorView = true;
    std::vector<std::string> m_calls; // every call in order, e.g. "pos 40", "recheck"
    // Progress positions go here, not into m_calls, so m_calls holds only the other calls in their
    // order.
    std::vector<int> m_positions;

    IProgressSink* GetStatusBar() override { return m_bStatusBar ? this : nullptr; }
    CCorrelationList* GetWordBar(WordBarId) override { return nullptr; }
    IEditorHooks* GetEditorView() override { return m_bEditorView ? this : nullptr; }
    void BeginWaitCursor() override { m_calls.push_back("wait"); }
    void EndWaitCursor() override { m_calls.push_back("endwait"); }

    void BeginProgress(int lo, int hi) override {
        m_calls.push_back("begin " + std::to_string(lo) + " " + std::to_string(hi));
    }
    void SetProgressText(const std::string& s) override { m_calls.push_back("text " + s); }
    void SetProgressPos(int n) override { m_positions.push_back(n); }
    void EndProgress() override { m_calls.push_back("end"); }

    // No document; a subclass overrides this when a test needs one.
    CTavrinDoc* GetDocument() override { return nullptr; }
    void ResetContextAfterDictionaryChange() override { m_calls.push_back("reset"); }
    void RecheckSpelling() override { m_calls.push_back("recheck"); }
};
