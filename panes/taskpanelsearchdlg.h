// The search dialog of the task panel's group "Suchen": the text and its case rule go to the
// engine, whose find-next and find-previous commands do the searching.
#pragma once

#include "taskpaneldlg.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class CTaskPanelSearchDlg : public CTaskPanelDlg {
    Q_OBJECT
public:
    explicit CTaskPanelSearchDlg(QWidget* parent = nullptr);
    ~CTaskPanelSearchDlg() override;

    void OnForward();
    void OnBackward();

    QLineEdit* m_editFind = nullptr;
    QCheckBox* m_btnMatchCase = nullptr;
    QPushButton* m_btnForward = nullptr;
    QPushButton* m_btnBackward = nullptr;

private:
    void Search(bool bBackward);
};
