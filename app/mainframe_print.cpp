// The main frame in print preview.
#include "mainframe.h"

#include "printpreviewstate.h"
#include "xtppreviewview.h"

#include <QDockWidget>
#include <QMenuBar>
#include <QToolBar>

namespace {
constexpr int kPreviewLayoutVersion = 0x7072;
}

void CMainFrame::OnSetPreviewMode(bool bPreview, CPrintPreviewState* pState) {
    if (!pState) return;
    if (bPreview) {
        pState->hiddenBars.clear();
        pState->frameLayout = saveState(kPreviewLayoutVersion);
        // The command bars first, then the panes; the status bar stays.
        std::vector<QWidget*> bars;
        if (QWidget* menu = menuWidget()) bars.push_back(menu);
        for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            bars.push_back(bar);
        for (const auto& [id, dock] : m_panes)
            bars.push_back(dock);
        for (QWidget* w : bars) {
            if (w->isHidden()) continue;
            pState->hiddenBars.emplace_back(w);
            w->hide();
        }
        return;
    }
    for (const QPointer<QWidget>& w : pState->hiddenBars)
        if (w) w->show();
    pState->hiddenBars.clear();
    // Docked panes come back where they were, tabs and sizes included.
    if (!pState->frameLayout.isEmpty()) restoreState(pState->frameLayout, kPreviewLayoutVersion);
    pState->frameLayout.clear();
}

void CMainFrame::ClosePrintPreview() {
    if (auto* preview = qobject_cast<CXTPPreviewView*>(centralWidget())) preview->OnPreviewClose();
}
