// Message boxes, file dialogs, modal dialogs and popup menus run through these runners so
// that tests can answer them without a nested event loop waiting for a user. The program
// uses the default runners; a test installs its own and restores the default afterwards.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QMenu;
class QPoint;
class QWidget;

// Buttons and answers of a message box, with the values the program compares against.
enum MessageBoxButtons { MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4 };
enum MessageBoxIcon {
    MB_ICONNONE = 0,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40
};
enum MessageBoxAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class MessageBoxRunner {
public:
    virtual ~MessageBoxRunner() = default;
    virtual int run(QWidget* parent, const QString& text, const QString& caption, int buttons, int icon) = 0;
};

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString directory;
    QString fileName;       // preset file name
    QStringList filters;    // "Name (*.ext)" entries
    int selectedFilter = 0; // index into filters
    QString defaultSuffix;
    // An open dialog takes only a file that exists, unless this is cleared (a file the caller
    // creates later may be named too).
    bool mustExist = true;
    // When set, the dialog calls it whenever the user picks another filter (its index) and
    // shows the returned text in the file-name field instead of the typed one.
    std::function<QString(int filter, const QString& typed)> onTypeChange;
};

struct FileDialogResult {
    bool accepted = false;
    QString path;
    int selectedFilter = 0;
};

class FileDialogRunner {
public:
    virtual ~FileDialogRunner() = default;
    virtual FileDialogResult run(QWidget* parent, const FileDialogRequest& request) = 0;
};

// Modal dialogs: the default runs exec(); a test may accept or reject without showing it.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    virtual int run(QDialog* dialog) = 0; // QDialog::Accepted or QDialog::Rejected
};

// Popup menus: the chosen command id (the action's data), or 0 when none was chosen.
class PopupRunner {
public:
    virtual ~PopupRunner() = default;
    virtual int run(QMenu* menu, const QPoint& screenPos) = 0;
};

// The runners in effect. Setting null restores the default one.
MessageBoxRunner& GetMessageBoxRunner();
void SetMessageBoxRunner(MessageBoxRunner* runner);
FileDialogRunner& GetFileDialogRunner();
void SetFileDialogRunner(FileDialogRunner* runner);
DialogRunner& GetDialogRunner();
void SetDialogRunner(DialogRunner* runner);
PopupRunner& GetPopupRunner();
void SetPopupRunner(PopupRunner* runner);

// Shortcuts through the runners in effect. The caption defaults to the program's name.
int AfxMessageBox(const QString& text, int buttons = MB_OK, int icon = MB_ICONNONE,
                  QWidget* parent = nullptr);
int RunModalDialog(QDialog* dialog);
int RunPopupMenu(QMenu* menu, const QPoint& screenPos);

// A test runner that answers from a queue and records what it was asked.
class ScriptedMessageBoxRunner : public MessageBoxRunner {
public:
    QStringList asked;
    QList<int> answers; // taken from the front; IDCANCEL when empty
    int run(QWidget* parent, const QString& text, const QString& caption, int buttons, int icon) override;
};

// A test runner that records every file dialog and answers through a function.
class ScriptedFileDialogRunner : public FileDialogRunner {
public:
    QList<FileDialogRequest> asked;
    std::function<FileDialogResult(const FileDialogRequest&)> answer; // cancelled when unset
    FileDialogResult run(QWidget* parent, const FileDialogRequest& request) override;
};

class ScriptedDialogRunner : public DialogRunner {
public:
    std::function<int(QDialog*)> answer; // returns Accepted/Rejected; Rejected when unset
    QList<QDialog*> shown;
    int run(QDialog* dialog) override;
};
