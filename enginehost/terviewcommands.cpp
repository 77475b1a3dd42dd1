// The engine command ids of the host view: one update and one command handler for all of them.
#include "terview.h"

#include "engine/terapi.h"
#include "engine/terdialoghost.h"
#include "enginecommandids.h"
#include "platform/commandtable.h"
#include "platform/profile.h"
#include "platform/runners.h"

namespace {

// The engine's own dialogs go through the program's runners, as the program's dialogs do.
void RouteEngineDialogs() {
    TerDialogHost::setRunDialog([](QDialog* dialog) { return RunModalDialog(dialog); });
    TerDialogHost::setChooseFile([](QWidget* parent, const QString& title, const QStringList& filters) {
        FileDialogRequest request;
        request.title = title;
        request.filters = filters;
        const FileDialogResult result = GetFileDialogRunner().run(parent, request);
        return result.accepted ? result.path : QString();
    });
    TerDialogHost::setShowMessage([](QWidget* parent, const QString& text, TerDialogHost::MessageKind kind) {
        AfxMessageBox(text, MB_OK, kind == TerDialogHost::Information ? MB_ICONINFORMATION : MB_ICONWARNING,
                      parent);
    });
}

} // namespace

void CTerView::RegisterEngineCommands() {
    RouteEngineDialogs();
    CommandTable* t = GetCommandTable();
    if (!t) return;
    const auto route = CommandRoute::View;
    for (const EngineCommandId& e : EngineCommandIds()) {
        const int nID = e.nID;
        t->setUpdateHandler(nID, this, route, [this, nID](CCmdUI* ui) { OnUpdateEngineCommand(ui, nID); });
        if (e.use != EngineCommandUse::Forwarded) continue;
        const int shared = SharedHandlerId(nID);
        if (shared != nID)
            // A clipboard id runs whatever handles its partner, also a derived view's own one.
            t->setHandler(nID, this, route, [shared] {
                if (CommandTable* table = GetCommandTable()) table->execute(shared);
            });
        else
            t->setHandler(nID, this, route, [this, nID] { OnEngineCommand(nID); });
    }
}

void CTerView::OnUpdateEngineCommand(CCmdUI* pCmdUI, int nID) {
    const int cmd = EngineCommandOfId(nID).nCommand;
    pCmdUI->Enable(cmd != 0 && IsCommandEnabled(cmd));
    pCmdUI->SetCheck(cmd != 0 && IsCommandChecked(cmd) ? 1 : 0);
}

void CTerView::OnEngineCommand(int nID) {
    const EngineCommandId e = EngineCommandOfId(nID);
    if (e.use != EngineCommandUse::Forwarded) return;
    SendEngineCommand(e.nCommand);
    if (const char* value = EngineToggleValue(nID))
        Profile::writeInt(QStringLiteral("Settings"), QString::fromLatin1(value),
                          IsCommandChecked(e.nCommand) ? 1 : 0);
}
