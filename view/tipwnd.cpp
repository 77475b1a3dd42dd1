#include "tipwnd.h"

#include <QColor>
#include <QFontMetrics>
#include <QMetaObject>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace {

// The white band around the yellow area: above, below and to the right, none to the left, so
// that the text starts exactly where the typed word ends.
constexpr int kBand = 3;

// A hot area gets the same look as a hot entry of a popup menu.
void DrawHighlight(QPainter& dc, const QRect& rc, const QPalette& palette) {
    if (rc.isEmpty()) return;
    QColor fill = palette.color(QPalette::Highlight);
    dc.setPen(fill);
    fill.setAlpha(0x50);
    dc.setBrush(fill);
    dc.drawRect(rc.adjusted(0, 0, -1, -1));
    dc.setBrush(Qt::NoBrush);
}

// A small filled triangle pointing down, centred in the square; drawn row by row so that it
// stays sharp and symmetric in a square of odd width.
void DrawDropDownGlyph(QPainter& dc, const QRect& rc, const QColor& color) {
    if (rc.isEmpty()) return;
    dc.save();
    dc.setClipRect(rc);
    const int cx = rc.left() + rc.width() / 2;
    const int cy = rc.top() + rc.height() / 2;
    for (int i = 0; i < 3; ++i)
        dc.fillRect(cx - 2 + i, cy - 1 + i, 5 - 2 * i, 1, color);
    dc.restore();
}

} // namespace

CTipWnd::CTipWnd(ITipOwner* pOwner)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      m_pOwnerView(pOwner) {
    // The tip's own font until the view hands over the caret's font.
    m_logFont.setFamily(QStringLiteral("Arial"));
    m_logFont.setPixelSize(10);
    m_logFont.setWeight(QFont::Normal);
    m_logFont.setStyleStrategy(QFont::PreferOutline);

    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel is painted; nothing to erase first
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // Created hidden with an empty rectangle.
    resize(0, 0);
}

CTipWnd::~CTipWnd() = default;

bool CTipWnd::Create() {
    (void)winId();
    return internalWinId() != 0;
}

void CTipWnd::SetWindowText(const QString& strText) {
    if (strText == m_strText) return;
    m_strText = strText;
    update();
}

void CTipWnd::ShowAt(int x, int y, int caretHeight, int baseline) {
    m_nBaseline = baseline;
    m_bHotArrow = false;
    m_bHotText = false;
    caretHeight = std::max(caretHeight, 0);

    QRect rc(0, 0, 0, 0);
    if (!m_strText.isEmpty()) {
        const int nTextWidth = QFontMetrics(m_logFont, this).horizontalAdvance(m_strText);
        int nWidth = nTextWidth + 4;
        if (m_bHasArrow) nWidth += caretHeight;
        rc = QRect(0, -kBand, nWidth, caretHeight + 2 * kBand);
    }
    rc.translate(x + 1, y);
    m_rcWindow = rc;

    if (rc.isEmpty()) {
        // A window of no size cannot go on screen; the tip still counts as shown.
        hide();
        m_bShownEmpty = true;
        return;
    }
    const bool bWasVisible = isVisible();
    setGeometry(rc);
    show();
    // A newly shown window goes on top by itself; a shown one is brought back there.
    if (bWasVisible) raise();
    update();
}

bool CTipWnd::IsWindowVisible() const {
    return isVisible() || m_bShownEmpty;
}

bool CTipWnd::IsShownWithText() const {
    return isVisible() && !m_strText.isEmpty();
}

void CTipWnd::MoveBy(int dx, int dy) {
    if (!IsWindowVisible()) return;
    m_rcWindow.translate(dx, dy);
    if (isVisible()) move(m_rcWindow.topLeft());
}

void CTipWnd::setVisible(bool visible) {
    if (!visible) m_bShownEmpty = false;
    QWidget::setVisible(visible);
}

QRect CTipWnd::InnerRect() const {
    const int w = m_rcWindow.width();
    const int h = m_rcWindow.height();
    return QRect(QPoint(0, kBand), QPoint(w - kBand - 1, h - kBand - 1));
}

QRect CTipWnd::ArrowRect() const {
    if (!m_bHasArrow || m_rcWindow.isEmpty()) return QRect();
    // Right and bottom exclusive, as the square is defined.
    const int right = m_rcWindow.width() - kBand;
    const int top = kBand;
    const int bottom = m_rcWindow.height() - kBand;
    int left = right - (bottom - top);
    // An odd width puts the arrow's tip on a pixel of its own, in the middle.
    if ((right - left) % 2 == 0) ++left;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect CTipWnd::TextRect() const {
    QRect rc = InnerRect();
    if (m_bHasArrow && !m_rcWindow.isEmpty()) rc.setRight(ArrowRect().left() - 1);
    return rc;
}

int CTipWnd::OnRearmArrow() {
    m_bArrowSuppressed = false;
    return 0;
}

void CTipWnd::PostRearmArrow() {
    QMetaObject::invokeMethod(this, &CTipWnd::OnRearmArrow, Qt::QueuedConnection);
}

void CTipWnd::paintEvent(QPaintEvent* e) {
    (void)e;
    QPainter dc(this);
    dc.fillRect(rect(), QColor(255, 255, 255));
    const QRect rcInner = InnerRect();
    dc.fillRect(rcInner, QColor(255, 255, 0));

    if (m_bHasArrow) {
        const QRect rcArrow = ArrowRect();
        if (m_bHotArrow) DrawHighlight(dc, rcArrow, palette());
        DrawDropDownGlyph(dc, rcArrow, palette().color(QPalette::ButtonText));
    }
    if (m_bHotText) DrawHighlight(dc, TextRect(), palette());

    if (!m_strText.isEmpty()) {
        dc.setClipRect(rcInner);
        dc.setFont(m_logFont);
        dc.setPen(QColor(0, 0, 0));
        // The baseline of the caret line, so that the rest of the word continues the typed part.
        dc.drawText(QPoint(0, kBand + m_nBaseline), m_strText);
    }
}

void CTipWnd::mouseMoveEvent(QMouseEvent* e) {
    OnMouseMove(e->position().toPoint());
    QWidget::mouseMoveEvent(e);
}

void CTipWnd::leaveEvent(QEvent* e) {
    OnMouseLeave();
    QWidget::leaveEvent(e);
}

void CTipWnd::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        OnLButtonDown(e->position().toPoint());
        e->accept();
        return;
    }
    // A right click only puts the tip away.
    if (e->button() == Qt::RightButton) hide();
    QWidget::mousePressEvent(e);
}

void CTipWnd::moveEvent(QMoveEvent* e) {
    // Whoever moves the window, the tip's rectangle goes with it.
    if (isVisible()) m_rcWindow.moveTopLeft(e->pos());
    QWidget::moveEvent(e);
}

void CTipWnd::OnMouseMove(const QPoint& point) {
    if (m_bHasArrow) {
        const QRect rcArrow = ArrowRect();
        const bool bHot = rcArrow.contains(point);
        if (bHot != m_bHotArrow) {
            m_bHotArrow = bHot;
            update(rcArrow);
        }
    }
    const QRect rcText = TextRect();
    const bool bHot = rcText.contains(point);
    if (bHot != m_bHotText) {
        m_bHotText = bHot;
        update(rcText);
    }
    // The toolkit reports the leaving by itself; the flag only says that it is expected.
    if (!m_bTracking && rect().contains(point)) m_bTracking = true;
}

void CTipWnd::OnMouseLeave() {
    OnMouseMove(QPoint(-1, -1));
    m_bTracking = false;
}

void CTipWnd::OnLButtonDown(const QPoint& point) {
    if (m_bHasArrow && ArrowRect().contains(point)) {
        // While the list opens or closes, the arrow does nothing.
        if (!m_bArrowSuppressed && m_pOwnerView) m_pOwnerView->ShowCompletionList();
        return;
    }
    hide();
    if (m_pOwnerView) m_pOwnerView->AcceptCompletion();
}
