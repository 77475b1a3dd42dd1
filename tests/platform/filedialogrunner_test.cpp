#include "runners.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The file dialog the default runner is showing, or null.
QFileDialog* ShownFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Runs the default runner's dialog and acts on it once it shows; the dialog is closed
// afterwards whatever happened.
FileDialogResult RunAndAct(const FileDialogRequest& r, const std::function<void(QFileDialog*)>& act) {
    bool acted = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFileDialog* dlg = ShownFileDialog();
        if (!dlg || acted) return;
        acted = true;
        act(dlg);
        if (dlg->isVisible()) dlg->reject();
    });
    poll.start();
    // A dialog that never shows must not hang the test.
    QTimer::singleShot(10000, [] {
        if (QFileDialog* dlg = ShownFileDialog()) dlg->reject();
    });
    const FileDialogResult res = GetFileDialogRunner().run(nullptr, r);
    EXPECT_TRUE(acted) << "the dialog was never shown";
    return res;
}

TEST(DefaultFileDialogRunner, PickingAnotherTypeShowsTheNameTheCallerGives) {
    QTemporaryDir dir;
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        FileDialogRequest r;
        r.save = save;
        r.directory = dir.path();
        r.filters = {"Alle (*.td *.rtf)", "Rich Text Format (*.rtf)", "Textdatei (*.txt)"};
        QStringList calls;
        r.onTypeChange = [&](int filter, const QString& typed) {
            calls << QStringLiteral("%1 %2").arg(filter).arg(typed);
            return QStringLiteral("name%1").arg(filter);
        };
        QStringList shown;
        RunAndAct(r, [&](QFileDialog* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(edit, nullptr);
            ASSERT_NE(types, nullptr);
            edit->setText(QStringLiteral("brief"));
            // The user steps through the types with the keyboard.
            for (int i = 0; i < 2; ++i) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(types, &down);
                shown << edit->text();
            }
        });
        EXPECT_EQ(calls, (QStringList{"1 brief", "2 name1"}));
        EXPECT_EQ(shown, (QStringList{"name1", "name2"}));
    }
}

// An open dialog that need not find its file takes a name that does not exist yet.
TEST(DefaultFileDialogRunner, AnOpenDialogMayNameANewFileWhenAsked) {
    QTemporaryDir dir;
    FileDialogRequest r;
    r.directory = dir.path();
    r.filters = {"Benutzerw\u00f6rterbuch (*.txt)"};
    r.defaultSuffix = "txt";
    r.mustExist = false;
    const FileDialogResult res = RunAndAct(r, [](QFileDialog* dlg) {
        EXPECT_EQ(dlg->fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptOpen);
        dlg->selectFile(QStringLiteral("neu"));
        static_cast<QDialog*>(dlg)->accept();
    });
    EXPECT_TRUE(res.accepted);
    EXPECT_EQ(res.path, dir.filePath("neu.txt"));
    EXPECT_FALSE(QFileInfo::exists(res.path)) << "choosing a name creates nothing";
    // Without the request only an existing file can be chosen.
    r.mustExist = true;
    RunAndAct(r, [](QFileDialog* dlg) { EXPECT_EQ(dlg->fileMode(), QFileDialog::ExistingFile); });
}

} // namespace
