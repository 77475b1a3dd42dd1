// The main window: the editor view in the centre, the menu bar, two toolbars, the status
// bar and six docking panes (three word bars, the spelling correction list, the task panel
// and the column chooser). The other parts of the program find each other through it.
#pragma once

#include "assistanthooks.h"
#include "framewnd.h"
#include "previewframe.h"
#include "viewframe.h"

#include <QString>
#include <QStringList>
#include <map>

class CCorrelationView;
class CDocument;
class CErrorView;
class CTavrinDocument;
class CTavrinView;
class CStatusBarEx;
class CTaskPanel;
class CView;
class QComboBox;
class QDockWidget;
class QMenu;
class QToolBar;

inline constexpr int WM_DICTIONARY_SELECTED = 0x0400 + 14;

// Command and pane ids of the frame.
enum : int {
    ID_DICTIONARY_SELECT = 32773,
    ID_SETTINGS = 32799,
    ID_VIEW_OFFICE_LOOK = 32811,
    ID_VIEW_SKINNING = 32812,
    ID_VIEW_ZOOM = 32815,
    ID_FORMAT_FONT_NAME = 32818,
    ID_FORMAT_FONT_SIZE = 32819,
    ID_INSERT_TABLE_GALLERY = 32839,
    ID_SECTION_COLUMNS_GALLERY = 32840,
    ID_VIEW_CORRECTION_BAR = 32832,
    ID_VIEW_PRECEDING_WORDS = 32835,
    ID_VIEW_FOLLOWING_WORDS = 32836,
    ID_VIEW_SIMILAR_WORDS = 32837,
    ID_VIEW_ACTION_BAR = 32842,
    ID_CUSTOMIZE = 35001,
    IDR_MAINFRAME = 128,
    IDR_FORMATBAR = 134,
    ID_PANE_PRECEDING_WORDS = 10057,
    ID_PANE_FOLLOWING_WORDS = 10058,
    ID_PANE_SIMILAR_WORDS = 10059,
    ID_PANE_CORRECTION = 10062,
    ID_PANE_ACTIONS = 10079,
    ID_PANE_COLUMN_CHOOSER = 192,
};

// The folder that holds the program and its "Dict" folder; tests point it elsewhere.
QString GetProgramFolder();
void SetProgramFolder(const QString& folder);

// Reads the title of a dictionary file from its header; false for a file that is no
// dictionary of this program or whose header is damaged.
bool ReadDictionaryTitle(const QString& path, QString* pTitle);

class CMainFrame : public CFrameWnd, public IAssistantFrame, public IViewFrame, public IPreviewFrame {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // IAssistantFrame
    IProgressSink* GetStatusBar() override;
    CCorrelationList* GetWordBar(WordBarId id) override;
    IEditorHooks* GetEditorView() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // IViewFrame
    bool IsPaneClosed(int nPaneId) const override;
    void SetMessageText(const QString& strText) override;
    unsigned GetThemeColor(int nIndex) const override;
    bool HasErrorList() const override;
    void RebuildErrorList(CTavrinView* pView, bool bApplyLayout) override;
    void SelectErrorAtPosition(int nPos) override;
    void GetEditorFont(QString* pFace, int* pTenths, unsigned* pStyle, unsigned* pColor) const override;
    bool HasTaskPanel() const override;
    void SetTaskPanelSearchText(const QString& strText) override;
    void RefreshTaskPanelRecentFiles() override;

    // The task panel of the pane "Aktionen", null until the pane was first shown. A clicked
    // recent-file link (code 1) opens that entry of the list; code 2 is answered with 1.
    CTaskPanel* GetTaskPanel() const;
    int OnTaskPanelNotify(int nCode, int nItemId);

    // The document of the editor view.
    CTavrinDocument* GetEditorDocument() const;

    void RestoreLayout();
    void FillDictionaryList();
    void ScanDictionaryFolder(const QString& folder, QComboBox* pCombo);
    bool AddDictionaryFile(const QString& path, QComboBox* pCombo);

    void OnUpdateFrameTitle() override;

    // Print preview: the command bars and the panes hide while it shows and come back as they
    // were; closing the window ends a preview first.
    void OnSetPreviewMode(bool bPreview, CPrintPreviewState* pState) override;
    void ClosePrintPreview();

    QDockWidget* GetPane(int nID) const;
    QComboBox* GetDictionaryCombo() const { return m_pDictionaryCombo; }
    QComboBox* GetZoomCombo() const { return m_pZoomCombo; }
    // True while a dictionary selection runs (and pumps messages).
    bool IsSelectingDictionary() const { return m_bSelecting; }

    // Border commands, the two looks with their skins, settings and the customize dialog.
    void OnBorder(int nID);
    void OnUpdateBorder(class CCmdUI* pCmdUI);
    void OnViewOfficeLook();
    void OnUpdateViewOfficeLook(class CCmdUI* pCmdUI);
    void OnViewSkinning();
    void OnUpdateViewSkinning(class CCmdUI* pCmdUI);
    void OnSettings();
    void OnCustomize();
    // An empty name unloads the skin; a file of the program's "Styles" folder that exists is loaded.
    void LoadSkin(const QString& strFile, const QString& strSection);
    void ApplyTheme(int nTheme);
    // The skin file in effect for the process, or empty.
    static QString GetLoadedSkinPath();
    // The customized command bars: shortcuts and options, under "CommandBars".
    void SaveCommandBarsState();
    void LoadCommandBarsState();
    int m_nCommandBarTheme = 2;
    int m_nPaneTheme = 2;
    int m_nReportHeaderStyle = 3;
    int m_nTaskPanelTheme = 5;

    QToolBar* m_pStandardBar = nullptr;
    QToolBar* m_pFormatBar = nullptr;
    CStatusBarEx* m_pStatusBar;
    int m_nAvgCharWidth = 0;
    QStringList m_arrDictionaryPaths;
    int m_nDictionary = 0;
    CCorrelationView* m_pPrecedingWordsView = nullptr;
    CCorrelationView* m_pFollowingWordsView = nullptr;
    CCorrelationView* m_pSimilarWordsView = nullptr;
    CTavrinView* m_pEditorView = nullptr;
    CErrorView* m_pErrorView = nullptr;
    QWidget* m_pTaskPanel = nullptr;
    CDocument* m_pCreateDocument = nullptr;
    int m_nTheme = 2;
    bool m_bSkinning = true;

protected:
    int OnCreate(CCreateContext* pContext) override;
    bool OnCreateClient(CCreateContext* pContext) override;
    void OnClose() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    bool CreateStatusBar();
    bool CreateMenuBar();
    QToolBar* CreateToolBar(int nBarID, const QString& title, const std::vector<int>& ids);
    QWidget* OnCreateControl(int nID, int nBarID);
    QWidget* CreateFormatControl(int nID, int nBarID);
    // The popup of a colour command: its first item, the colour grid and "Weitere Farben...".
    QMenu* CreateColorPopup(int nID, QWidget* parent);
    // The colour commands of a menu become their popups.
    void CreateColorMenus(QMenu* pMenu);
    void RegisterFrameControlCommands();
    // The skin of the current look, when skinning is on.
    void LoadThemeSkin();
    // Pane and command-bar looks of the current theme.
    void ApplyBarLooks();
    void CreatePanes();
    void CreateTaskPanel(QDockWidget* dock);
    // A word bar for a pane, with the document's words and the word-list font.
    CCorrelationView* CreateWordBar(QDockWidget* dock, const char* name);
    // The correction list in its pane, with the column chooser in the chooser's pane.
    void CreateErrorView(QDockWidget* dock);
    QDockWidget* CreatePane(int nID);
    void OnPaneShowing(int nID);
    bool LoadPaneLayout();
    void SavePaneLayout();
    void TogglePane(int nID);
    std::intptr_t OnDictionarySelected();
    void OnDictionarySelEndOk(int nIndex);
    void OnUpdateSelectDictionary(class CCmdUI* pCmdUI);
    void OnUpdateIndicatorPage(class CCmdUI* pCmdUI);
    void OnUpdateIndicatorLineColumn(class CCmdUI* pCmdUI);
    void OnUpdateIndicatorAuto(class CCmdUI* pCmdUI);
    void OnUpdateIndicatorOvr(class CCmdUI* pCmdUI);
    void OnUpdateIndicatorCaps(class CCmdUI* pCmdUI);
    void OnUpdateIndicatorNum(class CCmdUI* pCmdUI);
    // Caps Lock and Num Lock as the last key event told them; the toolkit has no call that asks
    // the keyboard, so both count as off until the first key reaches the program.
    void TrackLockKeys(const class QKeyEvent* e);
    bool m_bCapsLock = false;
    bool m_bNumLock = false;
    void RegisterCommands();
    void SetIdleText();
    // Gives the keyboard back to the text after a choice in a box of the command bars.
    void ReturnFocusToEditor();
    // Runs after ESC closed a menu of the menu bar: typing goes on in the text.
    void AfterMenuEscaped();

    std::map<int, QDockWidget*> m_panes;
    QComboBox* m_pDictionaryCombo = nullptr;
    QComboBox* m_pZoomCombo = nullptr;
    bool m_bSelecting = false;
    bool m_bSelectionPending = false;
    bool m_bCloseRequested = false;
    bool m_bZoomEscaped = false; // ESC left the zoom box: its text is not applied
    QMetaObject::Connection m_zoomFocusConnection;
    int m_nWaitCursor = 0;
};
