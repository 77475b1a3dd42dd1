// The row of page miniatures from which the user picks a number of text columns.
#pragma once

#include "controlselector.h"

inline constexpr int ID_COLUMNS_GALLERY = 2140;

class CControlColumns : public CXTPControlSelector {
    Q_OBJECT
public:
    explicit CControlColumns(QWidget* parent = nullptr);
    CControlColumns* Clone(QWidget* parent) const;

    // The text lines of a page miniature in a cell: their rectangles, one pixel high.
    static std::vector<QRect> PageLines(const QRect& rcCell);

protected:
    void DrawCellContent(QPainter& painter, const QRect& rcCell, const QColor& crContent) override;
};
