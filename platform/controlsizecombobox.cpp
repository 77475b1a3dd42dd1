/*
 * An editable point-size box: its list holds the fixed sizes of a non-scalable face or a common
 * set, it shows twip sizes as points with a decimal comma, and it reads typed or picked text back
 * into twips. A chosen size leaves as a format record that marks only the size as valid. Before
 * its popup opens, showPopup asks m_getFormat for the current format and refills the list for that
 * face.
 */
#include "controlsizecombobox.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QLineEdit>
#include <cmath>

namespace {
const int kCommonSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A point is 20 twips, so 240 gives "12" and 210 gives "10.5", shown as "10,5".
QString pointText(int twips) {
    // Half points show as "10,5".
    if (twips % 20 == 0) return QString::number(twips / 20);
    return QString::number(twips / 20.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}
} // namespace

CXTPControlSizeComboBox::CXTPControlSizeComboBox(int nID, QWidget* parent) : QComboBox(parent), m_nID(nID) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    FillSizes(QString());
    // A size from the list, or Enter after typing one that the list lacks ("10,5").
    connect(this, &QComboBox::textActivated, this, [this](const QString&) { OnChosen(); });
    // Text that is in the list is left to textActivated, so this path runs OnChosen only for sizes
    // the list lacks.
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (findText(currentText()) < 0) OnChosen();
    });
}

void CXTPControlSizeComboBox::FillSizes(const QString& face) {
    QList<int> sizes;
    // An empty face, a scalable face or a face with no listed sizes all fall back to the common
    // sizes.
    if (!face.isEmpty() && !QFontDatabase::isSmoothlyScalable(face)) sizes = QFontDatabase::pointSizes(face);
    if (sizes.isEmpty())
        for (int s : kCommonSizes)
            sizes << s;
    // clear() empties the edit field, so the typed text is saved here and put back after
    // refilling.
    const QString text = currentText();
    // Blocking signals keeps the clearing and refilling from reaching any listener as if the user
    // had changed the size.
    blockSignals(true);
    clear();
    for (int s : sizes)
        addItem(QString::number(s));
    setEditText(text);
    blockSignals(false);
}

void CXTPControlSizeComboBox::SetTwipSize(int nTwips) {
    const QString text = nTwips > 0 ? pointText(nTwips) : QString();
    // The text is set only when it differs, so an unchanged size leaves the edit field as it is.
    if (currentText() != text) setEditText(text);
}

int CXTPControlSizeComboBox::GetTwipSize() const {
    QString t = currentText().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double points = t.toDouble(&ok);
    // Example: "10,5" becomes 10.5, then lround(21) * 10 = 210 twips, and "10,3" gives
    // lround(20.6) = 21, also 210, so sizes round to half points.
    if (!ok || !std::isfinite(points) || points < 1.0 || points > 1638.0) return 0;
    return static_cast<int>(std::lround(points * 2.0)) * 10;
}

bool CXTPControlSizeComboBox::IsFocused() const {
    // An open list counts as focus, so a size box with its popup showing still reports itself
    // focused.
    return hasFocus() || (lineEdit() && lineEdit()->hasFocus()) || view()->isVisible();
}

void CXTPControlSizeComboBox::showPopup() {
    CHARFORMAT cf;
    // The list is refilled only when a handler exists, fills the record and marks the face as
    // valid; otherwise the old list stays.
    if (m_getFormat && m_getFormat(cf) && (cf.dwMask & CFM_FACE)) FillSizes(GetCharFormatFace(cf));
    QComboBox::showPopup();
}

void CXTPControlSizeComboBox::OnChosen() {
    const int twips = GetTwipSize();
    // Unreadable or out-of-range text returns 0 and emits nothing.
    if (twips <= 0) return;
    CHARFORMAT cf;
    cf.dwMask = 0x80000000u; // size valid
    cf.yHeight = twips;
    emit setFormatRequested(cf);
}
