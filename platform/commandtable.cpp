/*
 * Keeps per-id lists of handler registrations, the QActions made on demand, and any toolbar
 * controls, and drives both running and state updates from them. execute first asks updateCommand,
 * so a command left disabled never runs, then calls the first live handler and queues an idle
 * pass. That pass, also queued after key, mouse, wheel, focus or activation events anywhere in the
 * application, runs updateCommand for every id with an action or a control and then emits
 * idleUpdated. Entries whose owner has been destroyed are dropped by find when it next looks at
 * their id.
 */
#include "commandtable.h"

#include "stringtable.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {
CommandTable* g_pTable = nullptr;
}

CommandTable* GetCommandTable() {
    return g_pTable;
}
void SetCommandTable(CommandTable* pTable) {
    g_pTable = pTable;
}

// Marks that the update handler decided the enabled state, then writes it to one target only, in
// this order of priority: the caller's callback, the toolbar control, the action.
void CCmdUI::Enable(bool bOn) {
    m_bEnableChanged = true;
    if (m_onEnable)
        m_onEnable(bOn);
    else if (m_pControl)
        m_pControl->setEnabled(bOn);
    else if (m_pAction)
        m_pAction->setEnabled(bOn);
}

// Checks apply only to the action; with a callback or a control set the call does nothing, and the
// action is made checkable on first use so setChecked takes effect.
void CCmdUI::SetCheck(int nCheck) {
    if (m_onEnable || m_pControl || !m_pAction) return;
    if (!m_pAction->isCheckable()) m_pAction->setCheckable(true);
    m_pAction->setChecked(nCheck != 0);
}

// Text goes to the callback or to the action; a control's text is never changed, and with neither
// target the call does nothing.
void CCmdUI::SetText(const QString& text) {
    if (m_onText)
        m_onText(text);
    else if (!m_pControl && m_pAction)
        m_pAction->setText(text);
}

// Filtering every event of the application lets user input queue idle passes; without a
// QApplication, passes come only from commands and menus.
CommandTable::CommandTable(QObject* parent) : QObject(parent) {
    if (qApp) qApp->installEventFilter(this);
}

// Clears the global pointer only if it still points at this table.
CommandTable::~CommandTable() {
    if (g_pTable == this) g_pTable = nullptr;
}

// Later calls return the same action, so every menu and toolbar that shows one id shares its
// state.
QAction* CommandTable::action(int nID) {
    auto it = m_actions.find(nID);
    if (it != m_actions.end()) return it->second;
    auto* a = new QAction(this);
    const QString menu = CommandMenuText(nID);
    // Menu text may carry a tab before the shortcut, e.g. "Open\tCtrl+O": the caption keeps "Open"
    // and the whole text goes to ShortcutFromMenuText for the keys.
    const int tab = menu.indexOf(QLatin1Char('\t'));
    a->setText(tab < 0 ? menu : menu.left(tab));
    const QString keys = ShortcutFromMenuText(menu);
    if (!keys.isEmpty()) a->setShortcut(QKeySequence(keys));
    a->setStatusTip(CommandPrompt(nID));
    // The tip names the command and says what it does, as the status bar would.
    const QString title = CommandTitle(nID);
    const QString prompt = CommandPrompt(nID);
    if (!title.isEmpty())
        a->setToolTip(
            prompt.isEmpty() || prompt == title
                ? title
                : QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), prompt.toHtmlEscaped()));
    // The id stored as data lets updateMenu map a menu entry back to its command.
    a->setData(nID);
    // Starts disabled until an update pass decides its state.
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, nID] { execute(nID); });
    m_actions.emplace(nID, a);
    return a;
}

// One entry per owner and route; registering the same pair again replaces only its handler and
// keeps its update handler.
void CommandTable::setHandler(int nID, QObject* owner, CommandRoute route, Handler handler) {
    auto& list = m_entries[nID];
    for (auto& e : list) {
        if (e.owner == owner && e.route == route) {
            e.handler = std::move(handler);
            return;
        }
    }
    list.push_back(Entry{route, owner, std::move(handler), {}});
    // stable_sort keeps registration order within one route, so of two view-level owners the
    // earlier one is found first.
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry& a, const Entry& b) { return a.route < b.route; });
}

void CommandTable::setUpdateHandler(int nID, QObject* owner, CommandRoute route, UpdateHandler handler) {
    auto& list = m_entries[nID];
    for (auto& e : list) {
        if (e.owner == owner && e.route == route) {
            e.update = std::move(handler);
            return;
        }
    }
    list.push_back(Entry{route, owner, {}, std::move(handler)});
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry& a, const Entry& b) { return a.route < b.route; });
}

// The lists of ids that become empty stay in the map.
void CommandTable::removeHandlers(QObject* owner) {
    for (auto& [id, list] : m_entries)
        list.erase(
            std::remove_if(list.begin(), list.end(), [owner](const Entry& e) { return e.owner == owner; }),
            list.end());
}

void CommandTable::addControl(int nID, QWidget* control) {
    m_controls[nID].push_back(control);
}

std::vector<QWidget*> CommandTable::controls(int nID) const {
    std::vector<QWidget*> out;
    auto it = m_controls.find(nID);
    if (it == m_controls.end()) return out;
    // QPointer turns null when a control is destroyed; such controls are skipped here but stay in
    // the stored list.
    for (const auto& c : it->second)
        if (c) out.push_back(c);
    return out;
}

CommandTable::Entry* CommandTable::find(int nID, bool wantUpdate) {
    auto it = m_entries.find(nID);
    if (it == m_entries.end()) return nullptr;
    auto& list = it->second;
    // Entries of destroyed owners are erased before the search, so a dead window's handler is
    // never returned.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.owner.isNull(); }),
               list.end());
    for (auto& e : list) {
        // An update lookup accepts an entry with either function, so a view that only has a
        // handler shadows a frame's update handler, and applyUpdate then enables the command.
        if (wantUpdate ? (e.update || e.handler) : static_cast<bool>(e.handler)) return &e;
    }
    return nullptr;
}

bool CommandTable::execute(int nID) {
    // A command that its update handlers leave disabled does not run and returns false, as one
    // without a handler does.
    if (!updateCommand(nID)) return false;
    Entry* e = find(nID, false);
    if (!e) return false;
    // Copy: the handler may replace its own registration or destroy its owner.
    Handler h = e->handler;
    h();
    // All states are refreshed after the handler, in a queued pass rather than inside this call.
    scheduleIdleUpdate();
    return true;
}

bool CommandTable::updateCommand(int nID) {
    Entry* e = find(nID, true);
    CCmdUI ui;
    ui.m_nID = nID;
    auto a = m_actions.find(nID);
    ui.m_pAction = a == m_actions.end() ? nullptr : a->second;
    bool enabled = false;
    // The action itself, then each control, so that a handler can treat them differently.
    auto run = [&](QWidget* control) {
        ui.m_pControl = control;
        ui.m_bEnableChanged = false;
        applyUpdate(e, ui);
    };
    // A menu command whose update handler only sets its check or text is enabled when it has
    // a handler, whatever state an earlier pass (another window, the print preview) left.
    const bool bHandler = find(nID, false) != nullptr;
    auto runAction = [&] {
        run(nullptr);
        // Only the action pass gets this default; controls keep whatever their update handler set.
        if (!ui.m_bEnableChanged && bHandler) ui.Enable(true);
    };
    if (ui.m_pAction) {
        runAction();
        // The result reflects the action only, not the controls.
        enabled = ui.m_pAction->isEnabled();
    } else {
        // No action yet: ask the handler on a scratch action to learn the state.
        QAction scratch;
        ui.m_pAction = &scratch;
        runAction();
        enabled = scratch.isEnabled();
        ui.m_pAction = nullptr;
    }
    for (QWidget* c : controls(nID))
        run(c);
    return enabled;
}

// No default here: an update handler that never calls Enable leaves the element as it was.
void CommandTable::updateElement(int nID, CCmdUI& ui) {
    ui.m_nID = nID;
    applyUpdate(find(nID, true), ui);
}

void CommandTable::applyUpdate(Entry* e, CCmdUI& ui) {
    // No entry: disabled; an entry without an update handler: enabled.
    if (!e) {
        ui.Enable(false);
    } else if (e->update) {
        UpdateHandler u = e->update; // copy: the handler may replace its own registration
        u(&ui);
    } else {
        ui.Enable(true);
    }
}

void CommandTable::updateAll() {
    // Cleared first, so a request made during the pass queues a new pass instead of being
    // swallowed.
    m_bIdlePending = false;
    std::vector<int> ids;
    for (const auto& [id, a] : m_actions)
        ids.push_back(id);
    // An id that has both an action and controls is listed once.
    for (const auto& [id, list] : m_controls)
        if (!m_actions.count(id)) ids.push_back(id);
    for (int id : ids)
        updateCommand(id);
    emit idleUpdated();
}

void CommandTable::scheduleIdleUpdate() {
    // Requests before the timer fires collapse into one pass, e.g. a key release followed by a
    // focus change queues a single updateAll.
    if (m_bIdlePending) return;
    m_bIdlePending = true;
    QTimer::singleShot(0, this, [this] { updateAll(); });
}

void CommandTable::updateMenu(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        bool ok = false;
        const int id = a->data().toInt(&ok);
        // Only actions this table made for that id are updated; entries with non-numeric data, id
        // 0 or another action are left alone.
        if (ok && id > 0 && m_actions.count(id) && m_actions[id] == a) updateCommand(id);
    }
}

void CommandTable::watchMenu(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
}

bool CommandTable::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
        scheduleIdleUpdate();
        break;
    default:
        break;
    }
    // The filter only watches: every event is passed on unchanged.
    return QObject::eventFilter(watched, event);
}
