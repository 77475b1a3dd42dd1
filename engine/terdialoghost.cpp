/*
 * Keeps one installable function for each dialog kind in a single shared static. Each static call
 * goes to the installed function when one is set, otherwise to Qt's own dialog or message box.
 */
#include "terdialoghost.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {
struct Hooks {
    TerDialogHost::RunDialog run;
    TerDialogHost::ChooseFile choose;
    TerDialogHost::ShowMessage message;
};
// Built on first use and shared by every call in the process.
Hooks& hooks() {
    static Hooks h;
    return h;
}
} // namespace

int TerDialogHost::runDialog(QDialog* dialog) {
    if (hooks().run) return hooks().run(dialog);
    return dialog->exec();
}

QString TerDialogHost::chooseFile(QWidget* parent, const QString& title, const QStringList& filters) {
    if (hooks().choose) return hooks().choose(parent, title, filters);
    // Qt expects the filters separated by ";;"; the start directory is left empty.
    return QFileDialog::getOpenFileName(parent, title, QString(), filters.join(QStringLiteral(";;")));
}

void TerDialogHost::showMessage(QWidget* parent, const QString& text, MessageKind kind) {
    if (hooks().message) {
        hooks().message(parent, text, kind);
        return;
    }
    // Every kind other than Information, namely Warning, gets a warning box.
    if (kind == Information)
        QMessageBox::information(parent, QString(), text);
    else
        QMessageBox::warning(parent, QString(), text);
}

// An empty function tests false above, so passing null falls back to the engine's own dialog.
void TerDialogHost::setRunDialog(RunDialog f) {
    hooks().run = std::move(f);
}

void TerDialogHost::setChooseFile(ChooseFile f) {
    hooks().choose = std::move(f);
}

void TerDialogHost::setShowMessage(ShowMessage f) {
    hooks().message = std::move(f);
}
