// The print-preview view: the printed pages of the editor view, one or two at a time, with a
// toolbar across the top (print, previous and next page, one or two pages, zoom in and out,
// close). It takes the editor view's place in the main window while it is shown.
#pragma once

#include "platform/view.h"
#include "printinfo.h"
#include "printpreviewstate.h"
#include "terview.h"

#include <QPointer>
#include <memory>

class QAction;
class QScrollArea;
class QToolBar;

class CXTPPreviewView : public CView {
    Q_OBJECT
public:
    // Commands of the preview's toolbar.
    enum : int {
        AFX_ID_PREVIEW_CLOSE = 58112,
        AFX_ID_PREVIEW_NUMPAGE = 58113,
        AFX_ID_PREVIEW_NEXT = 58114,
        AFX_ID_PREVIEW_PREV = 58115,
        AFX_ID_PREVIEW_PRINT = 58116,
        AFX_ID_PREVIEW_ZOOMIN = 58117,
        AFX_ID_PREVIEW_ZOOMOUT = 58118,
        // Images of the page-count button: it offers the other mode.
        ID_PREVIEW_ONE_PAGE_IMAGE = 61505,
        ID_PREVIEW_TWO_PAGES_IMAGE = 61506,
    };
    // Zoom states: the whole page (or two) in the window, then two steps larger.
    enum { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };

    explicit CXTPPreviewView(QWidget* parent = nullptr);
    ~CXTPPreviewView() override;

    // Creates the toolbar; -1 when that fails.
    int OnCreate();
    // Starts the preview of the print view: its print preparation and the start of printing.
    // False when the print view refuses (the preview then ends at once). The view keeps the
    // state until it is destroyed.
    bool SetPrintView(CTerView* pPrintView, std::unique_ptr<CPrintPreviewState> pState);
    CTerView* GetPrintView() const { return m_pPrintView; }
    CPrintPreviewState* GetPreviewState() const { return m_pPreviewState.get(); }
    CPrintInfo* GetPreviewInfo() { return &m_previewInfo; }

    QToolBar* GetToolBar() const { return m_wndToolBar; }
    QAction* GetToolBarAction(int nID) const;
    // The image id the page-count button shows now.
    int GetPageButtonImage() const { return m_nPageButtonImage; }

    // The framework's preview commands.
    void OnPreviewClose();
    void OnPreviewPrint();
    void OnNextPage();
    void OnPrevPage();
    void OnNumPageChange();
    void OnZoomIn();
    void OnZoomOut();
    // Toolbar states: page-count button text and state, previous/next, zoom.
    void OnUpdateNumPage();
    void UpdatePageButton();
    void UpdateToolBar();

    int GetCurrentPage() const { return m_nCurrentPage; }
    int GetPages() const { return m_nPages; }
    int GetZoomState() const { return m_nZoomState; }

    // Draws the pages shown now into the painter, the window's area being size.
    void DrawPages(class QPainter& painter, const QSize& size);

protected:
    void keyPressEvent(class QKeyEvent* e) override;

private:
    // Size of one page at the current zoom within an area of the given size.
    QSize PageSizeFor(const QSize& area) const;
    void Relayout();

    QToolBar* m_wndToolBar = nullptr;
    QAction* m_pPageButton = nullptr;
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pCanvas = nullptr;
    QPointer<CTerView> m_pPrintView;
    std::unique_ptr<CPrintPreviewState> m_pPreviewState;
    CPrintInfo m_previewInfo;
    int m_nCurrentPage = 1;
    int m_nPages = 1;        // pages shown side by side
    int m_nZoomOutPages = 1; // the count to go back to when zoomed out
    int m_nZoomState = ZOOM_OUT;
    int m_nPageButtonImage = ID_PREVIEW_TWO_PAGES_IMAGE;
    bool m_bClosing = false;
};
