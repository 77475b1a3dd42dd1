#include "controlfontcombobox.h"

#include "fontnames.h"

#include <QAbstractItemView>
#include <QLineEdit>

CXTPControlFontComboBox::CXTPControlFontComboBox(int nID, QWidget* parent) : QComboBox(parent), m_nID(nID) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(PlainFontFamilies());
    // Empty until the text at the caret tells its face: the first face of the list would
    // pass for the caret's.
    setCurrentIndex(-1);
    clearEditText();
    connect(this, &QComboBox::textActivated, this, [this](const QString& face) { OnChosen(face); });
    // A face typed that the list lacks is handed on too; the engine decides what it shows.
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (findText(currentText()) < 0) OnChosen(currentText());
    });
}

void CXTPControlFontComboBox::SetCharFormat(const CHARFORMAT& cf) {
    const QString face = GetCharFormatFace(cf);
    if (currentText() != face) setEditText(face);
}

bool CXTPControlFontComboBox::IsFocused() const {
    return hasFocus() || (lineEdit() && lineEdit()->hasFocus()) || view()->isVisible();
}

void CXTPControlFontComboBox::OnChosen(const QString& face) {
    const QString f = face.trimmed();
    if (f.isEmpty()) return;
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE | CFM_CHARSET;
    SetCharFormatFace(cf, f);
    emit setFormatRequested(cf);
}
