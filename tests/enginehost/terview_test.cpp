#include "hostfixture.h"

#include "engine/terinput.h"
#include "engine/terpageparts.h"

#include <QApplication>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

namespace {

struct Selection {
    int start, end, caret;
};

Selection SelectionOf(TerEditor* h) {
    const QTextCursor c = h->textCursor();
    return {c.selectionStart(), c.selectionEnd(), c.position()};
}

// "alpha beta" (0-9), terminator 10, "gamma" (11-15), terminator 16, "delta" (17-21): end 22.
const QByteArray kThreeLines = "alpha beta\r\ngamma\r\ndelta";
constexpr int kEnd = 22;

TEST_F(HostTest, SetSelSelectsByInclusivePositions) {
    const struct {
        const char* name;
        int start, end;
        Selection want;
    } cases[] = {
        {"range", 2, 5, {2, 6, 6}},
        {"one character", 11, 11, {11, 12, 12}},
        {"across lines", 6, 12, {6, 13, 13}},
        {"end before start is the caret at start", 4, 3, {4, 4, 4}},
        {"zero to minus one is the caret at zero", 0, -1, {0, 0, 0}},
        {"end far before start", 15, 2, {15, 15, 15}},
        {"end beyond the text", 17, 1000, {17, kEnd, kEnd}},
        {"start beyond the text", 1000, 1000, {kEnd, kEnd, kEnd}},
        {"last character", kEnd - 1, kEnd - 1, {kEnd - 1, kEnd, kEnd}},
    };
    load(kThreeLines);
    for (bool noScroll : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " noScroll " << noScroll);
            TerSelectRange(hwnd(), 1, -1, 3, -1, false);
            view()->SetSel(c.start, c.end, noScroll);
            const Selection s = SelectionOf(hwnd());
            EXPECT_EQ(s.start, c.want.start);
            EXPECT_EQ(s.end, c.want.end);
            EXPECT_EQ(s.caret, c.want.caret);
        }
}

TEST_F(HostTest, SetSelWithStartMinusOneOnlyRemovesTheSelection) {
    load(kThreeLines);
    view()->SetSel(2, 5, false);
    view()->SetSel(-1, 0, false);
    const Selection s = SelectionOf(hwnd());
    EXPECT_EQ(s.start, s.end);
    EXPECT_EQ(s.caret, 6);
}

TEST_F(HostTest, SelectAllSelectsTheWholeText) {
    load(kThreeLines);
    for (bool noScroll : {false, true}) {
        view()->SetSel(3, 3 - 1, false);
        view()->SelectAll(noScroll);
        const Selection s = SelectionOf(hwnd());
        EXPECT_EQ(s.start, 0);
        EXPECT_EQ(s.end, kEnd);
        EXPECT_EQ(s.caret, kEnd);
        const auto text = TerGetSelectedText(hwnd());
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->size(), std::size_t(kEnd));
    }
}

TEST_F(HostTest, SetSelScrollsToTheSelectionUnlessTold) {
    QByteArray many;
    for (int i = 0; i < 300; ++i)
        many += "Zeile " + QByteArray::number(i) + "\r\n";
    load(many);
    const int target = TerLineColToPos(hwnd(), 250, 0);
    ASSERT_GT(target, 0);
    QScrollBar* bar = hwnd()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    view()->SetSel(target, target + 3, true);
    EXPECT_EQ(bar->value(), 0);
    view()->SetSel(target, target + 3, false);
    const int far = bar->value();
    EXPECT_GT(far, 0);
    // The caret at the start brings the view back to the first line.
    view()->SetSel(0, -1, false);
    EXPECT_LT(bar->value(), far / 10);
}

TEST_F(HostTest, ModifiedFlagFollowsTheEngine) {
    load("Text");
    ASSERT_FALSE(doc()->IsModified());
    const struct {
        const char* name;
        std::function<void(HostTest*)> act;
        bool docModified, engineModified;
    } steps[] = {
        {"loading reports no change", [](HostTest* t) { t->load("anderer Text"); }, false, false},
        {"an inserted text", [](HostTest* t) { TerInsertTextAt(t->hwnd(), "neu ", 0, 0, true); }, true, true},
        {"flags cleared",
         [](HostTest* t) {
             t->doc()->SetModifiedFlag(false);
             t->view()->SetModify(false);
         },
         false, false},
        {"a typed key",
         [](HostTest* t) {
             t->hwnd()->setFocus();
             QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
             QApplication::sendEvent(t->hwnd(), &press);
         },
         true, true},
        {"a new document", [](HostTest* t) { t->doc()->OnNewDocument(); }, false, false},
        {"a deleted range",
         [](HostTest* t) {
             t->load("abc");
             TerReplaceRange(t->hwnd(), "", 0, 0, 1, true);
         },
         true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act(this);
        EXPECT_EQ(doc()->IsModified(), s.docModified);
        EXPECT_EQ(view()->GetModify(), s.engineModified);
    }
}

TEST_F(HostTest, CommandHelpersAskTheEngine) {
    load("abc");
    EXPECT_FALSE(view()->IsCommandEnabled(TER_CMD_UNDO));
    TerInsertTextAt(hwnd(), "x", 0, 0, true);
    EXPECT_TRUE(view()->IsCommandEnabled(TER_CMD_UNDO));
    view()->SendEngineCommand(TER_CMD_UNDO);
    EXPECT_EQ(hwnd()->document()->toPlainText(), QStringLiteral("abc"));
    EXPECT_FALSE(view()->IsCommandEnabled(TER_CMD_UNDO));

    view()->SetSel(0, 1, true);
    EXPECT_FALSE(view()->IsCommandChecked(TER_CMD_BOLD));
    view()->SendEngineCommand(TER_CMD_BOLD);
    EXPECT_TRUE(view()->IsCommandChecked(TER_CMD_BOLD));
}

TEST_F(HostTest, WithoutAnEngineWindowEveryCommandIsOff) {
    CTerView bare;
    EXPECT_EQ(bare.GetEngineWindow(), nullptr);
    for (int cmd : {int(TER_CMD_UNDO), int(TER_CMD_BOLD), int(TER_CMD_SELECT_ALL), int(TER_CMD_PASTE)}) {
        EXPECT_FALSE(bare.IsCommandEnabled(cmd));
        EXPECT_FALSE(bare.IsCommandChecked(cmd));
        bare.SendEngineCommand(cmd);
    }
    EXPECT_FALSE(bare.GetModify());
    bare.SetSel(0, 3, false);
    EXPECT_FALSE(bare.LoadResourceDocument(135));
}

TEST_F(HostTest, NotificationsReachTheViewThroughTheWindowsUserData) {
    EXPECT_EQ(TerGetUserData(hwnd()), view());
    load("Text im Rumpf");
    view()->SetSel(2, 1, true);
    const int x = 5, y = 5;
    const std::intptr_t point = (std::intptr_t(y) << 16) | x;
    for (int code : {TER_MOUSE_LEFT_DOUBLE_CLICK, 1, 0}) {
        SCOPED_TRACE(code);
        // Body text is neither header nor footer: neither caret nor editing mode changes.
        EXPECT_EQ(hwnd()->notify(TER_NOTIFY_MOUSE_EVENT, code, point), 0);
        EXPECT_EQ(SelectionOf(hwnd()).caret, 2);
        EXPECT_EQ(TerIsCommandActive(hwnd(), TER_CMD_EDIT_HEADER_FOOTER), 0);
    }
    EXPECT_EQ(hwnd()->notify(12345, 0, 0), 0);
}

TEST_F(HostTest, ADoubleClickOnTheHeaderEditsItWithTheCaretWhereTheClickWas) {
    load("{\\rtf1{\\header \\pard Kopfzeile\\par}\\pard Text im Rumpf\\par}");
    TerEditor* h = hwnd();
    const auto placed = TerPageParts::placedParts(h->bodyDocument(), h->pageRecord(), 0, 1);
    ASSERT_FALSE(placed.empty());
    const QRectF header = placed.front().rect;
    const QPoint at =
        h->mapFromScene(h->bodyItem()->pos() + header.topLeft() + QPointF(1, header.height() / 2));
    terinput::doubleClick(h->viewport(), at);
    // The engine edits the header; the view's answer to the notification puts the caret at the
    // click, in the header's own lines.
    EXPECT_EQ(TerIsCommandActive(h, TER_CMD_EDIT_HEADER_FOOTER), 1);
    EXPECT_EQ(h->document(), placed.front().text);
    const Selection s = SelectionOf(h);
    EXPECT_EQ(s.caret, 0);
    EXPECT_EQ(s.start, s.end);
    // Typing there changes the document, not the body's text.
    EXPECT_FALSE(doc()->IsModified());
    terinput::type(h, "Neu ");
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_EQ(placed.front().text->toPlainText(), QStringLiteral("Neu Kopfzeile"));
    EXPECT_EQ(h->bodyDocument()->toPlainText(), QStringLiteral("Text im Rumpf"));
}

} // namespace

namespace {

class StyledView : public CTerView {
public:
    explicit StyledView(QWidget* parent = nullptr) : CTerView(parent) {}
    unsigned short style = 0x044D;
    int changes = 0;
    unsigned short GetEditorStyle() const override { return style; }
    void OnEditChange() override {
        ++changes;
        CTerView::OnEditChange();
    }
};

TEST(TerViewCreation, TheWindowIsMadeWithTheViewsStyleAndRegistersTheView) {
    const struct {
        unsigned short style;
        bool pageMode, ruler, fit;
    } cases[] = {
        {0x044D, true, false, false},
        {0x0060, false, true, false},
        {0x2040, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        StyledView view;
        view.style = c.style;
        ASSERT_EQ(view.Create(), 0);
        TerEditor* h = view.GetEngineWindow();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->pageMode(), c.pageMode);
        EXPECT_EQ(h->rulerVisible(), c.ruler);
        EXPECT_EQ(h->fitToWindow(), c.fit);
        EXPECT_EQ(h->flags(1) & 0x400u, 0x400u);
        EXPECT_EQ(TerGetUserData(h), &view);
        // A second creation keeps the window.
        EXPECT_EQ(view.Create(), 0);
        EXPECT_EQ(view.GetEngineWindow(), h);

        // Every engine change reaches the view's own change handler once; loading none.
        ASSERT_TRUE(TerSetDocumentBuffer(h, "abc", "", 1));
        EXPECT_EQ(view.changes, 0);
        TerInsertTextAt(h, "x", 0, 0, true);
        TerReplaceRange(h, "", 0, 0, 0, true);
        EXPECT_EQ(view.changes, 2);
    }
}

TEST(TerViewCreation, LoadingWithoutAWindowFailsQuietly) {
    CTerView view;
    QByteArray bytes("Text");
    CArchive ar(CArchive::load, &bytes, QString());
    EXPECT_FALSE(view.LoadFromArchive(ar, bytes.size()));
    EXPECT_TRUE(ar.IsFailed());
    QByteArray out("alt");
    CArchive store(CArchive::store, &out, QString());
    view.SerializeText(store);
    EXPECT_TRUE(store.IsFailed());
    EXPECT_EQ(out, QByteArray("alt"));
}

} // namespace
