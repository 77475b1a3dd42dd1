#include "fontsetting.h"
#include "profile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FontSetting, Description) {
    const struct {
        int style;
        int height;
        std::uint32_t flags;
        std::uint32_t color;
        const char* expected;
    } cases[] = {
        {0, 110, 0x183, 0, "Arial, 11 Punkt, Standard, Schwarz"},
        {4 | 8, 110, 0x183, 0, "Arial, 11 Punkt, Standard, Unterstrichen, Durchgestrichen, Schwarz"},
        {0, 105, 0x183, 0xFAFAFA, "Arial, 10 Punkt, Standard, Wei\u00df"},
        {0, 110, 0x83, 0, "Arial, 11 Punkt, Standard"},
    };
    for (const auto& c : cases) {
        CFontSetting f(c.flags);
        f.m_nStyle = c.style;
        f.m_nHeight = c.height;
        f.m_crColor = c.color;
        EXPECT_EQ(f.GetDescription(), QString::fromUtf8(c.expected));
    }
}

TEST(FontSetting, LogFontAtScreenResolution) {
    CFontSetting f(0x183);
    const struct { int height, expected; } cases[] = {{110, 14}, {100, 13}, {60, 8}};
    for (const auto& c : cases) {
        f.m_nHeight = c.height;
        LOGFONT lf;
        f.GetLogFont(nullptr, nullptr, lf);
        EXPECT_EQ(lf.lfHeight, c.expected);
    }
    f.m_nStyle = 1 | 4 | (0x22 << 16) | (0xEE << 24);
    f.m_strFaceName = QString(40, 'x');
    LOGFONT lf;
    f.GetLogFont(nullptr, nullptr, lf);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
    EXPECT_EQ(lf.lfCharSet, 0xEE);
    EXPECT_EQ(lf.lfFaceName.size(), 31);
}

TEST(FontSetting, BoldBitFromWeight600On) {
    const struct {
        QFont::Weight weight;
        int style;
    } cases[] = {
        {QFont::Medium, 0}, {QFont::DemiBold, 2}, {QFont::Bold, 2}, {QFont::Black, 2}, {QFont::Normal, 0},
    };
    for (const auto& c : cases) {
        CFontSetting f(0x183);
        QFont font("Arial");
        font.setPointSizeF(10.5);
        font.setWeight(c.weight);
        f.TakeFont(font, "Standard");
        EXPECT_EQ(f.m_nWeight, static_cast<int>(c.weight));
        EXPECT_EQ(f.m_nStyle & 2, c.style);
        EXPECT_EQ(f.m_nHeight, 105);
    }
}

TEST(FontSetting, ProfileRoundTripAndDefaults) {
    QTemporaryDir dir;
    Profile::setFileName(dir.filePath("p.ini"));
    CFontSetting f(0x183);
    f.LoadFromProfile("EditorFont", "Arial", "Standard", 110, 400, 0, 0);
    EXPECT_EQ(f.m_strFaceName, "Arial");
    EXPECT_EQ(f.m_nHeight, 110);
    f.m_strFaceName = "DejaVu Sans";
    f.m_nStyle = 8;
    f.m_crColor = 0xFF;
    f.SaveToProfile("EditorFont");
    CFontSetting g(0x183);
    g.LoadFromProfile("EditorFont", "Arial", "Standard", 110, 400, 0, 0);
    EXPECT_EQ(g.m_strFaceName, "DejaVu Sans");
    EXPECT_EQ(g.m_nStyle, 8);
    EXPECT_EQ(g.m_crColor, 0xFFu);
    // Without the effects flag, style and colour are neither read nor written.
    CFontSetting h(0x83);
    h.LoadFromProfile("EditorFont", "Arial", "Standard", 110, 400, 0, 0);
    EXPECT_EQ(h.m_nStyle, 0);
    EXPECT_EQ(h.m_crColor, 0u);
    Profile::setFileName(QString());
}

} // namespace
