/*
 * Builds the page-setup dialog from a paper combo box, a portrait/landscape radio group and four
 * margin spin boxes. The setters load values into these controls, and the getters read them back
 * after the dialog closes. Margins are held in hundredths of a millimetre, shown in millimetres.
 * The orientation uses the ids 1 and 2 on the radio buttons. The paper size is the integer stored
 * as each combo item's data.
 */
#include "pagesetupdialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// One entry of the paper list: the code stored as the combo item's data, and the text shown for
// it.
struct Paper {
    int code;
    const char16_t* name;
};
// Paper codes as printer drivers number them.
const Paper kPapers[] = {
    {8, u"A3 (297 \u00d7 420 mm)"},
    {9, u"A4 (210 \u00d7 297 mm)"},
    {11, u"A5 (148 \u00d7 210 mm)"},
    {13, u"B5 (182 \u00d7 257 mm)"},
    {1, u"Letter (8,5 \u00d7 11 Zoll)"},
    {5, u"Legal (8,5 \u00d7 14 Zoll)"},
    {7, u"Executive (7,25 \u00d7 10,5 Zoll)"},
};
} // namespace

CPageSetupDialog::CPageSetupDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Seite einrichten"));
    auto* layout = new QVBoxLayout(this);

    auto* paperBox = new QGroupBox(QStringLiteral("Papier"), this);
    auto* paperLayout = new QFormLayout(paperBox);
    m_pPaper = new QComboBox(paperBox);
    m_pPaper->setObjectName(QStringLiteral("Paper"));
    // List order sets the combo indices, so A3 is always at index 0; SetPaperSize relies on that
    // when it uses 0 to mean "no extra item yet".
    for (const Paper& p : kPapers)
        m_pPaper->addItem(QString::fromUtf16(p.name), p.code);
    paperLayout->addRow(QStringLiteral("&Format:"), m_pPaper);
    layout->addWidget(paperBox);

    auto* orientationBox = new QGroupBox(QStringLiteral("Ausrichtung"), this);
    auto* orientationLayout = new QHBoxLayout(orientationBox);
    m_pOrientation = new QButtonGroup(this);
    auto* portrait = new QRadioButton(QStringLiteral("&Hochformat"), orientationBox);
    auto* landscape = new QRadioButton(QStringLiteral("&Querformat"), orientationBox);
    // The button ids are the orientation values themselves, so SetOrientation and GetOrientation
    // need no mapping.
    m_pOrientation->addButton(portrait, 1);
    m_pOrientation->addButton(landscape, 2);
    // Portrait is checked from the start, so the group always has a checked button.
    portrait->setChecked(true);
    orientationLayout->addWidget(portrait);
    orientationLayout->addWidget(landscape);
    layout->addWidget(orientationBox);

    auto* marginBox = new QGroupBox(QStringLiteral("R\u00e4nder (mm)"), this);
    auto* marginLayout = new QFormLayout(marginBox);
    const QString labels[4] = {QStringLiteral("&Links:"), QStringLiteral("&Oben:"),
                               QStringLiteral("&Rechts:"), QStringLiteral("&Unten:")};
    const char* names[4] = {"MarginLeft", "MarginTop", "MarginRight", "MarginBottom"};
    for (int i = 0; i < 4; ++i) {
        m_pMargin[i] = new QDoubleSpinBox(marginBox);
        m_pMargin[i]->setObjectName(QString::fromLatin1(names[i]));
        m_pMargin[i]->setDecimals(2);
        // Values are in millimetres with two decimals, so the range 0 to 500 covers 0 to 50000
        // hundredths of a millimetre.
        m_pMargin[i]->setRange(0, 500);
        m_pMargin[i]->setSingleStep(1);
        marginLayout->addRow(labels[i], m_pMargin[i]);
    }
    layout->addWidget(marginBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CPageSetupDialog::SetMargins(const Margins& m) {
    const int v[4] = {m.left, m.top, m.right, m.bottom};
    for (int i = 0; i < 4; ++i)
        m_pMargin[i]->setValue(v[i] / 100.0);
}

CPageSetupDialog::Margins CPageSetupDialog::GetMargins() const {
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = static_cast<int>(std::lround(m_pMargin[i]->value() * 100.0));
    return {v[0], v[1], v[2], v[3]};
}

void CPageSetupDialog::SetOrientation(int orientation) {
    // Any value other than 2, including 0 or garbage, selects portrait.
    if (QAbstractButton* b = m_pOrientation->button(orientation == 2 ? 2 : 1)) b->setChecked(true);
}

int CPageSetupDialog::GetOrientation() const {
    return m_pOrientation->checkedId() == 2 ? 2 : 1;
}

void CPageSetupDialog::SetPaperSize(int paperCode) {
    int index = m_pPaper->findData(paperCode);
    if (index < 0) {
        // A size the list does not have stays selectable, so that OK keeps it.
        if (m_nOtherPaper == 0) {
            // Example: with the seven listed sizes at indices 0 to 6, an unlisted code 20 adds
            // this item at index 7 with 20 as its data.
            m_pPaper->addItem(QStringLiteral("Eigenes Format"), paperCode);
            m_nOtherPaper = m_pPaper->count() - 1;
        } else {
            // A later unlisted code reuses the same extra item by replacing its data, so the list
            // never grows past one extra entry.
            m_pPaper->setItemData(m_nOtherPaper, paperCode);
        }
        index = m_nOtherPaper;
    }
    m_pPaper->setCurrentIndex(index);
}

int CPageSetupDialog::GetPaperSize() const {
    // An item's data is its paper code; with no current item the invalid variant converts to 0.
    return m_pPaper->currentData().toInt();
}
