/*
 * Paints the forty standard colours as an eight-column grid of 18-pixel cells and maps clicks back
 * to a grid index. Colours are 0x00BBGGRR numbers, packed and unpacked by the helpers with red in
 * the lowest byte. A pick marks the colour through SetColor, which repaints only on change, and
 * then emits selected even when that colour was already marked.
 */
#include "controlcolorselector.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// For example, 0x000080FF gives red 255, green 128, blue 0.
QColor toQColor(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
std::uint32_t rgb(int r, int g, int b) {
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16;
}
} // namespace

CXTPControlColorSelector::CXTPControlColorSelector(int nID, QWidget* parent) : QWidget(parent), m_nID(nID) {
    setMouseTracking(true);
}

const std::vector<std::uint32_t>& CXTPControlColorSelector::StandardColors() {
    // Built once on first call and shared by painting, hit testing and the size hint, so all three
    // agree on the count.
    static const std::vector<std::uint32_t> colors = {
        rgb(0, 0, 0),       rgb(153, 51, 0),    rgb(51, 51, 0),     rgb(0, 51, 0),      rgb(0, 51, 102),
        rgb(0, 0, 128),     rgb(51, 51, 153),   rgb(51, 51, 51),    rgb(128, 0, 0),     rgb(255, 102, 0),
        rgb(128, 128, 0),   rgb(0, 128, 0),     rgb(0, 128, 128),   rgb(0, 0, 255),     rgb(102, 102, 153),
        rgb(128, 128, 128), rgb(255, 0, 0),     rgb(255, 153, 0),   rgb(153, 204, 0),   rgb(51, 153, 102),
        rgb(51, 204, 204),  rgb(51, 102, 255),  rgb(128, 0, 128),   rgb(153, 153, 153), rgb(255, 0, 255),
        rgb(255, 204, 0),   rgb(255, 255, 0),   rgb(0, 255, 0),     rgb(0, 255, 255),   rgb(0, 204, 255),
        rgb(153, 51, 102),  rgb(192, 192, 192), rgb(255, 153, 204), rgb(255, 204, 153), rgb(255, 255, 153),
        rgb(204, 255, 204), rgb(204, 255, 255), rgb(153, 204, 255), rgb(204, 153, 255), rgb(255, 255, 255),
    };
    return colors;
}

void CXTPControlColorSelector::SetColor(std::uint32_t color) {
    if (color == m_crColor) return;
    m_crColor = color;
    update();
}

void CXTPControlColorSelector::Pick(int nIndex) {
    const auto& colors = StandardColors();
    // Out-of-range indices, including the -1 that IndexAt returns for a miss, change nothing and
    // emit no signal.
    if (nIndex < 0 || nIndex >= static_cast<int>(colors.size())) return;
    SetColor(colors[static_cast<std::size_t>(nIndex)]);
    emit selected();
}

QSize CXTPControlColorSelector::sizeHint() const {
    // Rows round up: 40 colours over 8 columns give 5 rows, so the hint is 8*18+8 = 152 by 5*18+8
    // = 98 pixels.
    const int rows = (static_cast<int>(StandardColors().size()) + kColumns - 1) / kColumns;
    return QSize(kColumns * kCell + 2 * kMargin, rows * kCell + 2 * kMargin);
}

int CXTPControlColorSelector::IndexAt(const QPoint& pt) const {
    const QPoint q = pt - QPoint(kMargin, kMargin);
    // Points in the left or top margin miss, as do points right of the eighth column and below the
    // last row, where the index reaches 40 or more.
    if (q.x() < 0 || q.y() < 0) return -1;
    const int c = q.x() / kCell, r = q.y() / kCell;
    if (c >= kColumns) return -1;
    const int i = r * kColumns + c;
    return i < static_cast<int>(StandardColors().size()) ? i : -1;
}

void CXTPControlColorSelector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto& colors = StandardColors();
    for (int i = 0; i < static_cast<int>(colors.size()); ++i) {
        const QRect cell(kMargin + (i % kColumns) * kCell, kMargin + (i / kColumns) * kCell, kCell, kCell);
        const std::uint32_t c = colors[static_cast<std::size_t>(i)];
        // Only the marked colour's cell gets the highlight behind its swatch; a colour not in the
        // grid highlights nothing.
        if (c == m_crColor) {
            p.fillRect(cell, palette().color(QPalette::Highlight));
        }
        // The 3-pixel inset leaves the highlight showing as a frame, and the outline is drawn one
        // pixel in so it stays on the swatch.
        const QRect swatch = cell.adjusted(3, 3, -3, -3);
        p.fillRect(swatch, toQColor(c));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
}

void CXTPControlColorSelector::mouseReleaseEvent(QMouseEvent* e) {
    // Picks on release, not press, and only for the left button.
    if (e->button() == Qt::LeftButton) Pick(IndexAt(e->position().toPoint()));
}
