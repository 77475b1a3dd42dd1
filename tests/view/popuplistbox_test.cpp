/*
 * Tests the popup word list: a `Qt::Popup` window holding a list box, which `TrackPopup` shows at
 * a screen point and which returns the chosen row or -1. `TrackPopup` goes through a replaceable
 * `PopupListRunner`. Most tests use the default runner and act on the real popup from a zero-delay
 * timer that fires inside its loop, sending keys and mouse events to its window handle.
 * `PlacePopup` is checked as a pure function of size, point, excluded area and screen. The runner
 * and the show notifier are process-wide, so the tests that change them restore them with
 * `RestoreGlobals`.
 */
#include "popuplistbox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs the real popup through the default runner; `during` runs from inside the popup's loop
// once it shows. A list that never closes is closed by a late timer, so that a broken list
// fails the test instead of hanging it.
int RunWhileShown(CXTPControlPopupListBox& list, const QPoint& pt, const QRect* pExclude,
                  const std::function<void()>& during) {
    // `ran` shows that the callback really ran inside `TrackPopup`'s loop and was not skipped.
    bool ran = false;
    QTimer::singleShot(0, &list, [&] {
        EXPECT_TRUE(list.isVisible());
        during();
        ran = true;
    });
    // Both timers take the list as context, so Qt drops them when the list is destroyed at the end
    // of the case.
    QTimer::singleShot(60000, &list, [&] { list.hide(); });
    const int result = list.TrackPopup(pt, pExclude);
    EXPECT_TRUE(ran);
    return result;
}

// Rows are laid out after the popup shows; wait until the list has its final size.
void WaitForLayout(CXTPControlPopupListBox& list, int nRowsShown) {
    QListWidget* box = list.GetListBox();
    // `qWaitFor` polls until the viewport is exactly the given number of rows tall, or until its
    // timeout, which fails the expectation.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return box->viewport()->height() == nRowsShown * list.GetItemHeight(); }));
    QCoreApplication::processEvents();
}

void Fill(CXTPControlPopupListBox& list, int n) {
    for (int i = 0; i < n; ++i) {
        const int before = list.GetCount();
        // `AddString` returns the new row's index, which is the count before the call; the rows
        // read "Wort 0", "Wort 1" and so on.
        EXPECT_EQ(list.AddString(QStringLiteral("Wort %1").arg(i)), before);
    }
}

QPoint RowCentreInWindow(CXTPControlPopupListBox& list, int row) {
    QListWidget* box = list.GetListBox();
    const QRect r = box->visualItemRect(box->item(row));
    // `visualItemRect` is in viewport coordinates. Mapping to the top-level popup gives window
    // coordinates, which is what QTest mouse events on `windowHandle()` take.
    return box->viewport()->mapTo(&list, r.center());
}

class RestoreGlobals {
public:
    // Passing null puts back the default runner, as the scripted-runner test checks, and an empty
    // function removes the notifier. Later tests then start from the defaults even when an
    // expectation fails.
    ~RestoreGlobals() {
        SetPopupListRunner(nullptr);
        CXTPControlPopupListBox::SetShowNotifier({});
    }
};

TEST(PopupListBox, RowsKeepTheirOrder) {
    CXTPControlPopupListBox list;
    const QStringList words{QStringLiteral("Zebra"), QStringLiteral("Apfel"), QStringLiteral("Mitte")};
    for (const QString& w : words)
        list.AddString(w);
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetText(i), words[i]);
    // A row past the end gives empty text, not a failure.
    EXPECT_TRUE(list.GetText(3).isEmpty());
    EXPECT_EQ(list.windowType(), Qt::Popup);
}

TEST(PopupListBox, HeightShowsUpToTwentyRowsAndScrollsBeyond) {
    struct Case {
        int count, shown;
        bool scrolls;
    };
    // Each case is rows added, rows tall, and whether a scroll bar shows. An empty list is still
    // one row tall.
    const Case cases[] = {{0, 1, false},   {1, 1, false},  {3, 3, false},
                          {20, 20, false}, {21, 20, true}, {25, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " rows");
        CXTPControlPopupListBox list;
        Fill(list, c.count);
        list.SetWidth(120);
        const int result = RunWhileShown(list, QPoint(50, 40), nullptr, [&] {
            WaitForLayout(list, c.shown);
            const int ih = list.GetItemHeight();
            // A 2-pixel frame on each side: with rows 18 pixels high, 25 rows give 20 × 18 + 4 =
            // 364.
            EXPECT_EQ(list.height(), ih * c.shown + 4);
            QListWidget* box = list.GetListBox();
            EXPECT_EQ(box->geometry(), QRect(2, 2, list.width() - 4, ih * c.shown));
            EXPECT_EQ(box->verticalScrollBar()->isVisible(), c.scrolls);
            // Every row up to the last shown one lies wholly in the list; the next does not.
            if (c.count > 0) {
                const QRect last = box->visualItemRect(box->item(c.shown - 1));
                EXPECT_EQ(last.height(), ih);
                EXPECT_TRUE(box->viewport()->rect().contains(last));
            }
            if (c.count > c.shown) {
                EXPECT_FALSE(box->viewport()->rect().intersects(box->visualItemRect(box->item(c.shown))));
            }
            // Escape closes the popup, so `TrackPopup` returns -1.
            QTest::keyClick(list.windowHandle(), Qt::Key_Escape);
        });
        EXPECT_EQ(result, -1);
    }
}

TEST(PopupListBox, WidthIsTheMinimumOrTheWidestTextPlusTen) {
    const QString longText = QStringLiteral("Donaudampfschifffahrtsgesellschaft");
    const QFontMetrics fm(QApplication::font("QMenu"));
    struct Case {
        int minWidth;
        QStringList texts;
        int expected;
    };
    // Each case is the minimum width, the rows and the expected width; -1 means a range around the
    // long word is checked instead. The long word is tried first and last, so that the widest row
    // counts, not the first or the last.
    const Case cases[] = {
        {120, {QStringLiteral("ab"), QStringLiteral("cd")}, 120},
        {20, {QStringLiteral("ab"), longText}, -1},
        {20, {longText, QStringLiteral("ab")}, -1},
        {1000, {longText}, 1000}, // wider than the screen: the width is kept, only the place moves
        {30, {}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minWidth << " " << c.texts.join(',').toStdString());
        CXTPControlPopupListBox list;
        for (const QString& t : c.texts)
            list.AddString(t);
        list.SetWidth(c.minWidth);
        EXPECT_EQ(list.GetWidth(), c.minWidth);
        // `PrepareDisplay` sizes and places the popup without showing it, as the check below
        // confirms.
        list.PrepareDisplay(QPoint(10, 10), nullptr);
        if (c.expected < 0) {
            // The widest word fits with 10 pixels to spare beside the frame and the item margins,
            // so it is never elided.
            const int text = fm.horizontalAdvance(longText) + 10;
            EXPECT_GE(list.width(), text + 8);
            EXPECT_LE(list.width(), text + 40);
        } else {
            EXPECT_EQ(list.width(), c.expected);
        }
        EXPECT_FALSE(list.isVisible());
    }
}

TEST(PopupListBox, DisplayUsesTheMenuFontSelectsTheFirstRowAndNotifiesFirst) {
    RestoreGlobals restore;
    CXTPControlPopupListBox list;
    Fill(list, 4);
    std::vector<std::string> events;
    // The notifier gets the popup while it is still hidden; `events` records that it runs before
    // `aboutToShow` and before the popup's loop.
    CXTPControlPopupListBox::SetShowNotifier([&](CXTPControlPopupListBox* p) {
        EXPECT_EQ(p, &list);
        EXPECT_FALSE(p->isVisible());
        events.push_back("notify");
    });
    QObject::connect(&list, &CXTPControlPopupListBox::aboutToShow, [&] { events.push_back("aboutToShow"); });
    // A row chosen before display is reset to the first row when the popup opens.
    list.GetListBox()->setCurrentRow(3);
    const int result = RunWhileShown(list, QPoint(60, 60), nullptr, [&] {
        events.push_back("shown");
        EXPECT_EQ(list.font(), QApplication::font("QMenu"));
        EXPECT_EQ(list.GetListBox()->font(), QApplication::font("QMenu"));
        EXPECT_EQ(list.GetListBox()->currentRow(), 0);
        // While the popup is open there is no result yet.
        EXPECT_EQ(list.GetResult(), -1);
        // The list has the keyboard.
        EXPECT_EQ(QApplication::focusWidget(), list.GetListBox());
        QTest::keyClick(list.windowHandle(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(events, (std::vector<std::string>{"notify", "aboutToShow", "shown"}));
}

TEST(PopupListBox, KeysChooseCancelOrMoveTheSelection) {
    struct Case {
        const char* name;
        int rows;
        std::vector<Qt::Key> keys; // all but the last leave the popup open
        int expected;
    };
    // Each case is a name, a row count, the keys pressed in order, and the expected result. Up on
    // the first row closes with -1. On an empty list Up does nothing, so Escape is still needed to
    // close it.
    const Case cases[] = {
        {"Enter takes the first row", 3, {Qt::Key_Return}, 0},
        {"keypad Enter", 3, {Qt::Key_Down, Qt::Key_Enter}, 1},
        {"Down then Enter", 3, {Qt::Key_Down, Qt::Key_Return}, 1},
        {"Esc cancels", 3, {Qt::Key_Down, Qt::Key_Escape}, -1},
        {"Up on the first row cancels", 3, {Qt::Key_Up}, -1},
        {"Up on another row moves up", 3, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, 1},
        {"Down on the last row stays", 3, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 2},
        {"End goes to the last row", 25, {Qt::Key_End, Qt::Key_Return}, 24},
        {"Home goes back", 25, {Qt::Key_End, Qt::Key_Home, Qt::Key_Return}, 0},
        {"Enter on an empty list", 0, {Qt::Key_Return}, -1},
        {"Up on an empty list stays", 0, {Qt::Key_Up, Qt::Key_Escape}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPControlPopupListBox list;
        Fill(list, c.rows);
        const int result = RunWhileShown(list, QPoint(50, 50), nullptr, [&] {
            for (std::size_t i = 0; i < c.keys.size(); ++i) {
                EXPECT_TRUE(list.isVisible()) << "before key " << i;
                QTest::keyClick(list.windowHandle(), c.keys[i]);
            }
            EXPECT_FALSE(list.isVisible());
        });
        EXPECT_EQ(result, c.expected);
    }
}

TEST(PopupListBox, PageKeysAndLettersGoToTheList) {
    CXTPControlPopupListBox list;
    // Four named rows, then 20 "Wort" rows, 24 in all. K moves to "Kirsche" at row 3 by the list
    // box's own letter search.
    for (const char* w : {"Apfel", "Birne", "Banane", "Kirsche"})
        list.AddString(QString::fromLatin1(w));
    Fill(list, 20);
    int afterLetter = -1, afterPage = -1;
    const int result = RunWhileShown(list, QPoint(50, 50), nullptr, [&] {
        WaitForLayout(list, 20);
        QTest::keyClick(list.windowHandle(), Qt::Key_K);
        afterLetter = list.GetListBox()->currentRow();
        // Page Down is passed to the list, which moves the selection without closing the popup.
        QTest::keyClick(list.windowHandle(), Qt::Key_PageDown);
        afterPage = list.GetListBox()->currentRow();
        EXPECT_TRUE(list.isVisible());
        QTest::keyClick(list.windowHandle(), Qt::Key_Return);
    });
    EXPECT_EQ(afterLetter, 3);
    EXPECT_GT(afterPage, 3);
    EXPECT_EQ(result, afterPage);
}

TEST(PopupListBox, PointerSelectsAndReleaseChooses) {
    struct Case {
        const char* name;
        std::vector<int> hoverRows;
        bool releaseOnFrame;
        int expected;
    };
    // Each case is a name, the rows hovered in order, whether the button is released on the frame,
    // and the expected result. Hovering moves the selection, so a release on the bottom frame
    // line, outside any row, takes the row hovered last.
    const Case cases[] = {
        {"release on the hovered row", {3, 1}, false, 1},
        {"release on the frame takes the row selected last", {4, 2}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXTPControlPopupListBox list;
        Fill(list, 5);
        const int result = RunWhileShown(list, QPoint(50, 50), nullptr, [&] {
            WaitForLayout(list, 5);
            for (int row : c.hoverRows) {
                QTest::mouseMove(list.windowHandle(), RowCentreInWindow(list, row));
                EXPECT_EQ(list.GetListBox()->currentRow(), row);
                EXPECT_TRUE(list.isVisible());
            }
            const QPoint at = c.releaseOnFrame ? QPoint(list.width() / 2, list.height() - 1)
                                               : RowCentreInWindow(list, c.hoverRows.back());
            // The press alone leaves the popup open; only the release chooses.
            QTest::mousePress(list.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            EXPECT_TRUE(list.isVisible());
            QTest::mouseRelease(list.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        });
        EXPECT_EQ(result, c.expected);
    }
}

TEST(PopupListBox, ClickOutsideCancels) {
    CXTPControlPopupListBox list;
    Fill(list, 5);
    const int result = RunWhileShown(list, QPoint(200, 200), nullptr, [&] {
        QTest::mouseMove(list.windowHandle(), RowCentreInWindow(list, 2));
        // The click lands above and left of the popup's window; the row hovered before it is not
        // taken.
        QTest::mouseClick(list.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30));
    });
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(list.isVisible());
}

// The click that opens the list from the tip ends with a release outside the list; that release
// is no choice.
TEST(PopupListBox, ReleaseOutsideWithoutAPressLeavesItOpen) {
    CXTPControlPopupListBox list;
    Fill(list, 5);
    bool openAfterRelease = false;
    const int result = RunWhileShown(list, QPoint(200, 200), nullptr, [&] {
        // Nothing was pressed inside the list, so this release doesn't close it. Down from the
        // first row then chooses row 1.
        QTest::mouseRelease(list.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, -8));
        openAfterRelease = list.isVisible();
        QTest::keyClick(list.windowHandle(), Qt::Key_Down);
        QTest::keyClick(list.windowHandle(), Qt::Key_Return);
    });
    EXPECT_TRUE(openAfterRelease);
    EXPECT_EQ(result, 1);
}

TEST(PopupListBox, FrameIsABorderAndAnInnerLineOfTheListBackground) {
    CXTPControlPopupListBox list;
    Fill(list, 3);
    QImage img;
    RunWhileShown(list, QPoint(50, 50), nullptr, [&] {
        WaitForLayout(list, 3);
        // The image is taken after layout, so it shows the final size and frame.
        img = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTest::keyClick(list.windowHandle(), Qt::Key_Escape);
    });
    ASSERT_EQ(img.size(), list.size());
    const QRgb border = list.palette().color(QPalette::Dark).rgb();
    const QRgb inner = list.palette().color(QPalette::Base).rgb();
    // The two colours must differ, or the pixel checks below could not tell frame from inner line.
    ASSERT_NE(border, inner);
    const int w = img.width(), h = img.height();
    // The outermost pixels, corners and edge midpoints, are the `Dark` palette colour; one pixel
    // in, the `Base` colour.
    for (const QPoint& p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1),
                            QPoint(w / 2, 0), QPoint(0, h / 2)})
        EXPECT_EQ(img.pixel(p), border) << p.x() << "," << p.y();
    for (const QPoint& p : {QPoint(1, 1), QPoint(w - 2, h - 2), QPoint(w / 2, 1), QPoint(1, h / 2)})
        EXPECT_EQ(img.pixel(p), inner) << p.x() << "," << p.y();
}

TEST(PopupListBox, PlacementStaysOnTheScreenAndOutOfTheExcludedArea) {
    const QRect screen(0, 0, 800, 600);
    const QSize size(100, 200);
    struct Case {
        const char* name;
        QPoint pt;
        bool exclude;
        QRect excl;
        QRect expected;
    };
    // Each case is a name, the point, whether an excluded area is given, that area, and the
    // expected rectangle, on an 800×600 screen. A point inside the excluded area at y 85 still
    // places the top one below the area, at 100. At y 500 there is no room for 200 pixels below,
    // so the popup ends at the point (300) or at the area's top (480 − 200 = 280). At x 750 it is
    // pulled in to 800 − 100 = 700.
    const Case cases[] = {
        {"below the point", {100, 100}, false, {}, {100, 100, 100, 200}},
        {"below the caret line", {100, 100}, true, {100, 80, 50, 20}, {100, 100, 100, 200}},
        {"point inside the excluded area", {100, 85}, true, {100, 80, 50, 20}, {100, 100, 100, 200}},
        {"above the point without room below", {100, 500}, false, {}, {100, 300, 100, 200}},
        {"above the caret line without room below",
         {100, 500},
         true,
         {100, 480, 50, 20},
         {100, 280, 100, 200}},
        {"pulled in from the right edge", {750, 100}, false, {}, {700, 100, 100, 200}},
        {"pulled in from the left edge", {-20, 100}, false, {}, {0, 100, 100, 200}},
        {"exactly fits below", {0, 400}, false, {}, {0, 400, 100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CXTPControlPopupListBox::PlacePopup(size, c.pt, c.exclude ? &c.excl : nullptr, screen),
                  c.expected);
    }
    // Room on neither side: the larger side, on the screen.
    const QSize tall(100, 400);
    const QRect belowCaret(0, 280, 50, 20);
    EXPECT_EQ(CXTPControlPopupListBox::PlacePopup(tall, QPoint(0, 300), &belowCaret, screen),
              QRect(0, 200, 100, 400));
    const QRect lowCaret(0, 380, 50, 20);
    EXPECT_EQ(CXTPControlPopupListBox::PlacePopup(tall, QPoint(0, 400), &lowCaret, screen),
              QRect(0, 0, 100, 400));
}

TEST(PopupListBox, ShownPopupOpensAboveTheCaretLineAtTheScreenBottom) {
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    CXTPControlPopupListBox list;
    Fill(list, 5);
    list.SetWidth(80);
    // The caret line ends a few pixels above the available bottom, so five rows cannot fit below
    // it.
    const QRect caretLine(avail.left() + 100, avail.bottom() - 25, 60, 20);
    const QPoint pt(caretLine.left(), caretLine.bottom() + 1);
    QRect shown;
    RunWhileShown(list, pt, &caretLine, [&] {
        shown = list.geometry();
        QTest::keyClick(list.windowHandle(), Qt::Key_Escape);
    });
    // On screen the popup ends right above the caret line and starts at its left edge.
    EXPECT_EQ(shown.bottom(), caretLine.top() - 1);
    EXPECT_EQ(shown.left(), caretLine.left());
    EXPECT_FALSE(shown.intersects(caretLine));
}

TEST(PopupListBox, ScriptedRunnerAnswersWithoutShowing) {
    RestoreGlobals restore;
    // The runner records what `TrackPopup` passes it and answers `answer` without showing
    // anything. `list->GetCount()` shows it gets the list itself.
    struct Scripted : PopupListRunner {
        QPoint pt;
        QRect excl;
        bool hadExclude = false;
        int answer = 2;
        int run(CXTPControlPopupListBox* list, const QPoint& screenPoint, const QRect* pExclude) override {
            EXPECT_EQ(list->GetCount(), 3);
            pt = screenPoint;
            hadExclude = pExclude != nullptr;
            if (pExclude) excl = *pExclude;
            return answer;
        }
    } scripted;
    // The default runner is kept to check that null restores it.
    PopupListRunner& fallback = GetPopupListRunner();
    SetPopupListRunner(&scripted);
    EXPECT_EQ(&GetPopupListRunner(), &scripted);

    CXTPControlPopupListBox list;
    Fill(list, 3);
    const QRect excl(10, 10, 40, 12);
    EXPECT_EQ(list.TrackPopup(QPoint(10, 22), &excl), 2);
    EXPECT_EQ(scripted.pt, QPoint(10, 22));
    EXPECT_TRUE(scripted.hadExclude);
    EXPECT_EQ(scripted.excl, excl);
    EXPECT_FALSE(list.isVisible());
    scripted.answer = -1;
    EXPECT_EQ(list.TrackPopup(QPoint(1, 2), nullptr), -1);
    // A null excluded area reaches the runner as null.
    EXPECT_FALSE(scripted.hadExclude);

    SetPopupListRunner(nullptr);
    EXPECT_EQ(&GetPopupListRunner(), &fallback);
}

} // namespace
