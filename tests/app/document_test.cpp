/*
 * Drives the whole program through its document commands. The fixture starts the application with
 * file dialogs and dialogs answered by scripted runners, and the tests then type into the editor
 * engine, run menu commands by ID, and inspect the document, view, status bar and files on disk.
 * Each answerFileDialog or cancelFileDialog sets the reply for the following file dialogs, and
 * boxes.answers queues replies to message boxes, so a command must be preceded by the answers it
 * will need. Plain TEST cases check the static helpers for save names, filters and default
 * extensions without starting the program.
 */
#include "appfixture.h"
#include "assistant/dictfixture.h"
#include "commandtable.h"
#include "dialogs.h"
#include "doctemplate.h"
#include "enginehost/permissions.h"
#include "filedialogex.h"
#include "mainframe.h"
#include "platform/fulldisk.h"
#include "profile.h"
#include "recentfilelist.h"
#include "runners.h"
#include "statusbarex.h"
#include "tavrinapp.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"
#include "tereditor.h"
#include "termodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// The program itself, started on an empty profile, with every question and file dialog
// answered by the test.
class DocumentTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        SetFileDialogRunner(&files);
        SetDialogRunner(&dialogs);
        app = std::make_unique<CTavrinApp>();
        // InitInstance builds the main frame and its empty document. The event passes let posted
        // startup work finish before the frame is fetched.
        ASSERT_TRUE(app->InitInstance({"tavrin-desk", "-nologo"}));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        frame = qobject_cast<CMainFrame*>(app->m_pMainWnd.data());
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // Closing asks nothing more of the test.
        if (doc()) doc()->SetModifiedFlag(false);
        if (view()) view()->SetModify(false);
        // The application is destroyed before the runners are removed, so any dialog raised while
        // closing still reaches them.
        app.reset();
        SetDialogRunner(nullptr);
        SetFileDialogRunner(nullptr);
        ProgramFolderTest::TearDown();
    }

    CTavrinDocument* doc() const {
        return dynamic_cast<CTavrinDocument*>(app->m_pDocTemplate->GetDocument());
    }
    CTavrinView* view() const { return frame ? frame->m_pEditorView : nullptr; }
    // Needs view() to be non-null; callers rely on the fixture's frame.
    TerEditor* hwnd() const { return view()->GetEngineWindow(); }
    QString text() const { return hwnd()->document()->toPlainText(); }
    // An ASSERT inside a void helper returns only from the helper, so the calling test carries on
    // after a failed insert.
    void type(const std::string& s) { ASSERT_TRUE(TerInsertTextAt(hwnd(), s, -1, -1, true)); }
    // An empty path is used by one test to make a new document instead of opening a file.
    bool open(const QString& path) { return app->m_pDocTemplate->OpenDocumentFile(path) != nullptr; }
    // A menu command, as the user chooses it.
    void command(int nID) { EXPECT_TRUE(app->GetCommandTable()->execute(nID)) << nID; }

    // The next file dialog is answered with this path and filter (0-based), or cancelled.
    void answerFileDialog(const QString& path, int filter) {
        // Path and filter are captured by value, so the answer stays valid after the caller's
        // strings are gone.
        files.answer = [path, filter](const FileDialogRequest&) {
            FileDialogResult r;
            r.accepted = true;
            r.path = path;
            r.selectedFilter = filter;
            return r;
        };
    }
    void cancelFileDialog() { files.answer = nullptr; }

    // Returns the absolute path even when opening failed, so a following open reports the missing
    // file. The QFile closes on return, which flushes the bytes before the path is used.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QFileInfo(f.fileName()).absoluteFilePath();
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        // A marker instead of empty bytes makes a missing file fail a comparison with empty
        // expected content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The format a file is in, as the engine recognises it.
    int formatOf(const QString& path) {
        // Loads the bytes into a separate view with no parent, so probing never touches the
        // document under test. A result of -1 means the view could not be made or the engine
        // refused the bytes.
        auto probe = std::unique_ptr<CTerView>(CTerView::CreateView<CTerView>(nullptr));
        if (!probe || !TerSetDocumentBuffer(probe->GetEngineWindow(), read(path), "", 1)) return -1;
        return TerGetDocumentFormat(probe->GetEngineWindow());
    }

    ScriptedFileDialogRunner files;
    ScriptedDialogRunner dialogs;
    CMainFrame* frame = nullptr;
};

// The save types in dialog order: 0-based filter 0 is RTF, 1 native, 2 text, which the filter
// numbers in the tests below rely on.
const QStringList kSaveFilters = {"Rich Text Format (*.rtf)", "Tavrin Desk Datei (*.td)",
                                  "Textdatei (*.txt)"};

TEST_F(DocumentTest, TheEditorIsTheEngineHostViewOfTheDocument) {
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(frame->centralWidget(), view());
    EXPECT_EQ(doc()->GetTerView(), view());
    EXPECT_EQ(view()->GetDocument(), static_cast<CTavrinDoc*>(doc()));
    EXPECT_NE(hwnd(), nullptr);
    EXPECT_EQ(TerGetUserData(hwnd()), static_cast<void*>(static_cast<CTerView*>(view())));
}

TEST_F(DocumentTest, TypedTextSavesAndReopensInEveryFormat) {
    const struct {
        int filter;
        const char* name;
        int format;
    } cases[] = {
        {0, "brief.rtf", TER_FORMAT_RTF},
        {1, "brief.td", TER_FORMAT_NATIVE},
        {2, "brief.txt", TER_FORMAT_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No is queued in case New asks about the previous round's document.
        boxes.answers = {IDNO};
        command(57600); // Neu
        // The literal is split so the hex escape ends before the following letters; otherwise the
        // e would be read as a further hex digit.
        type("Sehr geehrte Damen und Herren,\r\rmit freundlichen Gr\xFC\xDF"
             "en");
        const QString typed = text();
        EXPECT_TRUE(doc()->IsModified());

        const QString path = dir.filePath(QString::fromLatin1(c.name));
        answerFileDialog(path, c.filter);
        command(57604); // Speichern unter
        EXPECT_EQ(formatOf(path), c.format);
        EXPECT_EQ(doc()->GetPathName(), path);
        EXPECT_EQ(doc()->GetTitle(), QString::fromLatin1(c.name));
        EXPECT_FALSE(doc()->IsModified());
        EXPECT_FALSE(view()->GetModify());
        // For example, the RTF round expects the application title followed by " - brief.rtf".
        EXPECT_EQ(frame->windowTitle(), CTavrinApp::GetAppTitle() + " - " + c.name);

        boxes.answers = {IDNO};
        command(57600);
        EXPECT_TRUE(text().isEmpty());
        // Filter 0 is used for opening in each round; the format found afterwards must still be
        // the one saved.
        answerFileDialog(path, 0);
        command(57601); // Oeffnen
        ASSERT_EQ(doc()->GetPathName(), path);
        EXPECT_EQ(text(), typed);
        EXPECT_EQ(TerGetDocumentFormat(hwnd()), c.format);
        // SaveAsLoaded makes a later plain Save keep the format found on loading, which the next
        // steps check.
        EXPECT_EQ(doc()->m_nSaveFormat, int(CTavrinDocument::SaveAsLoaded));
        EXPECT_EQ((*app->GetRecentFileList())[0], path);

        // A plain save writes the format the file was loaded in.
        type("P.S. ");
        const QString edited = text();
        files.asked.clear();
        command(57603); // Speichern
        // A titled document saves without a file dialog.
        EXPECT_TRUE(files.asked.isEmpty());
        EXPECT_EQ(formatOf(path), c.format);
        ASSERT_TRUE(open(path));
        EXPECT_EQ(text(), edited);
    }
    // No message box was asked in any round.
    EXPECT_TRUE(boxes.asked.isEmpty());
}

TEST_F(DocumentTest, SaveAsOfAnUntitledDocumentOffersUnbenanntRtf) {
    type("Neuer Text");
    cancelFileDialog();
    // DoSave with an empty path goes through Save As; cancelling the dialog makes it return false.
    EXPECT_FALSE(doc()->DoSave(QString()));
    ASSERT_EQ(files.asked.size(), 1);
    const FileDialogRequest& r = files.asked.first();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "Speichern unter");
    // The offered name is the untitled title cut as UntitledSaveName does, plus .rtf.
    EXPECT_EQ(r.fileName, "Unbenannt.rtf");
    EXPECT_EQ(r.directory, CTavrinDocument::LastDocumentFolder());
    EXPECT_EQ(r.filters, kSaveFilters);
    EXPECT_EQ(r.selectedFilter, 0);
    // Cancelled: nothing changed but the format the untitled document is offered in.
    EXPECT_TRUE(doc()->GetPathName().isEmpty());
    EXPECT_EQ(doc()->GetTitle(), "Unbenannt");
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(doc()->m_nSaveFormat, int(CTavrinDocument::SaveRtf));
    // Nothing was written into the test folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.rtf"}, QDir::Files).isEmpty());
}

TEST_F(DocumentTest, SaveAsOfANewDocumentOpensInTheLastDocumentsFolderOrAtHome) {
    CWinApp* app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    ASSERT_NE(app->GetRecentFileList(), nullptr);
    const QString folder = dir.filePath(QStringLiteral("Briefe"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        QString recent; // empty: no recent document
        QString offered;
    } cases[] = {
        {"no recent document", QString(), QDir::homePath()},
        {"recent document", folder + QStringLiteral("/Brief.rtf"), folder},
        {"its folder is gone", dir.filePath(QStringLiteral("weg/Alt.rtf")), QDir::homePath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecentFileList* list = app->GetRecentFileList();
        // Entries are removed from the front until the list is empty or its first entry is empty,
        // so each case starts with no recent document.
        while (list->GetSize() > 0 && !(*list)[0].isEmpty())
            list->Remove(0);
        // The recent path's folder is offered when it exists and home otherwise: the third case's
        // folder weg was never created, so home is expected.
        if (!c.recent.isEmpty()) app->AddToRecentFileList(c.recent);
        files.asked.clear();
        cancelFileDialog();
        EXPECT_FALSE(doc()->DoSave(QString()));
        ASSERT_EQ(files.asked.size(), 1);
        EXPECT_EQ(files.asked.first().directory, c.offered);
    }
}

TEST(DocumentNames, UntitledNamesAreCutAtTheFirstSeparator) {
    const struct {
        const char* title;
        const char* offered;
    } cases[] = {
        {"Unbenannt", "Unbenannt.rtf"},
        {"Brief an Anna", "Brief.rtf"},
        {"Nr#5", "Nr.rtf"},
        {"50%", "50.rtf"},
        {"a;b", "a.rtf"},
        {"ab/cd", "ab.rtf"},
        {"ab\\cd", "ab.rtf"},
        {" vorn", ".rtf"},
    };
    // Worked examples from the table: "Nr#5" is cut at # to Nr.rtf, and " vorn", which starts with
    // a blank, leaves an empty stem and gives ".rtf".
    for (const auto& c : cases)
        EXPECT_EQ(CTavrinDocument::UntitledSaveName(QString::fromUtf8(c.title)), QString::fromUtf8(c.offered))
            << c.title;
}

TEST_F(DocumentTest, PreselectedFilterFollowsTheSaveFormat) {
    const struct {
        int saveFormat;
        int documentFormat;
        int filter;
    } table[] = {
        {0, TER_FORMAT_TEXT, 2},
        {1, TER_FORMAT_NATIVE, 3},
        {3, TER_FORMAT_TEXT, 1},
        {4, TER_FORMAT_NATIVE, 2},
        {4, TER_FORMAT_TEXT, 3},
        {4, TER_FORMAT_RTF, 1},
        {4, 2, 1},
        {2, TER_FORMAT_TEXT, 1},
    };
    // Save formats 0 to 3 pick a fixed filter whatever the document's format, while 4 follows it:
    // native gives 2, text 3, RTF and format 2 give 1. These numbers are one higher than the
    // dialog's 0-based selectedFilter checked below for the same type.
    for (const auto& t : table)
        EXPECT_EQ(CTavrinDocument::PreselectedSaveFilter(t.saveFormat, t.documentFormat), t.filter)
            << t.saveFormat << "/" << t.documentFormat;

    // Through the dialog: a loaded file preselects its own format's filter.
    ASSERT_TRUE(TerSetSaveFormat(hwnd(), TER_FORMAT_NATIVE));
    type("Inhalt");
    const auto native = TerGetDocumentBuffer(hwnd());
    ASSERT_TRUE(native);
    const struct {
        const char* name;
        QByteArray bytes;
        int filter;
    } files_[] = {
        {"a.txt", "Text", 2},
        {"b.td", *native, 1},
        {"c.rtf", "{\\rtf1\\ansi Text\\par}", 0},
    };
    for (const auto& f : files_) {
        SCOPED_TRACE(f.name);
        boxes.answers = {IDNO};
        // No covers a save question about the previous file, if one is asked.
        ASSERT_TRUE(open(write(QString::fromLatin1(f.name), f.bytes)));
        files.asked.clear();
        cancelFileDialog();
        doc()->OnFileSaveAs();
        ASSERT_EQ(files.asked.size(), 1);
        EXPECT_EQ(files.asked.first().selectedFilter, f.filter);
        // For a titled document the offered name is its full path.
        EXPECT_EQ(files.asked.first().fileName, doc()->GetPathName());
        // Cancelling Save As leaves the save format as loaded.
        EXPECT_EQ(doc()->m_nSaveFormat, int(CTavrinDocument::SaveAsLoaded));
    }
}

TEST_F(DocumentTest, ANativeFormatChosenInSaveAsIsKept) {
    const QString source = write("brief.txt", "Hallo Welt");
    ASSERT_TRUE(open(source));
    const QString target = dir.filePath("brief.td");
    // Filter 1 is the native type.
    answerFileDialog(target, 1);
    doc()->OnFileSaveAs();
    EXPECT_EQ(formatOf(target), int(TER_FORMAT_NATIVE));
    // Save As wrote a new file; the text source is unchanged.
    EXPECT_EQ(read(source), QByteArray("Hallo Welt"));
    EXPECT_EQ(doc()->m_nSaveFormat, int(CTavrinDocument::SaveNative));

    type("Noch ein Satz. ");
    files.asked.clear();
    doc()->OnFileSave();
    EXPECT_TRUE(files.asked.isEmpty());
    EXPECT_EQ(formatOf(target), int(TER_FORMAT_NATIVE));
    EXPECT_FALSE(doc()->IsModified());

    // The next Save As offers the format in use.
    cancelFileDialog();
    doc()->OnFileSaveAs();
    ASSERT_EQ(files.asked.size(), 1);
    // Native, 0-based, because the save format is now SaveNative rather than following the loaded
    // text file.
    EXPECT_EQ(files.asked.first().selectedFilter, 1);
}

TEST_F(DocumentTest, ATypedExtensionDecidesTheFormatWhateverTheTypeBox) {
    const struct {
        const char* name;
        int filter; // 0-based: RTF, native, text
        int format;
    } cases[] = {
        {"x.rtf", 1, TER_FORMAT_RTF}, {"y.td", 0, TER_FORMAT_NATIVE}, {"z.TXT", 0, TER_FORMAT_TEXT},
        {"w.Rtf", 2, TER_FORMAT_RTF}, {"v.td", 1, TER_FORMAT_NATIVE}, {"u.dat", 1, TER_FORMAT_NATIVE},
    };
    type("Hallo Welt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QString::fromLatin1(c.name));
        answerFileDialog(target, c.filter);
        doc()->OnFileSaveAs();
        EXPECT_EQ(formatOf(target), c.format);
    }
}

TEST_F(DocumentTest, ATextFileKeepsItsEncodingUnlessItCannotHoldTheText) {
    // Split for the same reason as the typed letter above: so the hex escape does not swallow the
    // e.
    const QString path = write("brief.txt", QByteArray("Gr\xFC\xDF"
                                                       "e\r\n"));
    ASSERT_TRUE(open(path));
    type("Liebe ");
    doc()->OnFileSave();
    // The plain save writes the typed words in front, in the same single-byte encoding and with
    // the CRLF line end kept.
    EXPECT_EQ(read(path), QByteArray("Liebe Gr\xFC\xDF"
                                     "e\r\n"));
    EXPECT_FALSE(frame->m_pStatusBar->GetPaneText(0).contains(QLatin1String("UTF-8")));

    // A Polish L with stroke, which Windows-1252 has not: the file becomes UTF-8, and says so.
    hwnd()->textCursor().insertText(QString::fromUtf8("\xC5\x81"));
    doc()->OnFileSave();
    // Every non-ASCII character, including the ones that were single bytes before, is now written
    // as a multi-byte sequence.
    EXPECT_EQ(read(path), QByteArray("Liebe \xC5\x81Gr\xC3\xBC\xC3\x9F"
                                     "e\r\n"));
    EXPECT_TRUE(frame->m_pStatusBar->GetPaneText(0).contains(QLatin1String("UTF-8")));
}

// A word that a click on a bar puts into an empty table cell, or into the empty paragraph behind
// the table, is text like any other: the native file saved with it opens again.
TEST_F(DocumentTest, AWordFromTheBarInATableSavesAsNativeAndOpensAgain) {
    const struct {
        const char* name;
        bool behindTable;
    } cases[] = {{"into the empty first cell", false}, {"into the paragraph behind the table", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.answers = {IDNO};
        command(57600); // Neu
        // Typed through key events, so the paragraph before the table comes from the editor as
        // user input would.
        QTest::keyClicks(hwnd(), "Vor");
        QTest::keyClick(hwnd(), Qt::Key_Return);
        ASSERT_TRUE(TerInsertTable(hwnd(), 2, 2, true));
        if (c.behindTable) {
            // The model's end position lies in the empty paragraph after the table.
            ASSERT_TRUE(TerSetCaretPos(hwnd(), hwnd()->model()->endPosition(), -1, true));
        }
        // As the following words' bar calls it.
        ASSERT_NE(view()->InsertWord("Wort", 1, 0, 0, 0, 1, 0, 0, 1), 0);
        const QString written = text();
        ASSERT_TRUE(written.contains("Wort"));

        const QString path = dir.filePath(c.behindTable ? "danach.td" : "zelle.td");
        boxes.asked.clear();
        answerFileDialog(path, 1);
        command(57604); // Speichern unter
        ASSERT_EQ(formatOf(path), TER_FORMAT_NATIVE);
        // The document was just saved, so New needs no queued answer.
        command(57600);
        answerFileDialog(path, 0);
        command(57601); // Oeffnen
        // Reopening raised no box, so the saved native file was accepted.
        EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.asked.join('\n').toStdString();
        EXPECT_EQ(doc()->GetPathName(), path);
        EXPECT_EQ(text(), written);
    }
}

// Whatever a document holds, the text file saved from it opens again: a NUL from a native
// document is written as a blank.
TEST_F(DocumentTest, ANulSavedAsTextOpensAgainAsABlank) {
    // The explicit length 8 keeps the embedded NUL, where a plain C string would end.
    type(std::string("Vor\0nach", 8));
    const QString td = dir.filePath("mitnull.td");
    answerFileDialog(td, 1);
    command(57604); // Speichern unter
    ASSERT_TRUE(open(td));
    // The native round trip keeps the NUL as a character.
    ASSERT_EQ(text(), QString("Vor") + QChar(0) + "nach");

    const QString txt = dir.filePath("mitnull.txt");
    answerFileDialog(txt, 2);
    command(57604);
    // The text file has a blank for the NUL and ends with a newline, while the reopened text below
    // has no trailing newline.
    EXPECT_EQ(read(txt), QByteArray("Vor nach\n"));
    boxes.asked.clear();
    command(57600); // Neu
    answerFileDialog(txt, 0);
    command(57601); // Oeffnen
    EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.asked.join('\n').toStdString();
    EXPECT_EQ(doc()->GetPathName(), txt);
    EXPECT_EQ(text(), "Vor nach");
}

TEST_F(DocumentTest, OpeningOrCreatingADocumentForgetsTheIgnoredWords) {
    const QString path = write("brief.txt", "Text");
    // Covers both an open with a path and an open with an empty path, which makes a new document.
    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "open" : "new");
        app->AddToIgnoreList("tavrin");
        ASSERT_TRUE(app->IsIgnoredWord("tavrin"));
        ASSERT_TRUE(open(opening ? path : QString()));
        EXPECT_FALSE(app->IsIgnoredWord("tavrin"));
    }
    // A file that cannot be opened changes nothing.
    app->AddToIgnoreList("tavrin");
    // A missing file fails to open and leaves the ignore list as it was.
    EXPECT_FALSE(open(dir.filePath("weg.txt")));
    EXPECT_TRUE(app->IsIgnoredWord("tavrin"));
}

TEST_F(DocumentTest, TheModifiedFlagFollowsTheEngine) {
    EXPECT_FALSE(doc()->IsModified());
    type("a");
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_TRUE(view()->GetModify());

    // The document's own flag gives way to the engine's before the save question.
    view()->SetModify(false);
    ASSERT_TRUE(doc()->IsModified());
    EXPECT_TRUE(doc()->SaveModified());
    EXPECT_TRUE(boxes.asked.isEmpty());
    EXPECT_FALSE(doc()->IsModified());

    // Loading is no change.
    ASSERT_TRUE(open(write("x.txt", "geladen")));
    EXPECT_FALSE(doc()->IsModified());
    EXPECT_FALSE(view()->GetModify());
}

TEST_F(DocumentTest, SaveQuestionAnswers) {
    const struct {
        const char* name;
        int answer;
        bool titled;
        bool mayClose;
        bool saved;
        bool stillModified;
    } cases[] = {
        {"yes, with a path", IDYES, true, true, true, false},
        {"no", IDNO, true, true, false, false},
        {"cancel", IDCANCEL, true, false, false, true},
        {"yes, untitled, Save As cancelled", IDYES, false, false, false, true},
    };
    // Each case starts from a fresh document, optionally opened from a file holding alt, types neu
    // in front and answers the one question. In the untitled case Yes leads to Save As, which is
    // cancelled, so the document may not close.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.answers = {IDNO};
        app->OnFileNew();
        QString path;
        if (c.titled) {
            // The answer's number goes into the file name, so no two cases share a file.
            path = write(QStringLiteral("frage%1.txt").arg(c.answer), "alt");
            ASSERT_TRUE(open(path));
        }
        type("neu ");
        boxes.asked.clear();
        boxes.answers = {c.answer};
        files.asked.clear();
        cancelFileDialog();
        EXPECT_EQ(doc()->SaveModified(), c.mayClose);
        ASSERT_EQ(boxes.asked.size(), 1);
        const QString name = c.titled ? QFileInfo(path).fileName() : QStringLiteral("Unbenannt");
        // The question names the file without its folder, or Unbenannt for an untitled document.
        EXPECT_EQ(boxes.asked.first(), QStringLiteral("\u00c4nderungen in %1 speichern?").arg(name));
        EXPECT_EQ(files.asked.size(), c.titled ? 0 : 1);
        if (c.titled) {
            if (c.saved)
                EXPECT_TRUE(read(path).startsWith("neu alt"));
            else
                EXPECT_EQ(read(path), QByteArray("alt"));
        }
        EXPECT_EQ(view()->GetModify(), c.stillModified);
    }
}

TEST_F(DocumentTest, ASaveIntoAReadOnlyFolderKeepsTheOldFileAndTheFormat) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("nurlesen"));
    const QString folder = dir.filePath("nurlesen");
    const QString old = write("nurlesen/alt.txt", "alter Inhalt");
    ASSERT_TRUE(open(old));
    type("neuer Inhalt ");

    // The owner may read and enter the folder but may not create files in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    bool enforced = true;
    {
        // Held for this block only. The probe write decides whether the rights actually apply to
        // this process; if the probe could be created, no save is tried and the test is skipped
        // once the rights are restored.
        PermissionsEnforced drop;
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            enforced = false;
        } else {
            // A plain save, and a Save As into the same folder in another format.
            EXPECT_FALSE(doc()->DoSave(old));
            answerFileDialog(folder + "/neu.td", 1);
            EXPECT_FALSE(doc()->DoSave(QString()));
        }
    }
    // Write rights are restored before any skip or check, so the temporary folder can be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!enforced) GTEST_SKIP() << "file permissions are not enforced for this process";

    EXPECT_EQ(read(old), QByteArray("alter Inhalt"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"alt.txt"});
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_TRUE(view()->GetModify());
    EXPECT_EQ(doc()->GetPathName(), old);
    EXPECT_EQ(doc()->m_nSaveFormat, int(CTavrinDocument::SaveAsLoaded));
    // One failure message for each of the two saves.
    ASSERT_EQ(boxes.asked.size(), 2);
    for (const QString& message : boxes.asked)
        EXPECT_TRUE(message.startsWith("Die Datei ") && message.endsWith(" konnte nicht gespeichert werden."))
            << message.toStdString();
}

// A save that runs out of room, in each format: on a real full file system where one can be
// mounted, and with every write of the process limited in size, which needs no rights.
TEST_F(DocumentTest, ASaveThatRunsOutOfRoomKeepsTheOldFileAndTheDocumentModified) {
    const struct {
        const char* name;
        int filter;
    } formats[] = {{"brief.rtf", 0}, {"brief.td", 1}, {"notiz.txt", 2}};
    // The first round uses the size limit, the second a real full file system; GTEST_SKIP in the
    // second round ends the test once the first round has run.
    for (const bool realDisk : {false, true}) {
        SCOPED_TRACE(realDisk ? "full file system" : "limited file size");
        const QString folder = dir.filePath(realDisk ? "voll" : "begrenzt");
        ASSERT_TRUE(QDir().mkpath(folder));
        std::unique_ptr<FullFileSystem> disk;
        if (realDisk) {
            disk = std::make_unique<FullFileSystem>(folder);
            if (!disk->mounted()) GTEST_SKIP() << disk->reason();
        }
        // Small documents: those were emptied when the write held back in a buffer failed.
        std::vector<std::pair<QString, QByteArray>> saved;
        for (const auto& f : formats) {
            command(57600); // File > New
            type("alt");
            answerFileDialog(folder + "/" + f.name, f.filter);
            ASSERT_TRUE(doc()->DoSave(QString())) << f.name;
            saved.emplace_back(folder + "/" + f.name, read(folder + "/" + f.name));
            // Each saved file must hold bytes, so the later comparison proves the old content
            // survived rather than matching an empty file.
            ASSERT_GT(saved.back().second.size(), 0) << f.name;
        }
        if (disk) {
            // Filling happens after the three files exist, so only the later saves run out of
            // room.
            ASSERT_TRUE(disk->fill());
        }
        boxes.asked.clear();
        for (const auto& [path, old] : saved) {
            ASSERT_TRUE(open(path));
            type("neuer, l\xE4ngerer Inhalt ");
            if (disk) {
                EXPECT_FALSE(doc()->DoSave(path));
            } else {
                // The limit exists only while this DoSave runs, so the open before it and the read
                // after it are not limited.
                FileSizeLimit limit(8);
                EXPECT_FALSE(doc()->DoSave(path));
            }
            EXPECT_EQ(read(path), old) << path.toStdString();
            EXPECT_TRUE(doc()->IsModified());
            EXPECT_TRUE(view()->GetModify());
            // Both flags are cleared so that opening the next file asks no save question.
            doc()->SetModifiedFlag(false);
            view()->SetModify(false);
        }
        ASSERT_EQ(boxes.asked.size(), 3);
        for (const QString& message : boxes.asked)
            EXPECT_TRUE(message.startsWith("Die Datei ") &&
                        message.endsWith(" konnte nicht gespeichert werden."))
                << message.toStdString();
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // The .filler entry is dropped, so only the three documents may remain and no file left
        // behind by a failed save passes.
        names.removeAll(".filler");
        EXPECT_EQ(names, (QStringList{"brief.rtf", "brief.td", "notiz.txt"}));
    }
}

// Files dropped on the text or beside it are opened as File > Open opens them, never typed in as
// their addresses; what cannot be opened gets Open's messages, and nothing waits on a pipe.
TEST_F(DocumentTest, DroppedFilesOpenThroughTheOpenCommandsChecks) {
    const QString letter = write("brief.txt", "Hallo aus der Datei");
    const QString other = write("zweiter.txt", "Der zweite");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath("bild.png")));
    const QString picture = dir.filePath("bild.png");
    const QString fifo = dir.filePath("rohr.rtf");
    // The pipe and the link to /dev/zero carry the .rtf extension, so they get past the type and
    // reach the open checks. A read of the pipe would wait for a writer, and /dev/zero never ends.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("null.rtf")));
    const struct {
        const char* name;
        QStringList files;
        const char* opened;  // the document's file name afterwards
        const char* message; // the start of the message shown, empty for none
    } cases[] = {
        {"a text file", {letter}, "brief.txt", ""},
        {"a picture", {picture}, "brief.txt", "Die Datei bild.png hat kein bekanntes Format"},
        {"a folder", {dir.path()}, "brief.txt", "Die Datei "},
        {"a missing file", {dir.filePath("fehlt.txt")}, "brief.txt", "Die Datei fehlt.txt konnte nicht"},
        {"a pipe", {fifo}, "brief.txt", "Die Datei rohr.rtf konnte nicht"},
        {"a link to /dev/zero", {dir.filePath("null.rtf")}, "brief.txt", "Die Datei null.rtf konnte nicht"},
        {"two files", {other, letter}, "zweiter.txt", "Es kann nur ein Dokument auf einmal"},
    };
    // Drag and drop events are sent to the editor's viewport, the widget that takes them.
    QWidget* target = hwnd()->viewport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.asked.clear();
        auto* md = new QMimeData;
        QList<QUrl> urls;
        for (const QString& f : c.files)
            urls << QUrl::fromLocalFile(f);
        md->setUrls(urls);
        const QPoint at(target->width() / 2, 20);
        QDragEnterEvent enter(at, Qt::CopyAction, md, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, md, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // Qt events do not take ownership of their mime data, so it is deleted once both events
        // have been sent.
        delete md;
        // Failed drops leave brief.txt from the first case open. The two-file case opens the first
        // URL, zweiter.txt, and still shows the one-document message.
        EXPECT_EQ(QFileInfo(doc()->GetPathName()).fileName(), QString(c.opened));
        EXPECT_FALSE(text().contains("file:")) << text().toStdString();
        if (*c.message) {
            ASSERT_EQ(boxes.asked.size(), 1);
            EXPECT_TRUE(boxes.asked.front().startsWith(QString::fromUtf8(c.message)))
                << boxes.asked.front().toStdString();
        } else {
            EXPECT_TRUE(boxes.asked.isEmpty());
        }
    }
    // The last document opened is the second file, and its content replaced the first.
    EXPECT_EQ(text(), "Der zweite");
}

// File > Open with the text type chosen opens any file as text; with any other type a file that
// is no text is refused.
TEST_F(DocumentTest, AFileThatIsNoTextOpensOnlyAsTextOnPurpose) {
    // 13 bytes including a NUL and control bytes, so the content is no text.
    const QString data = write("daten.bin", QByteArray("Kopf\0\x01\x02 Daten", 13));
    // In the Open dialog, filter 3 is the text type and 0 the all-documents type, as the filter
    // list checked in the next test shows.
    for (const int filter : {0, 3}) {
        SCOPED_TRACE(filter);
        boxes.asked.clear();
        answerFileDialog(data, filter);
        command(57601); // File > Open
        if (filter == 3) {
            EXPECT_TRUE(boxes.asked.isEmpty());
            EXPECT_EQ(doc()->GetPathName(), data);
            EXPECT_TRUE(text().startsWith("Kopf"));
        } else {
            EXPECT_EQ(boxes.asked.size(), 1);
            EXPECT_NE(doc()->GetPathName(), data);
        }
    }
}

TEST_F(DocumentTest, TheOpenCommandOffersTheDocumentFilters) {
    QDir(dir.path()).mkdir("briefe");
    const QString letter = write("briefe/brief.txt", "Hallo aus der Datei");

    // While the dialog runs, picking another type changes the typed name's extension.
    const struct {
        int filter;
        const char* typed;
        const char* shown;
    } picks[] = {
        {1, "brief", "brief.rtf"}, {3, "brief.rtf", "brief.txt"}, {4, "brief.txt", "brief"},
        {2, "brief", "brief.td"},  {0, "brief.td", "brief"},      {5, "brief", "brief"},
        {-1, "brief", "brief"},
    };
    QStringList shown;
    // The answer only runs onTypeChange and returns an empty result, which leaves the document
    // untitled, as checked below.
    files.answer = [&](const FileDialogRequest& r) {
        if (r.onTypeChange)
            for (const auto& p : picks)
                shown << r.onTypeChange(p.filter, QString::fromLatin1(p.typed));
        return FileDialogResult{};
    };
    app->OnFileOpen();
    ASSERT_EQ(files.asked.size(), 1);
    const FileDialogRequest& r = files.asked.first();
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, "\u00d6ffnen");
    EXPECT_TRUE(r.fileName.isEmpty());
    EXPECT_EQ(r.selectedFilter, 0);
    EXPECT_EQ(r.filters,
              (QStringList{"Alle Tavrin-Desk-Dokumente (*.td *.rtf *.txt)", "Rich Text Format (*.rtf)",
                           "Tavrin Desk Datei (*.td)", "Textdatei (*.txt)", "Alle Dateien (*)"}));
    EXPECT_TRUE(doc()->GetPathName().isEmpty());
    ASSERT_EQ(shown.size(), std::size(picks));
    for (std::size_t i = 0; i < std::size(picks); ++i)
        EXPECT_EQ(shown.at(i), QString::fromLatin1(picks[i].shown))
            << picks[i].filter << " " << picks[i].typed;

    answerFileDialog(letter, 3);
    app->OnFileOpen();
    EXPECT_EQ(doc()->GetPathName(), letter);
    EXPECT_EQ(text(), "Hallo aus der Datei");
    EXPECT_EQ((*app->GetRecentFileList())[0], letter);
    EXPECT_TRUE(boxes.asked.isEmpty());

    // A file that is gone, or one the engine refuses, is reported; the open document stays.
    const QString damaged = write("kaputt.td", QByteArray("\x89TDOC\r\n\x1A\x01", 9));
    for (const QString& path : {dir.filePath("weg.txt"), damaged}) {
        SCOPED_TRACE(path.toStdString());
        boxes.asked.clear();
        answerFileDialog(path, 0);
        app->OnFileOpen();
        ASSERT_EQ(boxes.asked.size(), 1);
        EXPECT_TRUE(boxes.asked.first().contains(QFileInfo(path).fileName()));
        EXPECT_EQ(doc()->GetPathName(), letter);
        EXPECT_EQ(text(), "Hallo aus der Datei");
    }
}

TEST(FileDialogEx, DefaultExtensionRule) {
    const struct {
        const char* typed;
        const char* ext;
        const char* shown;
    } table[] = {
        {"brief", "rtf", "brief.rtf"},
        {"brief.rtf", "txt", "brief.txt"},
        {"brief.txt", "", "brief"},
        {"brief", "", "brief"},
        {"", "rtf", ""},
        {".profile", "txt", ".profile"},
        {"archiv.tar.gz", "td", "archiv.tar.td"},
        // Only the file name counts: a folder with a dot keeps folder and file.
        {"C:\\Briefe.alt\\brief", "txt", "C:\\Briefe.alt\\brief.txt"},
        {"/home/anna/briefe.alt/brief", "txt", "/home/anna/briefe.alt/brief.txt"},
        {"/home/anna/briefe.alt/brief", "", "/home/anna/briefe.alt/brief"},
        {"/home/anna/briefe.alt/brief.rtf", "", "/home/anna/briefe.alt/brief"},
        {"/home/anna/briefe.alt/.profile", "txt", "/home/anna/briefe.alt/.profile"},
        {"/home/anna/briefe.alt/", "txt", "/home/anna/briefe.alt/"},
    };
    // For example, archiv.tar.gz with td replaces only the last extension, giving archiv.tar.td,
    // while an empty name and a name starting with a dot are kept as typed.
    for (const auto& t : table)
        EXPECT_EQ(
            CFileDialogEx::ApplyDefaultExtension(QString::fromLatin1(t.typed), QString::fromLatin1(t.ext)),
            QString::fromLatin1(t.shown))
            << t.typed << " + " << t.ext;
}

TEST(FileDialogEx, DefaultExtensionOfAPattern) {
    const struct {
        const char* pattern;
        const char* ext;
    } table[] = {{"*.rtf", "rtf"},   {"*.td", "td"},    {"*.txt", "txt"}, {"*.*", ""},
                 {"*.td;*.rtf", ""}, {"*.html", "htm"}, {"brief", ""}};
    // A single *.ext pattern yields its extension, *.html yields htm, and *.*, a list of patterns
    // or a plain name yield none.
    for (const auto& t : table)
        EXPECT_EQ(CFileDialogEx::DefaultExtensionOfPattern(QString::fromLatin1(t.pattern)),
                  QString::fromLatin1(t.ext))
            << t.pattern;
}

TEST_F(DocumentTest, DictionaryInformation) {
    // No dictionary with words: the command is off and shows nothing.
    EXPECT_FALSE(doc()->CanShowDictionaryInfo());
    EXPECT_FALSE(app->GetCommandTable()->updateCommand(32810));
    doc()->OnDictionaryInfo();
    EXPECT_TRUE(dialogs.shown.isEmpty());

    TestDict dict;
    dict.words = {"Haus", "gehen", "er"};
    // Enough words for a thousands separator.
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            for (char c : {'a', 'e'})
                dict.words.push_back(std::string("x") + a + b + c);
    dict.sentences = {"Er geht ins Haus.", "Das Haus ist gro\xDF."};
    dict.title = "Deutsch f\xFCr Tests";
    dict.version = "2.1";
    const CDictWriter w = MakeTestWriter(dict);
    std::string err;
    const std::string path = dir.filePath("Dict/test.dic").toStdString();
    ASSERT_TRUE(w.WriteFile(path, err)) << err;
    // Selecting a dictionary with words is what makes the command enabled.
    ASSERT_TRUE(doc()->SelectDictionary(path, true));
    ASSERT_TRUE(doc()->CanShowDictionaryInfo());
    EXPECT_TRUE(app->GetCommandTable()->updateCommand(32810));

    QMap<QString, QString> shown;
    // Collects label texts by object name before accepting the dialog; a missing label simply
    // stays out of the map.
    dialogs.answer = [&](QDialog* d) {
        for (const char* id : {"1000", "1093", "1009", "1006", "1007", "1008"})
            if (auto* l = d->findChild<QLabel*>(id)) shown[id] = l->text();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(app->GetCommandTable()->execute(32810));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(shown["1000"], QString::fromUtf8("Deutsch f\u00fcr Tests"));
    EXPECT_EQ(shown["1093"], "2.1");
    EXPECT_EQ(shown["1009"], "17.5.2024");
    ASSERT_GT(doc()->m_pWords->size(), 1000u);
    EXPECT_EQ(shown["1006"].count('.'), 1);
    // The only dot sits four characters from the end, a thousands separator: 1355 words would show
    // as 1.355.
    EXPECT_EQ(shown["1006"].indexOf('.'), shown["1006"].size() - 4);
    EXPECT_EQ(QString(shown["1006"]).remove('.'), QString::number(doc()->m_pWords->size()));
    EXPECT_EQ(shown["1007"], QString::number(doc()->m_pCorpus->size()));
    EXPECT_EQ(shown["1008"], QString::fromStdString(path));
}

} // namespace
