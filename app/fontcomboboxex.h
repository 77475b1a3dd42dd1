// The font-name box of the formatting toolbar, whose list shows every face in its own typeface.
#pragma once

#include "controlfontcombobox.h"

class CXTPControlFontComboBoxListEx;

class CXTPControlFontComboBoxEx : public CXTPControlFontComboBox {
    Q_OBJECT
public:
    explicit CXTPControlFontComboBoxEx(int nID, QWidget* parent = nullptr);
    ~CXTPControlFontComboBoxEx() override;
    CXTPControlFontComboBoxEx* Clone(QWidget* parent) const;

    CXTPControlFontComboBoxListEx* GetList() const { return m_pList; }

private:
    CXTPControlFontComboBoxListEx* m_pList;
};
