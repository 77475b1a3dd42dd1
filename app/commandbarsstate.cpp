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
    Profile::remove(kControls);
    for (const auto& [bar, ids] : m_added) {
        QStringList list;
        for (int id : ids)
            list << QString::number(id);
        if (!list.isEmpty())
            Profile::writeString(kControls, QString::number(bar), list.join(QLatin1Char(',')));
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
    m_added.clear();
    Profile::settings().beginGroup(kControls);
    const QStringList bars = Profile::settings().childKeys();
    Profile::settings().endGroup();
    for (const QString& key : bars) {
        bool ok = false;
        const int bar = key.toInt(&ok);
        if (!ok || !FindBar(bar)) continue;
        for (const QString& part :
             Profile::getString(kControls, key).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int id = part.toInt(&ok);
            if (ok && id >= kFirstCommand && id <= kLastCommand && !CommandMenuText(id).isEmpty())
                AddCommand(bar, id);
        }
    }
    Apply();
}

void CCommandBarsState::SetShortcut(int nID, const QString& keys) {
    m_shortcuts[nID] = keys;
}

bool CCommandBarsState::AddCommand(int nBarID, int nID) {
    auto& list = m_added[nBarID];
    if (std::find(list.begin(), list.end(), nID) != list.end()) return false;
    QToolBar* bar = FindBar(nBarID);
    CommandTable* t = GetCommandTable();
    if (!bar || !t) return false;
    QAction* a = t->action(nID);
    if (bar->actions().contains(a)) return false;
    list.push_back(nID);
    bar->addAction(a);
    t->scheduleIdleUpdate();
    return true;
}

void CCommandBarsState::ResetBar(int nBarID) {
    QToolBar* bar = FindBar(nBarID);
    CommandTable* t = GetCommandTable();
    auto it = m_added.find(nBarID);
    if (it == m_added.end()) return;
    if (bar && t)
        for (int id : it->second)
            bar->removeAction(t->action(id));
    m_added.erase(it);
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
