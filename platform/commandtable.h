// Commands by id, as the program's menus, toolbars and accelerators name them. Each id has
// one QAction; windows register a handler and an update handler for the ids they serve.
// A command runs the first live handler in routing order (view, document, frame,
// application); its state comes from the first update handler in that order, else it is
// enabled when a handler exists and disabled otherwise. States are refreshed in an idle
// pass (a zero timer after input or a command) and when a menu is about to show.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QWidget;

// What an update handler sets for one command.
class CCmdUI {
public:
    int m_nID = 0;
    QAction* m_pAction = nullptr;
    QWidget* m_pControl = nullptr; // the toolbar control being updated, or null for the action
    // A status-bar pane or another element that is neither an action nor a control.
    std::function<void(bool)> m_onEnable;
    std::function<void(const QString&)> m_onText;
    void Enable(bool bOn = true);
    void SetCheck(int nCheck = 1);
    bool m_bEnableChanged = false; // the update handler decided the enabled state
    void SetText(const QString& text);
};

enum class CommandRoute { View = 0, Document = 1, Frame = 2, Application = 3 };

class CommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI*)>;

    explicit CommandTable(QObject* parent = nullptr);
    ~CommandTable() override;

    // The action of a command, made on first use with its caption, shortcut, prompt and
    // tooltip from the string table.
    QAction* action(int nID);

    // Registrations live as long as their owner.
    void setHandler(int nID, QObject* owner, CommandRoute route, Handler handler);
    void setUpdateHandler(int nID, QObject* owner, CommandRoute route, UpdateHandler handler);
    void removeHandlers(QObject* owner);

    // Toolbar controls (combo boxes) that stand for a command; their update handler runs
    // once per control with m_pControl set.
    void addControl(int nID, QWidget* control);
    std::vector<QWidget*> controls(int nID) const;

    // Runs the command when it is enabled and has a handler; true when a handler ran.
    bool execute(int nID);
    // Runs the update handlers of one command, and returns whether it ends up enabled.
    bool updateCommand(int nID);
    // Runs the update handler of a command on an element of the caller's (m_onEnable,
    // m_onText); an id without any handler is disabled.
    void updateElement(int nID, CCmdUI& ui);
    // The idle pass over every command that has an action or a control; idleUpdated
    // follows, for elements that update themselves (status-bar indicators).
    void updateAll();
    // Starts the idle pass once control returns to the event loop.
    void scheduleIdleUpdate();
    // Updates the commands of a menu when it is about to show.
    void watchMenu(QMenu* menu);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void idleUpdated();

private:
    struct Entry {
        CommandRoute route;
        QPointer<QObject> owner;
        Handler handler;
        UpdateHandler update;
    };
    Entry* find(int nID, bool wantUpdate);
    static void applyUpdate(Entry* e, CCmdUI& ui);
    void updateMenu(QMenu* menu);
    std::map<int, std::vector<Entry>> m_entries;
    std::map<int, QAction*> m_actions;
    std::map<int, std::vector<QPointer<QWidget>>> m_controls;
    bool m_bIdlePending = false;
};

// The program's command table (one per application object); null while there is none.
CommandTable* GetCommandTable();
void SetCommandTable(CommandTable* pTable);
