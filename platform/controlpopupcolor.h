// A split button of a command bar that shows a colour: its face runs the command, its arrow
// opens the popup with the colour choices. The colour is shown as a bar under the picture.
#pragma once

#include <QToolButton>
#include <cstdint>

class CXTPControlPopupColor : public QToolButton {
    Q_OBJECT
public:
    explicit CXTPControlPopupColor(int nID, QWidget* parent = nullptr);

    int GetID() const { return m_nID; }
    // 0x00BBGGRR.
    void SetColor(std::uint32_t color);
    std::uint32_t GetColor() const { return m_crColor; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_nID;
    std::uint32_t m_crColor = 0;
};
