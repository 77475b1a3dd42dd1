// A user-chosen font (face, style name, size, weight, effects, colour) that loads itself
// from a profile section, saves itself there, describes itself in one German line and lets
// the user change it in the font dialog.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

class QPaintDevice;
class QWidget;

// Font dialog flags the program passes.
inline constexpr std::uint32_t CF_SCREENFONTS = 0x1;
inline constexpr std::uint32_t CF_PRINTERFONTS = 0x2;
inline constexpr std::uint32_t CF_INITTOLOGFONTSTRUCT = 0x80;
inline constexpr std::uint32_t CF_EFFECTS = 0x100;

// A font request as the editor engine and the windows take it.
struct LOGFONT {
    int lfHeight = 0; // cell height in pixels, positive
    int lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfPitchAndFamily = 0;
    QString lfFaceName; // at most 31 characters
};

class CFontSetting {
public:
    explicit CFontSetting(std::uint32_t dwFlags);

    void LoadFromProfile(const QString& section, const QString& defFace, const QString& defStyleName,
                         int defHeight, int defWeight, int defStyle, int defColor);
    void SaveToProfile(const QString& section);

    bool IsItalic() const { return (m_nStyle & 1) != 0; }
    bool IsBold() const { return (m_nStyle & 2) != 0; }
    bool IsUnderline() const { return (m_nStyle & 4) != 0; }
    bool IsStrikeOut() const { return (m_nStyle & 8) != 0; }
    QString GetFaceName() const { return m_strFaceName; }

    // The resolution comes from the device, else from the window, else 96 dpi.
    void GetLogFont(const QPaintDevice* pDC, const QWidget* pWnd, LOGFONT& lf) const;
    QString GetDescription() const;
    // IDOK (1) or IDCANCEL (2); the record changes only on IDOK.
    int ChooseFont(QWidget* pParent);

    // The Qt font of the record at its point size.
    QFont ToQFont() const;
    // Takes the choice of a font dialog.
    void TakeFont(const QFont& font, const QString& styleName);
    // A face that is not installed is replaced by the system's sans-serif face, so the name
    // shown and stored is the font the text is drawn in.
    void UseInstalledFace();

    int m_nStyle = 0;
    int m_nHeight = 60;
    int m_nWeight = 400;
    QString m_strFaceName = QStringLiteral("Arial");
    QString m_strStyleName = QStringLiteral("Standard");
    std::uint32_t m_crColor = 0;
    std::uint32_t m_dwFlags;
};

// Average character width and height of a font on the screen, in pixels.
QSize GetFontCharSize(const QFont& font);
