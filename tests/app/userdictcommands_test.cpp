/*
 * Tests for the two user-dictionary commands, run through the application's command table on a
 * started program that has a small German test dictionary loaded. Each test types into the editor
 * engine, runs the add or edit command, and then checks the bytes of the file, which words the
 * model now knows, what the scripted file dialog and message boxes were asked, and where the path
 * is remembered. The fixture installs a scripted file dialog and a recording link opener before
 * the program starts. It removes them only after the app has been reset. The helpers read the
 * document, command table and app state of the running program, so they are valid only between
 * SetUp and TearDown.
 */
#include "appfixture.h"
#include "assistant/dictfixture.h"
#include "assistant/filesizelimit.h"
#include "commandtable.h"
#include "doctemplate.h"
#include "linkopener.h"
#include "mainframe.h"
#include "profile.h"
#include "runners.h"
#include "stringtable.h"
#include "tavrinapp.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// The ids under which the command table knows the add and edit commands; enabled() and command()
// pass them through unchanged.
constexpr int ID_ADD_DOCUMENT_TO_USER_DICTIONARY = 32813;
constexpr int ID_EDIT_USER_DICTIONARY = 32814;

// Link opener that records every URL it is asked to open and answers with accept, so a test can
// act as if no program handles the file by clearing accept.
class RecordingLinkOpener : public LinkOpener {
public:
    bool open(const QUrl& url) override {
        opened << url;
        return accept;
    }
    QList<QUrl> opened;
    bool accept = true;
};

// The program on a German test dictionary, with every dialog and opened file answered by the
// test.
class UserDictCommandTest : public ProgramFolderTest {
protected:
    // The dialog runner and link opener are hooked in before startWith, so any request made during
    // startup already reaches the test's doubles. The event loop then gets a few turns so work
    // queued at startup runs before the check that a dictionary path was set.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        TestDict spec;
        spec.words = {"Haus", "gehen", "er", "wohnt", "im"};
        spec.sentences = {"Er geht ins Haus.", "Er wohnt im Haus."};
        SetFileDialogRunner(&files);
        SetLinkOpener(&opener);
        frame = startWith(spec);
        ASSERT_NE(frame, nullptr);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_FALSE(doc()->m_strDictionaryPath.empty());
    }
    // Both modified flags are cleared so the shutdown in app.reset() finds no unsaved text; the
    // doubles are unhooked only after the app is gone, so shutdown still sees them.
    void TearDown() override {
        if (doc()) doc()->SetModifiedFlag(false);
        if (frame && frame->m_pEditorView) frame->m_pEditorView->SetModify(false);
        app.reset();
        SetLinkOpener(nullptr);
        SetFileDialogRunner(nullptr);
        ProgramFolderTest::TearDown();
    }

    CTavrinDocument* doc() const {
        return dynamic_cast<CTavrinDocument*>(app->m_pDocTemplate->GetDocument());
    }
    TerEditor* hwnd() const { return frame->m_pEditorView->GetEngineWindow(); }
    // A failed ASSERT here returns only from this helper, not from the calling test.
    void type(const std::string& s) { ASSERT_TRUE(TerInsertTextAt(hwnd(), s, -1, -1, true)); }
    // FindDictWord returns the list's size when the word is absent, so any other index means the
    // lower-case form is in the model.
    bool knows(const char* lower) const {
        const auto& words = doc()->m_pWords->m_words;
        return FindDictWord(words, lower) != words.size();
    }
    bool enabled(int nID) { return app->GetCommandTable()->updateCommand(nID); }
    void command(int nID) { EXPECT_TRUE(app->GetCommandTable()->execute(nID)) << nID; }
    // A file that cannot be opened reads as "<missing>", so it never equals expected content, not
    // even an empty file.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The file dialog answers with this path.
    void chooseInFileDialog(const QString& path) {
        // The path is captured by value, and every later dialog request gets the same accepted
        // answer until answer is reset.
        files.answer = [path](const FileDialogRequest&) {
            FileDialogResult res;
            res.accepted = true;
            res.path = path;
            return res;
        };
    }
    // Sets the German user-dictionary path in the app state only, as if remembered; the profile is
    // not written.
    void useUserDictionary(const QString& path) {
        GetTavrinApp().m_strUserWordsFileNameGer = path.toStdString();
    }

    ScriptedFileDialogRunner files;
    RecordingLinkOpener opener;
    CMainFrame* frame = nullptr;
};

TEST_F(UserDictCommandTest, AddingTheDocumentTwiceWritesItsSentencesOnceAndTeachesTheWords) {
    const QString path = dir.filePath("user.txt");
    useUserDictionary(path);
    // The tab becomes a space, and each sentence or paragraph becomes its own CRLF-ended line:
    // "Name\tQuorx wohnt im Haus." is line one, "Er geht." is line two, and the paragraph "Zwurbel
    // kommt", which has no full stop, is line three.
    type("Name\tQuorx wohnt im Haus. Er geht.\rZwurbel kommt");
    ASSERT_TRUE(enabled(ID_ADD_DOCUMENT_TO_USER_DICTIONARY));
    command(ID_ADD_DOCUMENT_TO_USER_DICTIONARY);
    const QByteArray expected = "Name Quorx wohnt im Haus.\r\nEr geht.\r\nZwurbel kommt\r\n";
    EXPECT_EQ(read(path), expected);
    // The forced reload merged the file: its words are the model's now.
    EXPECT_TRUE(knows("quorx"));
    EXPECT_TRUE(knows("zwurbel"));
    // A path was already set, so no dialog is shown.
    EXPECT_TRUE(files.asked.isEmpty());

    // Adding the same text again leaves the file byte for byte as it was, so sentences already in
    // the file are not appended a second time.
    command(ID_ADD_DOCUMENT_TO_USER_DICTIONARY);
    EXPECT_EQ(read(path), expected);
    EXPECT_TRUE(boxes.asked.isEmpty());
}

TEST_F(UserDictCommandTest, HiddenTextStaysOutOfTheUserDictionary) {
    const QString path = dir.filePath("user.txt");
    useUserDictionary(path);
    type("Offen bleibt das. Geheim ist dies.");
    // Characters 18 through 34 are the second sentence: "Offen bleibt das. " is 5+1+6+1+4+1 = 18
    // characters, and the whole text is 34.
    ASSERT_TRUE(TerSelectRange(hwnd(), 0, 18, 0, 34, false));
    ASSERT_TRUE(TerSetCharStyle(hwnd(), TER_STYLE_HIDDEN, true, false));
    command(ID_ADD_DOCUMENT_TO_USER_DICTIONARY);
    EXPECT_EQ(read(path), QByteArray("Offen bleibt das.\r\n"));
    EXPECT_FALSE(knows("geheim"));
}

TEST_F(UserDictCommandTest, WithoutAPathTheUserChoosesTheFile) {
    type("Quorx wohnt hier.");
    // Without a scripted answer the dialog counts as cancelled.
    ASSERT_TRUE(files.answer == nullptr);
    // Cancelled: nothing is written or remembered.
    command(ID_ADD_DOCUMENT_TO_USER_DICTIONARY);
    ASSERT_EQ(files.asked.size(), 1);
    const FileDialogRequest& r = files.asked.first();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, QString::fromUtf8("Benutzerw\u00f6rterbuch speichern unter"));
    // Proposed in the user's data folder.
    EXPECT_EQ(
        r.fileName,
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("UserDictGer.txt"));
    // The proposed folder exists once the dialog has been asked.
    EXPECT_TRUE(QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).isDir());
    EXPECT_EQ(r.defaultSuffix, "txt");
    EXPECT_EQ(r.filters,
              (QStringList{QString::fromUtf8("Benutzerw\u00f6rterbuch (*.txt)"), "Alle Dateien (*)"}));
    EXPECT_TRUE(GetTavrinApp().m_strUserWordsFileNameGer.empty());
    // Edit stays disabled as long as no user-dictionary path is known.
    EXPECT_FALSE(enabled(ID_EDIT_USER_DICTIONARY));

    const QString path = dir.filePath("meine.txt");
    chooseInFileDialog(path);
    command(ID_ADD_DOCUMENT_TO_USER_DICTIONARY);
    EXPECT_EQ(read(path), QByteArray("Quorx wohnt hier.\r\n"));
    EXPECT_EQ(GetTavrinApp().m_strUserWordsFileNameGer, path.toStdString());
    EXPECT_EQ(Profile::getString("Settings", "UserWordsFileNameGer"), path);
    EXPECT_TRUE(knows("quorx"));
    EXPECT_TRUE(enabled(ID_EDIT_USER_DICTIONARY));

    // From now on the remembered file is used without asking.
    files.answer = nullptr;
    type(" Zwurbel auch.");
    command(ID_ADD_DOCUMENT_TO_USER_DICTIONARY);
    EXPECT_EQ(files.asked.size(), 2);
    EXPECT_EQ(read(path), QByteArray("Quorx wohnt hier.\r\nZwurbel auch.\r\n"));
}

TEST_F(UserDictCommandTest, AFileThatCannotBeCreatedIsReported) {
    // The remembered path is gone, and so is the folder the user picks.
    useUserDictionary(dir.filePath("weg/user.txt"));
    const QString path = dir.filePath("fehlt/neu.txt");
    chooseInFileDialog(path);
    type("Quorx wohnt hier.");
    // The remembered path's folder is missing, so the dialog is asked once; the chosen path cannot
    // be created either, so one box reports it and the remembered path stays unchanged.
    command(ID_ADD_DOCUMENT_TO_USER_DICTIONARY);
    EXPECT_EQ(files.asked.size(), 1);
    EXPECT_EQ(boxes.asked,
              QStringList{QString::fromUtf8("Das Benutzerw\u00f6rterbuch konnte nicht erstellt werden.")});
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(GetTavrinApp().m_strUserWordsFileNameGer, dir.filePath("weg/user.txt").toStdString());
    EXPECT_FALSE(knows("quorx"));
}

TEST_F(UserDictCommandTest, ANamedPipeIsNeverWrittenOrWaitedOn) {
    // Both the remembered file and the one the user picks are pipes nobody reads.
    const QString remembered = dir.filePath("alt.txt"), chosen = dir.filePath("neu.txt");
    // mkfifo creates FIFOs readable and writable only by the owner. A blocking open for writing on
    // a FIFO waits for a reader, so the test finishing at all shows that the command did not do
    // that.
    for (const QString& p : {remembered, chosen})
        ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    useUserDictionary(remembered);
    chooseInFileDialog(chosen);
    type("Quorx wohnt hier.");
    command(ID_ADD_DOCUMENT_TO_USER_DICTIONARY);
    EXPECT_EQ(files.asked.size(), 1);
    EXPECT_EQ(boxes.asked,
              QStringList{QString::fromUtf8("Das Benutzerw\u00f6rterbuch konnte nicht erstellt werden.")});
    EXPECT_EQ(GetTavrinApp().m_strUserWordsFileNameGer, remembered.toStdString());
    EXPECT_FALSE(knows("quorx"));
}

TEST_F(UserDictCommandTest, AFailedAppendIsReportedAndLeavesFileAndModelAlone) {
    const QByteArray old = "Er wohnt im Haus.\r\n";
    const QString path = dir.filePath("user.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    useUserDictionary(path);
    type("Quorx wohnt hier. Zwurbel wohnt dort. Und noch ein Satz.");
    {
        // The old file is 19 bytes, so the cap is 24 bytes, and the first new line "Quorx wohnt
        // hier.\r\n" (19 bytes) cannot fit. The limit lives only inside this block.
        FileSizeLimit limit(static_cast<rlim_t>(old.size()) + 5);
        ASSERT_TRUE(limit.IsSet());
        command(ID_ADD_DOCUMENT_TO_USER_DICTIONARY);
    }
    EXPECT_EQ(boxes.asked,
              QStringList{QString::fromUtf8("Das Benutzerw\u00f6rterbuch konnte nicht gespeichert werden.")});
    // The file still holds exactly the old bytes, and the model has not taken in the new words.
    EXPECT_EQ(read(path), old);
    EXPECT_FALSE(knows("quorx"));
    EXPECT_TRUE(files.asked.isEmpty());
}

TEST_F(UserDictCommandTest, EditOpensTheFileCreatingItFirst) {
    EXPECT_FALSE(enabled(ID_EDIT_USER_DICTIONARY));
    const QString path = dir.filePath("user.txt");
    useUserDictionary(path);
    ASSERT_TRUE(enabled(ID_EDIT_USER_DICTIONARY));
    ASSERT_FALSE(QFileInfo::exists(path));
    // The missing file is created empty and handed to the link opener as a local-file URL.
    command(ID_EDIT_USER_DICTIONARY);
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(read(path), QByteArray());

    // An existing file is opened as it is.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Er wohnt im Haus.\r\n");
    }
    command(ID_EDIT_USER_DICTIONARY);
    EXPECT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(read(path), QByteArray("Er wohnt im Haus.\r\n"));
    EXPECT_TRUE(boxes.asked.isEmpty());

    // Without a program for the file the user is told so, with the file's place.
    opener.accept = false;
    boxes.answers = {IDOK};
    command(ID_EDIT_USER_DICTIONARY);
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_TRUE(boxes.asked.first().contains("kein Programm zum Bearbeiten"))
        << boxes.asked.first().toStdString();
    EXPECT_TRUE(boxes.asked.first().contains(path));
}

TEST_F(UserDictCommandTest, EachLanguageHasItsOwnUserDictionary) {
    const QString german = dir.filePath("de.txt");
    useUserDictionary(german);
    // An English dictionary has no user dictionary yet.
    doc()->m_nLanguage = 1;
    EXPECT_FALSE(enabled(ID_EDIT_USER_DICTIONARY));
    command(ID_ADD_DOCUMENT_TO_USER_DICTIONARY);
    ASSERT_EQ(files.asked.size(), 1);
    EXPECT_EQ(QFileInfo(files.asked.first().fileName).fileName(), "UserDictEng.txt");
    // Back on German, the path set above enables edit again.
    doc()->m_nLanguage = 0;
    EXPECT_TRUE(enabled(ID_EDIT_USER_DICTIONARY));
}

} // namespace
