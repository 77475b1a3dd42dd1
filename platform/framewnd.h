// The frame window of the single-document template: its client is the first view, made
// from the creation context; closing asks the document first. Private messages posted to
// the frame reach the handler registered for them.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <map>

class CDocument;
class CView;

struct CCreateContext {
    CDocument* m_pCurrentDoc = nullptr;
    std::function<CView*(QWidget* parent)> m_pNewViewClass; // makes the client view
};

class CFrameWnd : public QMainWindow {
    Q_OBJECT
public:
    using MessageHandler = std::function<std::intptr_t(std::uintptr_t wParam, std::intptr_t lParam)>;

    explicit CFrameWnd(QWidget* parent = nullptr);
    ~CFrameWnd() override;

    // Creates the frame's contents (hidden): OnCreate, which makes the client through
    // OnCreateClient. False when OnCreate reports failure.
    bool LoadFrame(int nIDResource, CCreateContext* pContext);

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* pView) { m_pActiveView = pView; }
    CDocument* GetActiveDocument() const;

    // Shows the frame with a show command (SW_*); -1 shows it normally unless visible.
    virtual void ActivateFrame(int nCmdShow = -1);
    // Destroys the frame now, without asking anything.
    void DestroyWindow();
    bool IsDestroying() const { return m_bDestroying; }

    void SetMessageHandler(int message, MessageHandler handler);
    // Sends a private message synchronously; 0 when nobody handles it.
    std::intptr_t SendPrivateMessage(int message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    virtual void OnUpdateFrameTitle();

protected:
    virtual int OnCreate(CCreateContext* pContext);
    virtual bool OnCreateClient(CCreateContext* pContext);
    // Asks the document whether it may close; then destroys the frame.
    virtual void OnClose();

    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    CView* m_pActiveView = nullptr;
    bool m_bDestroying = false;
    bool m_bInCloseEvent = false;
    std::map<int, MessageHandler> m_handlers;
};

// Show commands of a window.
enum ShowCommand {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
};

// Applies a show command to a top-level window.
void ShowWindowCommand(QWidget* window, int nCmdShow);
