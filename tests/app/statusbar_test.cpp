/*
 * Tests the extended status bar's progress mode, its idle gauge and the memory gauge's parsing and
 * colouring. Each status-bar test uses a bar with a separator pane and two indicators.
 * BeginProgress takes over pane 0 and creates a progress control, SetProgressPos moves it, and
 * EndProgress removes the control and puts the old pane text back. The memory-gauge test feeds
 * meminfo-style text to ParseMemInfo and passes the result to ComputeGauge.
 */
#include "memorygauge.h"
#include "statusbarex.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bar is sized and shown so that the progress control's geometry and the painting
        // tests work on a laid-out, visible widget.
        bar.Create(nullptr);
        const int ids[] = {ID_SEPARATOR, ID_INDICATOR_PAGE, ID_INDICATOR_AUTO};
        ASSERT_TRUE(bar.SetIndicators(ids, 3));
        bar.resize(800, 24);
        bar.show();
    }
    CStatusBarEx bar;
};

TEST_F(StatusBarTest, BeginProgressRanges) {
    const struct {
        int lower, upper;
        int expLower, expUpper, expPos;
    } cases[] = {{0, 140, 0, 140, 0}, {5, 5, 5, 6, 5}, {10, 3, 2, 3, 10}};
    for (const auto& c : cases) {
        bar.BeginProgress(c.lower, c.upper);
        EXPECT_EQ(bar.m_nProgressLower, c.expLower);
        EXPECT_EQ(bar.m_nProgressUpper, c.expUpper);
        EXPECT_EQ(bar.m_nProgressPos, c.expPos);
        ASSERT_NE(bar.m_pProgressCtrl, nullptr);
        // However wide the bar is, the progress control stays within its left 198 pixels.
        EXPECT_LE(bar.m_pProgressCtrl->geometry().right(), 197);
        bar.EndProgress();
        EXPECT_EQ(bar.m_pProgressCtrl, nullptr);
    }
}

TEST_F(StatusBarTest, PositionsAreClampedAndEndRestoresTheText) {
    bar.SetPaneText(0, "Bereit");
    bar.BeginProgress(0, 140);
    EXPECT_EQ(bar.GetPaneText(0), "");
    // Positions are clamped into 0..140, so -3 is stored as 0 and 500 as 140, and the control
    // shows the same value as the member.
    const struct { int pos, stored; } cases[] = {{40, 40}, {-3, 0}, {500, 140}, {110, 110}};
    for (const auto& c : cases) {
        bar.SetProgressPos(c.pos);
        EXPECT_EQ(bar.m_nProgressPos, c.stored);
        EXPECT_EQ(bar.m_pProgressCtrl->value(), c.stored);
    }
    // The single byte is read as a Latin-1 character, as the expected Ö shows, not as UTF-8.
    bar.SetProgressText(std::string("\xD6"
                                    "ffne Datenbank"));
    EXPECT_EQ(bar.m_strProgressText, QString::fromUtf8("\u00d6ffne Datenbank"));
    bar.EndProgress();
    EXPECT_FALSE(bar.m_bProgress);
    EXPECT_EQ(bar.m_strProgressText, "");
    EXPECT_EQ(bar.GetPaneText(0), "Bereit");
}

TEST_F(StatusBarTest, GaugeRunsOnlyWhileThePaneIsIdle) {
    const struct {
        const char* text;
        bool timer;
    } cases[] = {{"Bereit", true}, {"", true}, {"Erstellt ein neues Dokument.", false}, {"bereit", false}};
    for (const auto& c : cases) {
        bar.SetPaneText(0, QString::fromUtf8(c.text));
        bar.grab();
        EXPECT_EQ(bar.m_nGaugeTimer != 0, c.timer) << c.text;
        if (!c.timer) {
            EXPECT_EQ(bar.m_nGaugePhase, 0);
        }
    }
    // In progress mode the gauge stops.
    bar.SetPaneText(0, "Bereit");
    bar.grab();
    bar.BeginProgress(0, 10);
    bar.grab();
    EXPECT_EQ(bar.m_nGaugeTimer, 0);
    bar.EndProgress();
}

// A widget that counts its paints.
class PaintCounter : public QWidget {
public:
    int m_nPaints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++m_nPaints; }
};

TEST_F(StatusBarTest, KeepPaintingLetsWindowsPaintButRunsNoTimer) {
    PaintCounter w;
    w.resize(100, 100);
    w.show();
    QCoreApplication::processEvents();
    bool bTimerRan = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { bTimerRan = true; });
    timer.start(0);

    bar.BeginProgress(0, 140);
    // With keep-painting off, a pending update is not painted during a progress report; with it
    // on, it is. The zero-timeout timer stays held back in both cases.
    for (const bool bKeepPainting : {false, true}) {
        bar.SetKeepPainting(bKeepPainting);
        const int nBefore = w.m_nPaints;
        w.update();
        bar.SetProgressPos(bKeepPainting ? 20 : 10);
        EXPECT_EQ(w.m_nPaints > nBefore, bKeepPainting);
        // The view's timers must not run against a model that is being replaced.
        EXPECT_FALSE(bTimerRan);
    }
    // Within a tenth of a second of the last paint, a report costs nothing.
    const int nBefore = w.m_nPaints;
    w.update();
    bar.SetProgressPos(30);
    EXPECT_EQ(w.m_nPaints, nBefore);
    bar.SetKeepPainting(false);
    bar.EndProgress();
    // Once progress ends and events are processed, the held-back timer finally fires.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bTimerRan);
}

TEST(MemoryGauge, FromMeminfoText) {
    const struct {
        const char* text;
        bool valid;
        int percent;
        QColor color;
    } cases[] = {
        // Half the memory in use, a quarter committed: (50 + 25) / 200.
        {"MemTotal: 1000 kB\nMemFree: 10 kB\nMemAvailable: 500 kB\nCommitted_AS: 250 kB\n", true, 37,
         QColor(0, 255, 0)},
        // Exactly 0.6 is yellow, exactly 0.9 red; commitment beyond the total counts as the total.
        {"MemTotal: 1000 kB\nMemAvailable: 400 kB\nCommitted_AS: 5000 kB\n", true, 80, QColor(255, 255, 0)},
        {"MemTotal: 1000 kB\nMemAvailable: 100 kB\nCommitted_AS: 0 kB\n", true, 45, QColor(255, 0, 0)},
        {"MemTotal: 0 kB\nMemAvailable: 0 kB\nCommitted_AS: 0 kB\n", false, 0, QColor()},
        {"MemTotal: 1000 kB\nCommitted_AS: 0 kB\n", false, 0, QColor()},
        {"garbage", false, 0, QColor()},
    };
    // The colour follows the used share alone, while the percentage averages used and committed
    // shares. In the third case 900 of 1000 kB are used and nothing is committed, so the gauge
    // reads 45% but is red. A zero total, a missing MemAvailable or unparsable text gives an
    // invalid status with 0% and no colour.
    for (const auto& c : cases) {
        const MemoryStatus s = ParseMemInfo(c.text);
        EXPECT_EQ(s.bValid, c.valid) << c.text;
        const GaugeReading g = ComputeGauge(s);
        EXPECT_EQ(g.nPercent, c.percent) << c.text;
        EXPECT_EQ(g.color, c.color) << c.text;
    }
    EXPECT_TRUE(ReadMemoryStatus().bValid);
}

} // namespace
