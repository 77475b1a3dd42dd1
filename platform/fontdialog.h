// The system font dialog: face, style, size and, with effects, underline, strike-out and one
// of the sixteen basic text colours. Runs through the dialog runner like every modal dialog.
#pragma once

#include <QDialog>
#include <QFont>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;

class CFontDialog : public QDialog {
    Q_OBJECT
public:
    // bEffects adds underline, strike-out and the colour list.
    CFontDialog(const QFont& font, bool bEffects, QWidget* parent = nullptr);

    // The face in the chosen style and size, with the chosen effects.
    QFont GetSelectedFont() const;
    // The style name of the chosen font ("Standard" for a regular one).
    QString GetStyleName() const;
    // The chosen colour, 0x00BBGGRR; a colour outside the list is kept as given.
    std::uint32_t GetColor() const;
    void SetColor(std::uint32_t color);
    // Selects the font's face, the face's style nearest to its weight and slant, its size and
    // effects. A face that is not installed leaves the face box at the name typed.
    void SetCurrentFont(const QFont& font);

    QComboBox* GetFaceBox() const { return m_pFace; }
    QComboBox* GetStyleBox() const { return m_pStyle; }
    QComboBox* GetSizeBox() const { return m_pSize; }
    QComboBox* GetColorBox() const { return m_pColor; }
    // The list's colours in their order.
    static const std::uint32_t kColors[16];

private:
    void FillStyles(const QString& preferred, int weight, bool italic);
    void UpdateSample();

    QComboBox* m_pFace;
    QComboBox* m_pStyle;
    QComboBox* m_pSize;
    QCheckBox* m_pUnderline = nullptr;
    QCheckBox* m_pStrikeOut = nullptr;
    QComboBox* m_pColor = nullptr;
    QLabel* m_pSample;
    std::uint32_t m_crOther = 0;
};
