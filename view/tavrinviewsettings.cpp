// The view settings of the editor view: view mode, ruler, automatic spelling and hyphenation,
// and the state of the Save command.
#include "tavrinview.h"

#include "text/utilities.h"
#include "viewframe.h"

#include "engine/terapi.h"
#include "engine/tereditor.h"
#include "platform/commandtable.h"
#include "platform/profile.h"

namespace {

// Profile section for every setting written here; each handler writes its key right after the
// state changes, so the stored value follows the current one.
const QString kSettings = QStringLiteral("Settings");

enum : int {
    ID_FILE_SAVE = 57603,
    ID_VIEW_PAGE_LAYOUT = 32820,
    ID_VIEW_DRAFT = 32821,
    ID_VIEW_FIT = 32822,
    ID_VIEW_RULER = 32823,
    ID_AUTO_SPELL = 32830,
    ID_HYPHENATION = 32831,
};

// These numbers are what m_nViewMode holds and what is written under "ViewMode"; changing them
// changes the values saved in the profile.
enum : int { VIEW_DRAFT = 0, VIEW_FIT = 1, VIEW_PAGE_LAYOUT = 2 };

} // namespace

void CTavrinView::RegisterViewSettingsCommands() {
    CommandTable* t = GetCommandTable();
    // Without a command table, none of these commands get handlers or update state.
    if (!t) return;
    const auto route = CommandRoute::View;
    // Pairs each mode command with the mode it stands for, so that one loop registers all three
    // update handlers.
    const std::pair<int, int> modes[] = {
        {ID_VIEW_PAGE_LAYOUT, VIEW_PAGE_LAYOUT}, {ID_VIEW_DRAFT, VIEW_DRAFT}, {ID_VIEW_FIT, VIEW_FIT}};
    for (const auto& [id, mode] : modes)
        t->setUpdateHandler(id, this, route, [this, mode = mode](CCmdUI* ui) {
            ui->Enable(true);
            ui->SetCheck(m_nViewMode == mode ? 1 : 0);
        });
    t->setHandler(ID_VIEW_PAGE_LAYOUT, this, route, [this] { OnViewPageLayout(); });
    t->setHandler(ID_VIEW_DRAFT, this, route, [this] { OnViewDraft(); });
    t->setHandler(ID_VIEW_FIT, this, route, [this] { OnViewFit(); });
    t->setHandler(ID_VIEW_RULER, this, route, [this] { OnViewRuler(); });
    t->setUpdateHandler(ID_VIEW_RULER, this, route, [this](CCmdUI* ui) {
        ui->Enable(true);
        ui->SetCheck(m_bShowRuler ? 1 : 0);
    });
    t->setHandler(ID_AUTO_SPELL, this, route, [this] { OnAutoSpell(); });
    t->setUpdateHandler(ID_AUTO_SPELL, this, route, [this](CCmdUI* ui) {
        // Both states come from the engine rather than a member, because OnAutoSpell toggles
        // auto-spell through an engine command.
        ui->Enable(IsCommandEnabled(TER_CMD_AUTO_SPELL));
        ui->SetCheck(IsCommandChecked(TER_CMD_AUTO_SPELL) ? 1 : 0);
    });
    t->setHandler(ID_HYPHENATION, this, route, [this] { OnHyphenation(); });
    t->setUpdateHandler(ID_HYPHENATION, this, route, [this](CCmdUI* ui) {
        ui->Enable(true);
        ui->SetCheck(m_bHyphenation ? 1 : 0);
    });
    // Save is enabled only while GetModify reports changes; no handler for it is registered here.
    t->setUpdateHandler(ID_FILE_SAVE, this, route, [this](CCmdUI* ui) { ui->Enable(GetModify()); });
}

unsigned CTavrinView::WorkspaceColor(int nViewMode) const {
    // Draft and fit get white, as their handlers also set; only page layout takes a frame-derived
    // colour.
    if (nViewMode != VIEW_PAGE_LAYOUT) return 0xFFFFFF;
    const IViewFrame* pFrame = GetViewFrame();
    // Without a frame, a fixed colour is adjusted in place of theme colour 39.
    return AdjustColor(pFrame ? pFrame->GetThemeColor(39) : 0xA0A0A0, 0.9, 0.8);
}

void CTavrinView::OnViewPageLayout() {
    TerEditor* h = GetEngineWindow();
    // Picking the mode that is already active does nothing, so the engine is not reconfigured and
    // the profile is not rewritten.
    if (!h || m_nViewMode == VIEW_PAGE_LAYOUT) return;
    HideTip();
    TerSetWorkspaceColor(h, WorkspaceColor(VIEW_PAGE_LAYOUT));
    // Clears the fit-to-window state that OnViewFit sets, so that it does not stay on under page
    // layout.
    TerSetFitToWindow(h, false, false);
    TerSetPageMode(h, 1);
    TerSetPageViewOption(h, 1);
    m_nViewMode = VIEW_PAGE_LAYOUT;
    Profile::writeInt(kSettings, QStringLiteral("ViewMode"), m_nViewMode);
}

void CTavrinView::OnViewDraft() {
    TerEditor* h = GetEngineWindow();
    if (!h || m_nViewMode == VIEW_DRAFT) return;
    HideTip();
    TerSetWorkspaceColor(h, 0xFFFFFF);
    TerSetFitToWindow(h, false, false);
    TerSetPageMode(h, 0);
    m_nViewMode = VIEW_DRAFT;
    Profile::writeInt(kSettings, QStringLiteral("ViewMode"), m_nViewMode);
}

void CTavrinView::OnViewFit() {
    TerEditor* h = GetEngineWindow();
    if (!h || m_nViewMode == VIEW_FIT) return;
    HideTip();
    TerSetWorkspaceColor(h, 0xFFFFFF);
    TerSetPageMode(h, 0);
    TerSetFitToWindow(h, true, true);
    m_nViewMode = VIEW_FIT;
    Profile::writeInt(kSettings, QStringLiteral("ViewMode"), m_nViewMode);
}

void CTavrinView::OnViewRuler() {
    HideTip();
    m_bShowRuler = !m_bShowRuler;
    Profile::writeInt(kSettings, QStringLiteral("ShowRuler"), m_bShowRuler ? 1 : 0);
    // The flag and the profile change even without an engine window; the engine is updated only
    // when one exists.
    if (TerEditor* h = GetEngineWindow()) TerShowRuler(h, m_bShowRuler);
}

void CTavrinView::OnAutoSpell() {
    TerEditor* h = GetEngineWindow();
    if (!h) return;
    SendEngineCommand(TER_CMD_AUTO_SPELL);
    // The stored value is the auto-spell bit of the flags returned after the command, not a local
    // toggle, so it matches what the engine reports.
    const unsigned flags3 = TerSetFlags3(h, true, 0);
    Profile::writeInt(kSettings, QStringLiteral("AutoSpell"), (flags3 & TerEditor::kAutoSpellBit) ? 1 : 0);
}

void CTavrinView::OnHyphenation() {
    m_bHyphenation = !m_bHyphenation;
    Profile::writeInt(kSettings, QStringLiteral("Hyphenation"), m_bHyphenation ? 1 : 0);
    if (TerEditor* h = GetEngineWindow()) TerSetHyphenation(h, 0, 0, 2, m_bHyphenation, true);
}
