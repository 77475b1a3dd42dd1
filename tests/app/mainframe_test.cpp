/*
 * Tests of the main window and the application's start-up. They cover the built-in and stored pane
 * layout, the settings written on close, and the dictionary list built from the program folder and
 * its Dict subfolder. They also cover dictionary loading with status-bar progress, command-line
 * switches, status indicators, tooltips, the licence document and spelling marks. Each AppTest
 * builds a fresh CTavrinApp through InitInstance and then pumps the event loop, because the first
 * dictionary load only runs from posted events. Several tests start the program a second time to
 * read back what the first run stored in the profile, and the last test calls ReadDictionaryTitle
 * on good and broken files without any window.
 */
#include "appfixture.h"
#include "assistant/dictfixture.h"
#include "codepage.h"
#include "commandtable.h"
#include "dialogs.h"
#include "engine/terinput.h"
#include "hunspellchecker.h"
#include "hyphenation/hyphenexports.h"
#include "mainframe.h"
#include "profile.h"
#include "runners.h"
#include "spelling/spellcallbacks.h"
#include "statusbarex.h"
#include "stringtable.h"
#include "tavrinapp.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace {

// A program folder and a profile of its own for every test.
class AppTest : public ProgramFolderTest {
protected:
    // Replaces any earlier app, so a second call in one test is a new start that reads the profile
    // the first run wrote; returns null if InitInstance fails or the main window is not a
    // CMainFrame.
    CMainFrame* start(QStringList args = {"tavrin-desk", "-nologo"}) {
        app = std::make_unique<CTavrinApp>();
        if (!app->InitInstance(args)) return nullptr;
        auto* frame = qobject_cast<CMainFrame*>(app->m_pMainWnd.data());
        // The first dictionary load waits for the event loop.
        settle();
        return frame;
    }
    // Posted deferred deletes are also sent explicitly, so objects scheduled for deletion are gone
    // before the next check.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Closes the frame answering the save question with "answer" if it comes.
    void closeFrame(CMainFrame* frame, int answer = IDNO) {
        // The answer is queued before close, so the save question, if it is shown, takes it from
        // the queue; with the default IDNO the document is dropped unsaved.
        boxes.answers = {answer};
        frame->close();
        settle();
    }
    // Fills in default words and one sentence when the spec has none and sets the title that the
    // dictionary list shows; a failed write fails the test with the writer's message, and the
    // written path is returned.
    std::string writeDict(const QString& folder, const char* name, const char* title, TestDict spec = {}) {
        if (spec.words.empty()) spec.words = {"Haus", "gehen", "er"};
        if (spec.sentences.empty()) spec.sentences = {"Er geht ins Haus."};
        spec.title = title;
        const CDictWriter w = MakeTestWriter(spec);
        std::string err;
        const std::string path = QDir(folder).filePath(name).toStdString();
        EXPECT_TRUE(w.WriteFile(path, err)) << err;
        return path;
    }
    void writeBytes(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(AppTest, EmptyProfileStartShowsTheBuiltInLayout) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->windowTitle(), "Norvello Tavrin Desk 1.0 - Unbenannt");
    ASSERT_NE(frame->m_pEditorView, nullptr);
    EXPECT_EQ(frame->centralWidget(), frame->m_pEditorView);

    // Expected caption, dock side and open state of each pane of the built-in layout.
    const struct {
        int id;
        const char* caption;
        Qt::DockWidgetArea area;
        bool open;
    } panes[] = {
        {10057, "Vorangehende Worte", Qt::LeftDockWidgetArea, true},
        {10058, "Nachfolgende Worte", Qt::RightDockWidgetArea, true},
        {10059, "\u00c4hnliche Worte", Qt::LeftDockWidgetArea, true},
        {10062, "Rechtschreibkorrektur", Qt::RightDockWidgetArea, false},
        {10079, "Aktionen", Qt::RightDockWidgetArea, true},
        {192, "Spalten ausw\u00e4hlen", Qt::RightDockWidgetArea, false},
    };
    for (const auto& p : panes) {
        QDockWidget* dock = frame->GetPane(p.id);
        ASSERT_NE(dock, nullptr) << p.id;
        EXPECT_EQ(dock->windowTitle(), QString::fromUtf8(p.caption));
        EXPECT_EQ(!dock->isHidden(), p.open) << p.id;
        // Pane 192 floats, as checked below, so it has no dock side to compare.
        if (p.id != 192) {
            EXPECT_EQ(frame->dockWidgetArea(dock), p.area) << p.id;
        }
    }
    EXPECT_TRUE(frame->GetPane(192)->isFloating());
    // Similar words sit below preceding words on the left, and actions sit below following words
    // on the right.
    EXPECT_GT(frame->GetPane(10059)->y(), frame->GetPane(10057)->y());
    EXPECT_GT(frame->GetPane(10079)->y(), frame->GetPane(10058)->y());
    // Views of open panes exist once shown; the correction list waits for its pane.
    EXPECT_NE(frame->m_pFollowingWordsView, nullptr);
    EXPECT_NE(frame->m_pPrecedingWordsView, nullptr);
    EXPECT_NE(frame->m_pTaskPanel, nullptr);
    // The correction pane 10062 starts closed, so its view is not created yet.
    EXPECT_EQ(frame->m_pErrorView, nullptr);
    EXPECT_EQ(frame->m_pStatusBar->GetPaneText(0), "Bereit");
}

TEST_F(AppTest, LayoutRoundTripAndTheSixPaneRule) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    frame->GetPane(10057)->close();
    // Showing pane 10062 creates the correction view at once.
    frame->GetPane(10062)->show();
    EXPECT_NE(frame->m_pErrorView, nullptr);
    // The window is made normal before the geometry is set, so the placement written on close
    // records a normal window rather than a maximized one.
    frame->showNormal();
    frame->setGeometry(50, 60, 900, 700);
    closeFrame(frame);
    EXPECT_EQ(Profile::getString("Settings", "MainWindowPlacement").section(',', 0, 1), "0,1");

    // The second start restores the stored layout: pane 10057 stays hidden, so its view is never
    // created, and pane 10062 is open.
    frame = start();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_TRUE(frame->GetPane(10057)->isHidden());
    EXPECT_FALSE(frame->GetPane(10062)->isHidden());
    EXPECT_EQ(frame->m_pPrecedingWordsView, nullptr);
    closeFrame(frame);

    // A stored layout that holds another number of panes is ignored.
    QByteArray blob = Profile::getBinary("DockingPaneLayouts", "DockingPanes");
    ASSERT_FALSE(blob.isEmpty());
    blob[11] = 5; // the pane count of the stored layout
    Profile::writeBinary("DockingPaneLayouts", "DockingPanes", blob);
    // With a count of 5 the stored blob is rejected and the built-in layout returns: 10057 is open
    // again and 10062 is hidden.
    frame = start();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->GetPane(10057)->isHidden());
    EXPECT_TRUE(frame->GetPane(10062)->isHidden());
}

TEST_F(AppTest, CancelledSaveQuestionStillWritesTheSettings) {
    writeDict(dir.path(), "a.dic", "Deutsch");
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    QPointer<CMainFrame> guard(frame);
    // The save question follows the engine's modified flag.
    ASSERT_TRUE(TerInsertTextAt(frame->m_pEditorView->GetEngineWindow(), "x", 0, 0, true));
    frame->GetPane(10079)->close();
    // The Settings section is cleared first, so the values checked below can only come from this
    // cancelled close.
    Profile::remove("Settings");
    closeFrame(frame, IDCANCEL);
    ASSERT_FALSE(guard.isNull()) << "the cancelled close keeps the window";
    EXPECT_EQ(boxes.asked.size(), 1);
    EXPECT_FALSE(Profile::getString("Settings", "MainWindowPlacement").isEmpty());
    // a.dic is the only dictionary, so it is the one loaded at start and stored as the last
    // opened.
    EXPECT_EQ(Profile::getString("Settings", "LastOpenedKnowledgeBase"), dir.filePath("a.dic"));
    EXPECT_FALSE(Profile::getBinary("DockingPaneLayouts", "DockingPanes").isEmpty());
    EXPECT_EQ(Profile::getInt("CommandBars", "StatusBar", -1), 1);
}

TEST_F(AppTest, DictionaryListFromGoodAndDamagedHeaders) {
    const QString dict = QDir(dir.path()).filePath("Dict");
    writeDict(dir.path(), "b.dic", "Zweites");
    writeDict(dir.path(), "a.DIC", "Erstes");
    writeDict(dict, "c.dic", "Drittes");
    writeDict(dict, "d.dict", "Langendung");
    // Damaged or foreign headers: huge title length, title beyond the end, wrong version,
    // wrong magic, shorter than the header.
    auto header = [](std::uint32_t magic, std::uint32_t version, std::uint32_t n) {
        QByteArray b;
        for (std::uint32_t v : {magic, version, 0u, n})
            for (int i = 0; i < 4; ++i)
                b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    writeBytes(QDir(dict).filePath("e.dic"), header(0xF3A1C2D3, 2, 0xFFFFFFF0) + "title");
    writeBytes(QDir(dict).filePath("f.dic"), header(0xF3A1C2D3, 2, 40) + "short");
    writeBytes(QDir(dict).filePath("g.dic"), header(0xF3A1C2D3, 3, 5) + "title");
    writeBytes(QDir(dict).filePath("h.dic"), header(0x12345678, 2, 5) + "title");
    writeBytes(QDir(dict).filePath("i.dic"), QByteArray("\xD3\xC2\xA1", 3));
    // A folder whose name ends in .dic must be passed over as well.
    QDir(dict).mkdir("j.dic");

    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    // Only the three well-formed .dic files are listed: d.dict is left out by its ending, the
    // broken headers are dropped, and the top folder's files come before those of Dict.
    const QStringList expected = {dir.filePath("a.DIC"), dir.filePath("b.dic"), QDir(dict).filePath("c.dic")};
    EXPECT_EQ(frame->m_arrDictionaryPaths, expected);
    QComboBox* combo = frame->GetDictionaryCombo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "Erstes");
    EXPECT_EQ(combo->itemText(2), "Drittes");

    // The remembered path is chosen, also in other letter case; an unknown one gives the first.
    const struct {
        QString remembered;
        int chosen;
    } cases[] = {
        {QDir(dict).filePath("c.dic"), 2}, {dir.filePath("B.DIC"), 1}, {dir.filePath("gone.dic"), 0}};
    // m_nDictionary is reset to -1 before each refill, so the choice comes from the stored path
    // alone: "B.DIC" matches b.dic at index 1, and gone.dic falls back to index 0.
    for (const auto& c : cases) {
        Profile::writeString("Settings", "LastOpenedKnowledgeBase", c.remembered);
        frame->m_nDictionary = -1;
        frame->FillDictionaryList();
        EXPECT_EQ(frame->m_nDictionary, c.chosen) << c.remembered.toStdString();
    }
}

TEST_F(AppTest, ListDoesNotDependOnTheVisibleToolbar) {
    writeDict(dir.path(), "a.dic", "Erstes");
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    // The standard toolbar that holds the combo is hidden, yet refilling still finds the one
    // dictionary.
    frame->m_pStandardBar->hide();
    frame->FillDictionaryList();
    EXPECT_EQ(frame->m_arrDictionaryPaths.size(), 1);
}

TEST_F(AppTest, SelectionLoadsWithProgressAndEndsReady) {
    writeDict(dir.path(), "a.dic", "Erstes");
    TestDict second;
    second.words = {"Baum", "Wald", "gr\xFCn"};
    second.sentences = {"Der Wald ist gr\xFCn.", "Der Baum steht im Wald."};
    writeDict(dir.path(), "b.dic", "Zweites", second);
    // The app is built here rather than through start(), so no events run before the progress
    // signals are connected and the first load can be recorded.
    app = std::make_unique<CTavrinApp>();
    ASSERT_TRUE(app->InitInstance({"tavrin-desk", "-nologo"}));
    auto* frame = qobject_cast<CMainFrame*>(app->m_pMainWnd.data());
    ASSERT_NE(frame, nullptr);
    // Nothing is loaded before the event loop runs.
    auto* doc = frame->GetEditorDocument();
    EXPECT_TRUE(doc->m_strDictionaryPath.empty());

    std::vector<std::string> events;
    QObject::connect(frame->m_pStatusBar, &CStatusBarEx::progressBegun, [&](int lo, int hi) {
        events.push_back("begin " + std::to_string(lo) + ".." + std::to_string(hi));
    });
    QObject::connect(frame->m_pStatusBar, &CStatusBarEx::progressMoved, [&](int pos) {
        // Only the final position 140 is recorded, so the check does not depend on the
        // intermediate steps the load reports.
        if (pos == 140) events.push_back("140");
    });
    QObject::connect(frame->m_pStatusBar, &CStatusBarEx::progressEnded, [&] { events.push_back("end"); });
    settle();
    EXPECT_EQ(doc->m_strDictionaryPath, dir.filePath("a.dic").toStdString());
    EXPECT_EQ(events, (std::vector<std::string>{"begin 0..140", "140", "end"}));
    EXPECT_EQ(frame->m_pStatusBar->GetPaneText(0), "Bereit");
    EXPECT_FALSE(frame->m_pStatusBar->m_bProgress);

    // Two choices in quick succession load what the index holds when the message is handled.
    events.clear();
    QComboBox* combo = frame->GetDictionaryCombo();
    emit combo->activated(0);
    emit combo->activated(1);
    settle();
    EXPECT_EQ(doc->m_strDictionaryPath, dir.filePath("b.dic").toStdString());
    EXPECT_EQ(doc->m_strDictionaryTitle, "Zweites");
    EXPECT_EQ(frame->m_pStatusBar->GetPaneText(0), "Bereit");
}

TEST_F(AppTest, CommandLineSwitches) {
    // The switch matches with one or two dashes in any letter case; a bare "nologo" or "/nologo"
    // is taken as a file to open, and "-nologos" is not the switch, so the logo shows and a new
    // file is made.
    const struct {
        QStringList args;
        bool logo;
        CCommandLineInfo::ShellCommand shell;
    } cases[] = {
        {{"p"}, true, CCommandLineInfo::FileNew},
        {{"p", "-nologo"}, false, CCommandLineInfo::FileNew},
        {{"p", "--NoLogo"}, false, CCommandLineInfo::FileNew},
        {{"p", "-NOLOGO"}, false, CCommandLineInfo::FileNew},
        {{"p", "nologo"}, true, CCommandLineInfo::FileOpen},
        {{"p", "/nologo"}, true, CCommandLineInfo::FileOpen},
        {{"p", "-nologos"}, true, CCommandLineInfo::FileNew},
        {{"p", "-nologo", "x.td"}, false, CCommandLineInfo::FileOpen},
    };
    // A bare CWinApp serves only to parse, and each case gets a fresh info object so that no flag
    // carries over from the case before.
    CWinApp parser("p");
    for (const auto& c : cases) {
        CTavrinCommandLineInfo info;
        parser.ParseCommandLine(info, c.args);
        EXPECT_EQ(info.m_bShowLogo, c.logo) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_nShellCommand, c.shell) << c.args.join(' ').toStdString();
    }
}

TEST_F(AppTest, SplashShowsOnlyWithoutTheSwitch) {
    CMainFrame* frame = start({"tavrin-desk"});
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(app->m_pSplash, nullptr);
    // Start-up ends with the splash gone; its window grew by the logo's width.
    EXPECT_FALSE(app->m_pSplash->isVisible());
    EXPECT_GE(app->m_pSplash->width(), 260);
    // The splash was already taken down during start-up, so a further DestroySplash reports false.
    EXPECT_FALSE(app->DestroySplash());
}

TEST_F(AppTest, CallbacksAreRegisteredBeforeAnyWindow) {
    // Constructing the app alone, with no main window yet, fills the engine's callback table with
    // the program's parsing, spelling, dictionary and hyphenation functions.
    app = std::make_unique<CTavrinApp>();
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    const TerRegisteredCallbacks& c = TerGetRegisteredCallbacks();
    EXPECT_EQ(c.parseLine, &StParseLine);
    EXPECT_EQ(c.resetUserDict, &StResetUserDict);
    EXPECT_EQ(c.clearHist, &StClearHist);
    EXPECT_EQ(c.spellWord, &SpellWord);
    EXPECT_EQ(c.setDictName, &StSetDictName);
    EXPECT_EQ(c.toSpellHist, &ToSpellHist);
    EXPECT_EQ(c.toUserDict, &ToUserDict);
    EXPECT_EQ(c.setLanguage, &DashesSetLanguage);
    EXPECT_EQ(c.hyphenateUnicode, &HyphenateUnicode);
    EXPECT_EQ(c.hyphenateNative, &HyphenateNative);
}

TEST_F(AppTest, SecondSpellingCheckerIsHunspell) {
    app = std::make_unique<CTavrinApp>();
    ASSERT_TRUE(app->m_fnCreateWordApplication);
    // The factory makes a new checker on each call and hands over ownership; this one must be a
    // HunspellChecker.
    const std::unique_ptr<CWordApplication> checker = app->m_fnCreateWordApplication();
    EXPECT_NE(dynamic_cast<HunspellChecker*>(checker.get()), nullptr);
    EXPECT_EQ(app->m_pWordApp, nullptr); // nothing is started before the first use
}

TEST_F(AppTest, TopLevelItemsStayBounded) {
    app = std::make_unique<CTavrinApp>();
    // Values are clamped to 3..250: 1 and -9 become 3, 251 becomes 250, and 3, 42 and 250 pass
    // unchanged.
    const struct { int typed, kept; } cases[] = {{1, 3}, {3, 3}, {250, 250}, {251, 250}, {-9, 3}, {42, 42}};
    for (const auto& c : cases) {
        app->SetTopLevelItems(c.typed);
        EXPECT_EQ(app->m_nTopLevelItems, c.kept);
    }
}

TEST_F(AppTest, IndicatorsCountLinesFromOne) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    // For the empty document at start, lines and columns count from one and the page pane reads
    // one of one.
    frame->m_pStatusBar->UpdateIndicators();
    const int line = frame->m_pStatusBar->CommandToIndex(ID_INDICATOR_LINE_COLUMN);
    const int page = frame->m_pStatusBar->CommandToIndex(ID_INDICATOR_PAGE);
    EXPECT_EQ(frame->m_pStatusBar->GetPaneText(line), "Ze 1, Sp 1");
    EXPECT_TRUE(frame->m_pStatusBar->IsPaneEnabled(line));
    EXPECT_EQ(frame->m_pStatusBar->GetPaneText(page), "Seite 1 von 1");
}

// A toolbar button's tip names the command and says what it does.
TEST_F(AppTest, ToolTipsShowTitleAndDescription) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    int checked = 0;
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            bool ok = false;
            const int id = a->data().toInt(&ok);
            // Actions without a positive integer id, or without both a title and a prompt text,
            // are skipped; the count below ensures that at least one was checked.
            if (!ok || id <= 0 || CommandTitle(id).isEmpty() || CommandPrompt(id).isEmpty()) continue;
            SCOPED_TRACE(id);
            EXPECT_TRUE(a->toolTip().contains(CommandTitle(id).toHtmlEscaped()))
                << a->toolTip().toStdString();
            EXPECT_TRUE(a->toolTip().contains(CommandPrompt(id).toHtmlEscaped()))
                << a->toolTip().toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    const int id = 32813; // "Dokument zu Benutzerwörterbuch hinzufügen"
    // The expected tip is the HTML-escaped title in bold, a line break, and the escaped prompt.
    EXPECT_EQ(GetCommandTable()->action(id)->toolTip(),
              QStringLiteral("<b>%1</b><br>%2")
                  .arg(CommandTitle(id).toHtmlEscaped(), CommandPrompt(id).toHtmlEscaped()));
}

// "UF" and "NUM" follow Caps Lock and Num Lock as the keyboard's events report them; a lock
// key's own press reports the state before it.
TEST_F(AppTest, LockIndicatorsFollowTheKeyboard) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    QWidget* editor = frame->m_pEditorView->GetEngineWindow();
    CStatusBarEx* bar = frame->m_pStatusBar;
    const int caps = bar->CommandToIndex(ID_INDICATOR_CAPS), num = bar->CommandToIndex(ID_INDICATOR_NUM);
    bar->UpdateIndicators();
    EXPECT_FALSE(bar->IsPaneEnabled(caps));
    EXPECT_FALSE(bar->IsPaneEnabled(num));
    // The lock bits go into the events' native modifiers, together with a nonzero scan code,
    // unlike the event made at the end, which carries no native data.
    constexpr quint32 kLock = 0x02, kNumLock = 0x10;
    const struct {
        const char* name;
        QEvent::Type type;
        int key;
        quint32 mods;
        bool caps, num;
    } steps[] = {
        {"Caps Lock pressed", QEvent::KeyPress, Qt::Key_CapsLock, 0, true, false},
        {"a letter with the lock on", QEvent::KeyPress, Qt::Key_A, kLock, true, false},
        {"Num Lock pressed", QEvent::KeyPress, Qt::Key_NumLock, kLock, true, true},
        {"released with both on", QEvent::KeyRelease, Qt::Key_NumLock, kLock | kNumLock, true, true},
        {"Caps Lock pressed again", QEvent::KeyPress, Qt::Key_CapsLock, kLock | kNumLock, false, true},
        {"a letter with Num Lock only", QEvent::KeyPress, Qt::Key_B, kNumLock, false, true},
        {"a letter with neither", QEvent::KeyPress, Qt::Key_C, 0, false, false},
    };
    // On a lock key's press the bit still shows the old state, so the indicator takes its inverse:
    // Caps Lock pressed with no bits turns caps on, and pressed again with kLock set turns it off,
    // while other keys and releases are taken as reported.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        QKeyEvent e(s.type, s.key, Qt::NoModifier, 38, 0, s.mods);
        QApplication::sendEvent(editor, &e);
        bar->UpdateIndicators();
        EXPECT_EQ(bar->IsPaneEnabled(caps), s.caps);
        EXPECT_EQ(bar->IsPaneEnabled(num), s.num);
    }
    // A key the program makes itself tells nothing about the keyboard.
    QKeyEvent locked(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, 38, 0, kLock);
    QApplication::sendEvent(editor, &locked);
    // Built with no native values, this event leaves caps on as the locked E set it.
    QKeyEvent made(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier);
    QApplication::sendEvent(editor, &made);
    bar->UpdateIndicators();
    EXPECT_TRUE(bar->IsPaneEnabled(caps));
}

} // namespace

namespace {

TEST_F(AppTest, LicenceTermsOpenAsANewDocument) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    TerEditor* h = frame->m_pEditorView->GetEngineWindow();
    CDocument* doc = frame->GetActiveDocument();
    // The inserted "x" makes the licence command ask to save; IDCANCEL stops it, and the editor
    // keeps its text.
    ASSERT_TRUE(TerInsertTextAt(h, "x", 0, 0, true));
    boxes.answers = {IDCANCEL};
    app->OnHelpLicenceTerms();
    EXPECT_TRUE(doc->IsModified()) << "a cancelled save question leaves the document";
    std::string line;
    TerGetLineText(h, 0, &line);
    EXPECT_EQ(line, "x");

    boxes.answers = {IDNO};
    // With IDNO the unsaved text is dropped and the licence replaces it.
    app->OnHelpLicenceTerms();
    ASSERT_GT(TerGetLineText(h, 0, &line), 0);
    EXPECT_EQ(line.rfind("Lizenzbestimmungen f\xFCr Norvello Tavrin Desk", 0), 0u);
    // The whole embedded document 135, as code page 1252 text, is the new untitled document.
    QFile resource(QStringLiteral(":/SSE_FILE/135"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    // The resource is decoded from code page 1252 and its carriage returns removed, because the
    // editor's plain text separates lines with line feeds only.
    const QString expected = QStringFromCp1252(resource.readAll().toStdString()).remove(QLatin1Char('\r'));
    EXPECT_EQ(h->document()->toPlainText().trimmed(), expected.trimmed());
    EXPECT_EQ(TerGetDocumentFormat(h), int(TER_FORMAT_TEXT));
    EXPECT_EQ(doc->GetTitle(), "Unbenannt");
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(TerGetCommandCheck(h, TER_CMD_HYPERLINK_CURSOR), 8);
}

TEST_F(AppTest, OfficeDictionarySwitchWritesTheSetting) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    for (int expected : {1, 0, 1}) {
        // Each round first waits until the previous rebuild's timer has ended, so the non-zero
        // timer checked below is one this toggle started; the setting goes 1, 0, 1 from its off
        // state.
        ASSERT_TRUE(QTest::qWaitFor([frame] { return frame->m_pEditorView->m_nErrorListTimer == 0; }));
        app->OnUseOfficeDictionary();
        EXPECT_EQ(Profile::getInt("Settings", "UseWinWordSpellChecker", -1), expected);
        EXPECT_EQ(app->m_bUseWinWordSpellChecker, expected == 1);
        // The correction list is rebuilt right away.
        EXPECT_NE(frame->m_pEditorView->m_nErrorListTimer, 0);
        EXPECT_TRUE(frame->m_pEditorView->m_bErrorListForced);
    }
}

// The program's own parser and checker mark words as they are typed, and a dictionary change
// makes the engine ask again: a word of the new list loses its mark.
TEST_F(AppTest, DictionaryChangeRechecksTheMarks) {
    writeDict(dir.path(), "a.dic", "Erstes");
    TestDict second;
    second.words = {"Quorx", "Wald"};
    second.sentences = {"Quorx im Wald."};
    writeDict(dir.path(), "b.dic", "Zweites", second);
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    TerEditor* h = frame->m_pEditorView->GetEngineWindow();
    ASSERT_NE(h, nullptr);
    TerSetFlags3(h, true, 0x100);
    ASSERT_TRUE(TerInsertTextAt(h, "Haus Quorx", -1, -1, true));
    // Moves the caret, waits for the spelling pass and returns the first marked error's position,
    // or -1 when none is marked.
    auto marked = [&](int caret) {
        EXPECT_TRUE(TerSetCaretPos(h, caret, -1, false));
        EXPECT_TRUE(terinput::settleSpelling(*h));
        return TerGetSpellErrorPos(h);
    };
    // With the first dictionary "Haus" is known and "Quorx" at position 5 is marked.
    EXPECT_EQ(marked(2), -1);
    EXPECT_EQ(marked(7), 5);

    QComboBox* combo = frame->GetDictionaryCombo();
    emit combo->activated(1);
    settle();
    ASSERT_EQ(frame->GetEditorDocument()->m_strDictionaryTitle, "Zweites");
    // After the switch "Quorx" is known, and "Haus" at position 0 becomes the marked word.
    EXPECT_EQ(marked(7), -1);
    EXPECT_EQ(marked(2), 0);
    closeFrame(frame);
}

} // namespace

namespace {

TEST(ReadDictionaryTitleTest, OnlyTheHeaderOfARegularDictionaryFileGivesATitle) {
    CTestFolder folder;
    TestDict spec;
    spec.words = {"a"};
    const std::string good = folder.WriteDict(spec);
    // A 1025-character title makes an otherwise well-formed file unusable.
    spec.title = std::string(1025, 'x');
    const std::string longTitle = folder.WriteDict(spec, "long.dic");
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Only the first 20 bytes of the good file are kept.
    const std::string cut = folder.WriteText("cut.dic", bytes.substr(0, 20));
    std::string wrongMagic = bytes;
    // Flipping the lowest bit of the first byte changes the magic and leaves the rest of the file
    // intact.
    wrongMagic[0] = static_cast<char>(wrongMagic[0] ^ 1);
    const std::string other = folder.WriteText("other.dic", wrongMagic);
    const std::string pipe = folder.Path("pipe.dic");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string dir = folder.Path("ordner.dic");
    ASSERT_TRUE(std::filesystem::create_directory(dir));

    const struct {
        std::string path;
        bool ok;
    } cases[] = {{good, true}, {longTitle, false}, {cut, false}, {other, false}, {pipe, false}, {dir, false}};
    for (const auto& c : cases) {
        QString title;
        // A pipe nobody writes to must be passed over, not waited on.
        EXPECT_EQ(ReadDictionaryTitle(QString::fromStdString(c.path), &title), c.ok) << c.path;
        if (c.ok) {
            // The good file was written without a title of its own, so it reads back with the
            // default title.
            EXPECT_EQ(title, QString::fromUtf8("Testw\u00f6rterbuch"));
        }
    }
}

} // namespace
