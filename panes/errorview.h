// The correction list: the docking pane that shows every occurrence of a word the spelling
// check rejects, one row each, filled by the error scan of the editor's whole text. A toolbar
// above the list holds the filter field, its clear button, the refresh button and the toggle
// of the column chooser; a group box shows the columns the rows are grouped by.
//
// A click on a row selects the word in the editor; the right mouse button offers spelling
// suggestions that replace the word everywhere it is selected, and an entry that ignores the
// selected words (as Del does). The list is rebuilt by the editor view's refresh timer after
// changes and keeps its column layout (order, widths, visibility, sorting, grouping) in the
// profile.
//
// The list acts on the editor whose text it scanned last: rows hold positions of that text.
#pragma once

#include "errorlistlayout.h"
#include "platform/view.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFont>
#include <QModelIndex>
#include <QPointer>
#include <QRect>
#include <array>
#include <memory>

class CErrorChooserList;
class CErrorListFill;
class QTimer;
class CErrorListModel;
class CTavrinDoc;
class CTerView;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolBar;
class QTreeView;

class CErrorView : public CView {
    Q_OBJECT

public:
    // Toolbar commands.
    enum {
        ID_ERRORLIST_FILTER_LABEL = 32824,
        ID_ERRORLIST_FILTER_EDIT = 32825,
        ID_ERRORLIST_FILTER_CLEAR = 32826,
        ID_ERRORLIST_REFRESH = 32827,
        ID_ERRORLIST_COLUMN_CHOOSER = 32829,
    };
    // Suggestion i of the context menu has this id + i; the ignore entry follows the last one.
    static constexpr int ID_SUGGESTION_FIRST = 10000;
    // The size of the floating column chooser.
    static constexpr int kChooserWidth = 150;
    static constexpr int kChooserHeight = 300;
    // A rebuild in slices: the first slice and each later one scan for about this long, and
    // the rows found so far are shown again at most this often.
    static constexpr long long kFirstScanSliceMs = 20;
    static constexpr long long kScanSliceMs = 8;
    static constexpr qint64 kScanShowMs = 300;

    explicit CErrorView(QWidget* parent = nullptr);
    ~CErrorView() override;

    // The word model whose dictionary the suggestions come from. A rebuild with an editor
    // view whose document is a CTavrinDoc sets it as well.
    void SetDocument(CTavrinDoc* pDocument) { m_pDocument = pDocument; }
    CTavrinDoc* GetTavrinDocument() const { return m_pDocument; }

    // Empties the list, recreates the columns and, with an editor view, scans its text into
    // rows. bLoad applies the stored layout when there is a readable one; otherwise, and
    // always without bLoad, the default layout applies. The scroll position, the focused row
    // (by index) and the filter text survive. The frame calls this only while the correction
    // pane is open.
    //
    // With bInSlices the scan goes on in slices between events once its first slice is over,
    // so that a long text never holds the window; the rows found so far are shown as it goes
    // on. A change of the text stops it: the editor's refresh after the change starts anew.
    void RebuildList(CTerView* pView, bool bLoad, bool bInSlices = false);
    // Focuses the first row, in display order, whose word starts at the 0-based text position,
    // without moving the editor's selection.
    void SelectErrorAtPosition(int nPos);
    // The row font; the header keeps the view's own.
    void SetListFont(const QFont& font);

    // The column layout in the profile (value "State" of section "ErrorView"). The profile
    // is read once per view, at the first load; saving keeps the cached copy current. False
    // when there is no stored layout or it cannot be read, or when the profile refuses the write.
    bool LoadListState();
    bool SaveListState();

    // The list of hidden columns, for the frame's floating chooser pane. It starts closed.
    QWidget* GetColumnChooser() const;
    // Where the floating chooser goes: 150 x 300 pixels beside, above or below the list,
    // wherever the screen has the most room.
    QRect GetColumnChooserRect() const;
    static QRect ComputeColumnChooserRect(const QRect& screen, const QRect& list);
    // Asks the frame to close the chooser's pane when it is open.
    void CloseColumnChooserPane();
    // Prints the list as it shows it (the shown columns in their order and widths, the group
    // rows with their rows), through the print dialog unless bDirect; false when the dialog is
    // cancelled or the job cannot start. The frame's print commands come here while the
    // keyboard is in the list.
    Q_INVOKABLE bool OnFilePrint(bool bDirect);
    // The width at which every shown column is in sight without scrolling sideways, the
    // columns as wide as they are.
    int GetPreferredWidth() const;

    // Selects the row's word in the editor; the keyboard focus stays in the list.
    void GoToError(const QModelIndex& index);
    // Adds the words of the selected rows to the list of ignored words and lets the list and
    // the engine's marks follow.
    void IgnoreSelectedWords();
    // The context menu of a row: suggestions for its word and the ignore entry.
    void OnReportRClick(const QModelIndex& index, const QPoint& ptScreen);
    // Command 32827: empty filter, default layout, stored as the layout from now on.
    void OnRefresh();
    // Command 32826.
    void OnClearFilter();
    // Command 32829: asks the frame to open or close the chooser's pane.
    void OnToggleColumnChooser();

    // The layout now in effect, and a way to put one in effect (also stored unless the list
    // is being built).
    CErrorListLayout GetLayout() const;
    void ApplyLayout(const CErrorListLayout& layout);
    // Shows a hidden column at a place from the left (-1: at the end), or hides one. The last
    // shown column cannot be hidden.
    void ShowColumn(int nColumn, int nVisualIndex = -1);
    bool HideColumn(int nColumn);

    // The rows in display order, group rows included, as far as their groups are expanded.
    QModelIndexList GetDisplayRows() const;

    QTreeView* GetReport() const { return m_pReport; }
    CErrorListModel* GetModel() const { return m_pModel; }
    QLineEdit* GetFilterEdit() const { return m_pFilterEdit; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    QWidget* GetGroupBox() const { return m_pGroupBox; }
    // True while the rows of a scan are still coming in.
    bool IsScanning() const { return m_pFill != nullptr; }
    // The editor view of the last scan; null before one or once it is gone.
    CTerView* GetScannedView() const;

signals:
    // The frame shows (true) or closes (false) the floating pane that holds the chooser; to
    // show it, it floats the pane at GetColumnChooserRect().
    void columnChooserRequested(bool bShow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnHeaderClicked(int nColumn);
    void OnHeaderContextMenu(const QPoint& pos);
    void OnGroupKeyClicked(int nLevel);
    void OnGroupKeyContextMenu(int nLevel, const QPoint& ptScreen);
    void OnFilterChanged(const QString& text);
    void OnModelReset();
    // A change of the layout by the user: stored unless the list is being built.
    void OnLayoutChanged();
    void SetOrder(std::vector<CErrorSortKey> sortOrder, std::vector<CErrorSortKey> groupOrder);
    void UpdateSortIndicator();
    void UpdateGroupBox();
    void UpdateColumnChooser();
    void UpdateChooserAction();
    std::uint32_t VisibleColumnMask() const;
    bool CanDropColumn(QEvent* event) const;
    // The editor to act on: the one scanned last, else the frame's editor view.
    CTerView* EditorView() const;
    // Replaces the selected occurrences of the word by the text; the ranges are checked
    // against the editor's text first, and those that no longer hold the word are left alone.
    void ReplaceSelectedWords(const std::string& strWord, const std::string& strReplacement);

    QToolBar* m_pToolBar = nullptr;
    // Set while the program itself changes the list: then row notifications do not move the
    // editor's selection and layout notifications do not store a half-built layout.
    bool m_bUpdating = false;
    QLabel* m_pFilterLabel = nullptr;
    QLineEdit* m_pFilterEdit = nullptr;
    QAction* m_pClearAction = nullptr;
    QAction* m_pRefreshAction = nullptr;
    QAction* m_pChooserAction = nullptr;
    QWidget* m_pGroupBox = nullptr;
    QHBoxLayout* m_pGroupLayout = nullptr;
    bool m_bShowGroupBox = true;
    // Scans on for about nBudgetMs and shows the rows found when it is done or it is time.
    void ContinueScan(long long nBudgetMs);
    void StopScan();
    // Scroll position and focused row (display indexes) as they were before a rebuild.
    void RestoreRows(int nTop, int nFocus);

    QTreeView* m_pReport = nullptr;
    // The scan of a rebuild in slices; null when none is going on.
    std::unique_ptr<CErrorListFill> m_pFill;
    quint64 m_nFillRevision = 0;
    int m_nFillTop = 0;
    int m_nFillFocus = 0;
    QElapsedTimer m_fillShown;
    QTimer* m_pFillTimer = nullptr;
    CErrorListModel* m_pModel = nullptr;
    // Owned by the view until the frame puts it into its pane.
    QPointer<CErrorChooserList> m_pColumnChooser;
    // The cached copy of the stored layout; read from the profile once.
    QByteArray m_stateData;
    bool m_bStateRead = false;
    // The widths of the columns, kept for hidden ones, which the header reports as 0.
    std::array<int, CErrorListLayout::kColumns> m_nWidths{};
    // The keys held with the last click on the header: Shift adds a sort key.
    Qt::KeyboardModifiers m_headerClickModifiers;
    QPointer<CTerView> m_pView;
    CTavrinDoc* m_pDocument = nullptr;
};
