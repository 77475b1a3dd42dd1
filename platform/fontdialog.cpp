/*
 * Runs a font dialog built from combo boxes: a face list of plain family names, a style list
 * rebuilt for each face with German names, a size box, and optional underline, strike-out and
 * colour. SetCurrentFont pushes a QFont into the controls, and GetSelectedFont reads them back
 * into one. Each control change redraws the sample through GetSelectedFont. A face change refills
 * the styles so that the new face gets the nearest weight and slant. Colours travel as 0x00BBGGRR
 * values stored as the colour items' data.
 */
#include "fontdialog.h"

#include "fontnames.h"
#include "stringtable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace {
std::uint32_t rgb(int r, int g, int b) {
    // Red sits in the low byte: rgb(255, 0, 0) is 0x0000FF and rgb(0, 0, 128) is 0x800000.
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16;
}
// Italic and oblique styles both count as slanted.
bool slanted(const QString& family, const QString& style) {
    // The second test catches oblique styles, for which italic() can be false while the font's
    // style is not normal.
    return QFontDatabase::italic(family, style) ||
           QFontDatabase::font(family, style, 10).style() != QFont::StyleNormal;
}
// The family whose styles a face offers: its own, or for a name that fontconfig stands in for
// (such as "Arial" where only a look-alike is installed) that of the font actually used.
QString StyleFamily(const QString& family) {
    // An empty name, or a family that lists its own styles, is returned unchanged; if the family
    // actually used also lists no styles, the name given is kept.
    if (family.isEmpty() || !QFontDatabase::styles(family).isEmpty()) return family;
    const QString used = QFontInfo(QFont(family)).family();
    return QFontDatabase::styles(used).isEmpty() ? family : used;
}
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
} // namespace

const std::uint32_t CFontDialog::kColors[16] = {
    rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
    rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(128, 128, 128),
    rgb(192, 192, 192), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
    rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};

CFontDialog::CFontDialog(const QFont& font, bool bEffects, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Schriftart"));
    setObjectName(QStringLiteral("FontDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pFace = new QComboBox(this);
    m_pFace->setEditable(true);
    m_pFace->setInsertPolicy(QComboBox::NoInsert);
    // Plain names merge the same family from different foundries into one entry.
    m_pFace->addItems(PlainFontFamilies());
    m_pStyle = new QComboBox(this);
    m_pSize = new QComboBox(this);
    m_pSize->setEditable(true);
    for (int s : kSizes)
        m_pSize->addItem(QString::number(s));
    // Each label sits above its widget in the same column; the buddy link lets the label's
    // mnemonic focus the widget.
    auto addLabelled = [&](const QString& text, QWidget* w, int column) {
        auto* label = new QLabel(text, this);
        label->setBuddy(w);
        grid->addWidget(label, 0, column);
        grid->addWidget(w, 1, column);
    };
    addLabelled(QStringLiteral("Schrift&art:"), m_pFace, 0);
    addLabelled(QStringLiteral("Schrift&schnitt:"), m_pStyle, 1);
    addLabelled(QStringLiteral("&Grad:"), m_pSize, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    layout->addLayout(grid);
    if (bEffects) {
        auto* effects = new QGroupBox(QStringLiteral("Effekte"), this);
        auto* box = new QGridLayout(effects);
        m_pStrikeOut = new QCheckBox(QStringLiteral("&Durchgestrichen"), effects);
        m_pUnderline = new QCheckBox(QStringLiteral("&Unterstrichen"), effects);
        m_pColor = new QComboBox(effects);
        m_pColor->setObjectName(QStringLiteral("FontColor"));
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t c = kColors[i];
            QPixmap swatch(16, 12);
            // The packed value is unpacked byte by byte, red from the low byte, to paint the
            // swatch.
            swatch.fill(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
            // Item names come from string resources 32782 to 32797 in list order, and the packed
            // colour is the item data that GetColor and SetColor use.
            m_pColor->addItem(QIcon(swatch), LoadStringResource(32782 + i), QVariant::fromValue(c));
        }
        auto* colorLabel = new QLabel(QStringLiteral("&Farbe:"), effects);
        colorLabel->setBuddy(m_pColor);
        box->addWidget(m_pStrikeOut, 0, 0);
        box->addWidget(m_pUnderline, 1, 0);
        box->addWidget(colorLabel, 2, 0);
        box->addWidget(m_pColor, 3, 0);
        layout->addWidget(effects);
        connect(m_pStrikeOut, &QCheckBox::toggled, this, [this] { UpdateSample(); });
        connect(m_pUnderline, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    }
    m_pSample = new QLabel(QStringLiteral("AaBbYyZz"), this);
    m_pSample->setAlignment(Qt::AlignCenter);
    m_pSample->setMinimumHeight(48);
    layout->addWidget(m_pSample);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_pFace, &QComboBox::currentTextChanged, this, [this] {
        // The font is read before the styles are refilled, so it still carries the old style's
        // weight and slant when the new face lists that style by the same name; otherwise it has
        // the plain QFont weight.
        const QFont now = GetSelectedFont();
        FillStyles(m_pStyle->currentText(), now.weight(), now.italic());
        UpdateSample();
    });
    connect(m_pStyle, &QComboBox::currentTextChanged, this, [this] { UpdateSample(); });
    connect(m_pSize, &QComboBox::currentTextChanged, this, [this] { UpdateSample(); });
    // SetCurrentFont runs after the connections but blocks the face box itself, and then fills the
    // styles and the sample directly.
    SetCurrentFont(font);
}

void CFontDialog::FillStyles(const QString& preferred, int weight, bool italic) {
    // StyleFamily lets a stood-in face list the styles of the font actually drawn.
    const QString family = StyleFamily(m_pFace->currentText());
    // The blocker keeps the clearing and refilling from redrawing the sample with a half-built
    // list.
    const QSignalBlocker block(m_pStyle);
    m_pStyle->clear();
    // The box names each style in German; the font's own (English) style name rides along as
    // the item's data. Styles that read alike in German are offered once, the plain width first.
    QStringList styles = QFontDatabase::styles(family);
    const auto condensed = [](const QString& st) {
        return st.contains(QLatin1String("Condensed"), Qt::CaseInsensitive) ||
               st.contains(QLatin1String("Narrow"), Qt::CaseInsensitive);
    };
    // Plain widths first, then from light to heavy, upright before slanted: "Standard",
    // "Kursiv", "Fett", "Fett Kursiv".
    std::stable_sort(styles.begin(), styles.end(), [&](const QString& a, const QString& b) {
        // Tuples compare field by field: plain width before condensed, then lighter weight first,
        // then upright first. For example, Regular (400), Italic (400, slanted) and Bold (700)
        // sort as Standard, Kursiv, Fett.
        return std::tuple(condensed(a), QFontDatabase::weight(family, a), slanted(family, a)) <
               std::tuple(condensed(b), QFontDatabase::weight(family, b), slanted(family, b));
    });
    int best = -1;
    for (const QString& st : styles) {
        const QString name =
            GermanFontStyleName(QFontDatabase::weight(family, st), slanted(family, st), condensed(st));
        // Styles with the same German name, such as an Italic and an Oblique of the same weight,
        // are listed once, and the one sorted first is kept.
        if (m_pStyle->findText(name) >= 0) continue;
        m_pStyle->addItem(name, st);
        // The preferred style matches either the German name shown or the font's own style name.
        if (name == preferred || st == preferred) best = m_pStyle->count() - 1;
    }
    if (best < 0) {
        // The nearest weight with the right slant, preferring plain widths over condensed ones.
        int bestScore = 1 << 30;
        for (int i = 0; i < m_pStyle->count(); ++i) {
            const QString st = m_pStyle->itemData(i).toString();
            // A wrong slant adds 10000, which outweighs any weight gap between 100 and 900. For
            // example, wanting 700 slanted scores "Bold Italic" 0, "Italic" (400) 300 and "Bold"
            // 10000. Only "Condensed", not "Narrow", adds the penalty of 50.
            int score = std::abs(QFontDatabase::weight(family, st) - weight) +
                        (slanted(family, st) != italic ? 10000 : 0) +
                        (st.contains(QLatin1String("Condensed"), Qt::CaseInsensitive) ? 50 : 0);
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
    }
    // With no styles, best stays -1 and the box has no selection, so GetSelectedFont falls back to
    // QFont(family).
    m_pStyle->setCurrentIndex(best);
}

void CFontDialog::SetCurrentFont(const QFont& font) {
    {
        const QSignalBlocker block(m_pFace);
        // The foundry suffix is stripped and matched case-insensitively; a face not in the list is
        // put into the edit field as given.
        const QString face = PlainFontFamily(font.family());
        const int i = m_pFace->findText(face, Qt::MatchFixedString);
        if (i >= 0)
            m_pFace->setCurrentIndex(i);
        else
            m_pFace->setEditText(face);
    }
    FillStyles(font.styleName(), font.weight(), font.italic());
    // pointSizeF() is not positive for a pixel-sized font, which then shows as 10; 10.5 shows as
    // "10,5" and 12 as "12".
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    m_pSize->setEditText(std::fmod(points, 1.0) == 0.0 ? QString::number(int(points))
                                                       : QString::number(points, 'f', 1).replace('.', ','));
    if (m_pUnderline) m_pUnderline->setChecked(font.underline());
    if (m_pStrikeOut) m_pStrikeOut->setChecked(font.strikeOut());
    UpdateSample();
}

QFont CFontDialog::GetSelectedFont() const {
    const QString family = m_pFace->currentText().trimmed();
    QString sizeText = m_pSize->currentText().trimmed();
    sizeText.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double points = sizeText.toDouble(&ok);
    // Unreadable text or a size outside 1 to 1638 points becomes 10 points rather than failing.
    if (!ok || !std::isfinite(points) || points < 1.0 || points > 1638.0) points = 10.0;
    QFont f;
    const QString style = m_pStyle->currentData().toString();
    const QString styleFamily = StyleFamily(family);
    // A style is applied only if the style family really lists it; after a face change, the style
    // data may belong to the previous face.
    if (!style.isEmpty() && QFontDatabase::styles(styleFamily).contains(style)) {
        // A stood-in face keeps its own name; the style gives it weight and slant.
        f = styleFamily == family ? QFontDatabase::font(family, style, 10) : QFont(family);
        f.setWeight(static_cast<QFont::Weight>(QFontDatabase::weight(styleFamily, style)));
        f.setItalic(slanted(styleFamily, style));
    } else {
        f = QFont(family);
    }
    f.setPointSizeF(points);
    // The checks are needed because the checkboxes exist only with effects.
    f.setUnderline(m_pUnderline && m_pUnderline->isChecked());
    f.setStrikeOut(m_pStrikeOut && m_pStrikeOut->isChecked());
    return f;
}

QString CFontDialog::GetStyleName() const {
    const QString name = m_pStyle->currentText();
    return name.isEmpty() ? QStringLiteral("Standard") : name;
}

std::uint32_t CFontDialog::GetColor() const {
    // With no colour box, or no selection after SetColor was given a colour outside the list, the
    // value last passed to SetColor comes back.
    if (!m_pColor || m_pColor->currentIndex() < 0) return m_crOther;
    return m_pColor->currentData().value<std::uint32_t>();
}

void CFontDialog::SetColor(std::uint32_t color) {
    m_crOther = color;
    if (!m_pColor) return;
    // findData gives -1 for a colour outside the list, which clears the selection.
    m_pColor->setCurrentIndex(m_pColor->findData(QVariant::fromValue(color)));
}

void CFontDialog::UpdateSample() {
    QFont f = GetSelectedFont();
    // The sample is capped at 28 points so that large sizes still fit the label; the selected font
    // keeps its full size.
    f.setPointSizeF(std::min(f.pointSizeF(), 28.0));
    m_pSample->setFont(f);
}
