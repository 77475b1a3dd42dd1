// The customize dialog of the command bars: the toolbars to show, the commands by category
// (to add to a toolbar), keyboard shortcuts, and the options page "Optionen".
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
    QComboBox* m_pKeyCategory = nullptr;
    QListWidget* m_pKeyCommands = nullptr;
    QKeySequenceEdit* m_pKeyEdit = nullptr;
    QCheckBox* m_pLargeIcons = nullptr;
    QCheckBox* m_pShortcutsInTips = nullptr;

    // The buttons' work, callable without clicks.
    void AddSelectedCommand();
    void AssignShortcut();
    void RemoveShortcut();

private:
    void FillCommands(QListWidget* list, int nCategory) const;
    int SelectedCommand(QListWidget* list) const;
    QMainWindow* m_pFrame;
    CCommandBarsState* m_pState;
    std::vector<std::pair<QString, std::vector<int>>> m_menus;
    std::vector<QString> m_menuTitles;
};
