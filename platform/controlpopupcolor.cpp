/*
 * Draws the normal split tool button, then paints the current colour as a 4-pixel bar along the
 * bottom of the button's face, outside the arrow part.
 */
#include "controlpopupcolor.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

CXTPControlPopupColor::CXTPControlPopupColor(int nID, QWidget* parent) : QToolButton(parent), m_nID(nID) {
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// Repaints only when the colour changes.
void CXTPControlPopupColor::SetColor(std::uint32_t color) {
    if (color == m_crColor) return;
    m_crColor = color;
    update();
}

void CXTPControlPopupColor::paintEvent(QPaintEvent* e) {
    QToolButton::paintEvent(e);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // The face rectangle comes from the style's sub-control, so the bar stays clear of the menu
    // arrow.
    const QRect face = style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButton, this);
    QPainter p(this);
    // Inset 3 pixels from each side, e.g. a 24 by 22 face at the origin gives an 18 by 4 bar
    // starting at x 3, y 16.
    const QRect bar(face.left() + 3, face.bottom() - 5, face.width() - 6, 4);
    p.fillRect(bar,
               QColor(int(m_crColor & 0xFF), int((m_crColor >> 8) & 0xFF), int((m_crColor >> 16) & 0xFF)));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(bar.adjusted(0, 0, -1, -1));
}
