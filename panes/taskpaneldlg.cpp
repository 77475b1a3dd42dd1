/*
 * Shared base of the dialogs hosted in the task panel: each paint fills the background with the
 * colour of the group body in m_pPanelItem, which the panel sets. Until that pointer is set,
 * nothing is painted. GetEditorView finds the editor view through the assistant frame.
 */
#include "taskpaneldlg.h"

#include "assistanthooks.h"
#include "enginehost/terview.h"

#include <QPainter>
#include <QPalette>

CTaskPanelDlg::CTaskPanelDlg(QWidget* parent) : QWidget(parent) {}

CTaskPanelDlg::~CTaskPanelDlg() = default;

void CTaskPanelDlg::UpdateBackgroundBrush() {
    if (!m_pPanelItem) return;
    const QColor color = m_pPanelItem->palette().color(QPalette::Window);
    if (m_bHasBrush && color == m_crBackground) return;
    m_crBackground = color;
    m_bHasBrush = true;
}

CTerView* CTaskPanelDlg::GetEditorView() {
    IAssistantFrame* pFrame = GetAssistantFrame();
    return pFrame ? dynamic_cast<CTerView*>(pFrame->GetEditorView()) : nullptr;
}

void CTaskPanelDlg::paintEvent(QPaintEvent*) {
    // Labels and check boxes draw no background of their own: they stand on this colour.
    UpdateBackgroundBrush();
    if (!m_bHasBrush) return;
    QPainter p(this);
    p.fillRect(rect(), m_crBackground);
}

void CTaskPanelDlg::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The whole area is repainted on each resize, so the background fill also covers the new size.
    update();
}
