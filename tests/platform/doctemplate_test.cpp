/*
 * These tests drive the single-document template, the app, the recent file list and command-line
 * parsing through a fixture. The fixture points the profile at a temporary directory and scripts
 * message-box answers. It also builds an app whose template creates a TextDocument, a CFrameWnd
 * and a CView. Tests then check how closing with unsaved changes, opening, saving and exiting
 * behave.
 */
#include "doctemplate.h"
#include "document.h"
#include "framewnd.h"
#include "profile.h"
#include "recentfilelist.h"
#include "runners.h"
#include "view.h"
#include "winapp.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TextDocument : public CDocument {
public:
    QByteArray text;
    // Loading copies the archive buffer into text and storing copies text out, so the file bytes
    // equal text exactly.
    void Serialize(CArchive& ar) override {
        if (ar.IsLoading())
            text = ar.Buffer();
        else
            ar.Buffer() = text;
    }
};

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The profile file is set before the app exists, so its settings and recent list use the
        // temporary directory.
        Profile::setFileName(dir.filePath("profile.ini"));
        SetMessageBoxRunner(&boxes);
        app = std::make_unique<CWinApp>("test");
        app->LoadStdProfileSettings(16);
        app->AddDocTemplate(new CSingleDocTemplate(
            128, [] { return new TextDocument; }, [] { return new CFrameWnd; },
            [](QWidget* parent) { return new CView(parent); }));
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp.
        app.reset();
        SetMessageBoxRunner(nullptr);
        Profile::setFileName(QString());
    }
    TextDocument* doc() { return static_cast<TextDocument*>(app->GetDocTemplate()->GetDocument()); }
    QString write(const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    QTemporaryDir dir;
    ScriptedMessageBoxRunner boxes;
    std::unique_ptr<CWinApp> app;
};

TEST_F(TemplateTest, CloseAnswersTheSaveQuestion) {
    const struct {
        bool modified;
        int answer;
        bool frameGone;
        int questions;
    } cases[] = {
        {false, IDCANCEL, true, 0},
        {true, IDCANCEL, false, 1},
        {true, IDNO, true, 1},
    };
    for (const auto& c : cases) {
        boxes.asked.clear();
        boxes.answers = {c.answer};
        // An empty path creates a new document, and its frame becomes the main window.
        ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(QString(), false), nullptr);
        QPointer<CFrameWnd> frame = app->GetDocTemplate()->GetFrame();
        EXPECT_EQ(AfxGetMainWnd(), frame.data());
        doc()->SetModifiedFlag(c.modified);
        frame->close();
        // Flushing deferred deletes makes a closed frame really destroyed, so the QPointer reads
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frame.isNull(), c.frameGone);
        EXPECT_EQ(boxes.asked.size(), c.questions);
        // A frame kept open by Cancel is closed unmodified, so the next case starts with no
        // document.
        if (!frame.isNull()) {
            doc()->SetModifiedFlag(false);
            frame->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(app->GetDocTemplate()->GetDocument(), nullptr);
    }
}

TEST_F(TemplateTest, OpenSaveAndRecentFiles) {
    const QString a = write("a.txt", "alpha");
    ASSERT_NE(app->GetDocTemplate()->OpenDocumentFile(a, false), nullptr);
    EXPECT_EQ(doc()->text, "alpha");
    EXPECT_EQ(doc()->GetTitle(), "a.txt");
    EXPECT_EQ((*app->GetRecentFileList())[0], a);

    // A file that cannot be read is refused with a message and the document stays.
    boxes.answers = {IDOK};
    // The unreadable file costs one message, answered IDOK, and returns null.
    EXPECT_EQ(app->GetDocTemplate()->OpenDocumentFile(dir.filePath("missing.txt"), false), nullptr);
    EXPECT_EQ(boxes.asked.size(), 1);

    doc()->text = "beta";
    EXPECT_TRUE(doc()->DoSave(a));
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "beta");

    // ExitInstance stores the recent list, and a fresh list reading the profile finds the single
    // entry.
    app->ExitInstance();
    CRecentFileList list(16);
    list.ReadList();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0], a);
}

TEST(RecentFileList, NewestFirstWithoutDuplicatesAndBounded) {
    CRecentFileList list(3);
    // With capacity 3: 1,2 gives [1,2]; the repeated 1 moves to the front, giving [1,2]; 3 gives
    // [3,1,2]; 4 gives [4,3,1], and 2 is dropped.
    for (const char* p : {"/x/1", "/x/2", "/x/1", "/x/3", "/x/4"})
        list.Add(p);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], "/x/4");
    EXPECT_EQ(list[1], "/x/3");
    EXPECT_EQ(list[2], "/x/1");
    // Menu text puts a one-based, ampersand-marked number before the path.
    EXPECT_EQ(list.GetMenuText(0), "&1 /x/4");
}

TEST(CommandLine, SwitchesAndFileName) {
    CWinApp app("test");
    const struct {
        QStringList args;
        CCommandLineInfo::ShellCommand shell;
        const char* file;
    } cases[] = {
        {{"prog"}, CCommandLineInfo::FileNew, ""},
        {{"prog", "/home/u/a.td"}, CCommandLineInfo::FileOpen, "/home/u/a.td"},
        {{"prog", "-unknown", "b.td"}, CCommandLineInfo::FileOpen, "b.td"},
        {{"prog", "-"}, CCommandLineInfo::FileOpen, "-"},
    };
    // With no argument the shell command is FileNew. A path gives FileOpen, an unknown switch is
    // skipped in favour of the following file name, and a lone "-" counts as a file name.
    for (const auto& c : cases) {
        CCommandLineInfo info;
        app.ParseCommandLine(info, c.args);
        EXPECT_EQ(info.m_nShellCommand, c.shell) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_strFileName, c.file);
    }
}

} // namespace
