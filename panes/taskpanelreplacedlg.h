// The replace dialog of the task panel's group "Ersetzen": a run from the selection or the
// caret to the end of the text (backward: to its start) and, wrapping around once, over the
// rest, asking at every occurrence whether to replace it, that one, all, or none more.
#pragma once

#include "taskpaneldlg.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// Answers of the confirmation box of a replace run.
enum ReplaceAnswer { REPLACE_YES = 100, REPLACE_NO = 101, REPLACE_ALL = 102, REPLACE_CANCEL = 2 };

class CTaskPanelReplaceDlg : public CTaskPanelDlg {
    Q_OBJECT
public:
    explicit CTaskPanelReplaceDlg(QWidget* parent = nullptr);
    ~CTaskPanelReplaceDlg() override;

    void OnForward();
    void OnBackward();

    QLineEdit* m_editFind = nullptr;
    QLineEdit* m_editReplace = nullptr;
    QCheckBox* m_btnMatchCase = nullptr;
    QCheckBox* m_btnWholeWords = nullptr;
    QPushButton* m_btnForward = nullptr;
    QPushButton* m_btnBackward = nullptr;

private:
    void Replace(bool bBackward);
};
