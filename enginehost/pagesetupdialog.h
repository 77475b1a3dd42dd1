// The page-setup dialog: margins in hundredths of a millimetre, paper size and orientation.
// The paper size is a printer driver's paper code (9 = A4); 0 is a size of the document's own.
#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;

class CPageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit CPageSetupDialog(QWidget* parent = nullptr);

    // Margins left, top, right, bottom in hundredths of a millimetre.
    struct Margins {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Margins&) const = default;
    };
    void SetMargins(const Margins& m);
    Margins GetMargins() const;
    // 1 portrait, 2 landscape.
    void SetOrientation(int orientation);
    int GetOrientation() const;
    // A paper code the dialog does not list is kept as it is and shown as a size of its own.
    void SetPaperSize(int paperCode);
    int GetPaperSize() const;

private:
    QDoubleSpinBox* m_pMargin[4];
    QComboBox* m_pPaper;
    QButtonGroup* m_pOrientation;
    int m_nOtherPaper = 0;
};
