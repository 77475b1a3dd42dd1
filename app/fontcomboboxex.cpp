#include "fontcomboboxex.h"

#include "fontcomboboxlistex.h"

#include <QAbstractItemView>

CXTPControlFontComboBoxEx::CXTPControlFontComboBoxEx(int nID, QWidget* parent)
    : CXTPControlFontComboBox(nID, parent), m_pList(new CXTPControlFontComboBoxListEx(this)) {
    setObjectName(QStringLiteral("FontNameCombo"));
    view()->setItemDelegate(m_pList);
}

CXTPControlFontComboBoxEx::~CXTPControlFontComboBoxEx() = default;

CXTPControlFontComboBoxEx* CXTPControlFontComboBoxEx::Clone(QWidget* parent) const {
    auto* copy = new CXTPControlFontComboBoxEx(GetID(), parent);
    copy->setFixedWidth(width());
    return copy;
}
