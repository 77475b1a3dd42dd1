// The customize dialog of the command bars: the toolbars to show, the commands by category
// and the buttons of a toolbar (added, moved, removed), keyboard shortcuts, and the options page "Optionen".
#pragma once

#include <QDialog>
#include <vector>

class CCommandBarsState;
class QCheckBox;
class QKeySequenceEdit;
class QListWidget;
class QMainWindow;
class QTabWidget;
class QComboBox;

class CCustomizeDlg : public QDialog {
    Q_OBJECT
public:
    CCustomizeDlg(QMainWindow* frame, CCommandBarsState* state);

    // Categories: each menu of the menu bar, then "Alle Befehle", "Integrierte Menüs", "Neues Menü".
    QStringList GetCategories() const;
    // The command ids of a category (for "Integrierte Menüs" and "Neues Menü": none).
    std::vector<int> GetCommands(int nCategory) const;

    QTabWidget* m_pTabs = nullptr;
    QListWidget* m_pToolbars = nullptr;
    QListWidget* m_pCategories = nullptr;
    QListWidget* m_pCommands = nullptr;
    QComboBox* m_pTargetBar = nullptr;
    QListWidget* m_pBarButtons = nullptr; // the target bar's buttons, separators included
    QComboBox* m_pKeyCategory = nullptr;
    QListWidget* m_pKeyCommands = nullptr;
    QKeySequenceEdit* m_pKeyEdit = nullptr;
    QCheckBox* m_pLargeIcons = nullptr;
    QCheckBox* m_pShortcutsInTips = nullptr;

    // The buttons' work, callable without clicks.
    // The chosen command goes in after the chosen button of the target bar (at its end when no
    // button is chosen).
    void AddSelectedCommand();
    void InsertSeparator();
    void RemoveSelectedButton();
    void MoveSelectedButton(int nDelta);
    void ResetTargetBar();
    void AssignShortcut();
    void RemoveShortcut();

private:
    void FillCommands(QListWidget* list, int nCategory) const;
    int SelectedCommand(QListWidget* list) const;
    int TargetBar() const;
    void FillBarButtons(int nRow = 0);
    bool m_bFilling = false;
    QMainWindow* m_pFrame;
    CCommandBarsState* m_pState;
    std::vector<std::pair<QString, std::vector<int>>> m_menus;
    std::vector<QString> m_menuTitles;
};
