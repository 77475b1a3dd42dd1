// The view settings of the editor view: view modes, ruler, automatic spelling, hyphenation, the
// display switches restored at start and the state of the Save command.
#include "viewfixture.h"

#include "layers/terhyphenation.h"
#include "platform/commandtable.h"
#include "text/utilities.h"

#include <QAction>

namespace {

// Each test gets a new CommandTable, installed before the base SetUp builds the view and removed
// only after the base TearDown has destroyed it. The table therefore exists for the view's whole
// lifetime and never carries command state from one test to the next.
class ViewSettingsTest : public ViewTest {
protected:
    void SetUp() override {
        table = std::make_unique<CommandTable>();
        SetCommandTable(table.get());
        ViewTest::SetUp();
    }
    void TearDown() override {
        ViewTest::TearDown();
        // Cleared before table.reset() so the global pointer never points at a destroyed table.
        SetCommandTable(nullptr);
        table.reset();
    }
    struct ItemState {
        bool enabled, checked;
    };
    // The command's update step runs first, so the enabled and checked flags read afterwards
    // reflect the view's current state and not the last refresh. The action for nID must exist in
    // the table, since it is dereferenced without a check.
    ItemState State(int nID) {
        QAction* a = table->action(nID);
        table->updateCommand(nID);
        return {a->isEnabled(), a->isChecked()};
    }
    // Returns -1 for an absent key, which lets a test tell "never written" from a stored 0.
    int Setting(const char* value) { return Profile::getInt("Settings", QString::fromLatin1(value), -1); }
    void Forget(const char* value) { Profile::remove("Settings", QString::fromLatin1(value)); }

    std::unique_ptr<CommandTable> table;
};

// The profile file lives in a fresh temporary directory, so nothing is stored and every value here
// is the view's fallback. Of the three mode items only 32822 is checked, which matches m_nViewMode
// 1, the mode that test ViewModesSwitch shows 32822 selecting.
TEST_F(ViewSettingsTest, AFirstStartShowsTheDefaults) {
    EXPECT_EQ(view->m_nViewMode, 1);
    EXPECT_TRUE(view->m_bShowRuler);
    EXPECT_TRUE(view->m_bHyphenation);
    EXPECT_TRUE(view->m_bAutoComplete);
    EXPECT_TRUE(State(32822).checked);
    EXPECT_FALSE(State(32820).checked);
    EXPECT_FALSE(State(32821).checked);
    EXPECT_TRUE(State(32823).checked);
    EXPECT_TRUE(State(32830).checked);
    EXPECT_TRUE(State(32831).checked);
    EXPECT_TRUE(State(32805).checked);
    EXPECT_TRUE(h()->rulerVisible());
    EXPECT_TRUE(h()->fitToWindow());
    EXPECT_FALSE(view->IsCommandChecked(TER_CMD_SHOW_PARA_MARKS));
    EXPECT_FALSE(view->IsCommandChecked(TER_CMD_SHOW_HIDDEN_TEXT));
    EXPECT_TRUE(view->IsCommandChecked(TER_CMD_HYPERLINK_CURSOR));
}

TEST_F(ViewSettingsTest, ViewModesSwitchTheEngineAndAreRemembered) {
    // Computed from the same value that ViewTestFrame::GetThemeColor returns, so this expectation
    // has to change if that stub's colour changes.
    const QColor page = TerColorToQColor(AdjustColor(0xC0C0C0, 0.9, 0.8));
    ASSERT_TRUE(table->execute(32820));
    EXPECT_EQ(view->m_nViewMode, 2);
    EXPECT_EQ(Setting("ViewMode"), 2);
    EXPECT_TRUE(h()->pageMode());
    EXPECT_TRUE(h()->pageViewOption());
    EXPECT_FALSE(h()->fitToWindow());
    EXPECT_EQ(h()->workspaceColor(), page);
    EXPECT_TRUE(State(32820).checked);
    EXPECT_FALSE(State(32822).checked);
    // Choosing the mode in force again writes nothing.
    Forget("ViewMode");
    // Called directly while mode 2 is already in force, so no CommandTable update is involved; the
    // -1 afterwards shows that nothing was written.
    view->OnViewPageLayout();
    EXPECT_EQ(Setting("ViewMode"), -1);

    ASSERT_TRUE(table->execute(32821));
    EXPECT_EQ(Setting("ViewMode"), 0);
    EXPECT_FALSE(h()->pageMode());
    EXPECT_FALSE(h()->fitToWindow());
    EXPECT_EQ(h()->workspaceColor(), QColor(Qt::white));
    EXPECT_TRUE(State(32821).checked);

    // Going back to mode 2 from mode 0 must restore the page colour again, so the colour is not
    // set only on the first switch.
    ASSERT_TRUE(table->execute(32820));
    EXPECT_EQ(h()->workspaceColor(), page);

    ASSERT_TRUE(table->execute(32822));
    EXPECT_EQ(Setting("ViewMode"), 1);
    EXPECT_FALSE(h()->pageMode());
    EXPECT_TRUE(h()->fitToWindow());
    EXPECT_EQ(h()->workspaceColor(), QColor(Qt::white));
    EXPECT_TRUE(State(32822).checked);
    EXPECT_FALSE(State(32820).checked);
}

TEST_F(ViewSettingsTest, AnUnknownStoredModeIsDraftWithNothingCheckedUntilChosen) {
    view->m_nViewMode = 7;
    // The comparison leaves out the 0x0020 bit and checks only the remaining style bits for the
    // out-of-range mode 7.
    EXPECT_EQ(view->GetEditorStyle() & ~0x0020, 0x000F | 0x0040);
    for (int nID : {32820, 32821, 32822})
        EXPECT_FALSE(State(nID).checked) << nID;
    ASSERT_TRUE(table->execute(32821));
    EXPECT_EQ(view->m_nViewMode, 0);
    EXPECT_EQ(Setting("ViewMode"), 0);
    EXPECT_TRUE(State(32821).checked);
}

// Each switch is executed twice, so it ends where it started; every toggle writes 0 or 1 to the
// profile at once.
TEST_F(ViewSettingsTest, RulerSpellingAndHyphenationSwitches) {
    ASSERT_TRUE(table->execute(32823));
    EXPECT_FALSE(view->m_bShowRuler);
    EXPECT_FALSE(h()->rulerVisible());
    EXPECT_EQ(Setting("ShowRuler"), 0);
    EXPECT_FALSE(State(32823).checked);
    ASSERT_TRUE(table->execute(32823));
    EXPECT_TRUE(h()->rulerVisible());
    EXPECT_EQ(Setting("ShowRuler"), 1);

    ASSERT_TRUE(table->execute(32830));
    // The flags are read back by calling TerSetFlags3 with these arguments and masking the result
    // with kAutoSpellBit.
    EXPECT_EQ(TerSetFlags3(h(), true, 0) & TerEditor::kAutoSpellBit, 0u);
    EXPECT_EQ(Setting("AutoSpell"), 0);
    EXPECT_FALSE(State(32830).checked);
    ASSERT_TRUE(table->execute(32830));
    EXPECT_NE(TerSetFlags3(h(), true, 0) & TerEditor::kAutoSpellBit, 0u);
    EXPECT_EQ(Setting("AutoSpell"), 1);

    ASSERT_TRUE(table->execute(32831));
    EXPECT_FALSE(view->m_bHyphenation);
    EXPECT_EQ(Setting("Hyphenation"), 0);
    const TerHyphenation* hyphenation = TerHyphenation::find(h());
    EXPECT_TRUE(!hyphenation || !hyphenation->isEnabled());
    ASSERT_TRUE(table->execute(32831));
    EXPECT_EQ(Setting("Hyphenation"), 1);
    ASSERT_NE(TerHyphenation::find(h()), nullptr);
    EXPECT_TRUE(TerHyphenation::find(h())->isEnabled());
}

TEST_F(ViewSettingsTest, SaveIsEnabledExactlyWhileTheTextIsModified) {
    // NewDocument first, so the check starts from an unmodified text.
    view->NewDocument();
    EXPECT_FALSE(State(57603).enabled);
    Type("Hallo");
    EXPECT_TRUE(State(57603).enabled);
    // Clearing the modified flag without saving disables the command again, so its state follows
    // the flag alone.
    TerSetModified(h(), false);
    EXPECT_FALSE(State(57603).enabled);
}

TEST_F(ViewSettingsTest, AStoredDisplaySwitchIsAppliedOnceAndNormalised) {
    // A value of 2 (not written by this program) counts as on, every start alike.
    Profile::writeInt("Settings", "ShowParaMark", 2);
    Profile::writeInt("Settings", "ShowHiddenText", 1);
    // Three starts in a row must give the same result: the stored 2 is rewritten as 1, and
    // applying it again changes nothing.
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        view->OnInitialUpdate();
        EXPECT_TRUE(view->IsCommandChecked(TER_CMD_SHOW_PARA_MARKS));
        EXPECT_TRUE(view->IsCommandChecked(TER_CMD_SHOW_HIDDEN_TEXT));
        EXPECT_EQ(Setting("ShowParaMark"), 1);
        EXPECT_EQ(Setting("ShowHiddenText"), 1);
    }
    Profile::writeInt("Settings", "ShowParaMark", 0);
    view->OnInitialUpdate();
    EXPECT_FALSE(view->IsCommandChecked(TER_CMD_SHOW_PARA_MARKS));
    EXPECT_EQ(Setting("ShowParaMark"), 0);
}

} // namespace
