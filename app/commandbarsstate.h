// What the user customized on the command bars: keyboard shortcuts, the buttons of the toolbars
// and their order, and the display options. It lives with the main frame, is saved and restored
// under the profile name "CommandBars" and applied to the frame's actions and toolbars.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <vector>

class QAction;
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
    // Shortcuts, toolbar buttons and options onto the frame.
    void Apply();

    // A shortcut given by the user; an empty text removes the command's shortcut.
    void SetShortcut(int nID, const QString& keys);

    // A toolbar's buttons as built by the frame: command ids in order, 0 for a separator, and the
    // actions of the bar's own controls (boxes, colour buttons) by command id.
    void SetDefaultLayout(int nBarID, const std::vector<int>& ids, const std::map<int, QAction*>& controls);
    // The toolbar's buttons as they stand now (0 for a separator).
    std::vector<int> GetLayout(int nBarID) const;
    // New buttons for a toolbar; commands that are unknown or listed twice are left out. False when
    // the bar is unknown.
    bool SetLayout(int nBarID, std::vector<int> ids);
    // A command inserted before the button at nIndex (at the end when nIndex is out of range);
    // false when it is on the bar already.
    bool InsertCommand(int nBarID, int nIndex, int nID);
    // A command added at the end of a toolbar; false when it is there already.
    bool AddCommand(int nBarID, int nID) { return InsertCommand(nBarID, -1, nID); }
    // The button at nIndex removed, or moved by nDelta places; false when nothing changed.
    bool RemoveAt(int nBarID, int nIndex);
    bool MoveAt(int nBarID, int nIndex, int nDelta);
    // The toolbar's own buttons in their own order again.
    void ResetBar(int nBarID);
    void SetLargeIcons(bool bOn);
    void SetShortcutsInTips(bool bOn);

    bool m_bLargeIcons = false;
    bool m_bShortcutsInTips = false;
    std::map<int, QString> m_shortcuts;
    // Bars whose buttons differ from the frame's own.
    std::map<int, std::vector<int>> m_layouts;

    // The toolbar with a bar id (its object name "Bar-<id>"), or null.
    QToolBar* FindBar(int nBarID) const;

private:
    struct DefaultBar {
        std::vector<int> ids;
        std::map<int, QAction*> controls;
    };
    std::vector<int> Sanitized(int nBarID, const std::vector<int>& ids) const;
    void Rebuild(int nBarID);
    QMainWindow* m_pFrame;
    std::map<int, DefaultBar> m_defaults;
    std::map<int, QString> m_defaultShortcuts; // as the string table gave them
};
