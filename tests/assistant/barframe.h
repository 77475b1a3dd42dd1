// Test stand-ins for the main frame's word bars: a frame whose bars are given lists, and a
// bar window that records what its list asks of it.
#pragma once

#include "assistanthooks.h"
#include "prediction/correlationlist.h"

#include <string>
#include <vector>

class BarFrame : public IAssistantFrame {
public:
    IProgressSink* GetStatusBar() override { return nullptr; }
    CCorrelationList* GetWordBar(WordBarId id) override { return bars[id]; }
    IEditorHooks* GetEditorView() override { return nullptr; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    CCorrelationList* bars[3] = {nullptr, nullptr, nullptr};
};

class RecordingWindow : public ICorrelationBarWindow {
public:
    void UpdateScrollBars(bool bKeepPosition) override {
        calls.push_back(bKeepPosition ? "scroll1" : "scroll0");
    }
    void ScrollToItem(int nRow) override { calls.push_back("to" + std::to_string(nRow)); }
    void InvalidateAll() override { calls.push_back("inval"); }
    std::vector<std::string> calls;
};
