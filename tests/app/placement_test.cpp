/*
 * Checks that stored window placements are vetted before use, first by calling
 * CheckWindowPlacement directly on a list of screen rectangles, then by writing a placement string
 * to the profile, starting the program and inspecting its main frame. Placement and NormalRect
 * convert between WINDOWPLACEMENT's right- and bottom-exclusive edges and QRect, so expected and
 * actual values compare as rectangles. In the start-up test a ShowWatcher is installed on the
 * application before each start and removed after it, and the app is reset at the end of each case
 * so the next one reads the profile afresh.
 */
#include "appfixture.h"
#include "mainframe.h"
#include "profile.h"
#include "profilesettings.h"
#include "tavrinapp.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Sets only showCmd and the four normal-rectangle edges, the fields CheckWindowPlacement's results
// are compared on.
WINDOWPLACEMENT Placement(std::uint32_t showCmd, int left, int top, int right, int bottom) {
    WINDOWPLACEMENT wp;
    wp.showCmd = showCmd;
    wp.rcNormalLeft = left;
    wp.rcNormalTop = top;
    wp.rcNormalRight = right;
    wp.rcNormalBottom = bottom;
    return wp;
}

// Right and bottom are exclusive edges while QRect's second corner is inclusive, hence the minus
// one: Placement(1, 50, 60, 950, 760) gives QRect(50, 60, 900, 700).
QRect NormalRect(const WINDOWPLACEMENT& wp) {
    return QRect(QPoint(wp.rcNormalLeft, wp.rcNormalTop),
                 QPoint(wp.rcNormalRight - 1, wp.rcNormalBottom - 1));
}

// Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int, so negating it
// would not yield an int constant.
constexpr int kMin = -2147483647 - 1;
constexpr int kMax = 2147483647;

TEST(PlacementCheck, RectanglesAndShowCommandsOnTwoScreens) {
    // Two screens side by side; the right one is smaller and lower.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 200, 1280, 984)};
    // The fallback every refused placement turns into; its normal rectangle is what defRect holds.
    const WINDOWPLACEMENT def = DefaultWindowPlacement(1920, 1080);
    const QRect defRect = NormalRect(def);
    // Per case the stored placement, then the show command and rectangle expected back: show
    // commands 0 and 99 become 1, while 2 and 3 stay; inverted, overflowing or off-screen
    // rectangles become the default; oversized ones at the origin shrink to the first screen. The
    // second-screen case runs 3000..4400, 1400 wide, so it is cut to that screen's 1280 width and
    // moved left to x = 1920, while its top 300 and height 600 already fit.
    const struct {
        const char* name;
        WINDOWPLACEMENT stored;
        std::uint32_t showCmd;
        QRect rect;
    } cases[] = {
        {"kept on the first screen", Placement(1, 50, 60, 950, 760), 1, QRect(50, 60, 900, 700)},
        {"kept across both screens", Placement(3, 1500, 300, 2400, 900), 3, QRect(1500, 300, 900, 600)},
        {"kept when a little is off", Placement(1, -100, -20, 700, 500), 1, QRect(-100, -20, 800, 520)},
        {"all corners at the minimum", Placement(3, kMin, kMin, kMin, kMin), 3, defRect},
        {"wider than an int", Placement(1, kMin, kMin, kMax, kMax), 1, defRect},
        {"negative size", Placement(1, 500, 400, 100, 100), 1, defRect},
        {"negative height only", Placement(1, 100, 400, 900, 399), 1, defRect},
        {"on a screen that is gone", Placement(1, 50000, 50000, 50800, 50600), 1, defRect},
        {"from the origin to the maximum", Placement(1, 0, 0, kMax, kMax), 1, QRect(0, 0, 1920, 1040)},
        {"Qt's widget size limit", Placement(1, 100, 100, 16777215, 16777215), 1, QRect(0, 0, 1920, 1040)},
        {"far too big", Placement(1, 0, 0, 100000, 100000), 1, QRect(0, 0, 1920, 1040)},
        // Mostly right of the second screen: moved onto it and no larger than it.
        {"fitted to the second screen", Placement(1, 3000, 300, 4400, 900), 1, QRect(1920, 300, 1280, 600)},
        {"show command out of range", Placement(99, 50, 60, 950, 760), 1, QRect(50, 60, 900, 700)},
        {"hidden", Placement(0, 50, 60, 950, 760), 1, QRect(50, 60, 900, 700)},
        {"minimised stays", Placement(2, 50, 60, 950, 760), 2, QRect(50, 60, 900, 700)},
    };
    // The case name is streamed into each expectation so a failure says which row broke.
    for (const auto& c : cases) {
        const WINDOWPLACEMENT out = CheckWindowPlacement(c.stored, def, screens);
        EXPECT_EQ(out.showCmd, c.showCmd) << c.name;
        EXPECT_EQ(NormalRect(out), c.rect) << c.name;
    }
    // With no screen to judge by, nothing stored is trusted.
    EXPECT_EQ(NormalRect(CheckWindowPlacement(Placement(1, 50, 60, 950, 760), def, {})), defRect);
}

// Watches the main frame at the moment it is shown, before anything is painted: a frame of
// absurd size is recorded and made small, so a failing check cannot take the test down.
class ShowWatcher : public QObject {
public:
    // Acts only on the first Show of a CMainFrame and always returns false, so the event still
    // reaches the frame.
    bool eventFilter(QObject* obj, QEvent* event) override {
        auto* frame = qobject_cast<CMainFrame*>(obj);
        if (frame && event->type() == QEvent::Show && !shown) {
            shown = true;
            sizeAtShow = frame->size();
            if (sizeAtShow.width() > 20000 || sizeAtShow.height() > 20000) frame->resize(640, 480);
        }
        return false;
    }
    bool shown = false;
    QSize sizeAtShow;
};

// start() builds a fresh CTavrinApp into the fixture's app, runs InitInstance with -nologo and
// pumps events five times so the deferred show has happened; it returns nullptr if start-up fails
// or the main window is not a CMainFrame.
class PlacementStartTest : public ProgramFolderTest {
protected:
    CMainFrame* start() {
        app = std::make_unique<CTavrinApp>();
        if (!app->InitInstance({"tavrin-desk", "-nologo"})) return nullptr;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return qobject_cast<CMainFrame*>(app->m_pMainWnd.data());
    }
};

TEST_F(PlacementStartTest, StoredPlacementsComeUpWithASaneWindow) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect avail = screen->availableGeometry();
    const QRect defRect = NormalRect(DefaultWindowPlacement());
    // Half the available area, offset by 20 and 30 from its corner, so it lies wholly on the
    // screen and should survive unchanged.
    const QRect kept(avail.left() + 20, avail.top() + 30, avail.width() / 2, avail.height() / 2);
    // Ten comma-separated fields: flags, showCmd, four zeros, then left, top, right and bottom,
    // with right and bottom exclusive (left plus width).
    const std::string keptText =
        "0,1,0,0,0,0," + std::to_string(kept.left()) + "," + std::to_string(kept.top()) + "," +
        std::to_string(kept.left() + kept.width()) + "," + std::to_string(kept.top() + kept.height());
    // keptText begins "0,1", so substr(3) keeps everything from the comma after showCmd; here
    // showCmd becomes 0, and on the next line a value above the signed 32-bit range.
    const std::string keptHidden = "0,0" + keptText.substr(3);
    const std::string keptOutOfRange = "0,4000000000" + keptText.substr(3);
    // exact is false only where the rectangle is fitted to the whole available area, where only
    // the size is compared.
    const struct {
        std::string stored;
        bool maximized;
        QRect normal;
        bool exact;
    } cases[] = {
        {"2,3,0,0,0,0,-2147483648,-2147483648,-2147483648,-2147483648", true, defRect, true},
        {"0,1,0,0,0,0,0,0,2147483647,2147483647", false, avail, false},
        {"0,1,0,0,0,0,100,100,16777215,16777215", false, avail, false},
        {"0,1,0,0,0,0,0,0,100000,100000", false, avail, false},
        {"0,1,0,0,0,0,-2147483648,-2147483648,2147483647,2147483647", false, defRect, true},
        {"0,1,0,0,0,0,600,500,100,100", false, defRect, true},
        {"0,1,0,0,0,0,50000,50000,50800,50600", false, defRect, true},
        {keptText, false, kept, true},
        {keptHidden, false, kept, true},
        {keptOutOfRange, false, kept, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written before start() so InitInstance reads this case's string.
        Profile::writeString("Settings", "MainWindowPlacement", QString::fromStdString(c.stored));
        ShowWatcher watcher;
        // Installed before start() to see the very first Show, and removed before the watcher
        // leaves scope at the end of the iteration.
        qApp->installEventFilter(&watcher);
        CMainFrame* frame = start();
        qApp->removeEventFilter(&watcher);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(watcher.shown);
        EXPECT_TRUE(watcher.sizeAtShow.width() <= avail.width() &&
                    watcher.sizeAtShow.height() <= avail.height())
            << watcher.sizeAtShow.width() << "x" << watcher.sizeAtShow.height();
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->isMaximized(), c.maximized);
        // A window fitted to the whole screen is nudged by its own frame, so its place may differ
        // by the frame's width; its size may not.
        EXPECT_EQ(frame->normalGeometry().size(), c.normal.size());
        if (c.exact) {
            EXPECT_EQ(frame->normalGeometry(), c.normal);
        }
        // The margins between frame and client geometry are the window decoration; the client area
        // may overhang the available area by at most these margins.
        const QRect outer = frame->frameGeometry(), inner = frame->geometry();
        const QMargins decoration(inner.left() - outer.left(), inner.top() - outer.top(),
                                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
        EXPECT_TRUE(avail.marginsAdded(decoration).contains(inner));
        // Destroys the program so the next case starts from scratch.
        app.reset();
    }
}

} // namespace
