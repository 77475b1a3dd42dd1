// The font-name box of a command bar: an editable box listing the installed faces. It shows a
// face handed to it in a character-format record and hands a chosen face on in one.
#pragma once

#include "charformat.h"

#include <QComboBox>

class CXTPControlFontComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CXTPControlFontComboBox(int nID, QWidget* parent = nullptr);

    int GetID() const { return m_nID; }
    // Shows the record's face.
    void SetCharFormat(const CHARFORMAT& cf);
    // True while the user types into the box or has its list open.
    bool IsFocused() const;

signals:
    // A face was chosen or typed and confirmed: the record holds it (mask face and charset).
    void setFormatRequested(CHARFORMAT& cf);

private:
    void OnChosen(const QString& face);
    int m_nID;
};
