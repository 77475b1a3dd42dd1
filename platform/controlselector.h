// A grid of cells from which the user picks a size by pointing: the cells up to the pointer
// are chosen, the grid grows by a cell while the pointer reaches its last row or column (up
// to its largest size), and a click executes the choice. Subclasses draw the cells' content.
#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>

class CXTPControlSelector : public QWidget {
    Q_OBJECT
public:
    explicit CXTPControlSelector(int nID, QWidget* parent = nullptr);

    int GetID() const { return m_nID; }
    // Cells across and down at the start of every showing, at most, and the cell size in pixels.
    void SetItemsCount(QSize size);
    void SetItemsMax(QSize size);
    void SetItemSize(QSize size);
    QSize GetItemsCount() const { return m_szItemsCount; }
    QSize GetItemsMax() const { return m_szItemsMax; }
    QSize GetItemSize() const { return m_szItemSize; }
    // The cells shown now (grown while pointing).
    QSize GetItemsVisible() const { return m_szVisible; }
    // The chosen columns and rows; (0, 0) for no choice.
    QSize GetSize() const { return m_szChosen; }
    // Points at the cell (column, row), both 0-based; a point outside the grid chooses nothing.
    void PointAt(int nColumn, int nRow);
    // Back to the starting grid with nothing chosen.
    void Reset();
    // A click: the choice is handed on.
    void Execute();

    QSize sizeHint() const override;

signals:
    // The choice changed while the pointer moves over the grid.
    void hovered();
    // The user clicked a cell.
    void executed();

protected:
    // The content of one cell; the base class draws none.
    virtual void DrawCellContent(QPainter& painter, const QRect& rcCell, const QColor& crContent);

    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    static constexpr int kBorder = 2;

private:
    void SetChosen(QSize size);
    void Grow(QSize size);

    int m_nID;
    QSize m_szItemsCount{5, 4};
    QSize m_szItemsMax{5, 4};
    QSize m_szItemSize{20, 20};
    QSize m_szVisible{5, 4};
    QSize m_szChosen{0, 0};
};
