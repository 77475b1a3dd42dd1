// The word model reaches windows only through these small interfaces, so that it runs
// and is tested without a display. The main frame implements them once it exists;
// until then (and in tests) nothing or a recording fake is registered.
#pragma once

#include <string>

class CTavrinDoc;
class CCorrelationList;

// Progress of long work (dictionary loading, user-dictionary merge) in the status bar.
class IProgressSink {
public:
    virtual ~IProgressSink() = default;
    virtual void BeginProgress(int nLower, int nUpper) = 0;
    virtual void SetProgressText(const std::string& strText) = 0; // code page 1252
    virtual void SetProgressPos(int nPos) = 0;
    virtual void EndProgress() = 0;
};

// What the word model asks of the editor view.
class IEditorHooks {
public:
    virtual ~IEditorHooks() = default;
    // The document whose dictionary the engine's callbacks consult.
    virtual CTavrinDoc* GetDocument() = 0;
    // After a dictionary change: forget the last context so the next update recomputes
    // everything, update the context without the tip, start the forced 50 ms error-list
    // refresh and hand the dictionary's language to the engine.
    virtual void ResetContextAfterDictionaryChange() = 0;
    // Let the engine check the whole text again against the new word list.
    virtual void RecheckSpelling() = 0;
    // Puts a word of a word bar or of the completion into the text. The flags, in order:
    // complete what was typed, replace the word at the caret, '"' closes, keep the typed
    // letters, add a blank, keep an undo record, show the tip afterwards, repaint.
    // 1 when the word was written, 0 when it was refused.
    virtual int InsertWord(std::string strWord, int bCompleteTyped, int bReplaceWord, int bQuoteCloses,
                           int bKeepTyped, int bAddBlank, int bRecordUndo, int bShowTip, int bRepaint) {
        (void)strWord, (void)bCompleteTyped, (void)bReplaceWord, (void)bQuoteCloses, (void)bKeepTyped;
        (void)bAddBlank, (void)bRecordUndo, (void)bShowTip, (void)bRepaint;
        return 0;
    }
    // The refreshes after a change the view did not see as typing: the correction list (forced:
    // neither postponed nor replaced by later requests) and the word bars.
    virtual void StartErrorListTimer(unsigned nElapse, bool bForced) { (void)nElapse, (void)bForced; }
    virtual void StartBarRefreshTimer(unsigned nElapse) { (void)nElapse; }
    // The editor's text line by line (engine lines: paragraphs, table cells one by one), code
    // page 1252 with the engine's codes and each line's terminator; -1 past the last line.
    virtual int GetTextLineCount() { return 0; }
    virtual int GetTextLine(int nLine, std::string& strText) {
        (void)nLine, (void)strText;
        return -1;
    }
};

// Word bars held by the main frame.
enum WordBarId { WORDBAR_PRECEDING = 0, WORDBAR_FOLLOWING = 1, WORDBAR_SIMILAR = 2 };

// The main frame's pointers through which the word model finds the windows.
class IAssistantFrame {
public:
    virtual ~IAssistantFrame() = default;
    virtual IProgressSink* GetStatusBar() = 0;             // null when there is none
    virtual CCorrelationList* GetWordBar(WordBarId id) = 0; // null when that bar does not exist
    virtual IEditorHooks* GetEditorView() = 0;             // null before the editor view exists
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// The main window's frame, or null while there is none.
IAssistantFrame* GetAssistantFrame();
void SetAssistantFrame(IAssistantFrame* pFrame);
