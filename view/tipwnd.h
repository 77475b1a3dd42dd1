// The completion tip: a small yellow window right after the caret that shows, in the caret's own
// font, the rest of the word the assistant proposes, lined up with the text line so that it reads
// as the continuation of what was typed. When more candidates exist, a square with a drop-down
// arrow at its right end opens the completion list; a click on the text accepts the proposal.
// The tip never takes the focus: keys keep going to the editor.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

class QEvent;
class QMouseEvent;
class QMoveEvent;
class QPaintEvent;

// What the tip asks of the view that owns it; the editor view implements it.
class ITipOwner {
public:
    virtual ~ITipOwner() = default;
    virtual bool ShowCompletionList() = 0;
    virtual void AcceptCompletion() = 0;
};

class CTipWnd : public QWidget {
    Q_OBJECT
public:
    explicit CTipWnd(ITipOwner* pOwner = nullptr);
    ~CTipWnd() override;

    // Makes the hidden window, ready for ShowAt.
    bool Create();

    // The rest of the proposed word; an empty text makes ShowAt show a tip of no size.
    void SetWindowText(const QString& strText);
    QString GetWindowText() const { return m_strText; }

    // Sizes the tip to its text and shows it at the caret (screen point x, y of the caret line's
    // top), topmost and without activating it. baseline: caret line top to baseline, in pixels.
    void ShowAt(int x, int y, int caretHeight, int baseline);

    // Shown by ShowAt and not hidden since, also when the text is empty and the tip has no size
    // (such a tip has no window on screen, yet it counts as shown).
    bool IsWindowVisible() const;
    // Shown and with a text to read: what the user sees as a tip.
    bool IsShownWithText() const;
    // The tip's screen rectangle; for a tip without text an empty rectangle at the caret.
    QRect WindowRect() const { return m_rcWindow; }
    // Moves a shown tip, also one without size, keeping its size.
    void MoveBy(int dx, int dy);

    // Client rectangles of the current size: the yellow area, the arrow square (empty without the
    // arrow) and the text's hot area.
    QRect InnerRect() const;
    QRect ArrowRect() const;
    QRect TextRect() const;

    void setVisible(bool visible) override;

    QFont m_logFont;
    int m_nBaseline = 0;
    bool m_bHasArrow = false;
    bool m_bHotArrow = false;
    bool m_bHotText = false;
    bool m_bTracking = false;
    ITipOwner* m_pOwnerView = nullptr;
    bool m_bArrowSuppressed = false;

public slots:
    // The completion list posts this once it has closed, so that the click that closed the list
    // cannot reopen it at once.
    int OnRearmArrow();

public:
    // Posts OnRearmArrow to the tip's queue.
    void PostRearmArrow();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void OnMouseMove(const QPoint& point);
    void OnMouseLeave();
    void OnLButtonDown(const QPoint& point);

    QString m_strText;
    QRect m_rcWindow;
    bool m_bShownEmpty = false;
};
