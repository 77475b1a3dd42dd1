#include "hostfixture.h"

#include "enginehost/enginecommandids.h"
#include "platform/commandtable.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <set>

namespace {

// The state a menu item of an id shows after an update pass.
struct ItemState {
    bool enabled;
    bool checked;
};

class EngineCommandTest : public HostTest {
public:
    CommandTable* table() { return app->GetCommandTable(); }
    ItemState State(int nID) {
        QAction* a = table()->action(nID);
        table()->updateCommand(nID);
        return {a->isEnabled(), a->isChecked()};
    }
    int Setting(const char* value) { return Profile::getInt("Settings", QString::fromLatin1(value), -1); }
    void Caret(int pos) {
        QTextCursor c = hwnd()->textCursor();
        c.setPosition(pos);
        hwnd()->setTextCursor(c, false);
    }
    void Select(int from, int to) { TerSelectRange(hwnd(), from, -1, to, -1, false); }
};

TEST(EngineCommandIds, MapTheRangesTheTableAndTheClipboardIds) {
    const struct {
        int nID, cmd;
        EngineCommandUse use;
    } cases[] = {
        {53610, 610, EngineCommandUse::Forwarded}, {53648, 648, EngineCommandUse::Forwarded},
        {53726, 726, EngineCommandUse::Forwarded}, {53643, 643, EngineCommandUse::StateOnly},
        {53717, 717, EngineCommandUse::StateOnly}, {53727, 747, EngineCommandUse::Forwarded},
        {53748, 758, EngineCommandUse::Forwarded}, {53767, 720, EngineCommandUse::Forwarded},
        {53800, 789, EngineCommandUse::Forwarded}, {57634, 629, EngineCommandUse::Forwarded},
        {57635, 628, EngineCommandUse::Forwarded}, {57637, 630, EngineCommandUse::Forwarded},
        {53614, 0, EngineCommandUse::None},        {53703, 0, EngineCommandUse::None},
        {53725, 0, EngineCommandUse::None},        {53801, 0, EngineCommandUse::None},
        {57636, 0, EngineCommandUse::None},        {32820, 0, EngineCommandUse::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nID);
        const EngineCommandId e = EngineCommandOfId(c.nID);
        EXPECT_EQ(e.nCommand, c.cmd);
        EXPECT_EQ(e.use, c.use);
    }
}

TEST(EngineCommandIds, ListEveryIdOnceWithTheProgramsCommandNumbers) {
    const auto& ids = EngineCommandIds();
    EXPECT_EQ(ids.size(), 143u);
    std::set<int> seen, commands;
    int forwarded = 0;
    for (const EngineCommandId& e : ids) {
        EXPECT_TRUE(seen.insert(e.nID).second) << e.nID;
        EXPECT_TRUE(std::find(std::begin(kTerCommandNumbers), std::end(kTerCommandNumbers), e.nCommand) !=
                    std::end(kTerCommandNumbers))
            << e.nID;
        commands.insert(e.nCommand);
        forwarded += e.use == EngineCommandUse::Forwarded;
        EXPECT_TRUE((e.nID >= 53610 && e.nID <= 53800) || e.nID == 57634 || e.nID == 57635 || e.nID == 57637);
    }
    EXPECT_EQ(forwarded, 141); // 138 forwarded ids and the three clipboard ids
    // Every command number but the two sent without an id (insert mode, automatic spelling).
    EXPECT_EQ(commands.size(), std::size(kTerCommandNumbers) - 2);
    EXPECT_EQ(SharedHandlerId(57634), 53629);
    EXPECT_EQ(SharedHandlerId(57635), 53628);
    EXPECT_EQ(SharedHandlerId(57637), 53630);
    EXPECT_EQ(SharedHandlerId(53648), 53648);
    EXPECT_STREQ(EngineToggleValue(53686), "ShowHiddenText");
    EXPECT_EQ(EngineToggleValue(53687), nullptr);
}

TEST_F(EngineCommandTest, CopyThroughTheClipboardIdBehavesLikeTheEditMenusCopy) {
    load("alpha beta");
    for (int nID : {53629, 57634}) {
        SCOPED_TRACE(nID);
        Caret(3);
        EXPECT_FALSE(State(nID).enabled); // nothing selected
        QGuiApplication::clipboard()->clear();
        EXPECT_FALSE(table()->execute(nID));
        EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
        Select(6, 10);
        EXPECT_TRUE(State(nID).enabled);
        EXPECT_TRUE(table()->execute(nID));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("beta"));
    }
}

TEST_F(EngineCommandTest, UnavailableCommandsAreDisabledAndDoNothing) {
    load("alpha");
    // The next change of a text without changes, drawings and the unnamed commands have no meaning
    // here.
    for (int nID : {53791, 53610, 53693, 53726}) {
        SCOPED_TRACE(nID);
        EXPECT_FALSE(State(nID).enabled);
        const QByteArray before = engineBytes();
        EXPECT_FALSE(table()->execute(nID));
        view()->OnEngineCommand(nID);
        EXPECT_EQ(engineBytes(), before);
    }
    // Outside a table the table commands are unavailable.
    for (int nID : {53695, 53771, 53775, 53776, 53701})
        EXPECT_FALSE(State(nID).enabled) << nID;
}

TEST_F(EngineCommandTest, ChecksFollowTheCaret) {
    load("{\\rtf1\\ansi plain {\\b bold} {\\i italic}\\par\\pard\\qc centred\\par}");
    const struct {
        int pos;
        bool bold, italic, centred, left;
    } cases[] = {
        {2, false, false, false, true},
        {8, true, false, false, true},
        {15, false, true, false, true},
        {25, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        Caret(c.pos);
        EXPECT_EQ(State(53648).checked, c.bold);
        EXPECT_EQ(State(53650).checked, c.italic);
        EXPECT_EQ(State(53657).checked, c.centred);
        EXPECT_EQ(State(53760).checked, c.left);
    }
}

TEST_F(EngineCommandTest, ChoosingAFormatCommandFormatsTheSelection) {
    load("alpha beta");
    Select(0, 5);
    EXPECT_TRUE(table()->execute(53648));
    Caret(2);
    EXPECT_TRUE(State(53648).checked);
    Caret(8);
    EXPECT_FALSE(State(53648).checked);
}

TEST_F(EngineCommandTest, TheFourDisplaySwitchesRememberTheEnginesState) {
    load("alpha");
    for (const auto& [nID, value] :
         {std::pair{53692, "ShowParaMark"}, std::pair{53686, "ShowHiddenText"},
          std::pair{53748, "ShowFieldNames"}, std::pair{53676, "ShowHeaderFooter"}}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(State(nID).checked);
        ASSERT_TRUE(table()->execute(nID));
        EXPECT_TRUE(State(nID).checked);
        EXPECT_EQ(Setting(value), 1);
        ASSERT_TRUE(table()->execute(nID));
        EXPECT_FALSE(State(nID).checked);
        EXPECT_EQ(Setting(value), 0);
    }
    // A command that is no switch writes nothing.
    Select(0, 2);
    view()->OnEngineCommand(53687);
    EXPECT_EQ(Setting("Hidden"), -1);
}

TEST_F(EngineCommandTest, TheEnginesDialogsGoThroughTheProgramsRunners) {
    load("one\r\ntwo");
    ScriptedDialogRunner dialogs;
    SetDialogRunner(&dialogs);
    dialogs.answer = [](QDialog* d) {
        auto* kind = d->findChild<QComboBox*>(QStringLiteral("kind"));
        if (!kind) return int(QDialog::Rejected);
        kind->setCurrentIndex(kind->findText(QStringLiteral("Doppelt")));
        return int(QDialog::Accepted);
    };
    Caret(1);
    EXPECT_TRUE(State(53767).enabled);
    EXPECT_TRUE(table()->execute(53767)); // Zeilenabstand
    SetDialogRunner(nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(hwnd()->textCursor().blockFormat().lineHeight(), 200);
    // The picture file is asked for through the file dialog runner.
    ScriptedFileDialogRunner files;
    SetFileDialogRunner(&files);
    EXPECT_TRUE(table()->execute(53632)); // the command ran, the dialog was cancelled
    SetFileDialogRunner(nullptr);
    ASSERT_EQ(files.asked.size(), 1);
    EXPECT_FALSE(files.asked[0].save);
    EXPECT_EQ(files.asked[0].title, QStringLiteral("Grafik einf\u00FCgen"));
}

TEST(EngineCommandsWithoutWindow, EveryIdIsDisabledAndUncheckedAndTheSwitchesWriteZero) {
    QTemporaryDir dir;
    Profile::setFileName(dir.filePath("profile.ini"));
    CommandTable table;
    SetCommandTable(&table);
    {
        CTerView view; // never created: no engine window
        for (const EngineCommandId& e : EngineCommandIds()) {
            CCmdUI ui;
            QAction a;
            a.setEnabled(true);
            a.setCheckable(true);
            a.setChecked(true);
            ui.m_pAction = &a;
            view.OnUpdateEngineCommand(&ui, e.nID);
            EXPECT_FALSE(a.isEnabled()) << e.nID;
            EXPECT_FALSE(a.isChecked()) << e.nID;
        }
        for (int nID : {53676, 53686, 53692, 53748}) {
            Profile::writeInt("Settings", QString::number(nID), 0);
            view.OnEngineCommand(nID);
        }
        for (const char* value : {"ShowHeaderFooter", "ShowHiddenText", "ShowParaMark", "ShowFieldNames"})
            EXPECT_EQ(Profile::getInt("Settings", QString::fromLatin1(value), -1), 0) << value;
    }
    SetCommandTable(nullptr);
    Profile::setFileName(QString());
}

} // namespace
