/*
 * Tracks sizes in cells: the starting grid, the largest grid, the grid shown now, and the chosen
 * block counted from the top-left corner. Mouse moves become cell coordinates for PointAt, which
 * may grow the shown grid and then sets the choice; leaving clears it, a left release emits
 * executed, and each showing returns to the starting grid. Growing resizes the widget and its
 * ancestors up to the window, so an enclosing popup follows.
 */
#include "controlselector.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

CXTPControlSelector::CXTPControlSelector(int nID, QWidget* parent) : QWidget(parent), m_nID(nID) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

// Also resets the shown grid, so the new count shows even before the next showing.
void CXTPControlSelector::SetItemsCount(QSize size) {
    m_szItemsCount = size;
    m_szVisible = size;
    updateGeometry();
}

void CXTPControlSelector::SetItemsMax(QSize size) {
    m_szItemsMax = size;
}

void CXTPControlSelector::SetItemSize(QSize size) {
    m_szItemSize = size;
    updateGeometry();
}

// For example, the default 5 by 4 cells of 20 pixels with the 2-pixel border give 104 by 84
// pixels.
QSize CXTPControlSelector::sizeHint() const {
    return QSize(m_szVisible.width() * m_szItemSize.width() + 2 * kBorder,
                 m_szVisible.height() * m_szItemSize.height() + 2 * kBorder);
}

void CXTPControlSelector::Reset() {
    m_szVisible = m_szItemsCount;
    // Clearing the choice here emits no hovered.
    m_szChosen = QSize(0, 0);
    updateGeometry();
    adjustSize();
    update();
}

void CXTPControlSelector::SetChosen(QSize size) {
    // hovered fires only on a real change, so moves within one cell emit nothing.
    if (size == m_szChosen) return;
    m_szChosen = size;
    update();
    emit hovered();
}

void CXTPControlSelector::Grow(QSize size) {
    // Each side is clamped between the shown size and the maximum, so the grid never shrinks while
    // pointing; with 5x4 shown and a 10x10 maximum, pointing at column 4, row 1 asks for 6x3 and
    // gives 6x4.
    const QSize grown(std::clamp(size.width(), m_szVisible.width(), m_szItemsMax.width()),
                      std::clamp(size.height(), m_szVisible.height(), m_szItemsMax.height()));
    if (grown == m_szVisible) return;
    m_szVisible = grown;
    updateGeometry();
    // A grid inside a popup makes its popup grow with it.
    resize(sizeHint());
    // Each ancestor lays out again and fits its size, stopping after the top-level window.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->layout()) w->layout()->activate();
        w->adjustSize();
        if (w->isWindow()) break;
    }
}

void CXTPControlSelector::PointAt(int nColumn, int nRow) {
    // Any point outside the shown grid, including the -1 from the border, chooses nothing.
    if (nColumn < 0 || nRow < 0 || nColumn >= m_szVisible.width() || nRow >= m_szVisible.height()) {
        SetChosen(QSize(0, 0));
        return;
    }
    // Pointing at the last cell of a row or column offers one more.
    Grow(QSize(nColumn + 2, nRow + 2));
    // The choice holds counts, so cell (0, 0) chooses one column and one row.
    SetChosen(QSize(nColumn + 1, nRow + 1));
}

void CXTPControlSelector::Execute() {
    emit executed();
}

void CXTPControlSelector::DrawCellContent(QPainter&, const QRect&, const QColor&) {}

void CXTPControlSelector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette pal = palette();
    for (int r = 0; r < m_szVisible.height(); ++r) {
        for (int c = 0; c < m_szVisible.width(); ++c) {
            const QRect square(kBorder + c * m_szItemSize.width(), kBorder + r * m_szItemSize.height(),
                               m_szItemSize.width(), m_szItemSize.height());
            const QRect cell = square.adjusted(1, 1, -1, -1);
            // A cell is chosen when it lies inside the chosen block counted from the top-left.
            const bool chosen = c < m_szChosen.width() && r < m_szChosen.height();
            p.fillRect(cell, chosen ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
            DrawCellContent(p, cell,
                            chosen ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
            p.setPen(pal.color(QPalette::Mid));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
}

void CXTPControlSelector::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint() - QPoint(kBorder, kBorder);
    // Negative offsets map to -1 because integer division would turn -1 into 0 and choose the
    // first cell from the border; max keeps a zero cell size from dividing by zero.
    const int c = pt.x() < 0 ? -1 : pt.x() / std::max(1, m_szItemSize.width());
    const int r = pt.y() < 0 ? -1 : pt.y() / std::max(1, m_szItemSize.height());
    PointAt(c, r);
}

void CXTPControlSelector::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Execute();
}

void CXTPControlSelector::leaveEvent(QEvent* e) {
    SetChosen(QSize(0, 0));
    QWidget::leaveEvent(e);
}

void CXTPControlSelector::showEvent(QShowEvent* e) {
    Reset();
    QWidget::showEvent(e);
    // After the reset the enclosing window fits the starting grid again, so a window grown during
    // the previous showing shrinks back.
    if (QWidget* w = window(); w != this) w->adjustSize();
}
