/*
 * A main-window base that builds its client view from a creation context, turns show commands into
 * Qt calls and routes its own messages. LoadFrame leads through OnCreate to OnCreateClient, which
 * makes the view, registers it with the document and makes it the central widget. A user close
 * goes through closeEvent and OnClose to the document's save question, and only DestroyWindow lets
 * the close go through and deletes the frame. Private messages arrive as custom events and are
 * sent to handlers registered by message number.
 */
#include "framewnd.h"

#include "doctemplate.h"
#include "document.h"
#include "privatemessage.h"
#include "view.h"
#include "winapp.h"

#include <QCloseEvent>

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent) {}

CFrameWnd::~CFrameWnd() {
    CWinApp* app = AfxGetApp();
    // The application's main-window pointer is cleared so it does not outlive this frame.
    if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

bool CFrameWnd::LoadFrame(int, CCreateContext* pContext) {
    // The resource ID is unused; OnCreate returns -1 to signal failure.
    return OnCreate(pContext) != -1;
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

int CFrameWnd::OnCreate(CCreateContext* pContext) {
    return OnCreateClient(pContext) ? 0 : -1;
}

bool CFrameWnd::OnCreateClient(CCreateContext* pContext) {
    if (!pContext || !pContext->m_pNewViewClass) return false;
    CView* view = pContext->m_pNewViewClass(this);
    if (!view) return false;
    if (pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(view);
    setCentralWidget(view);
    // The first view becomes the active one, which is where GetActiveDocument looks.
    if (!m_pActiveView) m_pActiveView = view;
    return true;
}

void ShowWindowCommand(QWidget* window, int nCmdShow) {
    switch (nCmdShow) {
    case SW_HIDE:
        window->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        window->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        window->showMaximized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        window->showNormal();
        break;
    default:
        window->show();
        break;
    }
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    // -1 means there is no show command: a visible frame is left as it is, and a hidden one is
    // shown normally.
    if (nCmdShow == -1) {
        if (isVisible()) return;
        nCmdShow = SW_SHOWNORMAL;
    }
    ShowWindowCommand(this, nCmdShow);
    if (nCmdShow != SW_HIDE) {
        raise();
        activateWindow();
    }
}

void CFrameWnd::DestroyWindow() {
    if (m_bDestroying) return;
    m_bDestroying = true;
    // Delete-on-close makes the accepted close delete the frame, and its destroyed signal lets the
    // template drop the document.
    setAttribute(Qt::WA_DeleteOnClose);
    // Inside closeEvent the running close finishes the job once the event is accepted.
    if (!m_bInCloseEvent) close();
}

void CFrameWnd::SetMessageHandler(int message, MessageHandler handler) {
    m_handlers[message] = std::move(handler);
}

std::intptr_t CFrameWnd::SendPrivateMessage(int message, std::uintptr_t wParam, std::intptr_t lParam) {
    auto it = m_handlers.find(message);
    // An unregistered message returns 0.
    if (it == m_handlers.end()) return 0;
    // The handler is copied before it is called, so a handler that replaces its own entry does not
    // destroy the function that is running.
    MessageHandler h = it->second;
    return h(wParam, lParam);
}

void CFrameWnd::OnUpdateFrameTitle() {}

void CFrameWnd::OnClose() {
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->SaveModified()) return;
    DestroyWindow();
}

bool CFrameWnd::event(QEvent* e) {
    // Private messages are consumed here, and the handler's return value is dropped.
    if (e->type() == CPrivateMessageEvent::eventType()) {
        auto* m = static_cast<CPrivateMessageEvent*>(e);
        SendPrivateMessage(m->m_nMessage, m->m_wParam, m->m_lParam);
        return true;
    }
    return QMainWindow::event(e);
}

void CFrameWnd::closeEvent(QCloseEvent* e) {
    // Once destruction has begun, any close is accepted without asking again.
    if (m_bDestroying) {
        e->accept();
        return;
    }
    // The frame decides for itself whether it goes; a confirmed close destroys it.
    m_bInCloseEvent = true;
    OnClose();
    m_bInCloseEvent = false;
    if (m_bDestroying)
        e->accept();
    else
        e->ignore();
}
