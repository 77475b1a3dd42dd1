// The main frame's side of the task panel: making it when its pane first shows, the clicks on
// its recent-file links, and what the editor view and the document hand to it.
#include "mainframe.h"

#include "commandtable.h"
#include "taskpanel.h"

#include <QDockWidget>

namespace {
constexpr int kFirstRecentFileItem = 57616;
constexpr int kLastRecentFileItem = 57631;
} // namespace

CTaskPanel* CMainFrame::GetTaskPanel() const {
    return qobject_cast<CTaskPanel*>(m_pTaskPanel);
}

void CMainFrame::CreateTaskPanel(QDockWidget* dock) {
    auto* panel = new CTaskPanel(dock);
    m_pTaskPanel = panel;
    panel->Init(m_nTheme);
    // Queued: opening the file rebuilds the links, the clicked one among them.
    connect(
        panel, &CTaskPanel::itemClicked, this, [this](int nItemId) { OnTaskPanelNotify(1, nItemId); },
        Qt::QueuedConnection);
    dock->setWidget(panel);
}

int CMainFrame::OnTaskPanelNotify(int nCode, int nItemId) {
    if (nCode == 1) {
        if (nItemId >= kFirstRecentFileItem && nItemId <= kLastRecentFileItem)
            if (CommandTable* t = GetCommandTable()) t->execute(nItemId);
        return 0;
    }
    return nCode == 2 ? 1 : 0;
}

bool CMainFrame::HasTaskPanel() const {
    return GetTaskPanel() != nullptr;
}

void CMainFrame::SetTaskPanelSearchText(const QString& strText) {
    if (CTaskPanel* panel = GetTaskPanel()) panel->SetSearchText(strText);
}

void CMainFrame::RefreshTaskPanelRecentFiles() {
    if (CTaskPanel* panel = GetTaskPanel()) panel->RefreshRecentFiles();
}
