// What the user customized on the command bars: keyboard shortcuts, commands added to the
// toolbars and the display options. It lives with the main frame, is saved and restored under
// the profile name "CommandBars" and applied to the frame's actions and toolbars.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <vector>

class QMainWindow;
class QToolBar;

class CCommandBarsState : public QObject {
    Q_OBJECT
public:
    explicit CCommandBarsState(QMainWindow* frame);
    // The frame's state, made on first use.
    static CCommandBarsState* Of(QMainWindow* frame);

    void Save() const;
    void Load();
    // Shortcuts, added commands and options onto the frame.
    void Apply();

    // A shortcut given by the user; an empty text removes the command's shortcut.
    void SetShortcut(int nID, const QString& keys);
    // A command added at the end of a toolbar (by its bar id); false when it is there already.
    bool AddCommand(int nBarID, int nID);
    // The toolbar's own commands only.
    void ResetBar(int nBarID);
    void SetLargeIcons(bool bOn);
    void SetShortcutsInTips(bool bOn);

    bool m_bLargeIcons = false;
    bool m_bShortcutsInTips = false;
    std::map<int, QString> m_shortcuts;
    std::map<int, std::vector<int>> m_added;

    // The toolbar with a bar id (its object name "Bar-<id>"), or null.
    QToolBar* FindBar(int nBarID) const;

private:
    QMainWindow* m_pFrame;
    std::map<int, QString> m_defaultShortcuts; // as the string table gave them
};
