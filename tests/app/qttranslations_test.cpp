#include "appfixture.h"
#include "filedialogex.h"
#include "runners.h"
#include "tavrinapp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Qt's own dialogs and questions in the running program: German, like the rest of it.
class QtTranslationsTest : public ProgramFolderTest {
protected:
    void start() {
        app = std::make_unique<CTavrinApp>();
        ASSERT_TRUE(app->InitInstance({"tavrin-desk", "-nologo"}));
    }
    static QString cancelText() {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel);
        return box.button(QMessageBox::Cancel)->text();
    }
};

// Runs the program's file dialog for real; onDialog sees it once it is the modal window and
// must close it. A dialog left open is closed after a few seconds, so a failure cannot hang.
int RunFileDialog(CFileDialogEx& dlg, const std::function<void(QFileDialog*)>& onDialog) {
    QTimer poll;
    int ticks = 0;
    bool seen = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (fd && !seen) {
            seen = true;
            onDialog(fd);
        } else if (++ticks > 250) {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        }
    });
    poll.start(20);
    const int rc = dlg.DoModal();
    EXPECT_TRUE(seen) << "the file dialog did not show";
    return rc;
}

QString ButtonText(QFileDialog* fd, QDialogButtonBox::StandardButton which) {
    auto* box = fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* b = box ? box->button(which) : nullptr;
    return b ? b->text() : QStringLiteral("<none>");
}

QString LabelText(QFileDialog* fd, const char* name) {
    auto* l = fd->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
}

TEST_F(QtTranslationsTest, TranslationsAreInstalledAndFound) {
    QTranslator probe;
    ASSERT_TRUE(CTavrinApp::LoadQtTranslations(probe))
        << "Qt's translations are missing (Debian: qt6-translations-l10n; tools/setup-debian.sh)";
    EXPECT_TRUE(probe.language().startsWith(QLatin1String("de"))) << probe.language().toStdString();
    EXPECT_EQ(cancelText().toStdString(), "Cancel") << "nothing German before the program starts";
    start();
    EXPECT_EQ(cancelText().toStdString(), "Abbrechen");
    // The texts belong to the running program: gone with it, so nothing leaks elsewhere.
    app.reset();
    EXPECT_EQ(cancelText().toStdString(), "Cancel");
}

TEST_F(QtTranslationsTest, StandardButtonsAreGermanWhateverTheLocale) {
    const QLocale saved;
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
    } locales[] = {{QLocale::English, QLocale::UnitedStates},
                   {QLocale::French, QLocale::France},
                   {QLocale::German, QLocale::Germany},
                   {QLocale::German, QLocale::Switzerland}};
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } buttons[] = {{QMessageBox::Cancel, "Abbrechen"},
                   {QMessageBox::Yes, "&Ja"},
                   {QMessageBox::No, "&Nein"},
                   {QMessageBox::Save, "Speichern"},
                   {QMessageBox::Close, "Schlie\u00dfen"}};
    for (const auto& l : locales) {
        QLocale::setDefault(QLocale(l.language, l.territory));
        start();
        QMessageBox box;
        for (const auto& b : buttons)
            box.addButton(b.button);
        for (const auto& b : buttons)
            EXPECT_EQ(box.button(b.button)->text().toStdString(), b.text) << QLocale().name().toStdString();
        app.reset();
    }
    QLocale::setDefault(saved);
}

// Under LANG=C or any other locale the program's boxes write numbers the German way: a cell
// width of 12.41 cm reads "12,41", a thousand and a half "1.500,5".
TEST_F(QtTranslationsTest, NumbersAreGermanWhateverTheLocale) {
    const QLocale saved;
    for (const QLocale& l : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                             QLocale(QLocale::French, QLocale::France)}) {
        QLocale::setDefault(l);
        start();
        QDoubleSpinBox box;
        box.setDecimals(2);
        box.setRange(0, 100);
        box.setValue(12.41);
        EXPECT_EQ(box.text().toStdString(), "12,41") << l.name().toStdString();
        EXPECT_EQ(QLocale().toString(1500.5, 'f', 1).toStdString(), "1.500,5") << l.name().toStdString();
        // A value typed the German way is read as such.
        EXPECT_DOUBLE_EQ(box.valueFromText(QStringLiteral("3,5")), 3.5) << l.name().toStdString();
        app.reset();
    }
    QLocale::setDefault(saved);
}

// A one-word message still shows the program's name whole in its title bar: the box is at
// least as wide as its title in the bold face window managers draw titles in.
TEST(MessageBoxTitle, ShortMessageIsAsWideAsItsTitle) {
    for (const int buttons : {int(MB_OK), int(MB_YESNO)}) {
        int shownWidth = -1;
        int titleWidth = 0;
        QTimer poll;
        int ticks = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && shownWidth < 0) {
                shownWidth = box->width();
                QFont bold = box->font();
                bold.setBold(true);
                titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
                box->done(0);
            } else if (++ticks > 250) {
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
            }
        });
        poll.start(20);
        AfxMessageBox(QStringLiteral("Ok."), buttons, MB_ICONINFORMATION, nullptr);
        ASSERT_GE(shownWidth, 0) << "the message box did not show";
        EXPECT_GT(shownWidth, titleWidth + 40) << buttons;
    }
}

TEST_F(QtTranslationsTest, OpenDialogSpeaksGerman) {
    start();
    CFileDialogEx dlg(true);
    dlg.m_ofn.strFilter = QStringLiteral("Texte") + QChar(0) + QStringLiteral("*.txt") + QChar(0);
    QString lookIn, fileName, fileType, open, cancel;
    const int rc = RunFileDialog(dlg, [&](QFileDialog* fd) {
        EXPECT_TRUE(fd->testOption(QFileDialog::DontUseNativeDialog));
        lookIn = LabelText(fd, "lookInLabel");
        fileName = LabelText(fd, "fileNameLabel");
        fileType = LabelText(fd, "fileTypeLabel");
        open = ButtonText(fd, QDialogButtonBox::Open);
        cancel = ButtonText(fd, QDialogButtonBox::Cancel);
        fd->reject();
    });
    EXPECT_EQ(rc, IDCANCEL);
    EXPECT_EQ(lookIn.toStdString(), "Suchen in:");
    EXPECT_EQ(fileName.toStdString(), "Datei&name:");
    EXPECT_EQ(fileType.toStdString(), "Dateien des Typs:");
    EXPECT_EQ(open.toStdString(), "&\u00d6ffnen");
    EXPECT_EQ(cancel.toStdString(), "Abbrechen");
}

TEST_F(QtTranslationsTest, ReplaceQuestionOfTheSaveDialogIsGerman) {
    start();
    const QString existing = dir.filePath("brief.txt");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    CFileDialogEx dlg(false);
    dlg.m_ofn.strFilter = QStringLiteral("Texte") + QChar(0) + QStringLiteral("*.txt") + QChar(0);
    dlg.m_ofn.strFile = existing;
    QString question, save;
    QPointer<QFileDialog> fileDialog;
    // The question is modal inside the dialog's accept; it is answered "No" from a timer.
    std::function<void()> answerQuestion = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (fileDialog && fileDialog->isVisible()) QTimer::singleShot(20, answerQuestion);
            return;
        }
        question = box->text();
        if (QAbstractButton* no = box->button(QMessageBox::No))
            no->click();
        else
            box->reject();
    };
    const int rc = RunFileDialog(dlg, [&](QFileDialog* fd) {
        fileDialog = fd;
        save = ButtonText(fd, QDialogButtonBox::Save);
        QTimer::singleShot(20, answerQuestion);
        // The name is preset and the file exists, so Qt asks before it replaces it.
        auto* box = fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (QPushButton* b = box ? box->button(QDialogButtonBox::Save) : nullptr) b->click();
        // "No" leaves the dialog open for another name.
        if (fd->isVisible()) fd->reject();
    });
    EXPECT_EQ(rc, IDCANCEL);
    EXPECT_EQ(save.toStdString(), "S&peichern");
    EXPECT_TRUE(question.contains("brief.txt")) << question.toStdString();
    EXPECT_TRUE(question.contains("existiert bereits")) << question.toStdString();
    EXPECT_FALSE(question.contains("already exists")) << question.toStdString();
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "alt");
}

} // namespace
