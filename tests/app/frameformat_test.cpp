// Formatting from the command bars and menus in the running program: the font boxes, the
// colour pickers, the galleries, the border commands, the font dialog, the two looks with
// their skins, the settings dialog and the customized command bars.
#include "appfixture.h"
#include "assistant/dictfixture.h"
#include "bordercommands.h"
#include "commandtable.h"
#include "controlcolorselector.h"
#include "controlcolumns.h"
#include "controlpopupcolor.h"
#include "controlsizecombobox.h"
#include "controltable.h"
#include "customizedlg.h"
#include "fontcomboboxex.h"
#include "fontdialog.h"
#include "fontsetting.h"
#include "mainframe.h"
#include "profile.h"
#include "profilesettings.h"
#include "settingsdlg.h"
#include "statusbarex.h"
#include "tavrindocument.h"
#include "tavrinview.h"
#include "terapi.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace {

// Fixture for the formatting tests: each test starts the program with a small dictionary, drives
// commands through the command table, and answers dialogs and message boxes from scripts instead
// of showing them.
class FrameFormatTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Every dialog opened while a test runs goes to `dialogs`, so a test decides its outcome
        // by setting `dialogs.answer` before it executes the command.
        SetDialogRunner(&dialogs);
    }
    void TearDown() override {
        // A test may already have ended the program through quit(), so the frame is closed only
        // while one is still up.
        if (app && app->m_pMainWnd) {
            // Two queued "No" answers decline any questions that closing the frame raises, so the
            // close never blocks on a message box.
            boxes.answers = {IDNO, IDNO};
            app->m_pMainWnd->close();
            settle();
        }
        SetDialogRunner(nullptr);
        // The runner is unhooked before the base fixture tears the folder down, so no later dialog
        // reaches a script whose captures are gone.
        ProgramFolderTest::TearDown();
        // The skin tests set an application-wide style sheet, and the application object can
        // outlive one test, so the sheet is cleared for the next test.
        if (qApp) qApp->setStyleSheet(QString());
    }
    // The dictionary's words and sentences only need to exist so the program starts with something
    // loaded; the formatting tests never check them.
    CMainFrame* start() {
        TestDict d;
        d.words = {"Hallo", "Welt", "Haus"};
        d.sentences = {"Hallo Welt.", "Das Haus."};
        // The events are then settled so the frame, its bars and its controls are fully built
        // before the test looks them up.
        CMainFrame* frame = startWith(d);
        settle();
        return frame;
    }
    // Five passes let events posted while handling earlier events run too; a single pass could
    // leave deferred updates undone.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Closes the frame without saving and ends the program, as a restart begins.
    void quit(CMainFrame* frame) {
        // One "No" answers the save question for a changed document, so the close ends without
        // writing it.
        boxes.answers = {IDNO};
        frame->close();
        settle();
        // Resetting the application destroys the program state, so the next start() reads its
        // settings from the profile just as a fresh run would.
        app.reset();
        settle();
    }
    // All engine calls in the tests go through this window of the editor view.
    TerEditor* h(CMainFrame* frame) { return frame->m_pEditorView->GetEngineWindow(); }
    // Two paragraphs of text, the caret at the start of the first.
    void write(CMainFrame* frame, const std::string& text = "Erste Zeile\rZweite Zeile") {
        // The "\r" splits the text into two paragraphs; the -1, -1 position and the trailing true
        // are passed as the engine expects for an insert with repaint.
        ASSERT_TRUE(TerInsertTextAt(h(frame), text, -1, -1, true));
        ASSERT_TRUE(TerSetCaretPos(h(frame), 0, 0, true));
    }
    void selectAll(CMainFrame* frame) {
        TerStateRecord s;
        ASSERT_TRUE(TerGetState(h(frame), s));
        // The engine counts lines from zero, so with two paragraphs the count is 2 and the last
        // line is 1.
        const int last = s[TER_STATE_LINE_COUNT] - 1;
        ASSERT_TRUE(TerSelectRange(h(frame), 0, 0, last, TerGetLineText(h(frame), last, nullptr), true));
    }
    // Actions and controls only show the current state after their update handler runs, so
    // checked() and enabled() update first and then read.
    void update(int id) { GetCommandTable()->updateCommand(id); }
    bool checked(int id) {
        update(id);
        return GetCommandTable()->action(id)->isChecked();
    }
    bool enabled(int id) {
        update(id);
        return GetCommandTable()->action(id)->isEnabled();
    }
    // Returns the first control of type T registered for `id` that sits under `frame`; controls
    // from a frame of an earlier start are skipped, and nullptr means none was found.
    template <class T> T* control(CMainFrame* frame, int id) {
        // Controls of popups are windows of their own, owned by the frame.
        for (QWidget* w : GetCommandTable()->controls(id))
            if (auto* c = qobject_cast<T*>(w))
                for (QWidget* p = c; p; p = p->parentWidget())
                    if (p == frame) return c;
        return nullptr;
    }
    // Reads the size of the font at the caret; the engine reports it in twips, so 14 points read
    // as 280.
    int caretTwips(CMainFrame* frame) {
        int twips = 0;
        TerGetFontProps(h(frame), TerGetCurFontId(h(frame)), nullptr, &twips, nullptr);
        return twips;
    }
    // Writes a one-rule style sheet into the test folder's Styles folder; its content is not
    // checked, only that a file of that name is present and non-empty.
    void writeSkin(const char* name) {
        QDir(dir.path()).mkpath("Styles");
        QFile f(QDir(dir.path()).filePath(QStringLiteral("Styles/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("QToolBar { background: #ccddee; }\n");
    }

    ScriptedDialogRunner dialogs;
};

TEST_F(FrameFormatTest, FontBoxesFollowTheCaretAndSendTwips) {
    // Sets 12 points (240 twips in the engine) and one face over the whole text, then puts the
    // caret inside it so both boxes have to read the caret's font.
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    write(frame);
    selectAll(frame);
    ASSERT_TRUE(TerSetTypeface(h(frame), "DejaVu Serif", true));
    ASSERT_TRUE(TerSetFontSize(h(frame), -240, true));
    // Column 2 lies inside the formatted text, so the boxes must show its face and size rather
    // than any default.
    TerSetCaretPos(h(frame), 0, 2, true);
    auto* name = control<CXTPControlFontComboBoxEx>(frame, ID_FORMAT_FONT_NAME);
    auto* size = control<CXTPControlSizeComboBox>(frame, ID_FORMAT_FONT_SIZE);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(size, nullptr);
    update(ID_FORMAT_FONT_NAME);
    update(ID_FORMAT_FONT_SIZE);
    EXPECT_EQ(name->currentText(), "DejaVu Serif");
    // The box shows points: 240 twips divided by 20 is 12.
    EXPECT_EQ(size->currentText(), "12");
    EXPECT_TRUE(name->isEnabled());

    // Choosing 14 in the size box sets 14 points, 280 twips.
    TerSelectRange(h(frame), 0, 0, 0, 5, true);
    // A user choice is imitated by setting the edit text and emitting the activation signal, which
    // is what the box reacts to.
    size->setEditText("14");
    emit size->textActivated(QStringLiteral("14"));
    EXPECT_EQ(caretTwips(frame), 280);
    // The face box sets the face of the selection.
    TerSelectRange(h(frame), 0, 0, 0, 5, true);
    name->setEditText("DejaVu Sans");
    emit name->textActivated(QStringLiteral("DejaVu Sans"));
    QString face;
    TerGetFontProps(h(frame), TerGetFontIdAt(h(frame), 0, 1), &face, nullptr, nullptr);
    EXPECT_EQ(face, "DejaVu Sans");

    // The size box asks for the face at the caret before it lists its sizes.
    CHARFORMAT cf;
    // The view fills a character format for the size box; the test pins the exact mask bits and
    // expects a height of 0.
    ASSERT_TRUE(frame->m_pEditorView->OnFontSizeGetFormat(cf));
    EXPECT_EQ(cf.dwMask, 0x28000000u);
    EXPECT_EQ(cf.yHeight, 0);
}

TEST_F(FrameFormatTest, ColorButtonsAutomaticAndNone) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    write(frame);
    CTavrinView* view = frame->m_pEditorView;
    // Each colour command has a split button and a grid, looked up by their command ids in the
    // frame.
    auto* button = control<CXTPControlPopupColor>(frame, 2114);
    auto* grid = control<CXTPControlColorSelector>(frame, 2116);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(grid, nullptr);

    TerSelectRange(h(frame), 0, 0, 0, 5, true);
    // Picking in the grid both applies the colour and stores it in the view; red is stored with
    // its red byte lowest, 0x0000FF.
    grid->Pick(16); // red
    EXPECT_EQ(view->m_crText, 0x0000FFu);
    auto textColor = [&] {
        TerColor text = 0, back = 0;
        TerGetFontColors(h(frame), TerGetFontIdAt(h(frame), 0, 1), &text, &back);
        return text;
    };
    EXPECT_EQ(textColor(), 0x0000FFu);
    update(2114);
    // After an update the split button shows the last picked colour.
    EXPECT_EQ(button->GetColor(), 0x0000FFu);
    // "Automatisch" applies the automatic colour and keeps the button's.
    GetCommandTable()->execute(2126);
    EXPECT_EQ(textColor(), TER_COLOR_AUTOMATIC);
    EXPECT_EQ(view->m_crText, 0x0000FFu);
    // The face applies the last grid colour again, not automatic.
    button->click();
    EXPECT_EQ(textColor(), 0x0000FFu);

    // Paragraph background: "Keine" is checked for a paragraph without one; with a selection
    // over both paragraphs, the later one counts.
    EXPECT_TRUE(checked(2133));
    TerSetCaretPos(h(frame), 1, 0, true);
    auto* paraGrid = control<CXTPControlColorSelector>(frame, 2131);
    ASSERT_NE(paraGrid, nullptr);
    paraGrid->Pick(34); // light yellow
    EXPECT_EQ(view->m_crParagraphBack, paraGrid->GetColor());
    // "Keine" is unchecked where the caret's paragraph has a colour and checked again in the first
    // paragraph, which has none.
    EXPECT_FALSE(checked(2133));
    TerSetCaretPos(h(frame), 0, 0, true);
    EXPECT_TRUE(checked(2133));
    selectAll(frame);
    // With the selection over both paragraphs the second one decides, and it has a colour, so
    // "Keine" is unchecked.
    EXPECT_FALSE(checked(2133));
    update(2131);
    // An update sets the paragraph grid to the colour the view remembers.
    EXPECT_EQ(paraGrid->GetColor(), view->m_crParagraphBack);
    GetCommandTable()->execute(2133);
    EXPECT_TRUE(checked(2133));
    // Choosing "Keine" removes the background from the paragraph, but the view keeps the last real
    // colour instead of storing none.
    EXPECT_NE(view->m_crParagraphBack, TER_COLOR_NONE);

    // Text background "Keine" and underline "Automatisch".
    TerSelectRange(h(frame), 0, 0, 0, 5, true);
    // A text background colour is set first so that "Keine" starts unchecked and its command has
    // something to clear.
    control<CXTPControlColorSelector>(frame, 2120)->Pick(26);
    EXPECT_FALSE(checked(2127));
    GetCommandTable()->execute(2127);
    EXPECT_TRUE(checked(2127));
    control<CXTPControlColorSelector>(frame, 2124)->Pick(13);
    // Attribute 5 of the font holds the underline colour; after picking in grid 2124 it reads back
    // as 0xFF0000.
    EXPECT_EQ(static_cast<TerColor>(TerGetFontAttribute(h(frame), TerGetFontIdAt(h(frame), 0, 1), 5)),
              0xFF0000u);
    GetCommandTable()->execute(2128);
    EXPECT_EQ(static_cast<TerColor>(TerGetFontAttribute(h(frame), TerGetFontIdAt(h(frame), 0, 1), 5)),
              TER_COLOR_AUTOMATIC);
    // Each of the "more colours" and "automatic" commands for every kind of colour must be enabled
    // while text is selected.
    for (int id : {2115, 2119, 2123, 2126, 2128, 2130})
        EXPECT_TRUE(enabled(id)) << id;
}

TEST_F(FrameFormatTest, MoreColorsDialogRemembersTheChoice) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    write(frame);
    TerSelectRange(h(frame), 0, 0, 0, 5, true);
    QColor shown;
    // The script records the colour the dialog opened with, then chooses 0x12, 0x34, 0x56 and
    // accepts.
    dialogs.answer = [&](QDialog* d) {
        auto* dlg = qobject_cast<QColorDialog*>(d);
        if (!dlg) return int(QDialog::Rejected);
        shown = dlg->currentColor();
        dlg->setCurrentColor(QColor(0x12, 0x34, 0x56));
        return int(QDialog::Accepted);
    };
    GetCommandTable()->execute(2115);
    // The dialog starts from the colour at the caret: automatic.
    EXPECT_EQ(shown, TerColorToQColor(TER_COLOR_AUTOMATIC));
    // QColor(0x12, 0x34, 0x56) is stored with red in the low byte, which gives 0x563412.
    EXPECT_EQ(frame->m_pEditorView->m_crText, 0x563412u);
    // A second run is cancelled, and the remembered colour must stay what the first run chose.
    dialogs.answer = [](QDialog*) { return int(QDialog::Rejected); };
    GetCommandTable()->execute(2115);
    EXPECT_EQ(frame->m_pEditorView->m_crText, 0x563412u);
}

TEST_F(FrameFormatTest, FormatMenuColourEntriesOpenTheirChoosers) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    write(frame);
    QMenu* format = nullptr;
    // The menu is found by its visible title "F&ormat", mnemonic included.
    for (QAction* a : frame->menuBar()->actions())
        if (a->text() == QStringLiteral("F&ormat")) format = a->menu();
    ASSERT_NE(format, nullptr);
    // Each row names a colour command, its grid, its "more colours" command and the title its
    // submenu must show.
    struct Case {
        int command, grid, more;
        const char* title;
    } cases[] = {{2114, 2116, 2115, "Textfarbe"},
                 {2118, 2120, 2119, "Hintergrundfarbe Text"},
                 {2122, 2124, 2123, "Farbe Unterstrich"},
                 {2129, 2131, 2130, "Hintergrundfarbe Absatz"}};
    QStringList titles;
    for (QAction* a : format->actions())
        titles << a->text();
    // No menu entry may be titled "&Hintergrundfarbe" alone; the submenus carry the full titles
    // from the table.
    EXPECT_EQ(titles.count(QStringLiteral("&Hintergrundfarbe")), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // No entry applies the last colour unasked.
        EXPECT_FALSE(format->actions().contains(GetCommandTable()->action(c.command)));
        // Each submenu is a child of the Format menu named "ColorMenu-" followed by its command
        // id.
        QMenu* popup = format->findChild<QMenu*>(QStringLiteral("ColorMenu-%1").arg(c.command));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->title(), QString::fromUtf8(c.title));
        EXPECT_TRUE(titles.contains(QString::fromUtf8(c.title)));
        // Each submenu lists its "more colours" command and holds a grid widget of its own.
        EXPECT_TRUE(popup->actions().contains(GetCommandTable()->action(c.more)));
        EXPECT_NE(popup->findChild<CXTPControlColorSelector*>(), nullptr);
    }
    // A colour picked in the menu's grid is applied and remembered.
    TerSelectRange(h(frame), 0, 0, 0, 5, true);
    auto* grid =
        format->findChild<QMenu*>(QStringLiteral("ColorMenu-2114"))->findChild<CXTPControlColorSelector*>();
    grid->Pick(13);
    TerColor text = 0;
    TerGetFontColors(h(frame), TerGetFontIdAt(h(frame), 0, 1), &text, nullptr);
    EXPECT_EQ(text, grid->GetColor());
    EXPECT_EQ(frame->m_pEditorView->m_crText, grid->GetColor());
}

TEST_F(FrameFormatTest, TableGalleryCaptionsAndInsert) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    write(frame);
    auto* table = frame->findChild<CControlTable*>();
    ASSERT_NE(table, nullptr);
    // The gallery's bottom button doubles as its caption: it names what the pointer covers and
    // cancels when the pointer is off the grid.
    QAbstractButton* cancel = CTavrinView::FindGalleryButton(table);
    ASSERT_NE(cancel, nullptr);
    // PointAt takes zero-based column and row, so (3, 2) covers four columns and three rows, and
    // the caption reads rows by columns.
    table->PointAt(3, 2); // 4 columns, 3 rows
    EXPECT_EQ(cancel->text(), "3 x 4 Tabelle");
    // The caption button spans the visible columns at 28 pixels each.
    EXPECT_EQ(cancel->width(), table->GetItemsVisible().width() * 28);
    table->PointAt(-1, -1);
    EXPECT_EQ(cancel->text(), "Abbrechen");
    // "Abbrechen" inserts nothing.
    const int before = TerGetLineText(h(frame), 0, nullptr);
    cancel->click();
    int top = 0, bottom = 0, left = 0, right = 0, ih = 0, iv = 0;
    // With no table under the caret, reading cell borders fails.
    EXPECT_FALSE(TerGetCellBorders(h(frame), &top, &bottom, &left, &right, &ih, &iv));
    EXPECT_EQ(TerGetLineText(h(frame), 0, nullptr), before);
    // (1, 1) chooses a 2 x 2 table, so its four cells add at least four lines to the two
    // paragraphs.
    table->PointAt(1, 1);
    table->Execute();
    TerStateRecord s;
    ASSERT_TRUE(TerGetState(h(frame), s));
    EXPECT_GE(s[TER_STATE_LINE_COUNT], 2 + 4);
    EXPECT_TRUE(TerGetCellBorders(h(frame), &top, &bottom, &left, &right, &ih, &iv));
    EXPECT_TRUE(enabled(ID_INSERT_TABLE_GALLERY));
}

TEST_F(FrameFormatTest, ColumnsGalleryFollowsWhatTheEngineKeeps) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    auto* columns = frame->findChild<CControlColumns*>();
    ASSERT_NE(columns, nullptr);
    QAbstractButton* cancel = CTavrinView::FindGalleryButton(columns);
    ASSERT_NE(cancel, nullptr);
    columns->PointAt(2, 0);
    EXPECT_EQ(cancel->text(), "3 Spalten");
    columns->PointAt(-1, 0);
    EXPECT_EQ(cancel->text(), "Abbrechen");
    int n = 0, a = 0, b = 0, c = 0;
    // The engine is asked whether it keeps section columns at all; the gallery's command must be
    // enabled exactly when it does.
    const bool bKept = TerGetSectionColumns(h(frame), &n, &a, &b, &c);
    // An engine without text columns offers no columns command.
    EXPECT_EQ(enabled(ID_SECTION_COLUMNS_GALLERY), bKept);
    if (bKept) {
        // (1, 0) chooses two columns, which the engine must then report.
        columns->PointAt(1, 0);
        columns->Execute();
        ASSERT_TRUE(TerGetSectionColumns(h(frame), &n, &a, &b, &c));
        EXPECT_EQ(n, 2);
    }
}

TEST_F(FrameFormatTest, ParagraphBorderCommands) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    write(frame);
    unsigned bits = 0;
    // The top border toggles: the first run sets it and the second clears it, with "none" checked
    // again.
    GetCommandTable()->execute(ID_BORDER_TOP);
    ASSERT_TRUE(TerGetParaProps(h(frame), 0, &bits));
    // Only the bits under the mask 0x100F0 are compared, so other paragraph properties do not
    // matter.
    EXPECT_EQ(bits & 0x100F0, 0x10u);
    EXPECT_TRUE(checked(ID_BORDER_TOP));
    EXPECT_FALSE(checked(ID_BORDER_NONE));
    GetCommandTable()->execute(ID_BORDER_TOP);
    TerGetParaProps(h(frame), 0, &bits);
    EXPECT_EQ(bits & 0x100F0, 0u);
    EXPECT_TRUE(checked(ID_BORDER_NONE));
    // The line between paragraphs, then all five, then none.
    GetCommandTable()->execute(ID_BORDER_INSIDE_HORZ);
    TerGetParaProps(h(frame), 0, &bits);
    EXPECT_EQ(bits & 0x100F0, 0x10000u);
    EXPECT_TRUE(checked(ID_BORDER_INSIDE));
    // All five lines set every bit under the mask, and both "all" and "outside" then count as
    // checked.
    GetCommandTable()->execute(ID_BORDER_ALL);
    TerGetParaProps(h(frame), 0, &bits);
    EXPECT_EQ(bits & 0x100F0, 0x100F0u);
    EXPECT_TRUE(checked(ID_BORDER_ALL));
    EXPECT_TRUE(checked(ID_BORDER_OUTSIDE));
    GetCommandTable()->execute(ID_BORDER_NONE);
    TerGetParaProps(h(frame), 0, &bits);
    EXPECT_EQ(bits & 0x100F0, 0u);
    // Checks follow the caret: the second paragraph has a border, the first none.
    TerSetCaretPos(h(frame), 1, 0, true);
    GetCommandTable()->execute(ID_BORDER_LEFT);
    EXPECT_TRUE(checked(ID_BORDER_LEFT));
    TerSetCaretPos(h(frame), 0, 0, true);
    EXPECT_FALSE(checked(ID_BORDER_LEFT));
    // The loop relies on the border command ids from ID_BORDER_OUTSIDE to ID_BORDER_INSIDE_VERT
    // being one contiguous range.
    for (int id = ID_BORDER_OUTSIDE; id <= ID_BORDER_INSIDE_VERT; ++id)
        EXPECT_TRUE(enabled(id)) << id;
}

TEST_F(FrameFormatTest, TableBorderCommands) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(TerInsertTable(h(frame), 2, 2, true));
    TerStateRecord s;
    ASSERT_TRUE(TerGetState(h(frame), s));
    int lines[6] = {};
    // Reads the top, bottom, left, right, inside-horizontal and inside-vertical widths in that
    // order; it fails when the caret is not in a table.
    auto read = [&] {
        return TerGetCellBorders(h(frame), &lines[0], &lines[1], &lines[2], &lines[3], &lines[4], &lines[5]);
    };
    ASSERT_TRUE(read()) << "the caret is not in the new table";
    // Only top and bottom: "Rahmenlinien außen" draws all four, again removes all four.
    ASSERT_TRUE(TerSetCellBorders(h(frame), 1, 15, 15, 0, 0, 0, 0, true));
    // A partly drawn outside counts as not set, so the first run draws all four sides; once all
    // four are drawn, the second run removes them.
    GetCommandTable()->execute(ID_BORDER_OUTSIDE);
    ASSERT_TRUE(read());
    EXPECT_GT(lines[0], 0);
    EXPECT_GT(lines[1], 0);
    EXPECT_GT(lines[2], 0);
    EXPECT_GT(lines[3], 0);
    EXPECT_TRUE(checked(ID_BORDER_OUTSIDE));
    GetCommandTable()->execute(ID_BORDER_OUTSIDE);
    ASSERT_TRUE(read());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i], 0) << i;
    EXPECT_TRUE(checked(ID_BORDER_NONE));
    // The left border alone checks "left" but not "right".
    GetCommandTable()->execute(ID_BORDER_LEFT);
    ASSERT_TRUE(read());
    EXPECT_GT(lines[2], 0);
    EXPECT_TRUE(checked(ID_BORDER_LEFT));
    EXPECT_FALSE(checked(ID_BORDER_RIGHT));
}

TEST_F(FrameFormatTest, FontDialogSetsStylesSizeFaceAndColour) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    write(frame);
    TerSelectRange(h(frame), 0, 0, 0, 5, true);
    // The selection gets a face, bold, italic, 10 points (200 twips) and a colour, so the test can
    // see what the dialog opens with and what it replaces.
    TerSetTypeface(h(frame), "DejaVu Sans", true);
    TerSetCharStyle(h(frame), TER_STYLE_BOLD, true, true);
    TerSetCharStyle(h(frame), TER_STYLE_ITALIC, true, true);
    TerSetFontSize(h(frame), -200, true);
    TerSetTextColor(h(frame), 0x00FF00, true);
    QFont shown;
    std::uint32_t chosenColor = 0;
    // A regular style by its name: the dialog keeps what it is given only for faces it has.
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(14);
    // The script records the font the dialog opened with, then sets the chosen font and colour and
    // accepts.
    dialogs.answer = [&](QDialog* d) {
        auto* dlg = qobject_cast<CFontDialog*>(d);
        if (!dlg) return int(QDialog::Rejected);
        shown = dlg->GetSelectedFont();
        dlg->SetCurrentFont(chosen);
        dlg->SetColor(chosenColor);
        return int(QDialog::Accepted);
    };
    GetCommandTable()->execute(32833);
    EXPECT_EQ(shown.weight(), QFont::Bold);
    EXPECT_TRUE(shown.italic());
    // The 200 twips set above are offered to the dialog as 10 points.
    EXPECT_EQ(shown.pointSize(), 10);
    auto props = [&](QString* face, int* twips, unsigned* style) {
        return TerGetFontProps(h(frame), TerGetFontIdAt(h(frame), 0, 1), face, twips, style);
    };
    QString face;
    int twips = 0;
    unsigned style = 0;
    ASSERT_TRUE(props(&face, &twips, &style));
    // The style bits under 0x0F are expected clear after a regular font is chosen.
    EXPECT_EQ(style & 0x0F, 0u) << "a regular choice clears bold, italic, underline, strike-out";
    // A chosen 14 points gives 280 twips.
    EXPECT_EQ(twips, 280);
    EXPECT_EQ(face, "DejaVu Serif");
    auto color = [&] {
        TerColor text = 0, back = 0;
        TerGetFontColors(h(frame), TerGetFontIdAt(h(frame), 0, 1), &text, &back);
        return text;
    };
    // Black leaves the colour alone; red sets it.
    EXPECT_EQ(color(), 0x00FF00u);
    // The lambda captures chosenColor by reference, so the next run of the dialog picks up this
    // new value.
    chosenColor = 0x0000FF;
    GetCommandTable()->execute(32833);
    EXPECT_EQ(color(), 0x0000FFu);
    EXPECT_TRUE(enabled(32833));
    // Semibold counts as bold, with a face that has a semibold style.
    QString demiFamily, demiStyle;
    // Searches every installed family for a non-italic DemiBold style and keeps the first one
    // found.
    for (const QString& family : QFontDatabase::families())
        for (const QString& st : QFontDatabase::styles(family))
            if (demiFamily.isEmpty() && QFontDatabase::weight(family, st) == QFont::DemiBold &&
                !QFontDatabase::italic(family, st)) {
                demiFamily = family;
                demiStyle = st;
            }
    if (demiFamily.isEmpty()) GTEST_SKIP() << "no semibold face installed";
    // The lambda also holds `chosen` by reference, so the next run chooses this semibold font at
    // 12 points.
    chosen = QFontDatabase::font(demiFamily, demiStyle, 12);
    GetCommandTable()->execute(32833);
    ASSERT_TRUE(props(nullptr, nullptr, &style));
    EXPECT_EQ(style & TER_STYLE_BOLD, TER_STYLE_BOLD);
}

TEST_F(FrameFormatTest, FormattedDocumentKeepsItsFormattingThroughSaveAndLoad) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    write(frame);
    TerSelectRange(h(frame), 0, 0, 0, 5, true);
    // The picks and the chosen size are the ones checked after each reload: red text (0x0000FF),
    // background 0x00FFFF and 18 points.
    control<CXTPControlColorSelector>(frame, 2116)->Pick(16);
    control<CXTPControlColorSelector>(frame, 2120)->Pick(26);
    auto* size = control<CXTPControlSizeComboBox>(frame, ID_FORMAT_FONT_SIZE);
    size->setEditText("18");
    emit size->textActivated(QStringLiteral("18"));
    // The paragraph colour and the top border go on the second paragraph, so the first can show
    // that it gained neither.
    TerSetCaretPos(h(frame), 1, 0, true);
    control<CXTPControlColorSelector>(frame, 2131)->Pick(34);
    GetCommandTable()->execute(ID_BORDER_TOP);
    const TerColor para = frame->m_pEditorView->m_crParagraphBack;
    // Each format is saved to a buffer and read back into the same window, so only formatting that
    // survives the round trip passes.
    for (int format : {TER_FORMAT_NATIVE, TER_FORMAT_RTF}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(TerSetSaveFormat(h(frame), format));
        const std::optional<QByteArray> bytes = TerGetDocumentBuffer(h(frame));
        ASSERT_TRUE(bytes.has_value());
        ASSERT_TRUE(TerSetDocumentBuffer(h(frame), *bytes, "doc", 0));
        const int font = TerGetFontIdAt(h(frame), 0, 1);
        TerColor text = 0, back = 0;
        TerGetFontColors(h(frame), font, &text, &back);
        EXPECT_EQ(text, 0x0000FFu);
        EXPECT_EQ(back, 0x00FFFFu);
        int twips = 0;
        TerGetFontProps(h(frame), font, nullptr, &twips, nullptr);
        // 18 points are 360 twips.
        EXPECT_EQ(twips, 360);
        EXPECT_EQ(TerGetParaBkColor(h(frame), 1, 0, 3), para);
        // The first paragraph must come back without a background.
        EXPECT_EQ(TerGetParaBkColor(h(frame), 0, 0, 3), TER_COLOR_NONE);
        unsigned bits = 0;
        TerGetParaProps(h(frame), 1, &bits);
        EXPECT_EQ(bits & 0x100F0, 0x10u);
    }
}

// A skin that is a pipe, or that names pipes and devices as its pictures, never holds the
// program up: the pipe is no skin, and the names give way to none.
TEST_F(FrameFormatTest, SkinsAndTheirPicturesAreNeverReadFromPipesOrDevices) {
    // A skin, or a picture a skin names, that is a pipe or a device must not stall loading; the
    // test relies on that, since reading from a pipe nobody writes would never finish.
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    QDir(dir.path()).mkpath("Styles");
    const QString fifo = dir.filePath("rohr.png");
    // The named pipe stands in the place of a picture, and a second pipe takes the file name of
    // the other look's skin.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("Styles/Vista.qss")).constData(), 0600), 0);
    // A real 4 x 4 picture shows that an ordinary file named by a skin is kept.
    QImage ok(4, 4, QImage::Format_RGB32);
    ok.fill(Qt::blue);
    ASSERT_TRUE(ok.save(dir.filePath("gut.png")));
    QFile f(dir.filePath("Styles/Office2007.qss"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The pipe is named bare and as a file URL, and /dev/zero in quotes; each of those rules must
    // be rewritten to "none".
    f.write(QStringLiteral("QToolBar { background-image: url(%1); }\n"
                           "QMenu { background-image: url(\"file://%2\"); }\n"
                           "QStatusBar { background-image: url('/dev/zero'); }\n"
                           "QToolButton { background-image: url(%3); }\n")
                .arg(fifo, fifo, dir.filePath("gut.png"))
                .toUtf8());
    f.close();
    // Theme 2 loads Office2007.qss, the regular file holding the rewritten rules.
    frame->ApplyTheme(2);
    EXPECT_TRUE(CMainFrame::GetLoadedSkinPath().endsWith("Styles/Office2007.qss"));
    const QString sheet = qApp->styleSheet();
    EXPECT_EQ(sheet,
              QStringLiteral("QToolBar { background-image: none; }\nQMenu { background-image: none; }\n"
                             "QStatusBar { background-image: none; }\n"
                             "QToolButton { background-image: url(%1); }\n")
                  .arg(dir.filePath("gut.png")));
    // Theme 4 would load Vista.qss, which is a pipe, so that file must not end up as the loaded
    // skin.
    frame->ApplyTheme(4);
    EXPECT_TRUE(CMainFrame::GetLoadedSkinPath().isEmpty() ||
                !CMainFrame::GetLoadedSkinPath().endsWith("Styles/Vista.qss"));
    qApp->setStyleSheet(QString());
}

TEST_F(FrameFormatTest, LooksSwitchAndSkinsLoadOnlyWhenPresent) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    // No skin files: theme 2 paints as 2.
    EXPECT_EQ(frame->m_nTheme, 2);
    EXPECT_TRUE(frame->m_bSkinning);
    EXPECT_EQ(frame->m_nCommandBarTheme, 2);
    EXPECT_TRUE(CMainFrame::GetLoadedSkinPath().isEmpty());
    EXPECT_TRUE(checked(ID_VIEW_OFFICE_LOOK));
    EXPECT_TRUE(checked(ID_VIEW_SKINNING));
    // Colour 30 of the theme is kept to show the other look changes it and switching back restores
    // it.
    const TerColor face2 = frame->GetThemeColor(30);

    writeSkin("Office2007.qss");
    writeSkin("Vista.qss");
    // With the skin file present the same theme uses command bar theme 5 and a non-empty style
    // sheet.
    frame->ApplyTheme(2);
    EXPECT_EQ(frame->m_nCommandBarTheme, 5);
    EXPECT_TRUE(CMainFrame::GetLoadedSkinPath().endsWith("Styles/Office2007.qss"));
    EXPECT_FALSE(qApp->styleSheet().isEmpty());

    // The office look command toggles between theme 2 and theme 4, sets the pane, header and task
    // panel themes with it and writes the choice to the profile.
    GetCommandTable()->execute(ID_VIEW_OFFICE_LOOK);
    EXPECT_EQ(frame->m_nTheme, 4);
    EXPECT_EQ(frame->m_nCommandBarTheme, 4);
    EXPECT_EQ(frame->m_nPaneTheme, 9);
    EXPECT_EQ(frame->m_nReportHeaderStyle, 2);
    EXPECT_EQ(frame->m_nTaskPanelTheme, 4);
    EXPECT_TRUE(CMainFrame::GetLoadedSkinPath().endsWith("Styles/Vista.qss"));
    EXPECT_NE(frame->GetThemeColor(30), face2);
    // The default 1 is passed so that only a stored 0 can pass the check.
    EXPECT_EQ(Profile::getInt("Settings", "Office2003Theme", 1), 0);
    EXPECT_FALSE(checked(ID_VIEW_OFFICE_LOOK));

    GetCommandTable()->execute(ID_VIEW_OFFICE_LOOK);
    EXPECT_EQ(frame->m_nTheme, 2);
    EXPECT_EQ(frame->m_nPaneTheme, 2);
    EXPECT_EQ(frame->m_nReportHeaderStyle, 4);
    EXPECT_EQ(Profile::getInt("Settings", "Office2003Theme", 0), 1);
    EXPECT_EQ(frame->GetThemeColor(30), face2);

    // Skinning off: no skin, plain paint theme, and the setting written at once.
    GetCommandTable()->execute(ID_VIEW_SKINNING);
    EXPECT_FALSE(frame->m_bSkinning);
    EXPECT_TRUE(CMainFrame::GetLoadedSkinPath().isEmpty());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(frame->m_nCommandBarTheme, 2);
    EXPECT_EQ(frame->m_nReportHeaderStyle, 3);
    EXPECT_EQ(Profile::getInt("Settings", "Skinning", 1), 0);
    EXPECT_FALSE(checked(ID_VIEW_SKINNING));
    GetCommandTable()->execute(ID_VIEW_SKINNING);
    EXPECT_EQ(Profile::getInt("Settings", "Skinning", 0), 1);
    EXPECT_EQ(frame->m_nCommandBarTheme, 5);
}

TEST_F(FrameFormatTest, SettingsDialogRoundTrip) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    CTavrinDocument* doc = frame->GetEditorDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nLanguage, 0);
    // The German path is set before the runs, so the first run's German path equals it.
    app->m_strUserWordsFileNameGer = dir.filePath("ger.txt").toStdString();
    struct Case {
        QString words;
        int stored;
        QString fren;
        QString ger;
        bool reload;
    };
    // Each row gives the typed number of top-level items, what is stored after bounding, the two
    // dictionary paths to enter and whether a reload is expected: 999 is cut to 250, 1 is raised
    // to 3.
    const Case cases[] = {
        {"17", 17, dir.filePath("fr.txt"), dir.filePath("ger.txt"), false},
        {"999", 250, dir.filePath("fr.txt"), dir.filePath("GER.TXT"), false},
        {"1", 3, "", dir.filePath("de2.txt"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        QStringList seenPaths;
        // The script runs the dialog's setup itself, records the German path it shows, fills the
        // fields and accepts through the dialog's own accept.
        dialogs.answer = [&](QDialog* d) {
            auto* dlg = qobject_cast<CSettingsDlg*>(d);
            if (!dlg) return int(QDialog::Rejected);
            dlg->OnInitDialog();
            seenPaths << dlg->m_editGer->text();
            qobject_cast<QLineEdit*>(dlg->GetDlgItem(1001))->setText(c.words);
            dlg->m_editFren->setText(c.fren);
            dlg->m_editGer->setText(c.ger);
            // The font height is in tenths of a point, so 105 means 10.5 points.
            dlg->m_pEditorFont->m_nHeight = 105;
            dlg->accept();
            return dlg->result();
        };
        const std::string dictBefore = doc->m_strDictionaryPath;
        int reloads = 0;
        // Reloads are counted through the status bar's progress signal; the connection is removed
        // after each run so counts do not add up.
        QObject::connect(frame->m_pStatusBar, &CStatusBarEx::progressBegun, frame, [&] { ++reloads; });
        GetCommandTable()->execute(ID_SETTINGS);
        ASSERT_EQ(seenPaths.size(), 1);
        EXPECT_EQ(CProfileSettings().GetTopLevelItems(), c.stored);
        EXPECT_EQ(app->m_nTopLevelItems, c.stored);
        EXPECT_EQ(CProfileSettings().GetUserWordsFileNameFren(), c.fren);
        EXPECT_EQ(QString::fromStdString(app->m_strUserWordsFileNameFren), c.fren);
        EXPECT_EQ(QString::fromStdString(app->m_strUserWordsFileNameGer), c.ger);
        EXPECT_EQ(reloads > 0, c.reload);
        // A changed user-words path must not change the document's dictionary path.
        EXPECT_EQ(doc->m_strDictionaryPath, dictBefore);
        QObject::disconnect(frame->m_pStatusBar, &CStatusBarEx::progressBegun, frame, nullptr);
        // 10.5 points reach the engine as 10.
        EXPECT_EQ(Profile::getInt("EditorFont", "Height", 0), 105);
        // The engine gets whole points, so 10.5 becomes 10.
        EXPECT_EQ(h(frame)->document()->defaultFont().pointSize(), 10);
    }
    // Cancel changes nothing.
    dialogs.answer = [](QDialog* d) {
        if (auto* dlg = qobject_cast<CSettingsDlg*>(d)) {
            dlg->OnInitDialog();
            dlg->m_editFren->setText("nichts.txt");
        }
        return int(QDialog::Rejected);
    };
    GetCommandTable()->execute(ID_SETTINGS);
    EXPECT_EQ(CProfileSettings().GetUserWordsFileNameFren(), "");
    EXPECT_EQ(app->m_nTopLevelItems, 3);
}

TEST_F(FrameFormatTest, SettingsDialogOnItsOwn) {
    // Height 120 in tenths gives 12 points in the font label.
    Profile::writeString("EditorFont", "FaceName", "DejaVu Serif");
    Profile::writeInt("EditorFont", "Height", 120);
    CSettingsDlg dlg;
    dlg.m_nTopLevelItems = 20;
    dlg.m_strUserWordsFileNameGer = "dict/ger.txt";
    dlg.OnInitDialog();
    // The top-level items reach the dialog as the text of control 1001.
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.GetDlgItem(1001))->text(), "20");
    EXPECT_EQ(dlg.m_editGer->text(), "dict/ger.txt");
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.GetDlgItem(1098))->text(),
              "DejaVu Serif, 12 Punkt, Standard, Schwarz");
    // The arrows stop at 3 and 250.
    EXPECT_EQ(dlg.m_spinTopLevelItems->minimum(), 3);
    EXPECT_EQ(dlg.m_spinTopLevelItems->maximum(), 250);

    // A font picked in a cancelled run is not what the next run shows.
    dialogs.answer = [](QDialog* d) {
        if (auto* f = qobject_cast<CFontDialog*>(d)) {
            QFont font("DejaVu Sans");
            font.setPointSize(20);
            f->SetCurrentFont(font);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };
    dlg.OnEditorFont();
    EXPECT_TRUE(qobject_cast<QLabel*>(dlg.GetDlgItem(1098))->text().startsWith("DejaVu Sans, 20 Punkt"));
    // The dialog is cancelled, so a new one must read the font from the profile again and show the
    // old font.
    dlg.reject();
    CSettingsDlg again;
    again.OnInitDialog();
    EXPECT_TRUE(qobject_cast<QLabel*>(again.GetDlgItem(1098))->text().startsWith("DejaVu Serif, 12 Punkt"));

    // Browsing starts from the typed name resolved against the current folder; an empty edit
    // starts with no name, and a confirmed empty edit stays empty.
    ScriptedFileDialogRunner files;
    SetFileDialogRunner(&files);
    // The first browse confirms /tmp/neu.txt for the German field.
    files.answer = [](const FileDialogRequest&) { return FileDialogResult{true, "/tmp/neu.txt", 0}; };
    // The spaces around the typed name are trimmed before it is resolved against the current
    // folder.
    again.m_editGer->setText("  dict/ger.txt ");
    again.OnBrowseGerman();
    again.m_editEng->setText("");
    // With no answer set, the second browse is run with no name chosen, and the English field must
    // stay empty.
    files.answer = nullptr;
    again.OnBrowseEnglish();
    SetFileDialogRunner(nullptr);
    ASSERT_EQ(files.asked.size(), 2);
    EXPECT_EQ(files.asked[0].fileName, QDir::current().absoluteFilePath("dict/ger.txt"));
    EXPECT_EQ(files.asked[0].title, "Benutzerw\u00f6rterbuch ausw\u00e4hlen");
    EXPECT_EQ(files.asked[0].defaultSuffix, "txt");
    // A dictionary that does not exist yet may be named; the first added document creates it.
    EXPECT_FALSE(files.asked[0].mustExist);
    EXPECT_EQ(files.asked[1].fileName, "");
    EXPECT_EQ(again.m_editGer->text(), "/tmp/neu.txt");
    // A number that is none keeps the dialog open with a message.
    qobject_cast<QLineEdit*>(again.GetDlgItem(1001))->setText("");
    // An empty number brings up one message box, answered OK, and the dialog stays open with
    // result 0.
    boxes.answers = {IDOK};
    again.accept();
    EXPECT_EQ(again.result(), 0);
    EXPECT_EQ(boxes.asked.size(), 1);
    // Filling the fields from the controls does not fail when the number is empty.
    EXPECT_TRUE(again.DoDataExchange(false));
    qobject_cast<QLineEdit*>(again.GetDlgItem(1001))->setText("400");
    again.accept();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.m_nTopLevelItems, 400) << "the dialog returns what was typed; the caller bounds it";
    EXPECT_EQ(again.m_strUserWordsFileNameEng, "");
}

TEST_F(FrameFormatTest, CustomizeAsksBeforeTakingAShortcutAndListsTheRecentFilesOnce) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    // The shortcut of command 57603 is the one the test tries to give to the settings command.
    QAction* save = GetCommandTable()->action(57603);
    const QKeySequence saveKeys = save->shortcut();
    ASSERT_FALSE(saveKeys.isEmpty());
    struct Case {
        int answer;
        bool taken;
    } cases[] = {{IDNO, false}, {IDYES, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        boxes.asked.clear();
        boxes.answers = {c.answer};
        dialogs.answer = [&](QDialog* d) {
            auto* dlg = qobject_cast<CCustomizeDlg*>(d);
            if (!dlg) return int(QDialog::Rejected);
            // The last three categories are "Alle Befehle" and two menu categories, so size minus
            // 3 selects all commands.
            const int all = static_cast<int>(dlg->GetCategories().size()) - 3;
            dlg->m_pKeyCategory->setCurrentIndex(all);
            int recent = 0;
            for (int i = 0; i < dlg->m_pKeyCommands->count(); ++i) {
                const int id = dlg->m_pKeyCommands->item(i)->data(Qt::UserRole).toInt();
                // Command ids 57616 to 57631 are counted; the list must show exactly one of them.
                recent += id >= 57616 && id <= 57631;
                if (id == ID_SETTINGS) dlg->m_pKeyCommands->setCurrentRow(i);
            }
            EXPECT_EQ(recent, 1);
            dlg->m_pKeyEdit->setKeySequence(saveKeys);
            dlg->AssignShortcut();
            return int(QDialog::Accepted);
        };
        GetCommandTable()->execute(ID_CUSTOMIZE);
        ASSERT_EQ(boxes.asked.size(), 1);
        // The question must name the key as it is shown to the user.
        EXPECT_TRUE(boxes.asked.front().contains(saveKeys.toString(QKeySequence::NativeText)));
        EXPECT_EQ(GetCommandTable()->action(ID_SETTINGS)->shortcut() == saveKeys, c.taken);
        EXPECT_EQ(save->shortcut() == saveKeys, !c.taken);
    }
}

TEST_F(FrameFormatTest, CustomizedShortcutsAndBarsAreSavedAndRestored) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    dialogs.answer = [](QDialog* d) {
        auto* dlg = qobject_cast<CCustomizeDlg*>(d);
        if (!dlg) return int(QDialog::Rejected);
        const QStringList categories = dlg->GetCategories();
        EXPECT_EQ(categories.mid(categories.size() - 3),
                  QStringList({"Alle Befehle", "Integrierte Men\u00fcs", "Neues Men\u00fc"}));
        EXPECT_EQ(dlg->m_pTabs->tabText(3), "Optionen");
        // The keyboard page: the settings command gets Ctrl+Alt+E.
        const int all = static_cast<int>(categories.size()) - 3;
        dlg->m_pKeyCategory->setCurrentIndex(all);
        for (int i = 0; i < dlg->m_pKeyCommands->count(); ++i)
            if (dlg->m_pKeyCommands->item(i)->data(Qt::UserRole).toInt() == ID_SETTINGS)
                dlg->m_pKeyCommands->setCurrentRow(i);
        dlg->m_pKeyEdit->setKeySequence(QKeySequence("Ctrl+Alt+E"));
        dlg->AssignShortcut();
        // The commands page: "Einstellungen..." onto the first toolbar.
        dlg->m_pCategories->setCurrentRow(all);
        for (int i = 0; i < dlg->m_pCommands->count(); ++i)
            if (dlg->m_pCommands->item(i)->data(Qt::UserRole).toInt() == ID_SETTINGS)
                dlg->m_pCommands->setCurrentRow(i);
        // The target bar is chosen by its bar id IDR_MAINFRAME, stored as the item's data.
        dlg->m_pTargetBar->setCurrentIndex(dlg->m_pTargetBar->findData(IDR_MAINFRAME));
        dlg->AddSelectedCommand();
        // Large icons make the standard bar's icons 32 x 32.
        dlg->m_pLargeIcons->setChecked(true);
        return int(QDialog::Accepted);
    };
    GetCommandTable()->execute(ID_CUSTOMIZE);
    QAction* settings = GetCommandTable()->action(ID_SETTINGS);
    EXPECT_EQ(settings->shortcut(), QKeySequence("Ctrl+Alt+E"));
    EXPECT_TRUE(frame->m_pStandardBar->actions().contains(settings));
    EXPECT_EQ(frame->m_pStandardBar->iconSize(), QSize(32, 32));
    // Quitting saves the customized keys and bars to the profile, where the shortcut is stored
    // under the command's id.
    quit(frame);
    EXPECT_EQ(Profile::getString("CommandBars-Shortcuts", QString::number(ID_SETTINGS)), "Ctrl+Alt+E");

    // The second start must restore the key, the button and the icon size from what was saved.
    CMainFrame* again = start();
    ASSERT_NE(again, nullptr);
    settings = GetCommandTable()->action(ID_SETTINGS);
    EXPECT_EQ(settings->shortcut(), QKeySequence("Ctrl+Alt+E"));
    EXPECT_TRUE(again->m_pStandardBar->actions().contains(settings));
    EXPECT_EQ(again->m_pStandardBar->iconSize(), QSize(32, 32));
}

// The buttons of a toolbar as the user sees them: command ids in order, 0 for a separator,
// the command of a box or picker for its widget.
std::vector<int> barIds(QToolBar* bar) {
    // A widget button is matched against the controls of the four box commands; a widget that
    // matches none is reported as -1.
    std::vector<int> out;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            out.push_back(0);
        } else if (auto* w = qobject_cast<QWidgetAction*>(a)) {
            int found = -1;
            for (int id : {int(ID_VIEW_ZOOM), int(ID_DICTIONARY_SELECT), int(ID_FORMAT_FONT_NAME),
                           int(ID_FORMAT_FONT_SIZE)})
                for (QWidget* c : GetCommandTable()->controls(id))
                    if (c == w->defaultWidget()) found = id;
            out.push_back(found);
        } else {
            // Plain buttons carry their command id as the action's data.
            out.push_back(a->data().toInt());
        }
    }
    return out;
}

// Returns the first row whose item data is `id`, or -1 when there is none.
int rowOf(QListWidget* list, int id) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == id) return i;
    return -1;
}

TEST_F(FrameFormatTest, ToolbarButtonsAreMovedAndRemovedKeptAfterRestartAndReset) {
    CMainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    // The test assumes the standard bar starts with 57600, 57601, 57603 and a separator, and holds
    // the zoom box.
    const std::vector<int> defaults = barIds(frame->m_pStandardBar);
    ASSERT_GE(defaults.size(), 5u);
    ASSERT_EQ(std::vector<int>(defaults.begin(), defaults.begin() + 4),
              (std::vector<int>{57600, 57601, 57603, 0}));
    ASSERT_NE(std::find(defaults.begin(), defaults.end(), ID_VIEW_ZOOM), defaults.end());
    // A guarded pointer shows whether the removed zoom box is destroyed or kept.
    QPointer<QComboBox> zoom = frame->findChild<QComboBox*>("ZoomCombo");
    ASSERT_NE(zoom, nullptr);

    std::vector<int> expected = defaults;
    dialogs.answer = [&](QDialog* d) {
        auto* dlg = qobject_cast<CCustomizeDlg*>(d);
        if (!dlg) return int(QDialog::Rejected);
        dlg->m_pTargetBar->setCurrentIndex(dlg->m_pTargetBar->findData(IDR_MAINFRAME));
        QListWidget* buttons = dlg->m_pBarButtons;
        EXPECT_EQ(buttons->count(), static_cast<int>(defaults.size()));
        // "Öffnen" removed; "Speichern" moved up before "Neu"; the zoom box removed.
        buttons->setCurrentRow(rowOf(buttons, 57601));
        dlg->RemoveSelectedButton();
        buttons->setCurrentRow(rowOf(buttons, 57603));
        dlg->MoveSelectedButton(-1);
        EXPECT_EQ(buttons->currentItem()->data(Qt::UserRole).toInt(), 57603)
            << "the moved button stays chosen";
        buttons->setCurrentRow(rowOf(buttons, ID_VIEW_ZOOM));
        dlg->RemoveSelectedButton();
        // "Einstellungen..." goes in after the chosen button, a separator after it.
        dlg->m_pCategories->setCurrentRow(static_cast<int>(dlg->GetCategories().size()) - 3);
        dlg->m_pCommands->setCurrentRow(rowOf(dlg->m_pCommands, ID_SETTINGS));
        buttons->setCurrentRow(0);
        dlg->AddSelectedCommand();
        dlg->InsertSeparator();
        // A button already on the bar is not added twice.
        dlg->m_pCommands->setCurrentRow(rowOf(dlg->m_pCommands, 57600));
        dlg->AddSelectedCommand();
        // Dragged in the list: the first button to the third place.
        EXPECT_TRUE(buttons->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
        // The first and last buttons go no further.
        buttons->setCurrentRow(0);
        dlg->MoveSelectedButton(-1);
        buttons->setCurrentRow(buttons->count() - 1);
        dlg->MoveSelectedButton(1);
        return int(QDialog::Accepted);
    };
    GetCommandTable()->execute(ID_CUSTOMIZE);
    // The four leading buttons are followed by the defaults from their first separator on, without
    // the zoom box.
    expected = {ID_SETTINGS, 0, 57603, 57600};
    for (auto it = defaults.begin() + 3; it != defaults.end(); ++it)
        if (*it != ID_VIEW_ZOOM) expected.push_back(*it);
    EXPECT_EQ(barIds(frame->m_pStandardBar), expected);
    EXPECT_NE(zoom, nullptr) << "a removed box is kept for its way back";
    // The formatting bar is untouched.
    const std::vector<int> formatDefaults = barIds(frame->m_pFormatBar);

    quit(frame);

    frame = start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(barIds(frame->m_pStandardBar), expected);
    EXPECT_EQ(barIds(frame->m_pFormatBar), formatDefaults);
    // After the restart exactly one zoom box exists, though it is not on the bar.
    ASSERT_EQ(GetCommandTable()->controls(ID_VIEW_ZOOM).size(), 1u);
    zoom = qobject_cast<QComboBox*>(GetCommandTable()->controls(ID_VIEW_ZOOM).front());
    ASSERT_NE(zoom, nullptr);
    // A removed command still works from its menu and its key.
    EXPECT_TRUE(GetCommandTable()->action(57601)->isEnabled());

    // The reset brings the bar's own buttons back, the zoom box with them, also after a restart.
    dialogs.answer = [&](QDialog* d) {
        auto* dlg = qobject_cast<CCustomizeDlg*>(d);
        if (!dlg) return int(QDialog::Rejected);
        dlg->m_pTargetBar->setCurrentIndex(dlg->m_pTargetBar->findData(IDR_MAINFRAME));
        EXPECT_EQ(dlg->m_pBarButtons->count(), static_cast<int>(expected.size()));
        // Reset puts back the bar's own buttons, as many as the defaults.
        dlg->ResetTargetBar();
        EXPECT_EQ(dlg->m_pBarButtons->count(), static_cast<int>(defaults.size()));
        return int(QDialog::Accepted);
    };
    GetCommandTable()->execute(ID_CUSTOMIZE);
    EXPECT_EQ(barIds(frame->m_pStandardBar), defaults);
    ASSERT_FALSE(zoom.isNull());
    // The kept zoom box goes back onto the standard bar as the same widget.
    EXPECT_EQ(zoom->parentWidget(), frame->m_pStandardBar);
    quit(frame);
    frame = start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(barIds(frame->m_pStandardBar), defaults);
}

TEST_F(FrameFormatTest, StoredToolbarButtonsAreCheckedWhenRead) {
    struct Case {
        const char* group;
        const char* value;
        // The stored value names the bar's buttons as a comma-separated list of ids, 0 standing
        // for a separator.
        std::vector<int> head; // the bar's first buttons after the start
    } cases[] = {
        // Unknown or doubled commands, numbers that are none and negative ids are left out.
        {"CommandBars-Layout", "57603,abc,57603,99999999,-5,0,57600", {57603, 0, 57600}},
        {"CommandBars-Layout", " 57601 , 57600", {57601, 57600}},
        // A bar emptied by the user stays empty.
        {"CommandBars-Layout", "", {}},
        // Commands added at the end by an earlier version are kept.
        {"CommandBars-Controls", "32799,57600", {57600, 57601, 57603, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Both groups are cleared first so each case starts from its own stored value alone.
        Profile::remove("CommandBars-Layout");
        Profile::remove("CommandBars-Controls");
        Profile::writeString(c.group, QString::number(IDR_MAINFRAME), c.value);
        // An entry for bar id 777 names no bar and must be ignored.
        Profile::writeString(c.group, "777", "57600"); // no such bar
        CMainFrame* frame = start();
        ASSERT_NE(frame, nullptr);
        const std::vector<int> ids = barIds(frame->m_pStandardBar);
        ASSERT_GE(ids.size(), c.head.size());
        EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + static_cast<long>(c.head.size())), c.head);
        if (std::string(c.group) == "CommandBars-Controls") {
            EXPECT_EQ(ids.back(), ID_SETTINGS);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), 57600), 1);
        } else {
            // For the new group the bar holds exactly the listed buttons and nothing after them.
            EXPECT_EQ(ids.size(), c.head.size());
        }
        quit(frame);
        // What was read is written back in the new form only.
        EXPECT_FALSE(Profile::contains("CommandBars-Controls", QString::number(IDR_MAINFRAME)));
    }
}

} // namespace
