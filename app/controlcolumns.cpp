#include "controlcolumns.h"

#include <QPainter>
#include <vector>

CControlColumns::CControlColumns(QWidget* parent) : CXTPControlSelector(ID_COLUMNS_GALLERY, parent) {
    setObjectName(QStringLiteral("ColumnsGallery"));
    SetItemsCount(QSize(4, 1));
    SetItemsMax(QSize(8, 1));
    SetItemSize(QSize(28, 52));
}

CControlColumns* CControlColumns::Clone(QWidget* parent) const {
    auto* copy = new CControlColumns(parent);
    copy->SetItemsCount(GetItemsCount());
    copy->SetItemsMax(GetItemsMax());
    copy->SetItemSize(GetItemSize());
    return copy;
}

std::vector<QRect> CControlColumns::PageLines(const QRect& rcCell) {
    // rcCell uses exclusive right and bottom edges, as the cell's square minus one pixel.
    const int left = rcCell.left(), top = rcCell.top();
    const int width = rcCell.width(), bottom = rcCell.top() + rcCell.height();
    std::vector<QRect> lines;
    int n = 0;
    for (int y = top + 8; y < bottom - 8; y += 3) {
        ++n;
        const int length = n % 5 == 0 ? (width - 10) / 2 : width - 10;
        lines.emplace_back(left + 5, y, length, 1);
    }
    return lines;
}

void CControlColumns::DrawCellContent(QPainter& painter, const QRect& rcCell, const QColor& crContent) {
    for (const QRect& line : PageLines(rcCell))
        painter.fillRect(line, crContent);
}
