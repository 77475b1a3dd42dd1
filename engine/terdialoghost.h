// How the engine runs its own dialogs: the modal dialogs of its commands, the choice of a picture
// file and its messages. The host program installs functions that go through its own dialog
// runners, so that tests answer the engine's dialogs like the program's; without them the
// engine runs them itself.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

class TerDialogHost {
public:
    // QDialog::Accepted or QDialog::Rejected.
    using RunDialog = std::function<int(QDialog* dialog)>;
    // The chosen file, empty when cancelled; filters are "Name (*.ext ...)" entries.
    using ChooseFile =
        std::function<QString(QWidget* parent, const QString& title, const QStringList& filters)>;
    // A message the user only confirms: a warning, or information about what a command did.
    enum MessageKind { Warning, Information };
    using ShowMessage = std::function<void(QWidget* parent, const QString& text, MessageKind kind)>;

    static int runDialog(QDialog* dialog);
    static QString chooseFile(QWidget* parent, const QString& title, const QStringList& filters);
    static void showMessage(QWidget* parent, const QString& text, MessageKind kind = Warning);

    // Null restores the engine's own way.
    static void setRunDialog(RunDialog f);
    static void setChooseFile(ChooseFile f);
    static void setShowMessage(ShowMessage f);
};
