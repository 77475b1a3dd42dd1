// The colour grid inside a colour popup: forty standard colours; the current colour is
// framed, and a click picks a colour and hands it on.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

class CXTPControlColorSelector : public QWidget {
    Q_OBJECT
public:
    explicit CXTPControlColorSelector(int nID, QWidget* parent = nullptr);

    int GetID() const { return m_nID; }
    // The marked colour (0x00BBGGRR); a colour not in the grid marks no cell but is kept.
    void SetColor(std::uint32_t color);
    std::uint32_t GetColor() const { return m_crColor; }
    // The grid's colours, row by row.
    static const std::vector<std::uint32_t>& StandardColors();
    // Picks the colour of a cell and hands it on, as a click does.
    void Pick(int nIndex);

    QSize sizeHint() const override;

signals:
    void selected();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int IndexAt(const QPoint& pt) const;

    int m_nID;
    std::uint32_t m_crColor = 0;
    static constexpr int kColumns = 8;
    static constexpr int kCell = 18;
    static constexpr int kMargin = 4;
};
