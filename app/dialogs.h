// The splash window shown during start-up, the about box and the dictionary-information
// dialog. The splash and the about box put the logo in a column at the left edge and grow
// so that every text stands to the right of it.
#pragma once

#include <QDialog>
#include <QString>

class CLogoButton;
class QLabel;

// The maker's contact data shown in the splash and the about box.
namespace MakerContact {
inline constexpr const char16_t* kCompany = u"Norvello Software GmbH";
inline constexpr const char16_t* kStreet = u"Am Kanalufer 17";
inline constexpr const char16_t* kCity = u"28195 Bremen";
inline constexpr const char16_t* kPhone = u"+49 421 555 0170";
inline constexpr const char16_t* kFax = u"+49 421 555 0179";
inline constexpr const char16_t* kMail = u"info@norvello.example";
inline constexpr const char16_t* kWeb = u"https://www.norvello.example";
} // namespace MakerContact

inline constexpr int IDD_SPLASH = 105;
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_DICTIONARY_INFO = 133;

// Grows the dialog around the logo (control 1001 at the top left) and moves every other
// child right of it, then centres the dialog.
void ApplyLogoLayout(QWidget* dialog, CLogoButton* logo);

class CSplashDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSplashDlg(int nDialogId, QWidget* parent = nullptr);
    ~CSplashDlg() override;
    bool CreateModeless(QWidget* parent);

    QString m_strVersionText;
    CLogoButton* m_pLogo;
    int m_nDialogId;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void OnInitDialog();
    QLabel* m_pVersion = nullptr;
    bool m_bCreated = false;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(int nDialogId, QWidget* parent = nullptr);
    ~CAboutDlg() override;

    QString m_strVersionText;
    QLabel* m_linkMail = nullptr;
    QLabel* m_linkWeb = nullptr;
    CLogoButton* m_pLogo;
    int m_nDialogId;

    // Builds the contents on the first show, before the window appears: the owner sets
    // the version text after construction, and children made once the dialog is visible
    // would stay hidden.
    void setVisible(bool visible) override;

private:
    void OnInitDialog();
    QLabel* m_pVersion = nullptr;
    bool m_bInitialised = false;
};

class CDictionaryInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDictionaryInfoDlg(QWidget* parent = nullptr);
    // Puts the six texts into their fields.
    void UpdateData();

    QString m_strInfoFile;
    QString m_strInfoDate;
    QString m_strInfoLinks;
    QString m_strInfoVersion;
    QString m_strInfoWords;
    QString m_strInfoTitle;

protected:
    void showEvent(QShowEvent* e) override;
};
