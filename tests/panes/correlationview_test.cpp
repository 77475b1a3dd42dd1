// The word bar on a real widget, offscreen: rows filled as the word model fills them, drawn
// into an image, scrolled, clicked and turned with the wheel.
#include "assistant/dictfixture.h"
#include "assistanthooks.h"
#include "correlationview.h"
#include "prediction/correlationlist.h"
#include "tavrindoc.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// One recorded InsertWord call: the word and its eight integer arguments in call order, kept as
// one array so a test can compare all of them in a single check.
struct InsertCall {
    std::string word;
    std::array<int, 8> flags;
};

// Editor hooks that do nothing but record InsertWord; GetDocument answers null, so the views reach
// the document only through the pointer they were constructed with.
class RecordingEditor : public IEditorHooks {
public:
    CTavrinDoc* GetDocument() override { return nullptr; }
    void ResetContextAfterDictionaryChange() override {}
    void RecheckSpelling() override {}
    // Appends the word with f1 to f8 in order and reports success; the click test reads f1 and f2
    // as the bar-dependent flags and expects 0, 0, 1, 0, 0, 1 in the rest.
    int InsertWord(std::string strWord, int f1, int f2, int f3, int f4, int f5, int f6, int f7,
                   int f8) override {
        calls.push_back(InsertCall{strWord, {f1, f2, f3, f4, f5, f6, f7, f8}});
        return 1;
    }
    // Tests clear this before a click and then count its entries, so a click that inserts nothing
    // leaves it empty.
    std::vector<InsertCall> calls;
};

// Frame handed to SetAssistantFrame in SetUp; GetWordBar answers from bars, and GetEditorView
// hands the recording editor to whatever a view calls on a click.
class TestFrame : public IAssistantFrame {
public:
    IProgressSink* GetStatusBar() override { return nullptr; }
    // The id indexes bars directly, so it must be one of the three WordBarId values; an entry
    // still null answers null.
    CCorrelationList* GetWordBar(WordBarId id) override { return bars[id]; }
    IEditorHooks* GetEditorView() override { return &editor; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    // Null until SetUp points each entry at the list of the view with the same index.
    CCorrelationList* bars[3] = {nullptr, nullptr, nullptr};
    RecordingEditor editor;
};

// One row as the word model hands it to AddItem: id indexes the dictionary's display words, kind
// picks the row colours and score the red segments in the score box.
struct Row {
    int id;
    int kind;
    double score;
};

// Each view is sized to exactly this many rows, so a list of eleven rows or more needs a scroll
// bar and ten or fewer does not.
constexpr int kVisibleRows = 10;
constexpr int kWidth = 240;

QRgb Rgb(int r, int g, int b) {
    return qRgb(r, g, b);
}

// Three real views over one loaded dictionary, one per bar, shown offscreen; helpers fill them as
// the word model does and read back pixels, scroll positions and recorded inserts.
class CorrelationViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A small dictionary written to the test folder; the ASSERT ends SetUp early if it cannot
        // be loaded, and then the test body does not run.
        TestDict spec;
        spec.words = {"Haus", "Baum", "Tisch", "gehen", "Donaudampfschifffahrtsgesellschaft"};
        spec.sentences = {"Das Haus hat einen Baum.", "Wir gehen zum Tisch."};
        ASSERT_TRUE(m_doc.LoadDictionary(m_folder.WriteDict(spec)));

        // Each view gets the list font before its row height is read below, and the frame's bars
        // point at each view's own list, so GetWordBar(id) reaches the list that view draws.
        for (int i = 0; i < 3; ++i) {
            m_views[i] = std::make_unique<CCorrelationView>(&m_doc);
            m_views[i]->SetListFont(QFont("DejaVu Sans", 10), QColor(0, 0, 0));
            m_frame.bars[i] = &m_views[i]->GetList();
        }
        SetAssistantFrame(&m_frame);
        // The height is measured in the view's own row height, which depends on the font set
        // above; processEvents lets show and resize take effect before any test measures or grabs.
        for (auto& v : m_views) {
            v->resize(kWidth, kVisibleRows * v->GetRowHeight());
            v->show();
        }
        QApplication::processEvents();
    }
    // Clears the frame so nothing run after this test reaches the fixture's views once they are
    // destroyed.
    void TearDown() override { SetAssistantFrame(nullptr); }

    // m_views is indexed by WordBarId in the same order as m_frame.bars.
    CCorrelationView& Bar(WordBarId id) { return *m_views[id]; }
    CCorrelationView& Following() { return Bar(WORDBAR_FOLLOWING); }

    // Linear search over the display words; the index found is the id a row carries. A missing
    // word records a failure and returns -1 without stopping the test.
    int IdOf(const std::string& display) const {
        for (std::size_t i = 0; i < m_doc.m_pDisplayWords->size(); ++i)
            if ((*m_doc.m_pDisplayWords)[i] == display) return static_cast<int>(i);
        ADD_FAILURE() << display << " is not in the dictionary";
        return -1;
    }
    // An id that no display spelling has.
    int NoSpellingId() const { return static_cast<int>(m_doc.m_pDisplayWords->size()); }

    // The word model's fill: rows, scroll bars from the top, the best row, repaint.
    static void Fill(CCorrelationView& view, const std::vector<Row>& rows, bool bSelect = true) {
        // ResetItems comes before the AddItem calls; UpdateScrollBars(false) puts the view back at
        // the top. With bSelect false no best row is chosen, so the view stays at the top and no
        // row is drawn selected.
        CCorrelationList& list = view.GetList();
        list.ResetItems(static_cast<int>(rows.size()));
        for (const Row& r : rows)
            list.AddItem(r.id, r.kind, r.score);
        list.UpdateScrollBars(false);
        if (bSelect) list.SelectBestItem();
        list.InvalidateAll();
    }
    // n rows alternating Haus and Baum, all of kind 3 with score 0.1 and no selection, for tests
    // where only the count of rows matters.
    void FillRows(CCorrelationView& view, int n) {
        std::vector<Row> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back({IdOf(i % 2 ? "Baum" : "Haus"), 3, 0.1});
        Fill(view, rows, false);
    }

    // Grabs the viewport only, without the scroll bars, and converts to RGB32 so pixel() gives
    // opaque values that compare equal to qRgb.
    static QImage Grab(CCorrelationView& view) {
        return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int ViewHeight(CCorrelationView& view) { return view.viewport()->height(); }
    static int Pos(CCorrelationView& view) { return view.verticalScrollBar()->value(); }
    // The last scroll position; for example 40 rows in a window of 10 gives 30 rows' height. It
    // only means something while the rows are taller than the viewport.
    static int MaxPos(CCorrelationView& view) {
        return view.GetList().GetItemCount() * view.GetRowHeight() - ViewHeight(view);
    }

    // Pixels of the text rectangle of the row whose top is at y that differ from the background.
    static int TextPixels(const QImage& img, int y, int nRowHeight, QRgb background) {
        // The span skips the first nRowHeight + 5 pixels and the last 27, which hold the score box
        // and the gap before it, so only the word's own text is counted.
        int n = 0;
        for (int x = nRowHeight + 5; x < img.width() - 27; ++x)
            for (int dy = 0; dy < nRowHeight; ++dy)
                if (img.pixel(x, y + dy) != background) ++n;
        return n;
    }

    // Press and release are sent straight to the viewport in its own coordinates; the release
    // carries no held buttons, as after a real release.
    static void Click(QWidget* viewport, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF global = viewport->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }
    static bool Key(CCorrelationView& view, int key) {
        // A new event starts out accepted, so it is cleared first; the return value then tells
        // whether the view took the key.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        press.setAccepted(false);
        QApplication::sendEvent(&view, &press);
        return press.isAccepted();
    }
    // A vertical turn at (10, 10), inside the first row; a negative delta scrolls down, as the
    // wheel cases show.
    static bool Wheel(CCorrelationView& view, int delta) {
        const QPointF at(10, 10);
        QWheelEvent e(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &e);
        return e.isAccepted();
    }

    CTestFolder m_folder;
    CTavrinDoc m_doc;
    TestFrame m_frame;
    // Declared last so the views are destroyed before the frame and the document they were
    // constructed with.
    std::unique_ptr<CCorrelationView> m_views[3];
};

// An empty bar draws only white, shows neither scroll bar, answers false for the selected word and
// the top words, leaves top empty and maps every point to row -1.
TEST_F(CorrelationViewTest, EmptyBarIsWhiteWithoutScrollBarAndAnswersNothing) {
    CCorrelationView& bar = Following();
    Fill(bar, {});
    const QImage img = Grab(bar);
    ASSERT_FALSE(img.isNull());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(img.pixel(x, y), Rgb(255, 255, 255)) << x << "," << y;
    EXPECT_FALSE(bar.verticalScrollBar()->isVisible());
    EXPECT_FALSE(bar.horizontalScrollBar()->isVisible());
    std::string word = "unchanged";
    EXPECT_FALSE(bar.GetSelectedWord(word));
    std::vector<std::string> top;
    EXPECT_FALSE(bar.GetTopWords(top, 3, false));
    EXPECT_TRUE(top.empty());
    EXPECT_EQ(bar.RowFromPoint(QPoint(5, 5)), -1);
}

TEST_F(CorrelationViewTest, RowHeightFollowsTheListFont) {
    // Before any list font, the widget's font gives a usable height.
    CCorrelationView fresh(&m_doc);
    // Before any list font the height is the widget font's height plus 2; the list font is
    // measured against the viewport, again plus 2.
    EXPECT_EQ(fresh.GetRowHeight(), QFontMetrics(fresh.font()).height() + 2);
    EXPECT_EQ(fresh.RowFromPoint(QPoint(0, 0)), -1);

    const QFont small("DejaVu Sans", 8), large("DejaVu Sans", 20);
    fresh.SetListFont(small, QColor(0, 0, 0));
    const int nSmall = fresh.GetRowHeight();
    EXPECT_EQ(nSmall, QFontMetrics(small, fresh.viewport()).height() + 2);
    fresh.SetListFont(large, QColor(0, 0, 0));
    EXPECT_EQ(fresh.GetRowHeight(), QFontMetrics(large, fresh.viewport()).height() + 2);
    EXPECT_GT(fresh.GetRowHeight(), nSmall);
}

TEST_F(CorrelationViewTest, BestRowIsSelectedPerBar) {
    struct Case {
        WordBarId bar;
        std::vector<double> scores;
        int selected;
    };
    const Case cases[] = {
        {WORDBAR_FOLLOWING, {0.2, 0.5, 0.5}, 1}, // the first of equal maxima
        {WORDBAR_PRECEDING, {0.5, 0.7}, 1},
        {WORDBAR_SIMILAR, {0.5, 0.7}, 0}, // 0.5 + 0.5 beats 0.7 + 0.25
        {WORDBAR_SIMILAR, {0.1, 0.9}, 1}, // 0.6 against 1.15
        {WORDBAR_SIMILAR, {0.3, 0.3, 0.3}, 0},
    };
    const char* words[] = {"Haus", "Baum", "Tisch"};
    // Row i always carries the i-th word of words, kind 0, so the expected word is
    // words[c.selected].
    for (const Case& c : cases) {
        std::vector<Row> rows;
        for (std::size_t i = 0; i < c.scores.size(); ++i)
            rows.push_back({IdOf(words[i]), 0, c.scores[i]});
        Fill(Bar(c.bar), rows);
        EXPECT_EQ(Bar(c.bar).GetList().m_nSelected, c.selected) << c.bar;
        std::string word;
        EXPECT_TRUE(Bar(c.bar).GetSelectedWord(word));
        EXPECT_EQ(word, words[c.selected]) << c.bar;
    }

    // The read operations answer from the bar's list.
    CCorrelationView& bar = Following();
    // The prefix is set on the list directly and GetPrefix only echoes it.
    bar.GetList().m_strPrefix = "Ha";
    EXPECT_EQ(bar.GetPrefix(), "Ha");
    std::vector<std::string> top{"first"};
    // The following bar still holds its case (Haus 0.2, Baum 0.5, Tisch 0.5, Baum selected). The
    // words are appended after "first", and the expected list holds Tisch then Haus but not the
    // selected Baum.
    EXPECT_TRUE(bar.GetTopWords(top, 2, true));
    EXPECT_EQ(top, (std::vector<std::string>{"first", "Tisch", "Haus"}));
    // With the one row selected, nothing is left to answer: false, and top stays as cleared.
    Fill(bar, {{IdOf("Haus"), 0, 0.4}});
    top.clear();
    EXPECT_FALSE(bar.GetTopWords(top, 1, true));
    EXPECT_TRUE(top.empty());
}

// Even rows take a colour by kind; odd rows are light yellow for kinds 0 to 2 and white for the
// rest. Kind 6 and -1 share the same grey, and the score box fill alternates by parity alone.
TEST_F(CorrelationViewTest, RowColoursFollowKindParityAndSelection) {
    struct Case {
        int kind;
        QRgb even;
        QRgb odd;
    };
    const Case cases[] = {
        {0, Rgb(255, 216, 186), Rgb(255, 255, 207)}, {1, Rgb(189, 226, 255), Rgb(255, 255, 207)},
        {2, Rgb(226, 255, 189), Rgb(255, 255, 207)}, {3, Rgb(239, 216, 216), Rgb(255, 255, 255)},
        {4, Rgb(226, 226, 239), Rgb(255, 255, 255)}, {5, Rgb(226, 239, 226), Rgb(255, 255, 255)},
        {6, Rgb(239, 239, 239), Rgb(255, 255, 255)}, {-1, Rgb(239, 239, 239), Rgb(255, 255, 255)},
    };
    CCorrelationView& bar = Following();
    const int rh = bar.GetRowHeight();
    // Eight kinds of two rows each plus three spare rows: 19 rows' height, so no scroll bar and
    // white below the last row.
    bar.resize(kWidth, (2 * static_cast<int>(std::size(cases)) + 3) * rh);
    QApplication::processEvents();

    std::vector<Row> rows;
    for (const Case& c : cases) {
        rows.push_back({IdOf("Haus"), c.kind, 0.0});
        rows.push_back({IdOf("Baum"), c.kind, 0.0});
    }
    Fill(bar, rows, false);
    ASSERT_FALSE(bar.verticalScrollBar()->isVisible());
    QImage img = Grab(bar);
    const int w = img.width();
    // The box spans x from boxLeft to w - 5 and y from top + 2 to top + rh - 3; with every score 0
    // it shows only its fill, and the pixels just outside it keep the row's background.
    const int boxLeft = w - 23;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        for (int parity = 0; parity < 2; ++parity) {
            const int top = static_cast<int>(2 * k + parity) * rh;
            const int mid = top + rh / 2;
            const QRgb back = parity ? cases[k].odd : cases[k].even;
            const QRgb box = parity ? Rgb(239, 239, 239) : Rgb(223, 223, 223);
            SCOPED_TRACE(testing::Message() << "kind " << cases[k].kind << " parity " << parity);
            EXPECT_EQ(img.pixel(1, mid), back);
            EXPECT_EQ(img.pixel(w - 24, mid), back); // between the box's edge and its fill
            EXPECT_EQ(img.pixel(w - 3, mid), back);
            EXPECT_EQ(img.pixel(boxLeft + 1, top + 1), back);
            EXPECT_EQ(img.pixel(boxLeft, top + 2), box);
            EXPECT_EQ(img.pixel(w - 5, top + rh - 3), box);
            EXPECT_EQ(img.pixel(w - 4, mid), back);
            EXPECT_GT(TextPixels(img, top, rh, back), 0);
        }
    }
    // White below the last row.
    const int below = static_cast<int>(rows.size()) * rh;
    EXPECT_EQ(img.pixel(1, below), Rgb(255, 255, 255));
    EXPECT_EQ(img.pixel(w - 1, img.height() - 1), Rgb(255, 255, 255));

    // The selected row: its own background and white text; the box keeps the row's parity.
    for (int selected : {4, 7}) {
        bar.GetList().m_nSelected = selected;
        // m_nSelected is changed behind the list's back, so the view must be invalidated before
        // the grab shows it.
        bar.InvalidateAll();
        img = Grab(bar);
        const int top = selected * rh;
        SCOPED_TRACE(selected);
        EXPECT_EQ(img.pixel(1, top + rh / 2), Rgb(25, 96, 255));
        EXPECT_EQ(img.pixel(boxLeft, top + 2), selected % 2 ? Rgb(239, 239, 239) : Rgb(223, 223, 223));
        int white = 0;
        // Selected text counts as white where red and blue both exceed 200, allowing for
        // anti-aliased edges on the blue background.
        for (int x = rh + 5; x < w - 27; ++x)
            for (int y = top; y < top + rh; ++y)
                if (qRed(img.pixel(x, y)) > 200 && qBlue(img.pixel(x, y)) > 200) ++white;
        EXPECT_GT(white, 0);
        EXPECT_EQ(img.pixel(1, (selected + 1) * rh + rh / 2), selected % 2 ? cases[4].even : cases[2].odd);
    }
}

// The cases agree with score times ten rounded to nearest, halves up, within 0 to 10: 0.05 gives
// 1, 0.96 gives 10, 1.5 and 1e300 stop at 10, and negative, zero and NaN scores draw none.
TEST_F(CorrelationViewTest, ScoreSegments) {
    struct Case {
        double score;
        int segments;
    };
    const Case cases[] = {
        {0.04, 0},   {0.05, 1}, {0.5, 5},  {0.96, 10},
        {1.5, 10},   {0.0, 0},  {-0.3, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, 10},
    };
    CCorrelationView& bar = Following();
    const int rh = bar.GetRowHeight();
    std::vector<Row> rows;
    for (const Case& c : cases)
        rows.push_back({IdOf("Tisch"), 3, c.score});
    Fill(bar, rows, false);
    bar.verticalScrollBar()->setValue(0);
    const QImage img = Grab(bar);
    const int boxLeft = img.width() - 23;
    const QRgb red = Rgb(255, 0, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int top = static_cast<int>(i) * rh;
        // A row not shown whole in the viewport is not checked; the nine rows here fit in ten.
        if (top + rh > img.height()) break;
        SCOPED_TRACE(testing::Message() << "score " << cases[i].score);
        int count = 0;
        // Each segment is one pixel wide, so red pixels across the row's middle count the
        // segments.
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, top + rh / 2) == red) ++count;
        EXPECT_EQ(count, cases[i].segments);
        // One pixel wide, two apart, from the box's left edge, as high as the box.
        for (int s = 0; s < cases[i].segments; ++s) {
            EXPECT_EQ(img.pixel(boxLeft + 2 * s, top + 2), red);
            EXPECT_EQ(img.pixel(boxLeft + 2 * s, top + rh - 3), red);
            EXPECT_NE(img.pixel(boxLeft + 2 * s, top + 1), red);
            EXPECT_NE(img.pixel(boxLeft + 2 * s, top + rh - 2), red);
            EXPECT_NE(img.pixel(boxLeft + 2 * s + 1, top + rh / 2), red);
        }
    }
}

// The width leaves 60 pixels for text, far less than the long word needs; the word must be clipped
// before the 4-pixel gap left of the score box and must not start inside the first rh + 5 pixels.
TEST_F(CorrelationViewTest, LongWordIsCutBeforeTheScoreBox) {
    CCorrelationView& bar = Following();
    const int rh = bar.GetRowHeight();
    bar.resize(rh + 5 + 60 + 27, bar.height());
    QApplication::processEvents();
    Fill(bar, {{IdOf("Donaudampfschifffahrtsgesellschaft"), 3, 0.0}}, false);
    const QImage img = Grab(bar);
    const QRgb back = Rgb(239, 216, 216);
    EXPECT_GT(TextPixels(img, 0, rh, back), 0);
    for (int x = img.width() - 27; x < img.width() - 23; ++x)
        for (int y = 0; y < rh; ++y)
            EXPECT_EQ(img.pixel(x, y), back) << x << "," << y;
    for (int x = 0; x < rh + 5; ++x)
        EXPECT_EQ(img.pixel(x, rh / 2), back) << x;
}

// The viewport height stays ten rows whether or not the bar is shown. With the bar, maximum is the
// rows' height less one window, for example 490 rows' height for 500 rows, and a page is one
// window.
TEST_F(CorrelationViewTest, ScrollBarOnlyWhenRowsExceedTheHeight) {
    struct Case {
        int rows;
        bool bar;
    };
    const Case cases[] = {
        {0, false}, {1, false}, {kVisibleRows, false}, {kVisibleRows + 1, true}, {500, true}};
    CCorrelationView& bar = Following();
    const int rh = bar.GetRowHeight();
    for (const Case& c : cases) {
        FillRows(bar, c.rows);
        QApplication::processEvents();
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(bar.verticalScrollBar()->isVisible(), c.bar);
        EXPECT_FALSE(bar.horizontalScrollBar()->isVisible());
        EXPECT_EQ(ViewHeight(bar), kVisibleRows * rh);
        EXPECT_EQ(Pos(bar), 0);
        if (c.bar) {
            EXPECT_EQ(bar.verticalScrollBar()->minimum(), 0);
            EXPECT_EQ(bar.verticalScrollBar()->maximum(), c.rows * rh - kVisibleRows * rh);
            EXPECT_EQ(bar.verticalScrollBar()->pageStep(), kVisibleRows * rh);
        }
    }
}

// UpdateScrollBars(true) keeps the position and false returns to the top.
TEST_F(CorrelationViewTest, UpdateScrollBarsKeepsOrResetsThePosition) {
    CCorrelationView& bar = Following();
    const int rh = bar.GetRowHeight();
    FillRows(bar, 40);
    bar.verticalScrollBar()->setValue(5 * rh);
    bar.UpdateScrollBars(true);
    EXPECT_EQ(Pos(bar), 5 * rh);
    bar.UpdateScrollBars(false);
    EXPECT_EQ(Pos(bar), 0);

    // Fewer rows: a kept position past the new end moves up to the last page.
    bar.verticalScrollBar()->setValue(MaxPos(bar));
    // Refilled without Fill so nothing resets the position: 15 rows in a window of 10 leave a
    // maximum of 5 rows' height, and the kept position of 30 rows' height is clamped to it.
    bar.GetList().ResetItems(15);
    for (int i = 0; i < 15; ++i)
        bar.GetList().AddItem(IdOf("Haus"), 0, 0.1);
    bar.UpdateScrollBars(true);
    EXPECT_EQ(Pos(bar), 5 * rh);
    EXPECT_EQ(bar.verticalScrollBar()->maximum(), 5 * rh);

    // A taller window keeps the position as far as the rows allow, and loses the bar once
    // every row fits.
    bar.resize(kWidth, 12 * rh);
    QApplication::processEvents();
    EXPECT_EQ(Pos(bar), 3 * rh);
    EXPECT_TRUE(bar.verticalScrollBar()->isVisible());
    bar.resize(kWidth, 20 * rh);
    QApplication::processEvents();
    EXPECT_FALSE(bar.verticalScrollBar()->isVisible());
    EXPECT_EQ(Pos(bar), 0);
    // Row 14 is the last of 15 and ends at 15 rows' height; the point at exactly that height lies
    // below it and maps to -1.
    EXPECT_EQ(bar.RowFromPoint(QPoint(5, 14 * rh + 1)), 14);
    EXPECT_EQ(bar.RowFromPoint(QPoint(5, 15 * rh)), -1);
}

// The position is the row's top less half a window, clamped to the range: row 20 gives 20 - 5 = 15
// rows' height, row 3 would be negative and gives 0, rows 35 and 39 exceed the maximum of 30 and
// give it.
TEST_F(CorrelationViewTest, ScrollToItemCentresTheRow) {
    CCorrelationView& bar = Following();
    const int rh = bar.GetRowHeight();
    const int h = kVisibleRows * rh;
    FillRows(bar, 40);
    struct Case {
        int row;
        int pos;
    };
    const Case cases[] = {{20, 20 * rh - h / 2}, {0, 0}, {3, 0}, {39, 40 * rh - h}, {35, 40 * rh - h}};
    for (const Case& c : cases) {
        bar.ScrollToItem(c.row);
        EXPECT_EQ(Pos(bar), c.pos) << c.row;
    }

    // The fill's best row ends up in the middle, and is drawn there.
    std::vector<Row> rows(40, Row{IdOf("Haus"), 3, 0.1});
    rows[25].score = 0.9;
    Fill(bar, rows);
    EXPECT_EQ(bar.GetList().m_nSelected, 25);
    EXPECT_EQ(Pos(bar), 25 * rh - h / 2);
    const QImage img = Grab(bar);
    EXPECT_EQ(img.pixel(1, h / 2 + rh / 2), Rgb(25, 96, 255));
    EXPECT_EQ(bar.RowFromPoint(QPoint(1, h / 2 + rh / 2)), 25);

    // Without a scroll bar there is nothing to centre.
    FillRows(bar, 5);
    bar.ScrollToItem(4);
    EXPECT_EQ(Pos(bar), 0);
}

// Up and Down move one row, PageUp and PageDown two rows less than the window (8 rows), Home and
// End to the ends, each clamped; none changes the selected row 0.
TEST_F(CorrelationViewTest, KeysScrollWithoutChangingTheSelection) {
    CCorrelationView& bar = Following();
    const int rh = bar.GetRowHeight();
    std::vector<Row> rows(40, Row{IdOf("Haus"), 3, 0.1});
    rows[0].score = 0.9;
    Fill(bar, rows);
    const int max = MaxPos(bar);
    const int page = (kVisibleRows - 2) * rh;
    struct Case {
        int from;
        int key;
        int to;
    };
    const Case cases[] = {
        {0, Qt::Key_Down, rh},       {0, Qt::Key_Up, 0},
        {max, Qt::Key_Down, max},    {5 * rh, Qt::Key_Up, 4 * rh},
        {0, Qt::Key_PageDown, page}, {page + rh, Qt::Key_PageUp, rh},
        {3 * rh, Qt::Key_PageUp, 0}, {max - rh, Qt::Key_PageDown, max},
        {0, Qt::Key_End, max},       {max, Qt::Key_Home, 0},
        {0, Qt::Key_Home, 0},
    };
    for (const Case& c : cases) {
        bar.verticalScrollBar()->setValue(c.from);
        EXPECT_TRUE(Key(bar, c.key));
        EXPECT_EQ(Pos(bar), c.to) << "key " << c.key << " from " << c.from;
        EXPECT_EQ(bar.GetList().m_nSelected, 0);
    }
    // Other keys are not the bar's.
    bar.verticalScrollBar()->setValue(rh);
    EXPECT_FALSE(Key(bar, Qt::Key_A));
    EXPECT_EQ(Pos(bar), rh);

    // The scroll bar's own buttons and page clicks move by the same steps.
    struct Action {
        int from;
        QAbstractSlider::SliderAction action;
        int to;
    };
    // The scroll bar's own actions move by the same steps as the keys: one row for a single step,
    // 8 rows for a page.
    const Action actions[] = {
        {0, QAbstractSlider::SliderSingleStepAdd, rh}, {rh, QAbstractSlider::SliderSingleStepSub, 0},
        {0, QAbstractSlider::SliderPageStepAdd, page}, {page, QAbstractSlider::SliderPageStepSub, 0},
        {rh, QAbstractSlider::SliderPageStepSub, 0},   {0, QAbstractSlider::SliderToMaximum, max},
        {max, QAbstractSlider::SliderToMinimum, 0},
    };
    for (const Action& a : actions) {
        bar.verticalScrollBar()->setValue(a.from);
        bar.verticalScrollBar()->triggerAction(a.action);
        EXPECT_EQ(Pos(bar), a.to) << "action " << a.action << " from " << a.from;
    }

    // A list that fits takes the keys and does nothing with them.
    FillRows(bar, 3);
    for (int key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown}) {
        EXPECT_TRUE(Key(bar, key));
        EXPECT_EQ(Pos(bar), 0);
    }
}

// One notch of 120 moves the wheel-lines setting times the row height, rounded to whole rows,
// halves away from zero, and at most one window; 3 lines and -40 move one row, 50 lines stop at
// 10.
TEST_F(CorrelationViewTest, WheelScrollsWholeRows) {
    // The wheel-lines setting belongs to the whole application, so it is saved here and restored
    // at the end.
    const int savedLines = QApplication::wheelScrollLines();
    CCorrelationView& bar = Following();
    const int rh = bar.GetRowHeight();
    const QPoint inside = bar.viewport()->mapToGlobal(QPoint(10, 10));

    // A list that fits leaves the wheel to others.
    FillRows(bar, 3);
    // When the rows fit, the view declines the wheel both through HandleMouseWheel and through a
    // real wheel event.
    EXPECT_FALSE(bar.HandleMouseWheel(0, -120, inside));
    EXPECT_FALSE(Wheel(bar, -120));

    FillRows(bar, 40);
    const int max = MaxPos(bar);
    struct Case {
        int lines;
        int from;
        int delta;
        int to;
    };
    const Case cases[] = {
        {3, 0, -120, 3 * rh},     {0, 0, -120, 3 * rh}, // no setting: three lines
        {1, 0, -240, 2 * rh},     {3, 0, -40, rh},
        {3, 0, -20, rh}, // half a line rounds away from zero
        {3, 5 * rh, 120, 2 * rh}, {3, rh, 120, 0},
        {3, max - rh, -120, max}, {50, 0, -120, kVisibleRows * rh}, // at most one window's height
        {50, max, 120, 0},        {3, 0, 120, 0},                   // at the top: taken, nothing moves
    };
    for (const Case& c : cases) {
        QApplication::setWheelScrollLines(c.lines);
        bar.verticalScrollBar()->setValue(c.from);
        EXPECT_TRUE(bar.HandleMouseWheel(0, c.delta, inside));
        EXPECT_EQ(Pos(bar), c.to) << c.lines << " lines from " << c.from << " by " << c.delta;
    }
    QApplication::setWheelScrollLines(3);

    // Outside the rows the turn is not the bar's.
    EXPECT_FALSE(bar.HandleMouseWheel(0, -120, bar.viewport()->mapToGlobal(QPoint(10, -5))));
    EXPECT_FALSE(bar.HandleMouseWheel(0, -120, bar.viewport()->mapToGlobal(QPoint(-3, 10))));

    // Through the widget's wheel event.
    bar.verticalScrollBar()->setValue(0);
    // The widget's own event goes the same way as HandleMouseWheel: three lines, three rows down.
    EXPECT_TRUE(Wheel(bar, -120));
    EXPECT_EQ(Pos(bar), 3 * rh);
    QApplication::setWheelScrollLines(savedLines);
}

// A left click on the second row inserts Tisch on every bar; f1 is 1 only on the following bar and
// f2 only on the similar bar, and the click leaves the selection on the best row 0.
TEST_F(CorrelationViewTest, ClickInsertsTheWordWithTheBarsFlags) {
    struct Case {
        WordBarId bar;
        int following;
        int similar;
    };
    const Case cases[] = {{WORDBAR_PRECEDING, 0, 0}, {WORDBAR_FOLLOWING, 1, 0}, {WORDBAR_SIMILAR, 0, 1}};
    for (const Case& c : cases) {
        CCorrelationView& bar = Bar(c.bar);
        const int rh = bar.GetRowHeight();
        Fill(bar, {{IdOf("Haus"), 0, 0.9}, {IdOf("Tisch"), 1, 0.2}, {IdOf("gehen"), 2, 0.1}});
        m_frame.editor.calls.clear();
        Click(bar.viewport(), QPoint(20, rh + rh / 2));
        ASSERT_EQ(m_frame.editor.calls.size(), 1u) << c.bar;
        EXPECT_EQ(m_frame.editor.calls[0].word, "Tisch");
        EXPECT_EQ(m_frame.editor.calls[0].flags,
                  (std::array<int, 8>{c.following, c.similar, 0, 0, 1, 0, 0, 1}))
            << c.bar;
        EXPECT_EQ(bar.GetList().m_nSelected, 0);

        // Below the last row, and with another button, nothing happens.
        Click(bar.viewport(), QPoint(20, 3 * rh + 1));
        Click(bar.viewport(), QPoint(20, rh / 2), Qt::RightButton);
        EXPECT_EQ(m_frame.editor.calls.size(), 1u);
    }

    // A scrolled bar inserts the row under the pointer.
    CCorrelationView& bar = Following();
    const int rh = bar.GetRowHeight();
    std::vector<Row> rows(40, Row{IdOf("Haus"), 3, 0.1});
    rows[7].id = IdOf("Baum");
    Fill(bar, rows, false);
    bar.verticalScrollBar()->setValue(5 * rh);
    m_frame.editor.calls.clear();
    Click(bar.viewport(), QPoint(20, 2 * rh + 1));
    ASSERT_EQ(m_frame.editor.calls.size(), 1u);
    EXPECT_EQ(m_frame.editor.calls[0].word, "Baum");
}

// A row whose id has no display spelling keeps its slot but draws no text and no score box, though
// its score is 1.0; the rows around it stay in place and a click on it inserts nothing.
TEST_F(CorrelationViewTest, RowWithoutSpellingLeavesAnEmptySlot) {
    CCorrelationView& bar = Following();
    const int rh = bar.GetRowHeight();
    Fill(bar, {{IdOf("Haus"), 3, 1.0}, {NoSpellingId(), 3, 1.0}, {IdOf("Baum"), 3, 1.0}}, false);
    const QImage img = Grab(bar);
    const QRgb even = Rgb(239, 216, 216), odd = Rgb(255, 255, 255);
    const int boxLeft = img.width() - 23;

    // The slot of row 1: background only.
    EXPECT_EQ(TextPixels(img, rh, rh, odd), 0);
    EXPECT_EQ(img.pixel(boxLeft, rh + rh / 2), odd);
    EXPECT_EQ(img.pixel(boxLeft + 1, rh + rh / 2), odd);
    // Rows 0 and 2 in their own places.
    for (int top : {0, 2 * rh}) {
        EXPECT_EQ(img.pixel(1, top + rh / 2), even);
        // A score of 1.0 fills all ten segments, so the box's left column is red in rows 0 and 2.
        EXPECT_EQ(img.pixel(boxLeft, top + rh / 2), Rgb(255, 0, 0));
        EXPECT_GT(TextPixels(img, top, rh, even), 0);
    }
    EXPECT_EQ(img.pixel(1, 3 * rh), Rgb(255, 255, 255));

    Click(bar.viewport(), QPoint(20, rh + rh / 2));
    EXPECT_TRUE(m_frame.editor.calls.empty());
    Click(bar.viewport(), QPoint(20, 2 * rh + rh / 2));
    ASSERT_EQ(m_frame.editor.calls.size(), 1u);
    EXPECT_EQ(m_frame.editor.calls[0].word, "Baum");

    // Selected, the row answers no word.
    bar.GetList().m_nSelected = 1;
    std::string word;
    EXPECT_FALSE(bar.GetSelectedWord(word));
}

// The bar, its viewport and both scroll bars never take focus, so Tab passes from the first line
// edit straight to the second.
TEST_F(CorrelationViewTest, NeverTakesTheFocus) {
    CCorrelationView& bar = Following();
    EXPECT_EQ(bar.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(bar.viewport()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(bar.verticalScrollBar()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(bar.horizontalScrollBar()->focusPolicy(), Qt::NoFocus);

    // Tab from the editor passes over the bar and its scroll bar to the next editor.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* view = new CCorrelationView(&m_doc, &window);
    auto* second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(view);
    layout->addWidget(second);
    window.resize(kWidth, 14 * view->GetRowHeight());
    window.show();
    // The window is made active so that setFocus and Tab move real keyboard focus in it.
    QApplication::setActiveWindow(&window);
    // Forty rows in a window about 14 rows tall, shared with both line edits, give a visible
    // scroll bar for Tab to pass over.
    Fill(*view, std::vector<Row>(40, Row{IdOf("Haus"), 3, 0.1}));
    QApplication::processEvents();
    ASSERT_TRUE(view->verticalScrollBar()->isVisible());
    first->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(first->hasFocus());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(first, &tab);
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
    EXPECT_FALSE(view->hasFocus() || view->viewport()->hasFocus() || view->verticalScrollBar()->hasFocus());
}

} // namespace
