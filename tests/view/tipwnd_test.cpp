/*
 * Tests CTipWnd, a frameless always-on-top tip window with an optional arrow square, which reports
 * clicks to an ITipOwner. Each test calls Create, then sets m_bHasArrow, m_bArrowSuppressed and
 * the text, and then calls ShowAt, which fixes the geometry from the text width and the caret
 * height. The tests check geometry, moving, painted pixels, hover state, the click dispatch to the
 * owner, the posted rearm of a suppressed arrow, and that the editor keeps the keyboard focus.
 * FakeOwner counts the owner calls and can run code while a list is open.
 */
#include "popuplistbox.h"
#include "tipwnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Counts each owner call. onShowList runs inside ShowCompletionList, that is, in the middle of the
// tip's click handling, so a test can open a real popup list there. ShowCompletionList returns
// true in every case.
class FakeOwner : public ITipOwner {
public:
    int nListCalls = 0;
    int nAcceptCalls = 0;
    std::function<void()> onShowList;
    bool ShowCompletionList() override {
        ++nListCalls;
        if (onShowList) onShowList();
        return true;
    }
    void AcceptCompletion() override { ++nAcceptCalls; }
};

// Measures with the tip's own m_logFont and the tip as paint device, the same font in which the
// expected geometry is computed.
int TextWidth(const CTipWnd& tip, const QString& text) {
    return QFontMetrics(tip.m_logFont, &tip).horizontalAdvance(text);
}

QImage Grab(CTipWnd& tip) {
    // Converting to RGB32 gives opaque pixels, so they compare exactly with qRgb values such as
    // kWhite and kYellow.
    return tip.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour of the band around the inner area.
const QRgb kWhite = qRgb(255, 255, 255);
// The colour of the inner area where no glyph and no highlight is drawn.
const QRgb kYellow = qRgb(255, 255, 0);

TEST(TipWnd, StartsHiddenWithTheDefaultFontAndNeverTakesTheFocus) {
    FakeOwner owner;
    CTipWnd tip(&owner);
    EXPECT_TRUE(tip.Create());
    EXPECT_FALSE(tip.isVisible());
    // isVisible is the Qt widget state and IsWindowVisible the tip's own shown state; test
    // EmptyText shows that the two can differ.
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_EQ(tip.m_pOwnerView, &owner);
    EXPECT_EQ(tip.m_logFont.family(), QStringLiteral("Arial"));
    EXPECT_EQ(tip.m_logFont.pixelSize(), 10);
    EXPECT_EQ(tip.m_logFont.weight(), QFont::Normal);
    EXPECT_FALSE(tip.m_logFont.italic());
    EXPECT_EQ(tip.m_nBaseline, 0);
    EXPECT_FALSE(tip.m_bHasArrow || tip.m_bHotArrow || tip.m_bHotText || tip.m_bTracking ||
                 tip.m_bArrowSuppressed);
    EXPECT_TRUE(tip.GetWindowText().isEmpty());

    EXPECT_TRUE(tip.isWindow());
    EXPECT_EQ(tip.windowType(), Qt::ToolTip);
    EXPECT_TRUE(tip.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(tip.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(tip.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(tip.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(tip.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(tip.cursor().shape(), Qt::ArrowCursor);
}

TEST(TipWnd, GeometryFollowsTextWidthAndCaretHeight) {
    // Rectangles as (left, top, width, height); W is the text's width in the tip font.
    struct Case {
        const char* text;
        bool arrow;
        int caretHeight;
        int arrowLeftFromW; // arrow square's left = W + this
        int arrowWidth;
    };
    // Worked example: with arrow and H 15 the window is W+4+15 = W+19 wide, and the arrow starts
    // at W+1, is 15 wide and ends at W+15 = width-4. With H 16 the window is W+20 wide, and the
    // arrow starts at W+2 and is 15 wide, so the square's width is always odd and its right edge
    // is always width-4.
    const Case cases[] = {
        {"lo", false, 15, 0, 0},
        {"lo", true, 15, 1, 15},         // odd height: square
        {"lo", true, 16, 2, 15},         // even height: one pixel narrower than high
        {"Hallo Welt", true, 21, 1, 21}, // a longer text
        {"x", true, 2, 2, 1},
        {"x", true, 1, 1, 1},
    };
    const int x = 200, y = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " arrow " << c.arrow << " H " << c.caretHeight);
        CTipWnd tip(nullptr);
        tip.Create();
        tip.m_bHasArrow = c.arrow;
        tip.SetWindowText(QString::fromLatin1(c.text));
        tip.ShowAt(x, y, c.caretHeight, 7);
        // Measured after ShowAt, on the text the tip actually holds.
        const int W = TextWidth(tip, tip.GetWindowText());
        ASSERT_GT(W, 0);
        const int H = c.caretHeight;
        // The window sits 1 right of and 3 above the caret point. It is 6 taller than the caret: 3
        // for the top band and 3 for the bottom band.
        const QRect expected(x + 1, y - 3, W + 4 + (c.arrow ? H : 0), H + 6);
        EXPECT_TRUE(tip.isVisible());
        EXPECT_TRUE(tip.IsShownWithText());
        EXPECT_EQ(tip.WindowRect(), expected);
        EXPECT_EQ(tip.geometry(), expected);
        EXPECT_EQ(tip.m_nBaseline, 7);
        // The inner area drops the 3-pixel bands at top, bottom and right; there is no band on the
        // left, so it starts at x 0.
        EXPECT_EQ(tip.InnerRect(), QRect(0, 3, expected.width() - 3, H));
        if (c.arrow) {
            const QRect arrow = tip.ArrowRect();
            EXPECT_EQ(arrow, QRect(W + c.arrowLeftFromW, 3, c.arrowWidth, H));
            EXPECT_EQ(arrow.width() % 2, 1);
            EXPECT_EQ(arrow.right(), expected.width() - 4);
            // The text area ends exactly where the arrow square begins, so the two do not overlap.
            EXPECT_EQ(tip.TextRect(), QRect(0, 3, arrow.left(), H));
        } else {
            EXPECT_TRUE(tip.ArrowRect().isEmpty());
            EXPECT_EQ(tip.TextRect(), tip.InnerRect());
        }
    }
}

TEST(TipWnd, EmptyTextShowsATipOfNoSizeThatNobodySees) {
    CTipWnd tip(nullptr);
    tip.Create();
    tip.m_bHasArrow = true;
    tip.ShowAt(40, 60, 16, 12);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_FALSE(tip.IsShownWithText());
    // With empty text the top-left is (x+1, y) and not the y-3 of a tip with text, and the
    // rectangle has no size.
    EXPECT_EQ(tip.WindowRect().topLeft(), QPoint(41, 60));
    EXPECT_TRUE(tip.WindowRect().isEmpty());
    // It follows the window like a shown tip.
    tip.MoveBy(5, -2);
    // MoveBy(5, -2) from (41, 60) gives (46, 58), even though the widget is not visible.
    EXPECT_EQ(tip.WindowRect().topLeft(), QPoint(46, 58));
    tip.hide();
    EXPECT_FALSE(tip.IsWindowVisible());

    // A text makes it appear; emptying the text of a shown tip makes it count as unseen.
    tip.SetWindowText(QStringLiteral("lo"));
    tip.ShowAt(40, 60, 16, 12);
    EXPECT_TRUE(tip.IsShownWithText());
    tip.SetWindowText(QString());
    // The tip is still shown as a window, but without text it no longer counts as shown with text.
    EXPECT_FALSE(tip.IsShownWithText());
    tip.ShowAt(40, 60, 16, 12);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_TRUE(tip.IsWindowVisible());
}

TEST(TipWnd, MovesWithItsWindow) {
    CTipWnd tip(nullptr);
    tip.Create();
    tip.SetWindowText(QStringLiteral("lo"));
    tip.ShowAt(100, 100, 14, 11);
    const QRect before = tip.WindowRect();
    tip.MoveBy(30, 20);
    // MoveBy shifts both the stored WindowRect and the widget geometry by the same offset.
    EXPECT_EQ(tip.WindowRect(), before.translated(30, 20));
    EXPECT_EQ(tip.geometry(), before.translated(30, 20));
    // Moved as a plain window, the tip's own rectangle follows too.
    tip.move(tip.pos() + QPoint(-10, 5));
    // (30, 20) from MoveBy plus (-10, 5) from the plain move gives (20, 25) in total.
    EXPECT_EQ(tip.WindowRect(), before.translated(20, 25));
    EXPECT_EQ(tip.geometry().size(), before.size());
}

TEST(TipWnd, PaintsYellowAreaWhiteBandArrowAndClippedText) {
    struct Case {
        bool arrow;
        int caretHeight;
        int baseline;
    };
    // The last case puts the baseline at the bottom of the yellow area: the descender of the g
    // must be cut off there, not drawn into the white band.
    const Case cases[] = {{true, 16, 12}, {false, 15, 11}, {true, 17, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "arrow " << c.arrow << " H " << c.caretHeight);
        CTipWnd tip(nullptr);
        tip.Create();
        tip.m_logFont.setPixelSize(14);
        tip.m_bHasArrow = c.arrow;
        tip.SetWindowText(QStringLiteral("Wg"));
        tip.ShowAt(50, 50, c.caretHeight, c.baseline);
        const QImage img = Grab(tip);
        // The image matches WindowRect in size, so the pixel coordinates below are in the tip's
        // own coordinates.
        ASSERT_EQ(img.size(), tip.WindowRect().size());
        const int w = img.width(), h = img.height();

        // White band above, below and to the right.
        for (int xx = 0; xx < w; ++xx)
            for (int yy : {0, 1, 2, h - 3, h - 2, h - 1})
                ASSERT_EQ(img.pixel(xx, yy), kWhite) << xx << "," << yy;
        for (int yy = 0; yy < h; ++yy)
            for (int xx : {w - 3, w - 2, w - 1})
                ASSERT_EQ(img.pixel(xx, yy), kWhite) << xx << "," << yy;

        // Yellow where no text and no glyph is: the top row of the text area's right end.
        const QRect text = tip.TextRect();
        // The text area is one or two columns wider than the measured text, so its right column
        // holds no glyph at the top or bottom row.
        EXPECT_EQ(img.pixel(text.right(), text.top()), kYellow);
        EXPECT_EQ(img.pixel(text.right(), text.bottom()), kYellow);

        // The text: dark pixels in the text area.
        int dark = 0;
        for (int yy = text.top(); yy <= text.bottom(); ++yy)
            for (int xx = text.left(); xx <= text.right(); ++xx)
                if (qGray(img.pixel(xx, yy)) < 100) ++dark;
        EXPECT_GT(dark, 0);

        if (c.arrow) {
            const QRect arrow = tip.ArrowRect();
            // The arrow glyph is drawn in the palette's ButtonText colour, so the test reads that
            // colour instead of fixing one.
            const QRgb glyph = tip.palette().color(QPalette::ButtonText).rgb();
            // The arrow width is odd, so width/2 lands on the exact middle column. The checks
            // require the row above the centre to reach ±2 but not -3, and the row below to hold
            // the centre but not -1.
            const QPoint centre(arrow.left() + arrow.width() / 2, arrow.top() + arrow.height() / 2);
            // The triangle points down: widest row above the centre, its tip below.
            EXPECT_EQ(img.pixel(centre), glyph);
            EXPECT_EQ(img.pixel(centre + QPoint(-2, -1)), glyph);
            EXPECT_EQ(img.pixel(centre + QPoint(2, -1)), glyph);
            EXPECT_EQ(img.pixel(centre + QPoint(0, 1)), glyph);
            EXPECT_EQ(img.pixel(centre + QPoint(-1, 1)), kYellow);
            EXPECT_EQ(img.pixel(centre + QPoint(-3, -1)), kYellow);
            // Not hot: no highlight in the square's corners.
            EXPECT_EQ(img.pixel(arrow.topLeft()), kYellow);
            EXPECT_EQ(img.pixel(arrow.bottomRight()), kYellow);
        }
    }
}

TEST(TipWnd, MouseOverArrowAndTextSetsHotStatesAndHighlights) {
    CTipWnd tip(nullptr);
    tip.Create();
    tip.m_bHasArrow = true;
    tip.SetWindowText(QStringLiteral("lo"));
    tip.ShowAt(80, 80, 15, 11);
    const QRect arrow = tip.ArrowRect();
    const QRect text = tip.TextRect();

    // The move is sent straight to the widget as an event, so it does not depend on the pointer
    // position on screen.
    auto move = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, tip.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&tip, &e);
    };
    struct Step {
        QPoint where;
        bool hotArrow, hotText;
    };
    const Step steps[] = {
        {arrow.center(), true, false},  {QPoint(1, 5), false, true},
        {QPoint(1, 1), false, false}, // the white band is neither
        {arrow.topLeft(), true, false}, {QPoint(arrow.left() - 1, arrow.top()), false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.where.x() << "," << s.where.y());
        move(s.where);
        EXPECT_EQ(tip.m_bHotArrow, s.hotArrow);
        EXPECT_EQ(tip.m_bHotText, s.hotText);
        // Tracking stays on while the pointer is anywhere over the tip, even over the band.
        EXPECT_TRUE(tip.m_bTracking);
        const QImage img = Grab(tip);
        // A hot part is shown by a non-yellow pixel: the arrow's top-left corner, or the text
        // area's bottom-right pixel.
        EXPECT_EQ(img.pixel(arrow.topLeft()) != kYellow, s.hotArrow);
        EXPECT_EQ(img.pixel(text.right(), text.bottom()) != kYellow, s.hotText);
    }

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tip, &leave);
    EXPECT_FALSE(tip.m_bHotArrow);
    EXPECT_FALSE(tip.m_bHotText);
    EXPECT_FALSE(tip.m_bTracking);

    // A new showing starts cold.
    move(arrow.center());
    ASSERT_TRUE(tip.m_bHotArrow);
    // ShowAt clears the hot flags even without a Leave, so a tip shown again never starts
    // highlighted.
    tip.ShowAt(80, 80, 15, 11);
    EXPECT_FALSE(tip.m_bHotArrow);
    EXPECT_FALSE(tip.m_bHotText);
}

TEST(TipWnd, ClicksOpenTheListAcceptTheProposalOrHideTheTip) {
    enum Where { OnArrow, OnText, OnBand, AtRightEnd };
    struct Case {
        const char* name;
        bool arrow;
        bool suppressed;
        Where where;
        Qt::MouseButton button;
        int listCalls, acceptCalls;
        bool visibleAfter;
    };
    // A left click on the arrow opens the list unless the arrow is suppressed, in which case
    // nothing happens. A left click anywhere else, band included, accepts the proposal and hides
    // the tip. A right click hides the tip without calling the owner.
    const Case cases[] = {
        {"arrow opens the list", true, false, OnArrow, Qt::LeftButton, 1, 0, true},
        {"suppressed arrow does nothing", true, true, OnArrow, Qt::LeftButton, 0, 0, true},
        {"text accepts", true, false, OnText, Qt::LeftButton, 0, 1, false},
        {"text accepts while suppressed", true, true, OnText, Qt::LeftButton, 0, 1, false},
        {"text accepts without arrow", false, false, OnText, Qt::LeftButton, 0, 1, false},
        {"band accepts", true, false, OnBand, Qt::LeftButton, 0, 1, false},
        {"right end without arrow accepts", false, false, AtRightEnd, Qt::LeftButton, 0, 1, false},
        {"right click on text hides", true, false, OnText, Qt::RightButton, 0, 0, false},
        {"right click on arrow hides", true, false, OnArrow, Qt::RightButton, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOwner owner;
        CTipWnd tip(&owner);
        tip.Create();
        tip.m_bHasArrow = c.arrow;
        tip.m_bArrowSuppressed = c.suppressed;
        tip.SetWindowText(QStringLiteral("lo"));
        tip.ShowAt(120, 120, 15, 11);
        ASSERT_TRUE(tip.isVisible());
        QPoint p;
        switch (c.where) {
        case OnArrow:
            p = tip.ArrowRect().center();
            break;
        case OnText:
            p = tip.TextRect().center();
            break;
        case OnBand:
            p = QPoint(2, 1);
            break;
        case AtRightEnd:
            p = QPoint(tip.InnerRect().right(), tip.InnerRect().center().y());
            break;
        }
        // Sent through the tip's window handle, with p in the tip's own coordinates.
        QTest::mouseClick(tip.windowHandle(), c.button, Qt::NoModifier, p);
        EXPECT_EQ(owner.nListCalls, c.listCalls);
        EXPECT_EQ(owner.nAcceptCalls, c.acceptCalls);
        EXPECT_EQ(tip.isVisible(), c.visibleAfter);
    }
}

// PostRearmArrow queues OnRearmArrow as a meta-call, so the suppression remains until the posted
// MetaCall events are delivered. Since it can also be invoked by name, OnRearmArrow is reachable
// through the meta-object system.
TEST(TipWnd, PostedRearmClearsTheSuppressionOnceTheQueueRuns) {
    FakeOwner owner;
    CTipWnd tip(&owner);
    tip.Create();
    tip.m_bHasArrow = true;
    tip.SetWindowText(QStringLiteral("lo"));
    tip.ShowAt(120, 120, 15, 11);
    const QPoint arrow = tip.ArrowRect().center();

    tip.m_bArrowSuppressed = true;
    tip.PostRearmArrow();
    EXPECT_TRUE(tip.m_bArrowSuppressed);
    QCoreApplication::sendPostedEvents(&tip, QEvent::MetaCall);
    EXPECT_FALSE(tip.m_bArrowSuppressed);
    QTest::mouseClick(tip.windowHandle(), Qt::LeftButton, Qt::NoModifier, arrow);
    EXPECT_EQ(owner.nListCalls, 1);

    // Posted by name, as a caller that knows the tip only as a window does.
    tip.m_bArrowSuppressed = true;
    EXPECT_TRUE(QMetaObject::invokeMethod(&tip, "OnRearmArrow", Qt::QueuedConnection));
    EXPECT_TRUE(tip.m_bArrowSuppressed);
    QCoreApplication::sendPostedEvents(&tip, QEvent::MetaCall);
    EXPECT_FALSE(tip.m_bArrowSuppressed);
    // A direct call returns 0 and leaves the cleared flag as it is.
    EXPECT_EQ(tip.OnRearmArrow(), 0);
}

TEST(TipWnd, ShowingAndClickingTheTipLeavesTheFocusInTheEditor) {
    // Runs once with a single-line editor and once with a multi-line one, since they take focus
    // and key input through different widgets.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "QLineEdit" : "QTextEdit");
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        QWidget* editor = kind == 0 ? static_cast<QWidget*>(new QLineEdit) : new QTextEdit;
        layout->addWidget(editor);
        host.setGeometry(100, 100, 300, 200);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        editor->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), editor);

        FakeOwner owner;
        CTipWnd tip(&owner);
        tip.Create();
        tip.m_bHasArrow = true;
        tip.SetWindowText(QStringLiteral("lo"));
        tip.ShowAt(150, 150, 15, 11);
        // Lets the window system act on the new tip window before the focus is checked, so that an
        // activation would show up here.
        QCoreApplication::processEvents();
        EXPECT_TRUE(tip.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(QApplication::activeWindow(), &host);
        EXPECT_EQ(QGuiApplication::focusWindow(), host.windowHandle());

        // Pointer over the tip, a click on the arrow: the focus stays.
        QTest::mouseMove(tip.windowHandle(), tip.ArrowRect().center());
        QTest::mouseClick(tip.windowHandle(), Qt::LeftButton, Qt::NoModifier, tip.ArrowRect().center());
        EXPECT_EQ(owner.nListCalls, 1);
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(QGuiApplication::focusWindow(), host.windowHandle());

        // Keys typed now reach the editor.
        QTest::keyClick(host.windowHandle(), Qt::Key_A);
        const QString typed = kind == 0 ? static_cast<QLineEdit*>(editor)->text()
                                        : static_cast<QTextEdit*>(editor)->toPlainText();
        EXPECT_EQ(typed, QStringLiteral("a"));

        // A click on the text accepts; the focus stays too.
        QTest::mouseClick(tip.windowHandle(), Qt::LeftButton, Qt::NoModifier, tip.TextRect().center());
        EXPECT_EQ(owner.nAcceptCalls, 1);
        EXPECT_FALSE(tip.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), editor);
    }
}

// The arrow opens the list while the tip waits for it; a click on the arrow that closes the list
// must not open it again at once. Some platforms hand the closing press on to the window under
// the pointer; the second click stands for that press, which comes before the posted rearm.
TEST(TipWnd, ClickOnTheArrowThatClosesTheListDoesNotReopenIt) {
    QWidget host;
    host.setGeometry(100, 100, 300, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    FakeOwner owner;
    CTipWnd tip(&owner);
    tip.Create();
    tip.m_bHasArrow = true;
    tip.SetWindowText(QStringLiteral("lo"));
    tip.ShowAt(150, 150, 15, 11);
    const QPoint arrow = tip.ArrowRect().center();

    int result = 0;
    bool listWasOpen = false, listClosedByClick = false;
    owner.onShowList = [&] {
        if (owner.nListCalls > 1) return; // reopened: the failure shows in the count
        CXTPControlPopupListBox list(&host);
        list.AddString(QStringLiteral("Hallo"));
        list.AddString(QStringLiteral("Halle"));
        // The arrow is suppressed before tracking, so clicks delivered while the list is open
        // cannot call ShowCompletionList again.
        tip.m_bArrowSuppressed = true;
        // The zero timer runs inside TrackPopup's loop. It records that the list is open, clicks
        // the arrow to close the list, and then clicks again, standing for the closing press that
        // some platforms pass on to the tip.
        QTimer::singleShot(0, &list, [&] {
            listWasOpen = list.isVisible();
            QTest::mouseClick(tip.windowHandle(), Qt::LeftButton, Qt::NoModifier, arrow);
            listClosedByClick = !list.isVisible();
            QTest::mouseClick(tip.windowHandle(), Qt::LeftButton, Qt::NoModifier, arrow);
        });
        // A broken list must fail the test, not hang it.
        QTimer::singleShot(60000, &list, [&] { list.hide(); });
        const QRect tipRect = tip.geometry();
        // The list is placed just below the tip, and the tip's rectangle is passed as well. The
        // test expects -1 after a close by click with no item chosen.
        result = list.TrackPopup(QPoint(tipRect.left(), tipRect.bottom() + 1), &tipRect);
        // The rearm is posted only after TrackPopup returns, so the suppression still holds when
        // the passed-on press arrives.
        tip.PostRearmArrow();
    };
    QTest::mouseClick(tip.windowHandle(), Qt::LeftButton, Qt::NoModifier, arrow);
    EXPECT_TRUE(listWasOpen);
    EXPECT_TRUE(listClosedByClick);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(owner.nListCalls, 1);
    EXPECT_EQ(owner.nAcceptCalls, 0);
    EXPECT_TRUE(tip.isVisible());

    // Once the queue has run, the arrow opens the list again.
    QCoreApplication::sendPostedEvents(&tip, QEvent::MetaCall);
    EXPECT_FALSE(tip.m_bArrowSuppressed);
    owner.onShowList = nullptr;
    QTest::mouseClick(tip.windowHandle(), Qt::LeftButton, Qt::NoModifier, arrow);
    EXPECT_EQ(owner.nListCalls, 2);
}

} // namespace
