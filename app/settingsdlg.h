// The settings dialog: the font of the word lists and the correction list, the editor's
// default font, how many of the most likely words lead the word lists, and the paths of the
// five user dictionaries. It loads the two fonts from the profile when it opens and stores
// nothing itself: its caller fills the number and the paths and applies everything after OK.
#pragma once

#include <QDialog>
#include <QString>

class CFontSetting;
class QLabel;
class QLineEdit;
class QSpinBox;

class CSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSettingsDlg(QWidget* parent = nullptr);
    ~CSettingsDlg() override;

    QSpinBox* m_spinTopLevelItems = nullptr;
    int m_nTopLevelItems = 0;
    CFontSetting* m_pCorrBarFont;
    CFontSetting* m_pEditorFont;
    QLineEdit* m_editGer = nullptr;
    QLineEdit* m_editEng = nullptr;
    QString m_strUserWordsFileNameGer;
    QString m_strUserWordsFileNameEng;
    QLineEdit* m_editFren = nullptr;
    QString m_strUserWordsFileNameFren;
    QLineEdit* m_editItal = nullptr;
    QString m_strUserWordsFileNameItal;
    QLineEdit* m_editSpan = nullptr;
    QString m_strUserWordsFileNameSpan;

    // A control of the dialog by its id; null for an id it does not have.
    QWidget* GetDlgItem(int nID) const;

    // Fills the controls and loads the two fonts; runs when the dialog is shown.
    bool OnInitDialog();
    void OnCorrBarFont();
    void OnEditorFont();
    void OnBrowseGerman();
    void OnBrowseEnglish();
    void OnBrowseFrench();
    void OnBrowseItalian();
    void OnBrowseSpanish();
    void BrowseUserDictionary(QLineEdit* pEdit);
    void ShowCorrBarFontInfo();
    void ShowEditorFontInfo();

    // Moves the members into the controls (false) or the controls into the members (true);
    // false when the number edit holds no whole number (the user was told).
    bool DoDataExchange(bool bSaveAndValidate);

    int exec() override;
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* AddControl(QWidget* w, int nID, int x, int y, int cx, int cy);
    QLineEdit* m_editTopLevelItems = nullptr;
    QLabel* m_staticCorrBarFont = nullptr;
    QLabel* m_staticEditorFont = nullptr;
    bool m_bInitialized = false;
};
