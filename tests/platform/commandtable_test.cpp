/*
 * These tests show how CommandTable picks one handler per command id from handlers registered per
 * owner and route, and how update handlers set the shared QAction's enabled and checked state.
 * They also cover how a watched menu runs those updates when it is about to show. A handler whose
 * owner QObject is destroyed stops answering.
 */
#include "commandtable.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(CommandTable, RoutingOrderAndDefaultStates) {
    CommandTable table;
    QObject app, frame;
    auto view = std::make_unique<QObject>();
    std::vector<std::string> ran;
    table.setHandler(100, &app, CommandRoute::Application, [&] { ran.push_back("app"); });
    table.setHandler(100, &frame, CommandRoute::Frame, [&] { ran.push_back("frame"); });
    table.setHandler(100, view.get(), CommandRoute::View, [&] { ran.push_back("view"); });

    // Only the view handler runs here. The frame and application handlers for the same id are not
    // reached, because execute stops at the first route that answers.
    EXPECT_TRUE(table.execute(100));
    view.reset(); // a destroyed owner's handler no longer answers
    // With the view owner gone, the frame handler answers next, and the application handler still
    // never runs.
    EXPECT_TRUE(table.execute(100));
    EXPECT_EQ(ran, (std::vector<std::string>{"view", "frame"}));

    // Without any handler the command is disabled and does nothing.
    EXPECT_FALSE(table.execute(200));
    // An id with no handler still gets an action from action(), but updateCommand reports false
    // and the action stays disabled.
    EXPECT_FALSE(table.updateCommand(200));
    EXPECT_FALSE(table.action(200)->isEnabled());
}

TEST(CommandTable, UpdateHandlerDecidesStateAndBlocksDisabledCommands) {
    CommandTable table;
    QObject owner;
    bool enabled = false;
    bool checked = false;
    int runs = 0;
    table.setHandler(300, &owner, CommandRoute::Frame, [&] { ++runs; });
    table.setUpdateHandler(300, &owner, CommandRoute::Frame, [&](CCmdUI* ui) {
        ui->Enable(enabled);
        ui->SetCheck(checked ? 1 : 0);
    });
    QAction* a = table.action(300);
    const struct {
        bool enabled, checked;
    } cases[] = {{false, false}, {true, false}, {true, true}, {false, true}};
    // Each case sets the state, runs updateAll and checks that the action mirrors it. Execute then
    // runs the handler only when the update enabled it, so the last case shows a checked but
    // disabled command being refused.
    for (const auto& c : cases) {
        enabled = c.enabled;
        checked = c.checked;
        table.updateAll();
        EXPECT_EQ(a->isEnabled(), c.enabled);
        EXPECT_EQ(a->isChecked(), c.checked);
        const int before = runs;
        table.execute(300);
        EXPECT_EQ(runs, before + (c.enabled ? 1 : 0));
    }
}

TEST(CommandTable, AnUpdateHandlerThatOnlyChecksLeavesEnablingToTheHandler) {
    CommandTable table;
    auto view = std::make_unique<QObject>();
    QObject frame;
    // A switch on the view: its update handler sets only the check mark.
    table.setHandler(400, view.get(), CommandRoute::View, [] {});
    table.setUpdateHandler(400, view.get(), CommandRoute::View, [](CCmdUI* ui) { ui->SetCheck(1); });
    // Without a handler, a check-only update handler enables nothing.
    table.setUpdateHandler(401, &frame, CommandRoute::Frame, [](CCmdUI* ui) { ui->SetCheck(1); });

    // An earlier pass, while no view answered, left the command disabled.
    table.action(400)->setEnabled(false);
    // The update handler never calls Enable, yet the command ends up enabled because id 400 has a
    // live handler, and the check mark is applied as well.
    EXPECT_TRUE(table.updateCommand(400));
    EXPECT_TRUE(table.action(400)->isEnabled());
    EXPECT_TRUE(table.action(400)->isChecked());
    EXPECT_TRUE(table.execute(400));
    table.action(401)->setEnabled(false);
    // Id 401 has only an update handler, so the update reports false.
    EXPECT_FALSE(table.updateCommand(401));
}

TEST(CommandTable, MenuShowRunsUpdates) {
    CommandTable table;
    QObject owner;
    int updates = 0;
    table.setUpdateHandler(57600, &owner, CommandRoute::Frame, [&](CCmdUI* ui) {
        ++updates;
        ui->Enable(true);
    });
    QMenu menu;
    menu.addAction(table.action(57600));
    table.watchMenu(&menu);
    // Emitting aboutToShow directly stands in for opening the menu and runs the update handler
    // exactly once.
    emit menu.aboutToShow();
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(table.action(57600)->isEnabled());
    // The action for this id already carries its text and shortcut without any set call in the
    // test.
    EXPECT_EQ(table.action(57600)->text(), "&Neu");
    EXPECT_EQ(table.action(57600)->shortcut(), QKeySequence("Ctrl+N"));
}

} // namespace
