#include "commandbarsstate.h"

#include "commandtable.h"
#include "profile.h"
#include "stringtable.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QSettings>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

namespace {
const QString kOptions = QStringLiteral("CommandBars-Options");
const QString kShortcuts = QStringLiteral("CommandBars-Shortcuts");
const QString kControls = QStringLiteral("CommandBars-Controls");
const QString kLayouts = QStringLiteral("CommandBars-Layout");
// More buttons than any bar could show: a longer list in the profile is cut there.
constexpr int kMaxButtons = 200;
constexpr int kFirstCommand = 1;
constexpr int kLastCommand = 65535;
} // namespace

CCommandBarsState::CCommandBarsState(QMainWindow* frame) : QObject(frame), m_pFrame(frame) {
    setObjectName(QStringLiteral("CommandBarsState"));
}

CCommandBarsState* CCommandBarsState::Of(QMainWindow* frame) {
    if (auto* s = frame->findChild<CCommandBarsState*>(QStringLiteral("CommandBarsState"),
                                                       Qt::FindDirectChildrenOnly))
        return s;
    return new CCommandBarsState(frame);
}

QToolBar* CCommandBarsState::FindBar(int nBarID) const {
    return m_pFrame->findChild<QToolBar*>(QStringLiteral("Bar-%1").arg(nBarID));
}

void CCommandBarsState::Save() const {
    Profile::writeInt(kOptions, QStringLiteral("LargeIcons"), m_bLargeIcons ? 1 : 0);
    Profile::writeInt(kOptions, QStringLiteral("ShowShortcutsInTips"), m_bShortcutsInTips ? 1 : 0);
    Profile::remove(kShortcuts);
    for (const auto& [id, keys] : m_shortcuts)
        Profile::writeString(kShortcuts, QString::number(id), keys);
    // Earlier versions kept only the commands added at a bar's end; the whole bar is kept now.
    Profile::remove(kControls);
    Profile::remove(kLayouts);
    for (const auto& [bar, ids] : m_layouts) {
        QStringList list;
        for (int id : ids)
            list << QString::number(id);
        Profile::writeString(kLayouts, QString::number(bar), list.join(QLatin1Char(',')));
    }
}

void CCommandBarsState::Load() {
    m_bLargeIcons = Profile::getInt(kOptions, QStringLiteral("LargeIcons"), 0) != 0;
    m_bShortcutsInTips = Profile::getInt(kOptions, QStringLiteral("ShowShortcutsInTips"), 0) != 0;
    m_shortcuts.clear();
    Profile::settings().beginGroup(kShortcuts);
    const QStringList ids = Profile::settings().childKeys();
    Profile::settings().endGroup();
    for (const QString& key : ids) {
        bool ok = false;
        const int id = key.toInt(&ok);
        // Only real command ids with a key text that reads back as at most one sequence.
        if (!ok || id < kFirstCommand || id > kLastCommand) continue;
        const QString text = Profile::getString(kShortcuts, key).left(64);
        const QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
        if (!text.isEmpty() && seq.isEmpty()) continue;
        m_shortcuts[id] = seq.toString(QKeySequence::PortableText);
    }
    for (auto it = m_layouts.begin(); it != m_layouts.end();) {
        const int bar = it->first;
        it = m_layouts.erase(it);
        Rebuild(bar);
    }
    auto readIds = [](const QString& group, const QString& key) {
        std::vector<int> out;
        const QStringList parts = Profile::getString(group, key).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& part : parts.mid(0, kMaxButtons)) {
            bool ok = false;
            const int id = part.trimmed().toInt(&ok);
            if (ok) out.push_back(id);
        }
        return out;
    };
    for (const QString& group : {kLayouts, kControls}) {
        Profile::settings().beginGroup(group);
        const QStringList bars = Profile::settings().childKeys();
        Profile::settings().endGroup();
        for (const QString& key : bars) {
            bool ok = false;
            const int bar = key.toInt(&ok);
            if (!ok || !m_defaults.count(bar) || m_layouts.count(bar)) continue;
            if (group == kLayouts) {
                SetLayout(bar, readIds(group, key));
                continue;
            }
            for (int id : readIds(group, key))
                if (id != 0) AddCommand(bar, id);
        }
    }
    Apply();
}

void CCommandBarsState::SetShortcut(int nID, const QString& keys) {
    m_shortcuts[nID] = keys;
}

void CCommandBarsState::SetDefaultLayout(int nBarID, const std::vector<int>& ids,
                                         const std::map<int, QAction*>& controls) {
    m_defaults[nBarID] = DefaultBar{ids, controls};
}

std::vector<int> CCommandBarsState::GetLayout(int nBarID) const {
    if (auto it = m_layouts.find(nBarID); it != m_layouts.end()) return it->second;
    if (auto it = m_defaults.find(nBarID); it != m_defaults.end()) return it->second.ids;
    return {};
}

std::vector<int> CCommandBarsState::Sanitized(int nBarID, const std::vector<int>& ids) const {
    const DefaultBar& own = m_defaults.at(nBarID);
    std::vector<int> out;
    for (int id : ids) {
        if (static_cast<int>(out.size()) >= kMaxButtons) break;
        if (id == 0) {
            out.push_back(0);
            continue;
        }
        // A command of the program, once per bar; the bar's own controls count as its commands.
        const bool known = own.controls.count(id) ||
                           (id >= kFirstCommand && id <= kLastCommand && !CommandMenuText(id).isEmpty());
        if (known && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
    return out;
}

bool CCommandBarsState::SetLayout(int nBarID, std::vector<int> ids) {
    if (!m_defaults.count(nBarID) || !FindBar(nBarID)) return false;
    ids = Sanitized(nBarID, ids);
    if (ids == m_defaults[nBarID].ids)
        m_layouts.erase(nBarID);
    else
        m_layouts[nBarID] = std::move(ids);
    Rebuild(nBarID);
    return true;
}

bool CCommandBarsState::InsertCommand(int nBarID, int nIndex, int nID) {
    std::vector<int> ids = GetLayout(nBarID);
    if (nID <= 0 || std::find(ids.begin(), ids.end(), nID) != ids.end()) return false;
    const auto at = nIndex >= 0 && nIndex < static_cast<int>(ids.size()) ? ids.begin() + nIndex : ids.end();
    ids.insert(at, nID);
    const std::size_t before = ids.size();
    return SetLayout(nBarID, ids) && GetLayout(nBarID).size() == before;
}

bool CCommandBarsState::RemoveAt(int nBarID, int nIndex) {
    std::vector<int> ids = GetLayout(nBarID);
    if (nIndex < 0 || nIndex >= static_cast<int>(ids.size())) return false;
    ids.erase(ids.begin() + nIndex);
    return SetLayout(nBarID, ids);
}

bool CCommandBarsState::MoveAt(int nBarID, int nIndex, int nDelta) {
    std::vector<int> ids = GetLayout(nBarID);
    const int n = static_cast<int>(ids.size());
    const int to = nIndex + nDelta;
    if (nDelta == 0 || nIndex < 0 || nIndex >= n || to < 0 || to >= n) return false;
    const int id = ids[static_cast<std::size_t>(nIndex)];
    ids.erase(ids.begin() + nIndex);
    ids.insert(ids.begin() + to, id);
    return SetLayout(nBarID, ids);
}

void CCommandBarsState::ResetBar(int nBarID) {
    if (m_layouts.erase(nBarID)) Rebuild(nBarID);
}

void CCommandBarsState::Rebuild(int nBarID) {
    QToolBar* bar = FindBar(nBarID);
    CommandTable* t = GetCommandTable();
    auto own = m_defaults.find(nBarID);
    if (!bar || !t || own == m_defaults.end()) return;
    // The bar's separators are its own actions; the commands' actions and the controls' widget
    // actions are only taken off, so a control keeps its state until it is put back.
    for (QAction* a : bar->actions()) {
        bar->removeAction(a);
        if (a->isSeparator() && a->parent() == bar) delete a;
    }
    for (int id : GetLayout(nBarID)) {
        if (id == 0)
            bar->addSeparator();
        else if (auto c = own->second.controls.find(id); c != own->second.controls.end())
            bar->addAction(c->second);
        else
            bar->addAction(t->action(id));
    }
    Apply();
    t->scheduleIdleUpdate();
}

void CCommandBarsState::SetLargeIcons(bool bOn) {
    m_bLargeIcons = bOn;
}

void CCommandBarsState::SetShortcutsInTips(bool bOn) {
    m_bShortcutsInTips = bOn;
}

void CCommandBarsState::Apply() {
    CommandTable* t = GetCommandTable();
    if (!t) return;
    for (const auto& [id, keys] : m_shortcuts) {
        QAction* a = t->action(id);
        a->setShortcut(QKeySequence::fromString(keys, QKeySequence::PortableText));
        // A command whose shortcut was given works anywhere in the frame.
        if (!keys.isEmpty() && !m_pFrame->actions().contains(a)) m_pFrame->addAction(a);
    }
    const int extent = m_bLargeIcons ? 32 : m_pFrame->style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    for (QToolBar* bar : m_pFrame->findChildren<QToolBar*>()) {
        bar->setIconSize(QSize(extent, extent));
        for (QAction* a : bar->actions()) {
            bool ok = false;
            const int id = a->data().toInt(&ok);
            if (!ok || id <= 0) continue;
            QString tip = CommandTitle(id);
            if (tip.isEmpty()) continue;
            if (m_bShortcutsInTips && !a->shortcut().isEmpty())
                tip += QStringLiteral(" (%1)").arg(a->shortcut().toString(QKeySequence::NativeText));
            // The command's description follows its title.
            const QString prompt = CommandPrompt(id);
            if (!prompt.isEmpty() && prompt != CommandTitle(id))
                tip = QStringLiteral("<b>%1</b><br>%2").arg(tip.toHtmlEscaped(), prompt.toHtmlEscaped());
            a->setToolTip(tip);
        }
    }
}
