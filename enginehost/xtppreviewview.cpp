/*
 * Shows the printed pages of a CTerView, one or two side by side, in a scroll area under a toolbar
 * whose actions carry their command id as data. SetPrintView runs the print view's print
 * preparation and start of printing into a CPrintInfo that this view keeps; each paint then hands
 * that info, with page number and rectangle filled in, to the print view's OnPrepareDC and
 * OnPrint. Paging, the one-or-two-pages toggle and the three zoom steps change m_nCurrentPage,
 * m_nPages and m_nZoomState, then refresh the toolbar and relayout or repaint. Closing goes to the
 * print view's OnEndPrintPreview, at most once.
 */
#include "xtppreviewview.h"

#include "engine/terapi.h"
#include "terview.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kGap = 16; // workspace around and between the pages, in pixels
// Indexed by the zoom state; the ZOOM_OUT entry is not used as a scale, since PageSizeFor computes
// a fit-to-window scale in that state.
constexpr double kZoomScales[] = {0, 1.0, 2.0};

// The area the pages are drawn on; it asks the preview view to draw.
class PreviewCanvas : public QWidget {
public:
    explicit PreviewCanvas(CXTPPreviewView* view) : QWidget(view), m_view(view) {
        // DrawPages fills the whole canvas before drawing, so Qt need not erase it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_view->DrawPages(painter, size());
    }

private:
    CXTPPreviewView* m_view;
};

} // namespace

CXTPPreviewView::CXTPPreviewView(QWidget* parent) : CView(parent) {
    setObjectName(QStringLiteral("PrintPreview"));
    setFocusPolicy(Qt::StrongFocus);
}

CXTPPreviewView::~CXTPPreviewView() = default;

int CXTPPreviewView::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("PreviewBar"));
    m_wndToolBar->setMovable(false);
    m_wndToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(m_wndToolBar);
    QStyle* st = style();
    const struct {
        int id;
        const char* icon;
        QStyle::StandardPixmap fallback;
        QString text;
        void (CXTPPreviewView::*handler)();
    } buttons[] = {
        {AFX_ID_PREVIEW_PRINT, "document-print", QStyle::SP_DialogOkButton, QStringLiteral("&Drucken..."),
         &CXTPPreviewView::OnPreviewPrint},
        {AFX_ID_PREVIEW_PREV, "go-previous", QStyle::SP_ArrowBack, QStringLiteral("&Vorherige Seite"),
         &CXTPPreviewView::OnPrevPage},
        {AFX_ID_PREVIEW_NEXT, "go-next", QStyle::SP_ArrowForward, QStringLiteral("&N\u00e4chste Seite"),
         &CXTPPreviewView::OnNextPage},
        {AFX_ID_PREVIEW_NUMPAGE, "view-dual", QStyle::SP_FileDialogListView, QStringLiteral("&Zwei Seiten"),
         &CXTPPreviewView::OnNumPageChange},
        {AFX_ID_PREVIEW_ZOOMIN, "zoom-in", QStyle::SP_ArrowUp, QStringLiteral("Ver&gr\u00f6\u00dfern"),
         &CXTPPreviewView::OnZoomIn},
        {AFX_ID_PREVIEW_ZOOMOUT, "zoom-out", QStyle::SP_ArrowDown, QStringLiteral("Ver&kleinern"),
         &CXTPPreviewView::OnZoomOut},
        {AFX_ID_PREVIEW_CLOSE, "window-close", QStyle::SP_DialogCloseButton,
         QStringLiteral("&Schlie\u00dfen"), &CXTPPreviewView::OnPreviewClose},
    };
    // Every action stores its command id as data, which is how GetToolBarAction finds it later.
    for (const auto& b : buttons) {
        QAction* a = m_wndToolBar->addAction(
            QIcon::fromTheme(QString::fromLatin1(b.icon), st->standardIcon(b.fallback)), b.text);
        a->setData(b.id);
        // The tooltip drops the mnemonic and ellipsis: "&Drucken..." becomes "Drucken".
        a->setToolTip(QString(b.text).remove(QLatin1Char('&')).remove(QStringLiteral("...")));
        // The member pointer is copied because the buttons array is local and gone once OnCreate
        // returns, while the connection outlives it.
        const auto handler = b.handler;
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        // Print and close show their caption beside the icon.
        if (b.id == AFX_ID_PREVIEW_PRINT || b.id == AFX_ID_PREVIEW_CLOSE)
            if (auto* tb = qobject_cast<QToolButton*>(m_wndToolBar->widgetForAction(a)))
                tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    // Kept apart because its text and icon change with the page mode.
    m_pPageButton = GetToolBarAction(AFX_ID_PREVIEW_NUMPAGE);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pScroll->setBackgroundRole(QPalette::Dark);
    m_pCanvas = new PreviewCanvas(this);
    m_pScroll->setWidget(m_pCanvas);
    // While zoomed out the canvas follows the viewport's size; Relayout turns this off for the
    // larger zoom steps.
    m_pScroll->setWidgetResizable(true);
    layout->addWidget(m_pScroll, 1);
    setFocusProxy(nullptr);
    // With one page shown the wanted image equals the starting one, so the icon from the button
    // table stays.
    UpdatePageButton();
    return 0;
}

QAction* CXTPPreviewView::GetToolBarAction(int nID) const {
    // Null before OnCreate has built the toolbar, and for an id no action carries.
    if (!m_wndToolBar) return nullptr;
    for (QAction* a : m_wndToolBar->actions())
        if (a->data().toInt() == nID) return a;
    return nullptr;
}

bool CXTPPreviewView::SetPrintView(CTerView* pPrintView, std::unique_ptr<CPrintPreviewState> pState) {
    m_pPrintView = pPrintView;
    m_pPreviewState = std::move(pState);
    // A fresh info, so nothing from an earlier preview carries over; m_bPreview is set before the
    // print view prepares it.
    m_previewInfo = CPrintInfo();
    m_previewInfo.m_bPreview = true;
    if (!pPrintView || !pPrintView->OnPreparePrinting(&m_previewInfo)) return false;
    m_previewInfo.m_nNumPreviewPages = 1;
    // The upper bound is at least the minimum so that clamp's bounds stay ordered: with minimum 1
    // and maximum 0 the page becomes 1.
    m_nCurrentPage = std::clamp(m_previewInfo.m_nCurPage, m_previewInfo.GetMinPage(),
                                std::max(m_previewInfo.GetMinPage(), m_previewInfo.GetMaxPage()));
    pPrintView->OnBeginPrinting(nullptr, &m_previewInfo);
    UpdateToolBar();
    return true;
}

void CXTPPreviewView::OnPreviewClose() {
    if (m_bClosing || !m_pPrintView) return;
    // Set before the call so that a second close during or after it does nothing.
    m_bClosing = true;
    m_pPrintView->OnEndPrintPreview(nullptr, &m_previewInfo, QPoint(), this);
}

void CXTPPreviewView::OnPreviewPrint() {
    // Taken before closing; the QPointer turns null if the print view is destroyed meanwhile.
    QPointer<CTerView> view = m_pPrintView;
    OnPreviewClose();
    // The preview is gone; the print command runs as if chosen from the menu.
    if (view) view->OnFilePrint();
}

void CXTPPreviewView::OnNextPage() {
    // The last page shown is current + pages - 1: two pages from page 4 of 5 show 4 and 5, so next
    // stops there.
    if (m_nCurrentPage + m_nPages - 1 >= m_previewInfo.GetMaxPage()) return;
    ++m_nCurrentPage;
    UpdateToolBar();
    m_pCanvas->update();
}

void CXTPPreviewView::OnPrevPage() {
    if (m_nCurrentPage <= m_previewInfo.GetMinPage()) return;
    --m_nCurrentPage;
    UpdateToolBar();
    m_pCanvas->update();
}

void CXTPPreviewView::OnNumPageChange() {
    // Zoomed in always shows one page, so the toggle only works zoomed out.
    if (m_nZoomState != ZOOM_OUT) return;
    m_nPages = m_nPages == 1 ? 2 : 1;
    // Remembered so that zooming back out restores this count.
    m_nZoomOutPages = m_nPages;
    // Two pages from the last page on would show nothing beside it.
    if (m_nPages == 2 && m_nCurrentPage > m_previewInfo.GetMinPage() &&
        m_nCurrentPage + 1 > m_previewInfo.GetMaxPage())
        --m_nCurrentPage;
    m_previewInfo.m_nNumPreviewPages = m_nPages;
    UpdateToolBar();
    // The fit scale depends on the page count, so the layout is redone, not only repainted.
    Relayout();
}

void CXTPPreviewView::OnZoomIn() {
    if (m_nZoomState >= ZOOM_IN) return;
    ++m_nZoomState;
    // Larger zoom steps show one page; m_nZoomOutPages still holds the zoomed-out count.
    m_nPages = 1;
    UpdateToolBar();
    Relayout();
}

void CXTPPreviewView::OnZoomOut() {
    if (m_nZoomState <= ZOOM_OUT) return;
    --m_nZoomState;
    if (m_nZoomState == ZOOM_OUT) m_nPages = m_nZoomOutPages;
    UpdateToolBar();
    Relayout();
}

void CXTPPreviewView::OnUpdateNumPage() {
    if (!m_pPageButton) return;
    // The button offers the other mode; it has nothing to offer for a one-page document or while
    // zoomed in.
    const int shown = m_nZoomState == ZOOM_OUT ? m_nPages : m_nZoomOutPages;
    m_pPageButton->setText(shown == 1 ? QStringLiteral("&Zwei Seiten") : QStringLiteral("&Eine Seite"));
    // Two pages need at least two pages in the document.
    m_pPageButton->setEnabled(m_nZoomState == ZOOM_OUT && m_previewInfo.GetMaxPage() > 1);
    UpdatePageButton();
}

void CXTPPreviewView::UpdatePageButton() {
    if (!m_pPageButton) return;
    const int shown = m_nZoomState == ZOOM_OUT ? m_nPages : m_nZoomOutPages;
    // The image offers the other mode: one page shown wants the two-pages image.
    const int wanted = shown == 1 ? ID_PREVIEW_TWO_PAGES_IMAGE : ID_PREVIEW_ONE_PAGE_IMAGE;
    // An unchanged image is not reloaded.
    if (wanted == m_nPageButtonImage) return;
    m_nPageButtonImage = wanted;
    m_pPageButton->setIcon(QIcon::fromTheme(
        wanted == ID_PREVIEW_TWO_PAGES_IMAGE ? QStringLiteral("view-dual") : QStringLiteral("view-paged"),
        style()->standardIcon(wanted == ID_PREVIEW_TWO_PAGES_IMAGE ? QStyle::SP_FileDialogListView
                                                                   : QStyle::SP_FileDialogDetailedView)));
}

void CXTPPreviewView::UpdateToolBar() {
    const int maxPage = m_previewInfo.GetMaxPage();
    if (QAction* a = GetToolBarAction(AFX_ID_PREVIEW_PREV))
        a->setEnabled(m_nCurrentPage > m_previewInfo.GetMinPage());
    if (QAction* a = GetToolBarAction(AFX_ID_PREVIEW_NEXT))
        a->setEnabled(m_nCurrentPage + m_nPages - 1 < maxPage);
    if (QAction* a = GetToolBarAction(AFX_ID_PREVIEW_ZOOMIN)) a->setEnabled(m_nZoomState < ZOOM_IN);
    if (QAction* a = GetToolBarAction(AFX_ID_PREVIEW_ZOOMOUT)) a->setEnabled(m_nZoomState > ZOOM_OUT);
    OnUpdateNumPage();
}

QSize CXTPPreviewView::PageSizeFor(const QSize& area) const {
    // These sizes stay when there is no engine window to ask.
    int w = 11906, h = 16838;
    if (m_pPrintView && m_pPrintView->GetEngineWindow())
        TerGetPaperSize(m_pPrintView->GetEngineWindow(), m_nCurrentPage - 1, &w, &h, nullptr);
    const double pageW = w / 15.0, pageH = h / 15.0; // layout pixels
    double scale = kZoomScales[m_nZoomState];
    if (m_nZoomState == ZOOM_OUT) {
        // Width per page after the gaps at both ends and between pages: 1000 pixels for two pages
        // give (1000 - 48) / 2 = 476.
        const double availW = (area.width() - kGap * (m_nPages + 1)) / double(m_nPages);
        const double availH = area.height() - 2.0 * kGap;
        // The smaller ratio makes the whole page fit; 0.05 keeps it from shrinking further in a
        // tiny window.
        scale = std::max(0.05, std::min(availW / pageW, availH / pageH));
    }
    return QSize(std::max(1, qRound(pageW * scale)), std::max(1, qRound(pageH * scale)));
}

void CXTPPreviewView::Relayout() {
    if (!m_pScroll) return;
    if (m_nZoomState == ZOOM_OUT) {
        m_pScroll->setWidgetResizable(true);
    } else {
        const QSize page = PageSizeFor(m_pScroll->viewport()->size());
        m_pScroll->setWidgetResizable(false);
        // The canvas is at least the viewport, so a small page still sits centred and the dark
        // workspace fills the rest.
        m_pCanvas->resize(std::max(page.width() + 2 * kGap, m_pScroll->viewport()->width()),
                          std::max(page.height() + 2 * kGap, m_pScroll->viewport()->height()));
    }
    m_pCanvas->update();
}

void CXTPPreviewView::DrawPages(QPainter& painter, const QSize& size) {
    painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Dark));
    if (!m_pPrintView) return;
    // Zoomed out the canvas is as large as the viewport; zoomed in the scale is fixed and the area
    // does not change it.
    const QSize page = PageSizeFor(m_nZoomState == ZOOM_OUT ? size : m_pScroll->viewport()->size());
    const int total = m_nPages * page.width() + (m_nPages - 1) * kGap;
    // Centred, but never closer than kGap to the edge: a 1000 pixel canvas with two 400 pixel
    // pages starts at (1000 - 816) / 2 = 92.
    int x = std::max(kGap, (size.width() - total) / 2);
    const int y = std::max(kGap, (size.height() - page.height()) / 2);
    const int maxBefore = m_previewInfo.GetMaxPage();
    for (int i = 0; i < m_nPages; ++i) {
        const int nPage = m_nCurrentPage + i;
        // On the last page the second slot of a two-page view stays empty.
        if (nPage > m_previewInfo.GetMaxPage()) break;
        const QRect r(QPoint(x, y), page);
        painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 90));
        painter.fillRect(r, Qt::white);
        // The shared info is overwritten for each page; after the loop it holds the last page
        // drawn.
        m_previewInfo.m_nCurPage = nPage;
        m_previewInfo.m_rectDraw = r;
        m_pPrintView->OnPrepareDC(&painter, &m_previewInfo);
        m_pPrintView->OnPrint(&painter, &m_previewInfo);
        // A pen of width 0 draws one device pixel whatever the painter's transform.
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        x += page.width() + kGap;
    }
    // The page count changed while the pages were drawn: the buttons follow it.
    if (m_previewInfo.GetMaxPage() != maxBefore) {
        // Printing may have shortened the document, so the current page is pulled back inside the
        // new range.
        m_nCurrentPage = std::clamp(m_nCurrentPage, m_previewInfo.GetMinPage(),
                                    std::max(m_previewInfo.GetMinPage(), m_previewInfo.GetMaxPage()));
        UpdateToolBar();
    }
}

// The view takes strong focus itself, so these keys reach it without a toolbar button being
// focused.
void CXTPPreviewView::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        OnPreviewClose();
        return;
    case Qt::Key_PageDown:
        OnNextPage();
        return;
    case Qt::Key_PageUp:
        OnPrevPage();
        return;
    default:
        CView::keyPressEvent(e);
    }
}
