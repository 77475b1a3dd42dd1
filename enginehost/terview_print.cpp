// Page setup, printing and print preview of the engine host view.
#include "terview.h"

#include "appprinter.h"
#include "engine/terapi.h"
#include "pagesetupdialog.h"
#include "platform/commandtable.h"
#include "platform/framewnd.h"
#include "platform/profile.h"
#include "platform/runners.h"
#include "platform/stringtable.h"
#include "platform/winapp.h"
#include "previewframe.h"
#include "printinfo.h"
#include "printpreviewstate.h"
#include "xtppreviewview.h"

#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

const QString kPageSetup = QStringLiteral("PageSetup");
constexpr int ID_FILE_PAGE_SETUP = 32800;
constexpr int ID_PRINT = 53643;
constexpr int ID_PRINT_PREVIEW = 53717;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_IDLE_PROMPT = 57345;

// A list of four integers as the profile stores it: "%ld," for each but the last, "%ld" for the last.
bool ParseFour(const QString& text, int values[4]) {
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    int out[4];
    for (int i = 0; i < 4; ++i) {
        long v = 0;
        if (std::sscanf(p, i < 3 ? "%ld," : "%ld", &v) != 1) return false;
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out[i] = static_cast<int>(v);
        if (i < 3) {
            const char* comma = std::strchr(p, ',');
            if (!comma) return false;
            p = comma + 1;
        }
    }
    std::copy(out, out + 4, values);
    return true;
}

// The printer's sheet for a page of the engine: its paper and orientation, no margins (the page
// brings its own).
void SetPrinterPage(QPrinter& printer, TerEditor* h, int pageIndex) {
    int w = 0, ht = 0, code = 0;
    if (!TerGetPaperSize(h, pageIndex, &w, &ht, &code)) return;
    const bool landscape = TerGetPageOrientation(h, pageIndex) == 2;
    QPageSize size;
    if (code > 0 && QPageSize::id(code) != QPageSize::Custom)
        size = QPageSize(QPageSize::id(code));
    else
        size = QPageSize(QSizeF(std::min(w, ht) / 20.0, std::max(w, ht) / 20.0), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    printer.setPageLayout(
        QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

} // namespace

int CTerView::MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const long long a = std::llabs(product), d = std::llabs(static_cast<long long>(denominator));
    const long long q = (a + d / 2) / d;
    const long long r = negative ? -q : q;
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max()) return -1;
    return static_cast<int>(r);
}

int CTerView::RoundMargin(int value) {
    const int r = value % 10; // the sign of value
    int out = value - r;
    if (r >= 5) out += 10;
    if (r <= -5) out -= 10;
    return out;
}

void CTerView::ReadPageSettings() {
    int v[4];
    if (ParseFour(Profile::getString(kPageSetup, QStringLiteral("Margin")), v))
        m_rcMargins = {v[0], v[1], v[2], v[3]};
    else
        m_rcMargins = MarginRect();
    m_nOrientation = Profile::getInt(kPageSetup, QStringLiteral("Orientation"), 1);
    m_nPaperSize = Profile::getInt(kPageSetup, QStringLiteral("PaperSize"), 9);
}

void CTerView::SetDefaultPage() {
    if (!m_hWnd) return;
    TerSetDefaultPage(m_hWnd, m_rcMargins.left, m_rcMargins.right, m_rcMargins.top, m_rcMargins.bottom,
                      m_nOrientation, m_nPaperSize);
}

void CTerView::ApplyPageSettings() {
    if (!m_hWnd) return;
    // Stored margins that leave no room for text on the page give way to the default page.
    if (!TerSetPageMargins(m_hWnd, m_rcMargins.left, m_rcMargins.right, m_rcMargins.top, m_rcMargins.bottom,
                           false)) {
        m_rcMargins = MarginRect();
        TerSetPageMargins(m_hWnd, m_rcMargins.left, m_rcMargins.right, m_rcMargins.top, m_rcMargins.bottom,
                          false);
    }
    SetDefaultPage();
    TerSetOrientation(m_hWnd, m_nOrientation, false);
    TerSetPaperSize(m_hWnd, TER_SECTION_ALL, m_nPaperSize, 0, 0, true);
}

void CTerView::RegisterPrintCommands() {
    CommandTable* t = GetCommandTable();
    if (!t) return;
    const auto route = CommandRoute::View;
    t->setHandler(ID_FILE_PAGE_SETUP, this, route, [this] { OnFilePageSetup(); });
    t->setUpdateHandler(ID_FILE_PAGE_SETUP, this, route,
                        [this](CCmdUI* ui) { ui->Enable(m_hWnd && !TerIsPrintMode(m_hWnd)); });
    // The state of the print and preview ids is the engine's; the update handlers of the engine's
    // own ids live with the other engine commands.
    // While the keyboard is in another view that prints itself (the correction list), the
    // print commands print that view, as they would print the active view.
    auto print = [this](bool bDirect) {
        for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
            if (w->metaObject()->indexOfMethod("OnFilePrint(bool)") < 0) continue;
            bool bPrinted = false;
            QMetaObject::invokeMethod(w, "OnFilePrint", Qt::DirectConnection, Q_RETURN_ARG(bool, bPrinted),
                                      Q_ARG(bool, bDirect));
            return;
        }
        OnFilePrint(bDirect);
    };
    t->setHandler(ID_PRINT, this, route, [print] { print(false); });
    t->setHandler(ID_FILE_PRINT, this, route, [print] { print(false); });
    t->setHandler(ID_FILE_PRINT_DIRECT, this, route, [print] { print(true); });
    t->setHandler(ID_PRINT_PREVIEW, this, route, [this] { OnFilePrintPreview(); });
    t->setHandler(ID_FILE_PRINT_PREVIEW, this, route, [this] { OnFilePrintPreview(); });
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT})
        t->setUpdateHandler(id, this, route,
                            [this](CCmdUI* ui) { ui->Enable(IsCommandEnabled(TER_CMD_PRINT)); });
    t->setUpdateHandler(ID_FILE_PRINT_PREVIEW, this, route,
                        [this](CCmdUI* ui) { ui->Enable(IsCommandEnabled(TER_CMD_PRINT_PREVIEW)); });
}

void CTerView::OnFilePageSetup() {
    TerEditor* h = m_hWnd;
    if (!h) return;
    CPageSetupDialog dlg(this);
    TerSetSwitch(h, 0);
    TerStateRecord state;
    TerGetState(h, state);
    const int page = state[TER_STATE_CURRENT_PAGE];
    int left = 0, right = 0, top = 0, bottom = 0;
    TerGetPageMargins(h, TER_SECTION_ALL, &left, &right, &top, &bottom, nullptr, nullptr);
    dlg.SetMargins({RoundMargin(TwipsToHundredthsMm(left)), RoundMargin(TwipsToHundredthsMm(top)),
                    RoundMargin(TwipsToHundredthsMm(right)), RoundMargin(TwipsToHundredthsMm(bottom))});
    // The printer setup takes the page's orientation and paper; they stay when the dialog is
    // cancelled.
    QPrinter& printer = GetAppPrinter();
    const int orientation = TerGetPageOrientation(h, page);
    int paper = 0;
    TerGetPaperSize(h, page, nullptr, nullptr, &paper);
    printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (paper > 0 && QPageSize::id(paper) != QPageSize::Custom)
        printer.setPageSize(QPageSize(QPageSize::id(paper)));
    dlg.SetOrientation(orientation);
    dlg.SetPaperSize(paper);
    if (RunModalDialog(&dlg) != QDialog::Accepted) return;

    const CPageSetupDialog::Margins m = dlg.GetMargins();
    const MarginRect twips = {
        HundredthsMmToTwips(RoundMargin(m.left)), HundredthsMmToTwips(RoundMargin(m.top)),
        HundredthsMmToTwips(RoundMargin(m.right)), HundredthsMmToTwips(RoundMargin(m.bottom))};
    const int newOrientation = dlg.GetOrientation();
    const int newPaper = dlg.GetPaperSize();
    // The engine takes the page only as a whole; a page it refuses leaves everything as it was.
    int oldW = 0, oldH = 0;
    TerGetPaperSize(h, page, &oldW, &oldH, nullptr);
    const bool ok = TerSetPageMargins(h, twips.left, twips.right, twips.top, twips.bottom, true) &&
                    TerSetOrientation(h, newOrientation, true) &&
                    TerSetPaperSize(h, TER_SECTION_ALL, newPaper, 0, 0, true);
    if (!ok) {
        TerSetPaperSize(h, TER_SECTION_ALL, paper, paper == 0 ? oldW : 0, paper == 0 ? oldH : 0, false);
        TerSetOrientation(h, orientation, false);
        TerSetPageMargins(h, left, right, top, bottom, true);
        AfxMessageBox(
            QStringLiteral("Mit diesen R\u00e4ndern bleibt auf dem Papier kein Platz f\u00fcr den Text. "
                           "Die Seite bleibt, wie sie war."),
            MB_OK, MB_ICONWARNING, this);
        return;
    }
    Profile::writeString(
        kPageSetup, QStringLiteral("Margin"),
        QStringLiteral("%1,%2,%3,%4").arg(twips.left).arg(twips.top).arg(twips.right).arg(twips.bottom));
    m_rcMargins = twips;
    Profile::writeInt(kPageSetup, QStringLiteral("Orientation"), newOrientation);
    Profile::writeInt(kPageSetup, QStringLiteral("PaperSize"), newPaper);
    m_nOrientation = newOrientation;
    m_nPaperSize = newPaper;
    SetDefaultPage();
    // The dialog's choice becomes the printer setup.
    printer.setPageOrientation(newOrientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (newPaper > 0 && QPageSize::id(newPaper) != QPageSize::Custom)
        printer.setPageSize(QPageSize(QPageSize::id(newPaper)));
}

// ---- Printing ----------------------------------------------------------------------------------

bool CTerView::OnPreparePrinting(CPrintInfo* pInfo) {
    TerStateRecord state;
    if (m_hWnd && TerGetState(m_hWnd, state)) {
        pInfo->SetMaxPage(state[TER_STATE_PAGE_COUNT] & 0xFFFF);
        pInfo->m_nCurPage = state[TER_STATE_CURRENT_PAGE];
    }
    // The engine lays the pages out independently of the device, so there is no printer to hand
    // to it: each page's sheet is set on the printer as it is printed (OnPrepareDC).
    return DoPreparePrinting(pInfo);
}

bool CTerView::DoPreparePrinting(CPrintInfo* pInfo) {
    if (pInfo->m_bPreview || pInfo->m_bDirect) return true;
    QPrinter& printer = GetAppPrinter();
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Drucken"));
    dlg.setMinMax(pInfo->GetMinPage(), pInfo->GetMaxPage());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    if (RunModalDialog(&dlg) != QDialog::Accepted) return false;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        pInfo->SetPageRange(printer.fromPage(), printer.toPage());
        break;
    case QPrinter::CurrentPage:
        pInfo->SetPageRange(pInfo->m_nCurPage, pInfo->m_nCurPage);
        break;
    default:
        pInfo->SetAllPages();
        break;
    }
    return true;
}

void CTerView::OnBeginPrinting(QPainter*, CPrintInfo*) {
    if (m_hWnd) TerSetPrintMode(m_hWnd, 1);
}

void CTerView::OnEndPrinting(QPainter*, CPrintInfo*) {
    if (m_hWnd) TerSetPrintMode(m_hWnd, 0);
}

void CTerView::OnPrepareDC(QPainter*, CPrintInfo* pInfo) {
    // Every page prints on a sheet of its own orientation and paper.
    if (m_hWnd && pInfo && pInfo->m_pPrinter)
        SetPrinterPage(*pInfo->m_pPrinter, m_hWnd, pInfo->m_nCurPage - 1);
}

void CTerView::OnPrint(QPainter* pDC, CPrintInfo* pInfo) {
    if (!m_hWnd || !pInfo) return;
    TerPrintPage(m_hWnd, pDC, pInfo->m_rectDraw, pInfo->m_nCurPage - 1, pInfo->m_bPreview ? 0 : 1);
    // The loop follows a page count that changed while printing.
    TerStateRecord state;
    if (TerGetState(m_hWnd, state)) pInfo->SetMaxPage(state[TER_STATE_PAGE_COUNT]);
}

void CTerView::OnFilePrint(bool bDirect) {
    // One job at a time: while a preview shows, its own print button prints.
    if (!m_hWnd || TerIsPrintMode(m_hWnd)) return;
    CPrintInfo info;
    info.m_bDirect = bDirect;
    if (!OnPreparePrinting(&info)) return;
    QPrinter& printer = GetAppPrinter();
    info.m_pPrinter = &printer;
    printer.setFullPage(true);
    printer.setDocName(windowTitle());
    const int first = info.GetFromPage();
    // The first sheet is set before the job starts; the others as they come.
    SetPrinterPage(printer, m_hWnd, first - 1);
    QPainter dc;
    if (first > info.GetToPage() || !dc.begin(&printer)) {
        AfxMessageBox(QStringLiteral("Der Druckauftrag konnte nicht gestartet werden."), MB_OK, MB_ICONERROR,
                      this);
        return;
    }
    OnBeginPrinting(&dc, &info);
    bool failed = false;
    for (info.m_nCurPage = first; info.m_nCurPage <= info.GetToPage(); ++info.m_nCurPage) {
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting) break;
        if (info.m_nCurPage != first && !printer.newPage()) {
            failed = true;
            break;
        }
        info.m_rectDraw = printer.pageLayout().fullRectPixels(printer.resolution());
        OnPrint(&dc, &info);
    }
    OnEndPrinting(&dc, &info);
    if (!dc.end() || failed)
        AfxMessageBox(
            QStringLiteral("Beim Drucken ist ein Fehler aufgetreten; der Ausdruck ist unvollst\u00e4ndig."),
            MB_OK, MB_ICONERROR, this);
}

// ---- Print preview -----------------------------------------------------------------------------

void CTerView::OnFilePrintPreview() {
    if (!m_hWnd || TerIsPrintMode(m_hWnd)) return;
    if (!DoPrintPreview(new CXTPPreviewView, new CPrintPreviewState))
        AfxMessageBox(QStringLiteral("Befehl fehlgeschlagen."), MB_OK, MB_ICONNONE, this);
}

bool CTerView::DoPrintPreview(CXTPPreviewView* pView, CPrintPreviewState* pState) {
    std::unique_ptr<CPrintPreviewState> state(pState);
    CFrameWnd* frame = AfxGetMainWnd();
    if (!frame || !pView || pView->OnCreate() != 0) {
        delete pView;
        return false;
    }
    state->pViewActiveOld = frame->GetActiveView();
    state->pCentralOld = frame->centralWidget();
    if (auto* pf = dynamic_cast<IPreviewFrame*>(frame)) pf->OnSetPreviewMode(true, state.get());
    // The editor stays the frame's child, hidden, while the preview has its place.
    if (QWidget* old = frame->takeCentralWidget()) {
        old->setParent(frame);
        old->hide();
    }
    frame->setCentralWidget(pView);
    if (!pView->SetPrintView(this, std::move(state))) {
        pView->OnPreviewClose();
        return true;
    }
    frame->SetActiveView(pView);
    pView->UpdateToolBar();
    pView->setFocus();
    return true;
}

void CTerView::OnEndPrintPreview(QPainter* pDC, CPrintInfo* pInfo, QPoint, CXTPPreviewView* pView) {
    if (!pView) return;
    if (CTerView* printView = pView->GetPrintView()) printView->OnEndPrinting(pDC, pInfo);
    CPrintPreviewState* state = pView->GetPreviewState();
    CFrameWnd* frame = AfxGetMainWnd();
    auto* pf = dynamic_cast<IPreviewFrame*>(frame);
    if (frame) {
        // The editor takes its place back first, so that the bars and panes return around it as
        // they were.
        if (frame->centralWidget() == pView) frame->takeCentralWidget();
        QWidget* central = state && state->pCentralOld ? state->pCentralOld.data() : this;
        frame->setCentralWidget(central);
        central->show();
        if (pf && state) pf->OnSetPreviewMode(false, state);
        CView* active = state && state->pViewActiveOld ? state->pViewActiveOld.data() : this;
        frame->SetActiveView(active);
    }
    pView->hide();
    pView->deleteLater();
    setFocus();
    if (pf) pf->SetMessageText(LoadStringResource(ID_IDLE_PROMPT));
    if (CommandTable* t = GetCommandTable()) t->scheduleIdleUpdate();
}
