#include "fontsetting.h"

#include "codepage.h"
#include "fontdialog.h"
#include "fontnames.h"
#include "profilesettings.h"
#include "runners.h"
#include "stringtable.h"
#include "text/utilities.h"

#include <QDialog>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QWidget>

CFontSetting::CFontSetting(std::uint32_t dwFlags) : m_dwFlags(dwFlags) {}

void CFontSetting::LoadFromProfile(const QString& section, const QString& defFace,
                                   const QString& defStyleName, int defHeight, int defWeight, int defStyle,
                                   int defColor) {
    CProfileSettings p;
    m_strFaceName = p.GetFaceName(section, defFace);
    m_strStyleName = p.GetStyleName(section, defStyleName);
    m_nHeight = p.GetHeight(section, defHeight);
    m_nWeight = p.GetWeight(section, defWeight);
    if (m_dwFlags & CF_EFFECTS) {
        m_nStyle = p.GetStyle(section, defStyle);
        m_crColor = static_cast<std::uint32_t>(p.GetColor(section, defColor));
    }
}

void CFontSetting::SaveToProfile(const QString& section) {
    CProfileSettings p;
    p.WriteFaceName(section, m_strFaceName);
    p.WriteStyleName(section, m_strStyleName);
    p.WriteHeight(section, m_nHeight);
    p.WriteWeight(section, m_nWeight);
    if (m_dwFlags & CF_EFFECTS) {
        p.WriteStyle(section, m_nStyle);
        p.WriteColor(section, static_cast<int>(m_crColor));
    }
}

void CFontSetting::GetLogFont(const QPaintDevice* pDC, const QWidget* pWnd, LOGFONT& lf) const {
    int dpi = 96;
    if (pDC)
        dpi = pDC->logicalDpiY();
    else if (pWnd)
        dpi = pWnd->logicalDpiY();
    lf = LOGFONT();
    lf.lfHeight = dpi * m_nHeight / 720;
    if (lf.lfHeight < 0) lf.lfHeight = -lf.lfHeight;
    lf.lfWeight = m_nWeight;
    lf.lfItalic = IsItalic() ? 1 : 0;
    lf.lfUnderline = IsUnderline() ? 1 : 0;
    lf.lfStrikeOut = IsStrikeOut() ? 1 : 0;
    lf.lfCharSet = static_cast<std::uint8_t>((static_cast<std::uint32_t>(m_nStyle) >> 24) & 0xFF);
    lf.lfPitchAndFamily = static_cast<std::uint8_t>((static_cast<std::uint32_t>(m_nStyle) >> 16) & 0xFF);
    lf.lfFaceName = m_strFaceName.left(31);
}

QString CFontSetting::GetDescription() const {
    QString extras = m_strStyleName;
    if (IsUnderline()) extras += QStringLiteral(", ") + LoadStringResource(10034);
    if (IsStrikeOut()) extras += QStringLiteral(", ") + LoadStringResource(10035);
    QString text =
        FormatString(LoadStringResource(10033), {m_strFaceName, QString::number(m_nHeight / 10), extras})
            .left(255);
    if (m_dwFlags & CF_EFFECTS) text += QStringLiteral(", ") + QStringFromCp1252(GetColorName(m_crColor));
    return text;
}

QFont CFontSetting::ToQFont() const {
    QFont f(m_strFaceName);
    f.setPointSizeF(m_nHeight / 10.0);
    f.setWeight(static_cast<QFont::Weight>(std::clamp(m_nWeight, 100, 900)));
    f.setItalic(IsItalic());
    f.setUnderline(IsUnderline());
    f.setStrikeOut(IsStrikeOut());
    return f;
}

void CFontSetting::TakeFont(const QFont& font, const QString& styleName) {
    m_strFaceName = PlainFontFamily(font.family());
    m_strStyleName = styleName;
    m_nHeight = static_cast<int>(font.pointSizeF() * 10.0 + 0.5);
    m_nWeight = static_cast<int>(font.weight());
    int style = 0;
    if (font.italic()) style |= 1;
    if (m_nWeight >= 600) style |= 2; // semibold and heavier read as bold, as the engine shows them
    if (font.underline()) style |= 4;
    if (font.strikeOut()) style |= 8;
    m_nStyle = style;
}

void CFontSetting::UseInstalledFace() {
    m_strFaceName = InstalledFontFamily(m_strFaceName);
}

int CFontSetting::ChooseFont(QWidget* pParent) {
    if (!pParent) return IDCANCEL;
    CFontDialog dlg(ToQFont(), (m_dwFlags & CF_EFFECTS) != 0, pParent);
    dlg.SetColor(m_crColor);
    if (RunModalDialog(&dlg) != QDialog::Accepted) return IDCANCEL;
    TakeFont(dlg.GetSelectedFont(), dlg.GetStyleName());
    if (m_dwFlags & CF_EFFECTS) m_crColor = dlg.GetColor();
    return IDOK;
}

QSize GetFontCharSize(const QFont& font) {
    const QFontMetrics fm(font);
    return QSize(fm.averageCharWidth(), fm.height());
}
