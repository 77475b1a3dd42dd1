// The editor view: the engine host view in the frame's centre, with the writing assistant on
// top. It sees every key before the engine does, keeps the word bars and the completion tip in
// step with the caret, and puts accepted words into the text.
#pragma once

#include "assistanthooks.h"
#include "enginehost/terview.h"
#include "tipwnd.h"

#include <QPointer>
#include <cstdint>
#include <string>

class CCmdUI;
class CCorrelationList;
class CXTPControlColorSelector;
class CXTPControlSelector;
class QAbstractButton;
struct CHARFORMAT;
class QKeyEvent;
class QInputMethodEvent;

class CTavrinView : public CTerView, public IEditorHooks, public ITipOwner {
    Q_OBJECT
public:
    // Timer ids of the view's two one-shot refreshes.
    enum { TIMER_ERROR_LIST = 9, TIMER_WORD_BARS = 10 };

    explicit CTavrinView(QWidget* parent = nullptr);
    ~CTavrinView() override;

    // The word model of the view's document; null without one.
    CTavrinDoc* GetTavrinDoc() const;

    unsigned short GetEditorStyle() const override;
    void OnInitialUpdate() override;
    // An empty text; the words ignored so far belong to the old text and are forgotten.
    void NewDocument() override;
    bool LoadFromArchive(CArchive& ar, qsizetype length) override;
    bool LoadResourceDocument(int nID) override;
    // The engine's language from the language of the loaded dictionary.
    void ApplyDocumentLanguage();

    // IEditorHooks
    CTavrinDoc* GetDocument() override;
    void ResetContextAfterDictionaryChange() override;
    void RecheckSpelling() override;
    int InsertWord(std::string strWord, int bCompleteTyped, int bReplaceWord, int bQuoteCloses,
                   int bKeepTyped, int bAddBlank, int bRecordUndo, int bShowTip, int bRepaint) override;

    // Context update and refresh timers.
    int GetTextLineCount() override;
    int GetTextLine(int nLine, std::string& strText) override;

    // Context update and refresh timers.
    void UpdateContext(bool bShowTip);
    void StartErrorListTimer(unsigned nElapse, bool bForced) override;
    // A refresh of the correction list is waiting for its timer.
    bool IsErrorListRefreshPending() const { return m_nErrorListTimer != 0; }
    void StartBarRefreshTimer(unsigned nElapse) override;
    void SelectErrorAtCaret();

    // The completion tip and list.
    CTipWnd* GetTipWnd() const { return m_pTipWnd; }
    bool IsTipVisible() const;
    void HideTip();
    void MoveTip(int dx, int dy);
    bool ShowCompletionList() override;
    void AcceptCompletion() override;
    // The automatic completion switch (Ctrl+W).
    void OnAutoComplete();
    // View modes, ruler, automatic spelling and hyphenation; each remembered in the settings.
    void OnViewPageLayout();
    void OnViewDraft();
    void OnViewFit();
    void OnViewRuler();
    void OnAutoSpell();
    void OnHyphenation();
    // Zoom buttons (one step of the zoom box's values) and the value typed or chosen in the box.
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomKillFocus(const QString& strText);
    // Case commands on the words of the selection or the word at the caret: 0 capitalise,
    // 1 lower case, 2 upper case, 3 the dictionary's spelling with sentence starts capitalised.
    void OnCapitalize();
    void OnLowerCase();
    void OnUpperCase();
    void OnAdjustCase();
    void ChangeCaseAtCaret(int nType);
    // The selected text (1 to 255 characters, without surrounding blanks) into the find fields.
    void PassSelectionToTaskPanel();

    // Formatting: font boxes, font dialog, the four colour pickers (kinds below) and galleries.
    enum { COLOR_TEXT = 0, COLOR_TEXT_BACK = 1, COLOR_UNDERLINE = 2, COLOR_PARAGRAPH_BACK = 3 };
    void OnFontNameSetFormat(CHARFORMAT& cf);
    void OnFontSizeSetFormat(CHARFORMAT& cf);
    bool OnFontSizeGetFormat(CHARFORMAT& cf);
    void OnUpdateFontName(CCmdUI* pCmdUI);
    void OnUpdateFontSize(CCmdUI* pCmdUI);
    void OnFormatFont();
    void OnColorButton(int nKind);
    void OnColorSelected(int nKind, CXTPControlColorSelector* pGrid);
    void OnColorSpecial(int nKind);
    void OnColorMore(int nKind);
    // The picker kind of a button, grid or item id; -1 for another id.
    static int ColorKindOf(int nID);
    // The colour at the caret that a picker's grid and dialog start from.
    std::uint32_t GetCaretColor(int nKind) const;
    void OnTableGallery(CXTPControlSelector* pControl);
    void OnColumnsGallery(CXTPControlSelector* pControl);
    void OnTableGalleryHover(CXTPControlSelector* pControl);
    void OnColumnsGalleryHover(CXTPControlSelector* pControl);
    static QAbstractButton* FindGalleryButton(CXTPControlSelector* pControl);
    // The last colour chosen on each split button; its face applies it again.
    std::uint32_t m_crText = 0;
    std::uint32_t m_crTextBack = 0xFFFFFF;
    std::uint32_t m_crUnderline = 0;
    std::uint32_t m_crParagraphBack = 0xFFFFFF;

    // Cut, paste, undo and redo through the engine, then the assistant follows the new text.
    void OnEditCut();
    void OnEditPaste();
    void OnEditUndo();
    void OnEditRedo();
    // Mouse button release in the text: the assistant follows the caret.
    void OnLButtonUp();
    // Right button release at a client point of the engine window: spelling suggestions for a
    // misspelled word there, else the edit menu. True when the release was used up (the
    // engine does not see it).
    bool OnRButtonUp(const QPoint& ptClient);

    // How often the word bars were recomputed (a changed context); tests and benchmarks read it.
    int GetContextRecomputeCount() const { return m_nContextRecomputes; }

    // Settings and state.
    bool m_bAutoComplete = true;
    bool m_bModifierDown = false;
    CTipWnd* m_pTipWnd = nullptr;
    int m_nViewMode = 1;
    bool m_bShowRuler = true;
    bool m_bHyphenation = true;
    int m_nErrorListTimer = 0;
    bool m_bErrorListForced = false;
    int m_nBarTimer = 0;
    // The undo record of the last completion: ESC puts m_strUndoText in place of
    // [m_nUndoStart, m_nUndoCaret). The range follows edits before it and is dropped when the
    // text it covers is touched.
    int m_nUndoStart = -1;
    int m_nUndoCaret = -1;
    std::string m_strUndoText;
    int m_chLastChar = 0;
    bool m_bCompletionInserted = false;
    int m_nLastContextCaret = -1;
    std::string m_strLastContext;

protected:
    int OnCreate(unsigned style) override;
    void OnEditChange() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    // The key-down steps before the engine sees the key; true when the key was consumed.
    bool PreTranslateKeyDown(QKeyEvent* e);
    // Keys the assistant may take for itself: a window shortcut must not take them first.
    bool WantsKey(const QKeyEvent* e) const;
    // A typed character: acceptance by blank or closing punctuation; true when consumed.
    bool OnChar(int ch, bool bShift);
    // Whether the word typed before the caret column of the line is finished as it stands, so
    // that the blank or mark ch must not turn it into the proposal: a word of the dictionary, a
    // number, or an abbreviation being written with its dots.
    bool IsFinishedAsTyped(const std::string& line, int nCaretColumn, int ch) const;
    // After the engine handled a key: a tab that followed an accepted word joins its undo range.
    void AfterEngineTyped();
    // The document's characters in [nStart, nEnd).
    QString RangeText(int nStart, int nEnd) const;
    void RegisterCommands();
    void RegisterFormatCommands();
    std::uint32_t& RememberedColor(int nKind);
    void ApplyColor(int nKind, std::uint32_t color);
    bool GetCaretFont(QString* pFace, int* pTwips, unsigned* pStyle) const;
    void OnGalleryHover(CXTPControlSelector* pControl, bool bTable);
    void RegisterViewSettingsCommands();
    void RegisterCaseCommands();
    // The area around the pages: the theme's page shadow, lightened, in page layout; else white.
    unsigned WorkspaceColor(int nViewMode) const;
    void OnKeyUp(QKeyEvent* e);
    bool OnKeyPress(QKeyEvent* e);
    bool OnInputMethod(QInputMethodEvent* e);
    // Hands the event to the engine window without passing this view's filter again.
    void ForwardToEngine(QEvent* e, bool bViewport = false);
    void SetMessageText(const QString& text);
    void ClearUndoRecord();
    // The undo record's range follows a change of the text [pos, pos + removed) -> added.
    void OnContentsChange(int nPos, int nRemoved, int nAdded);
    CCorrelationList* GetFollowingBar() const;

    bool m_bForwarding = false;
    bool m_bKeyDownDone = false; // the key-down steps already ran at the shortcut override
    int m_nKeyDownKey = 0;
    bool m_bOwnWrite = false;  // the view's own edit inside the completion, which keeps its length
    bool m_bExpectTab = false; // a Tab accepted a word; the engine's tab comes next
    QString m_qsUndoInserted;  // what the completion's range holds; ESC applies only while it does
    int m_nContextRecomputes = 0;
};
