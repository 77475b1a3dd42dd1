// The font-size box of a command bar: an editable box of point sizes. It shows a size given in
// twips and hands a chosen size on as a record whose height is in twips. Before its list opens
// it asks for the current format, to list the sizes of the current face.
#pragma once

#include "charformat.h"

#include <QComboBox>
#include <functional>

class CXTPControlSizeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CXTPControlSizeComboBox(int nID, QWidget* parent = nullptr);

    int GetID() const { return m_nID; }
    void SetTwipSize(int nTwips);
    // The size typed or chosen, in twips; 0 when the text is no size of 1 to 1638 points.
    int GetTwipSize() const;
    bool IsFocused() const;
    // The sizes listed for a face (every common size for scalable faces).
    void FillSizes(const QString& face);

    void showPopup() override;

    // Asks the handler for the current format; true when it filled the record.
    std::function<bool(CHARFORMAT& cf)> m_getFormat;

signals:
    void setFormatRequested(CHARFORMAT& cf);

private:
    void OnChosen();
    int m_nID;
};
