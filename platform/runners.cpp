/*
 * Supplies the program's modal UI (message boxes, file dialogs, modal dialogs and popup menus),
 * each through a replaceable runner. Each Get function returns the runner installed by its Set
 * function, or a built-in default that shows the real Qt widget. Passing nullptr to a Set function
 * restores the default, and installed runners are never deleted here. The Scripted runners record
 * what was asked and answer from prepared data without showing anything. AfxMessageBox,
 * RunModalDialog and RunPopupMenu are the wrappers the rest of the program calls.
 */
#include "runners.h"

#include "stringtable.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A short message would make the box narrower than its title, which the window manager then
// cuts ("Norve...n Desk"). The box sizes itself from its grid, so the grid gets a strut.
void WidenForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics fm(titleFont);
    // Six line heights of slack are added to the title's width to leave room for the window
    // decorations.
    const int width = fm.horizontalAdvance(box.windowTitle()) + 6 * fm.height();
    // The spacer takes a new row spanning every column, so it widens the box without shifting the
    // existing items.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

class DefaultMessageBoxRunner : public MessageBoxRunner {
public:
    int run(QWidget* parent, const QString& text, const QString& caption, int buttons, int icon) override {
        QMessageBox box(parent);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (icon) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        QPushButton* ok = nullptr;
        QPushButton* yes = nullptr;
        QPushButton* no = nullptr;
        QPushButton* cancel = nullptr;
        switch (buttons) {
        case MB_OKCANCEL:
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
            break;
        case MB_YESNOCANCEL:
            yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
            cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
            break;
        case MB_YESNO:
            yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
            break;
        default:
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            break;
        }
        if (cancel) box.setEscapeButton(cancel);
        // Last: setting the icon or buttons lays the box out anew.
        WidenForTitle(box);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        // clickedButton is null when the box is closed without a button, and each unused button
        // pointer is also null. The second test keeps these two nulls from counting as a match.
        if (clicked == yes && yes) return IDYES;
        if (clicked == no && no) return IDNO;
        if (clicked == ok && ok) return IDOK;
        // The box was closed without a mapped button: this is cancel when there is one, otherwise
        // No for a yes/no box and OK for the rest.
        if (cancel) return IDCANCEL;
        return buttons == MB_YESNO ? IDNO : IDOK;
    }
};

class DefaultFileDialogRunner : public FileDialogRunner {
public:
    FileDialogResult run(QWidget* parent, const FileDialogRequest& r) override {
        QFileDialog dlg(parent, r.title, r.directory);
        dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Only opening with mustExist restricts the dialog to existing files; saving always
        // accepts a new name.
        dlg.setFileMode(r.save || !r.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setNameFilters(r.filters);
        if (r.selectedFilter >= 0 && r.selectedFilter < r.filters.size())
            dlg.selectNameFilter(r.filters.at(r.selectedFilter));
        if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        if (r.onTypeChange) {
            // The typed name must be reachable, which only Qt's own dialog allows.
            dlg.setOption(QFileDialog::DontUseNativeDialog, true);
            QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, &r](const QString& filter) {
                const int index = static_cast<int>(r.filters.indexOf(filter));
                // This looks up the name field of Qt's widget dialog by its object name. When the
                // field is missing or the filter is not in the list, the typed name is left alone.
                auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (index < 0 || !edit) return;
                const QString typed = edit->text();
                const QString changed = r.onTypeChange(index, typed);
                // The callback receives the filter index and the typed text. The field is
                // rewritten only when the callback changes the text, for example to swap an
                // extension.
                if (changed != typed) edit->setText(changed);
            });
        }
        FileDialogResult out;
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return out;
        out.accepted = true;
        out.path = dlg.selectedFiles().constFirst();
        // indexOf gives -1 for a filter that is not in the list; this clamps it to the first
        // filter.
        out.selectedFilter = std::max<qsizetype>(0, r.filters.indexOf(dlg.selectedNameFilter()));
        return out;
    }
};

class DefaultDialogRunner : public DialogRunner {
public:
    int run(QDialog* dialog) override { return dialog->exec(); }
};

class DefaultPopupRunner : public PopupRunner {
public:
    int run(QMenu* menu, const QPoint& screenPos) override {
        QAction* a = menu->exec(screenPos);
        if (!a) return 0;
        bool ok = false;
        const int id = a->data().toInt(&ok);
        // Returns 0 when the menu is dismissed or the chosen action carries no integer id in its
        // data.
        return ok ? id : 0;
    }
};

DefaultMessageBoxRunner g_defaultMessageBox;
DefaultFileDialogRunner g_defaultFileDialog;
DefaultDialogRunner g_defaultDialog;
DefaultPopupRunner g_defaultPopup;
MessageBoxRunner* g_pMessageBox = nullptr;
FileDialogRunner* g_pFileDialog = nullptr;
DialogRunner* g_pDialog = nullptr;
PopupRunner* g_pPopup = nullptr;

} // namespace

MessageBoxRunner& GetMessageBoxRunner() {
    return g_pMessageBox ? *g_pMessageBox : g_defaultMessageBox;
}
void SetMessageBoxRunner(MessageBoxRunner* runner) {
    g_pMessageBox = runner;
}
FileDialogRunner& GetFileDialogRunner() {
    return g_pFileDialog ? *g_pFileDialog : g_defaultFileDialog;
}
void SetFileDialogRunner(FileDialogRunner* runner) {
    g_pFileDialog = runner;
}
DialogRunner& GetDialogRunner() {
    return g_pDialog ? *g_pDialog : g_defaultDialog;
}
void SetDialogRunner(DialogRunner* runner) {
    g_pDialog = runner;
}
PopupRunner& GetPopupRunner() {
    return g_pPopup ? *g_pPopup : g_defaultPopup;
}
void SetPopupRunner(PopupRunner* runner) {
    g_pPopup = runner;
}

int AfxMessageBox(const QString& text, int buttons, int icon, QWidget* parent) {
    // Without a parent, the box is attached to the active window.
    if (!parent) parent = QApplication::activeWindow();
    return GetMessageBoxRunner().run(parent, text, LoadStringResource(57344), buttons, icon);
}

int RunModalDialog(QDialog* dialog) {
    return GetDialogRunner().run(dialog);
}

int RunPopupMenu(QMenu* menu, const QPoint& screenPos) {
    return GetPopupRunner().run(menu, screenPos);
}

int ScriptedMessageBoxRunner::run(QWidget*, const QString& text, const QString&, int, int) {
    asked.append(text);
    // Answers are used in order; once they run out, every further box is answered with IDCANCEL.
    return answers.isEmpty() ? IDCANCEL : answers.takeFirst();
}

int ScriptedDialogRunner::run(QDialog* dialog) {
    shown.append(dialog);
    // Without an answer function, every dialog counts as rejected.
    return answer ? answer(dialog) : QDialog::Rejected;
}

FileDialogResult ScriptedFileDialogRunner::run(QWidget*, const FileDialogRequest& request) {
    asked.append(request);
    // Without an answer function, the result is an empty FileDialogResult, the same one the
    // default runner returns on cancel.
    return answer ? answer(request) : FileDialogResult{};
}
