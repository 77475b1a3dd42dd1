/*
 * Tests how CFontSetting describes, converts, loads and stores a font, and how the font-name
 * helpers, the toolbar font box and the font dialog present installed faces. Heights are in tenths
 * of a point. Style value 1 is italic, 2 bold, 4 underline and 8 strike-out, and the upper bytes
 * carry pitch and character set, as the expected values show. PlainFontFamily strips a foundry
 * tag, PlainFontFamilies lists each plain family once, and InstalledFontFamily maps unknown faces
 * to the system sans. The dialog tests check that what the user sees is what TakeFont stores.
 */
#include "controlfontcombobox.h"
#include "fontdialog.h"
#include "fontnames.h"
#include "fontsetting.h"
#include "profile.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Height is shown as whole points: 110 gives 11 Punkt and 105 gives 10 Punkt. Style 4 and 8 add
// Unterstrichen and Durchgestrichen, and 0xFAFAFA is still named Weiß. With flags 0x83 no colour
// word appears.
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

// With both pointer arguments null the conversion uses the screen's resolution, as the test name
// says. Heights 110, 100 and 60 must become 14, 13 and 8.
TEST(FontSetting, LogFontAtScreenResolution) {
    CFontSetting f(0x183);
    const struct { int height, expected; } cases[] = {{110, 14}, {100, 13}, {60, 8}};
    for (const auto& c : cases) {
        f.m_nHeight = c.height;
        LOGFONT lf;
        f.GetLogFont(nullptr, nullptr, lf);
        EXPECT_EQ(lf.lfHeight, c.expected);
    }
    // Value 1 sets italic and 4 underline, while strike-out stays off. Bits 16 to 23 go to
    // lfPitchAndFamily and bits 24 to 31 to lfCharSet, so 0x22 and 0xEE come back unchanged.
    f.m_nStyle = 1 | 4 | (0x22 << 16) | (0xEE << 24);
    // A 40-character face must be cut to 31 characters, the longest a LOGFONT face name holds
    // besides its terminator.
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

// Each weight is stored unchanged in m_nWeight, and style bit 2 is set from DemiBold upward while
// Medium and Normal leave it clear. Point size 10.5 becomes height 105.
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

// The profile goes to a temporary ini file, and the name is reset to empty at the end so later
// tests do not write to it. The first load finds no entry and takes the given defaults.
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
    // Loads the key that g has just saved with style 8 and colour 0xFF, yet under flags 0x83 both
    // stay 0.
    h.LoadFromProfile("EditorFont", "Arial", "Standard", 110, 400, 0, 0);
    EXPECT_EQ(h.m_nStyle, 0);
    EXPECT_EQ(h.m_crColor, 0u);
    Profile::setFileName(QString());
}

// A trailing bracketed tag and the surrounding blanks are removed. A name that is only a tag, a
// name with an unclosed bracket, and the empty string come back as they are.
TEST(FontNames, FoundryTagIsDropped) {
    const struct {
        const char* family;
        const char* plain;
    } cases[] = {
        {"Nimbus Sans [urw]", "Nimbus Sans"},
        {"Nimbus Sans [UKWN]", "Nimbus Sans"},
        {"DejaVu Sans", "DejaVu Sans"},
        {"  Arial ", "Arial"},
        {"[urw]", "[urw]"},
        {"Odd [Name", "Odd [Name"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainFontFamily(c.family).toStdString(), c.plain) << c.family;
}

// Requires at least one installed font. Each listed family must be bracket-free and appear once,
// even when several foundries ship the same family.
TEST(FontNames, InstalledFamiliesArePlainAndListedOnce) {
    const QStringList families = PlainFontFamilies();
    ASSERT_FALSE(families.isEmpty());
    for (const QString& f : families) {
        EXPECT_FALSE(f.contains(QLatin1Char('['))) << f.toStdString();
        EXPECT_EQ(families.count(f), 1) << f.toStdString();
    }
    // Every installed family is offered under its plain name.
    for (const QString& f : QFontDatabase::families())
        EXPECT_TRUE(families.contains(PlainFontFamily(f))) << f.toStdString();
    // The toolbar's font box lists them so.
    CXTPControlFontComboBox box(0);
    // The toolbar box must list the same names in the same order.
    QStringList listed;
    for (int i = 0; i < box.count(); ++i)
        listed << box.itemText(i);
    EXPECT_EQ(listed, families);
}

// An empty face gives the system sans, which must itself be a listed plain family. Unknown faces
// fall back to it, a case-changed name returns the installed spelling, and a tagged name returns
// its plain form.
TEST(FontNames, MissingFaceBecomesTheSystemSans) {
    const QString sans = InstalledFontFamily(QString());
    ASSERT_FALSE(sans.isEmpty());
    EXPECT_TRUE(PlainFontFamilies().contains(sans)) << sans.toStdString();
    const QString installed = PlainFontFamilies().constFirst();
    const struct {
        QString face;
        QString expected;
    } cases[] = {
        {QStringLiteral("MS Sans Serif"), sans},
        {QStringLiteral("No Such Face 4711"), sans},
        {installed.toUpper(), installed},
        {installed + QStringLiteral(" [urw]"), installed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstalledFontFamily(c.face), c.expected) << c.face.toStdString();
    // The word lists' Windows default face is shown as the face they are drawn in.
    CFontSetting f(0x183);
    f.m_strFaceName = QStringLiteral("MS Sans Serif");
    f.m_nHeight = 100;
    // UseInstalledFace rewrites the stored face, so the description names the face actually drawn.
    f.UseInstalledFace();
    EXPECT_EQ(f.m_strFaceName, sans);
    EXPECT_EQ(f.GetDescription(), sans + QStringLiteral(", 10 Punkt, Standard, Schwarz"));
}

// Names are built in the order width, weight, slant: 700 italic condensed gives Schmal Fett
// Kursiv. An upright 400 at normal width is Standard, and a slant alone is Kursiv.
TEST(FontNames, StyleNamesAreGerman) {
    const struct {
        int weight;
        bool italic, condensed;
        const char* name;
    } cases[] = {
        {400, false, false, "Standard"},  {400, true, false, "Kursiv"},
        {700, false, false, "Fett"},      {700, true, false, "Fett Kursiv"},
        {600, false, false, "Halbfett"},  {300, false, false, "Leicht"},
        {100, false, false, "D\u00fcnn"}, {900, true, false, "Ultrafett Kursiv"},
        {400, false, true, "Schmal"},     {700, true, true, "Schmal Fett Kursiv"},
        {500, false, false, "Mittel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GermanFontStyleName(c.weight, c.italic, c.condensed), QString::fromUtf8(c.name))
            << c.weight << c.italic << c.condensed;
}

// The font dialog names faces without foundry and styles in German, and what it hands back
// is stored that way.
TEST(FontNames, FontDialogShowsAndStoresPlainNames) {
    // The start face carries a foundry tag that the face box must not show.
    const QString sans = InstalledFontFamily(QString());
    QFont start(sans + QStringLiteral(" [urw]"));
    start.setPointSize(11);
    CFontDialog dlg(start, true);
    QComboBox* faces = dlg.GetFaceBox();
    EXPECT_EQ(faces->currentText(), sans);
    for (int i = 0; i < faces->count(); ++i)
        EXPECT_FALSE(faces->itemText(i).contains(QLatin1Char('['))) << faces->itemText(i).toStdString();
    QComboBox* styles = dlg.GetStyleBox();
    ASSERT_GT(styles->count(), 0);
    EXPECT_EQ(styles->currentText(), "Standard");
    // None of the style names may contain the usual English style words.
    const QStringList english{"Book", "Regular", "Roman", "Bold", "Oblique", "Italic"};
    for (int i = 0; i < styles->count(); ++i)
        for (const QString& word : english)
            EXPECT_FALSE(styles->itemText(i).contains(word)) << styles->itemText(i).toStdString();
    // Upright before slanted, light before heavy, plain widths before narrow ones.
    int last = -1;
    // Styles that this face lacks are skipped; the ones present must appear at increasing
    // positions.
    for (const char* name : {"Standard", "Kursiv", "Fett", "Fett Kursiv", "Schmal"}) {
        const int at = styles->findText(QString::fromUtf8(name));
        if (at < 0) continue;
        EXPECT_GT(at, last) << name;
        last = at;
    }
    // Runs only when the face offers Fett Kursiv. Choosing it must give a bold italic QFont, and
    // TakeFont must store the plain face, the German style name and both style bits 1 and 2.
    const int boldItalic = styles->findText(QStringLiteral("Fett Kursiv"));
    if (boldItalic >= 0) {
        styles->setCurrentIndex(boldItalic);
        const QFont chosen = dlg.GetSelectedFont();
        EXPECT_EQ(chosen.weight(), QFont::Bold);
        EXPECT_TRUE(chosen.italic());
        CFontSetting f(0x183);
        f.TakeFont(chosen, dlg.GetStyleName());
        EXPECT_EQ(f.m_strFaceName, sans);
        EXPECT_EQ(f.m_strStyleName, "Fett Kursiv");
        EXPECT_EQ(f.m_nStyle & 3, 3);
    }
}

// A face that fontconfig stands in for (the documents' "Arial" where only a look-alike is
// installed) offers the styles of the font that is drawn, and keeps its name.
TEST(FontNames, FontDialogOffersTheStylesOfAStoodInFace) {
    // A face installed under its own name is skipped. Otherwise fontconfig substitutes another
    // font, and the dialog must keep the requested name while offering the substitute's styles.
    // These must include Fett, which selects a bold upright font.
    for (const char* name : {"Arial", "No Such Face 4711"}) {
        const QString face = QString::fromLatin1(name);
        if (!QFontDatabase::styles(face).isEmpty()) continue; // installed under its own name
        SCOPED_TRACE(name);
        QFont start(face);
        start.setPointSize(11);
        CFontDialog dlg(start, true);
        EXPECT_EQ(dlg.GetFaceBox()->currentText(), face);
        QComboBox* styles = dlg.GetStyleBox();
        ASSERT_GT(styles->count(), 0);
        EXPECT_EQ(styles->currentText(), "Standard");
        const int bold = styles->findText(QStringLiteral("Fett"));
        ASSERT_GE(bold, 0);
        styles->setCurrentIndex(bold);
        const QFont chosen = dlg.GetSelectedFont();
        EXPECT_EQ(chosen.family(), face);
        EXPECT_EQ(chosen.weight(), QFont::Bold);
        EXPECT_FALSE(chosen.italic());
        EXPECT_EQ(dlg.GetStyleName(), "Fett");
    }
}

} // namespace
