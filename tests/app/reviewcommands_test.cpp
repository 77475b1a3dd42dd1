// The review commands of tracked changes and the header, footer and note commands in the running
// program: where the menus offer them, their captions, the customize dialog's command list, the
// shortcuts, and a review round through the command table.
#include "appfixture.h"
#include "commandtable.h"
#include "customizedlg.h"
#include "mainframe.h"
#include "tavrinview.h"
#include "terapi.h"
#include "tereditor.h"
#include "terreading.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <map>

namespace {

class ReviewCommandsTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        SetDialogRunner(&dialogs);
    }
    void TearDown() override {
        if (app && app->m_pMainWnd) {
            boxes.answers = {IDNO, IDNO};
            app->m_pMainWnd->close();
            settle();
        }
        SetDialogRunner(nullptr);
        ProgramFolderTest::TearDown();
    }
    CMainFrame* start() {
        TestDict d;
        d.words = {"Das", "Haus", "ist", "alt", "neu"};
        d.sentences = {"Das Haus ist alt."};
        CMainFrame* frame = startWith(d);
        settle();
        return frame;
    }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    static TerEditor* h(CMainFrame* frame) { return frame->m_pEditorView->GetEngineWindow(); }
    static QMenu* menu(CMainFrame* frame, const QString& title) {
        for (QAction* a : frame->menuBar()->actions())
            if (a->text() == title) return a->menu();
        return nullptr;
    }
    static bool enabled(int id) {
        bool on = false;
        CCmdUI ui;
        ui.m_onEnable = [&](bool b) { on = b; };
        GetCommandTable()->updateElement(id, ui);
        return on;
    }
    static std::string text(CMainFrame* frame) {
        std::string all, line;
        for (int i = 0; TerGetLineText(h(frame), i, &line) >= 0; ++i)
            all += line;
        return all;
    }
    static void selection(CMainFrame* frame, int* from, int* to) {
        const QTextCursor c = h(frame)->textCursor();
        *from = c.selectionStart();
        *to = c.selectionEnd();
    }

    ScriptedDialogRunner dialogs;
};

TEST_F(ReviewCommandsTest, CommandsHaveCaptionsAndMenuPlaces) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    const struct {
        int id;
        const char* menu;
        const char* caption;
    } cases[] = {
        {53791, "E&xtras", "&N\u00e4chste \u00c4nderung"},
        {53792, "E&xtras", "Vor&herige \u00c4nderung"},
        {53793, "E&xtras", "\u00c4nderung anneh&men"},
        {53794, "E&xtras", "A&lle \u00c4nderungen annehmen"},
        {53795, "E&xtras", "\u00c4nder&ung ablehnen"},
        {53796, "E&xtras", "Alle \u00c4nderun&gen ablehnen"},
        {53677, "&Ansicht", "Kopf- und Fu\u00dfzeile &bearbeiten"},
        {53722, "&Ansicht", "F&u\u00dfnoten anzeigen"},
        {53789, "&Ansicht", "Endno&ten anzeigen"},
        {53785, "&Einf\u00fcgen", "&Kopfzeile der ersten Seite"},
        {53786, "&Einf\u00fcgen", "Kopfzeile der ersten Seite l\u00f6s&chen"},
        {53787, "&Einf\u00fcgen", "F&u\u00dfzeile der ersten Seite"},
        {53788, "&Einf\u00fcgen", "Fu\u00dfzeile der ersten Seite l&\u00f6schen"},
    };
    // The customize dialog lists every command of the menus under "Alle Befehle".
    std::vector<int> listed;
    dialogs.answer = [&](QDialog* d) {
        auto* dlg = qobject_cast<CCustomizeDlg*>(d);
        if (!dlg) return int(QDialog::Rejected);
        const QStringList categories = dlg->GetCategories();
        const int all = static_cast<int>(categories.indexOf(QStringLiteral("Alle Befehle")));
        EXPECT_GE(all, 0);
        dlg->m_pCategories->setCurrentRow(all);
        for (int i = 0; i < dlg->m_pCommands->count(); ++i)
            listed.push_back(dlg->m_pCommands->item(i)->data(Qt::UserRole).toInt());
        return int(QDialog::Rejected);
    };
    GetCommandTable()->execute(ID_CUSTOMIZE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QAction* a = GetCommandTable()->action(c.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        EXPECT_FALSE(a->statusTip().isEmpty());
        QMenu* m = menu(frame, QString::fromUtf8(c.menu));
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->actions().contains(a));
        EXPECT_NE(std::find(listed.begin(), listed.end(), c.id), listed.end());
        // No common word processor gives these a key of its own.
        EXPECT_TRUE(a->shortcut().isEmpty());
    }
}

TEST_F(ReviewCommandsTest, NoShortcutIsUsedTwice) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    std::map<QString, int> owner;
    std::vector<QMenu*> menus;
    for (QAction* a : frame->menuBar()->actions())
        if (a->menu()) menus.push_back(a->menu());
    int shortcuts = 0;
    while (!menus.empty()) {
        QMenu* m = menus.back();
        menus.pop_back();
        for (QAction* a : m->actions()) {
            if (a->menu()) menus.push_back(a->menu());
            if (a->shortcut().isEmpty()) continue;
            ++shortcuts;
            const QString keys = a->shortcut().toString();
            const int id = a->data().toInt();
            auto [it, fresh] = owner.emplace(keys, id);
            EXPECT_TRUE(fresh || it->second == id)
                << keys.toStdString() << ": " << it->second << " and " << id;
        }
    }
    EXPECT_GT(shortcuts, 10);
}

TEST_F(ReviewCommandsTest, ReviewRoundThroughTheCommandTable) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    TerEditor* e = h(frame);
    ASSERT_TRUE(TerReplaceRange(e, "Das Haus ist alt.", 0, 0, -1, true));
    settle();
    // Without changes there is nothing to step to or decide.
    for (int id : {53791, 53792, 53793, 53794, 53795, 53796})
        EXPECT_FALSE(enabled(id)) << id;

    ASSERT_TRUE(GetCommandTable()->execute(53790));
    // " neu" typed at the end, "Haus " deleted.
    TerSetCaretPos(e, 17, -1, true);
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral(" neu"));
    TerSelectRange(e, 4, -1, 9, -1, true);
    QTest::keyClick(e, Qt::Key_Delete);
    settle();
    EXPECT_EQ(text(frame), "Das Haus ist alt. neu");
    for (int id : {53791, 53792, 53794, 53796})
        EXPECT_TRUE(enabled(id)) << id;

    // Next and previous change select the change, wrapping around the text.
    TerSetCaretPos(e, 0, -1, true);
    int from = 0, to = 0;
    ASSERT_TRUE(GetCommandTable()->execute(53791));
    selection(frame, &from, &to);
    EXPECT_EQ(from, 4);
    EXPECT_EQ(to, 9);
    ASSERT_TRUE(GetCommandTable()->execute(53791));
    selection(frame, &from, &to);
    EXPECT_EQ(from, 17);
    EXPECT_EQ(to, 21);
    ASSERT_TRUE(GetCommandTable()->execute(53791));
    selection(frame, &from, &to);
    EXPECT_EQ(from, 4);
    ASSERT_TRUE(GetCommandTable()->execute(53792));
    selection(frame, &from, &to);
    EXPECT_EQ(from, 17);

    // Rejecting the insertion at the caret takes it out; the deletion stays to decide.
    TerSetCaretPos(e, 19, -1, true);
    EXPECT_TRUE(enabled(53795));
    ASSERT_TRUE(GetCommandTable()->execute(53795));
    EXPECT_EQ(text(frame), "Das Haus ist alt.");
    // Outside any change there is nothing to accept at the caret.
    TerSetCaretPos(e, 14, -1, true);
    EXPECT_FALSE(enabled(53793));
    // Accepting all takes the deleted text out for good.
    ASSERT_TRUE(GetCommandTable()->execute(53794));
    EXPECT_EQ(text(frame), "Das ist alt.");
    // No change is left to go to.
    TerSetCaretPos(e, 2, -1, true);
    GetCommandTable()->execute(53791);
    EXPECT_FALSE(e->textCursor().hasSelection());
    EXPECT_EQ(e->textCursor().position(), 2);
}

TEST_F(ReviewCommandsTest, HeaderFooterAndNoteCommandsRunFromTheTable) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    TerEditor* e = h(frame);
    ASSERT_TRUE(TerReplaceRange(e, "Das Haus ist alt.", 0, 0, -1, true));
    settle();
    // The notes are shown until switched off, and the switch shows its state.
    for (int id : {53722, 53789}) {
        SCOPED_TRACE(id);
        QAction* a = GetCommandTable()->action(id);
        EXPECT_TRUE(enabled(id));
        GetCommandTable()->updateCommand(id);
        const bool before = a->isChecked();
        ASSERT_TRUE(GetCommandTable()->execute(id));
        GetCommandTable()->updateCommand(id);
        EXPECT_NE(a->isChecked(), before);
        ASSERT_TRUE(GetCommandTable()->execute(id));
    }
    // A first-page header can be deleted only once it is there.
    EXPECT_TRUE(enabled(53785));
    EXPECT_FALSE(enabled(53786));
    ASSERT_TRUE(GetCommandTable()->execute(53785));
    EXPECT_TRUE(TerIsEditingPart(e));
    EXPECT_FALSE(enabled(53785));
    EXPECT_TRUE(enabled(53786));
    ASSERT_TRUE(GetCommandTable()->execute(53786));
    EXPECT_FALSE(TerIsEditingPart(e));
    EXPECT_TRUE(enabled(53785));
    // Editing the header and footer is a switch.
    ASSERT_TRUE(GetCommandTable()->execute(53677));
    EXPECT_TRUE(TerIsEditingPart(e));
    ASSERT_TRUE(GetCommandTable()->execute(53677));
    EXPECT_FALSE(TerIsEditingPart(e));
}

} // namespace
