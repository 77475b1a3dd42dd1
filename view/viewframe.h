// What the editor view asks of the main frame beyond the word model's own interface: the
// state of the panes, the status bar's message pane and the correction list. The main frame
// registers itself; without a frame (in tests) the view skips the steps that need one.
#pragma once

#include <QString>

class CTavrinView;

class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    // True when the docking pane is closed or does not exist.
    virtual bool IsPaneClosed(int nPaneId) const = 0;
    // Status pane 0, repainted at once.
    virtual void SetMessageText(const QString& strText) = 0;
    // The correction list: rebuilt from the view's text, and its row of a text position selected.
    virtual bool HasErrorList() const { return false; }
    virtual void RebuildErrorList(CTavrinView* pView, bool bApplyLayout) { (void)pView, (void)bApplyLayout; }
    virtual void SelectErrorAtPosition(int nPos) { (void)nPos; }
    // The task panel: whether it exists, and a text for the find fields of its dialogs.
    virtual bool HasTaskPanel() const { return false; }
    virtual void SetTaskPanelSearchText(const QString& strText) { (void)strText; }
    // The document's path changed (opened or saved under a name): the recent files are shown anew.
    virtual void RefreshTaskPanelRecentFiles() {}
    // A colour of the window theme by its index (0x00BBGGRR): 30 the ruler face, 39 the page shadow.
    virtual unsigned GetThemeColor(int nIndex) const = 0;
    // The editor's default font setting: face, size in tenths of a point, the engine's style
    // bits (1 underline, 2 bold, 4 italic, 8 strike-out) and colour.
    virtual void GetEditorFont(QString* pFace, int* pTenths, unsigned* pStyle, unsigned* pColor) const = 0;
};

IViewFrame* GetViewFrame();
void SetViewFrame(IViewFrame* pFrame);
