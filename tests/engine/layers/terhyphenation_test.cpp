// Automatic hyphenation of the display and the text language, on real engine windows with small
// registered hyphenation callbacks.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGraphicsTextItem>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <random>
#include <set>

#include "engine/terinput.h"
#include "layers/terhyphenation.h"
#include "terapi.h"
#include "termodel.h"

namespace {

struct Calls {
    std::vector<int> languages;
    std::vector<std::string> native;
    std::vector<std::u16string> unicode;
    bool available = true;
};
Calls g_calls;

DASHES_RESULT recordLanguage(std::int16_t lang) {
    g_calls.languages.push_back(lang);
    return DASHES_RESULT_OK;
}

// A break after every second character, never in the last two.
void everySecond(std::int32_t n, DASHES_HP* r) {
    for (std::int32_t x = 0; x <= n; ++x)
        r[x] = DASHES_HP{x % 2 == 1 && x <= n - 3 ? 1 : 0, 0, 0, 0};
}

DASHES_RESULT testNative(const unsigned char* text, std::int32_t n, DASHES_HP* r) {
    if (!g_calls.available) return DASHES_RESULT_UNAVAILABLE;
    g_calls.native.emplace_back(reinterpret_cast<const char*>(text), static_cast<size_t>(n));
    everySecond(n, r);
    return DASHES_RESULT_OK;
}

DASHES_RESULT testUnicode(const char16_t* text, std::int32_t n, DASHES_HP* r) {
    g_calls.unicode.emplace_back(text, static_cast<size_t>(n));
    everySecond(n, r);
    return DASHES_RESULT_OK;
}

DASHES_RESULT everyPosition(const unsigned char* text, std::int32_t n, DASHES_HP* r) {
    g_calls.native.emplace_back(reinterpret_cast<const char*>(text), static_cast<size_t>(n));
    for (std::int32_t x = 0; x <= n; ++x)
        r[x] = DASHES_HP{x < n ? 1 : 0, 0, 0, 0};
    return DASHES_RESULT_OK;
}

void registerTestCallbacks() {
    g_calls = Calls();
    TerSetHyphenationCallbacks(recordLanguage, testUnicode, testNative);
}

// Long words in a column of 160 pixels: most lines end before a word that would fit in part.
const char* const kText = "Die Wasserschutzpolizei kontrollierte Binnenschiffe auf Rheinabschnitten "
                          "zwischen Mannheim und Ludwigshafen\n"
                          "kurz\n"
                          "Verkehrsteilnehmer beachten Geschwindigkeitsbegrenzungen selbstverst\xE4ndlich "
                          "immer und \xFC"
                          "berall";

struct Editor {
    TerEditor e{0x000F}; // draft view: the page width is the text width
    Editor() {
        TerEditor::PageRecord page;
        page.widthTwips = 3000; // 200 pixels, 160 between the margins
        page.leftTwips = page.rightTwips = 300;
        e.setPageRecord(page);
        e.resize(400, 600);
    }
    QTextBlock block(int n) const { return e.document()->findBlockByNumber(n); }
};

void load(TerEditor* h, const char* text) {
    ASSERT_TRUE(TerSetDocumentBuffer(h, QByteArray(text), "", 1));
}

std::vector<std::pair<int, int>> linesOf(const QTextBlock& b) {
    std::vector<std::pair<int, int>> out;
    const QTextLayout* l = b.layout();
    for (int i = 0; i < l->lineCount(); ++i)
        out.emplace_back(l->lineAt(i).textStart(), l->lineAt(i).textLength());
    return out;
}

bool isLetter(QChar c) {
    return c.isLetter();
}

// Everything the program can see of the text.
struct TextSnapshot {
    std::vector<std::string> lines;
    std::vector<std::vector<int>> fonts;
    int end = 0;
    int undoSteps = 0;
    bool undo = false, modified = false;
    QByteArray saved;
    bool operator==(const TextSnapshot&) const = default;
};

TextSnapshot snapshot(TerEditor* h) {
    TextSnapshot s;
    TerStateRecord st;
    TerGetState(h, st);
    for (int i = 0; i < st[TER_STATE_LINE_COUNT]; ++i) {
        std::string t;
        std::vector<int> f;
        TerGetLineTextAndFonts(h, i, &t, &f);
        s.lines.push_back(t);
        s.fonts.push_back(f);
    }
    s.end = h->model()->endPosition();
    s.undoSteps = h->document()->availableUndoSteps();
    s.undo = TerGetCommandEnable(h, TER_CMD_UNDO) == 0;
    s.modified = st[TER_STATE_MODIFIED] > 0;
    TerSetSaveFormat(h, TER_FORMAT_NATIVE);
    s.saved = TerGetDocumentBuffer(h).value_or(QByteArray());
    return s;
}

// The client rectangle just right of the text of a hyphenated line, where its hyphen shows.
QRect hyphenArea(TerEditor* h, const QTextBlock& b, int lineEnd) {
    const QTextLayout* layout = b.layout();
    const QTextLine line = layout->lineForTextPosition(lineEnd - 1);
    const QRectF blockRect = h->document()->documentLayout()->blockBoundingRect(b);
    const QPointF origin = blockRect.topLeft() - layout->boundingRect().topLeft();
    const QPointF itemPt = origin + QPointF(line.cursorToX(lineEnd), line.y());
    const QPoint client = h->mapFromScene(h->textItem()->mapToScene(itemPt));
    return QRect(client.x(), client.y(), 6, qRound(line.height()));
}

int darkPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.rect().contains(x, y) && qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}

} // namespace

TEST(TerHyphenation, LanguageIsKeptAndHandedToTheCallback) {
    registerTestCallbacks();
    TerEditor e;
    for (int lcid : {0x407, 0x409, 0x40C, 0x410, 0x40A}) {
        ASSERT_TRUE(TerSetLanguage(&e, lcid));
        EXPECT_EQ(TerHyphenation::of(&e)->language(), lcid);
        ASSERT_FALSE(g_calls.languages.empty());
        EXPECT_EQ(g_calls.languages.back(), lcid);
    }
    EXPECT_EQ(g_calls.languages.size(), 5u);
    EXPECT_FALSE(TerSetLanguage(nullptr, 0x407));
    // Without a registered callback the language is still kept.
    TerSetHyphenationCallbacks(nullptr, nullptr, nullptr);
    EXPECT_TRUE(TerSetLanguage(&e, 0x409));
    EXPECT_EQ(TerHyphenation::of(&e)->language(), 0x409);
}

TEST(TerHyphenation, OffUntilSwitchedOn) {
    registerTestCallbacks();
    Editor ed;
    load(&ed.e, kText);
    TerSetLanguage(&ed.e, 0x407);
    EXPECT_EQ(TerHyphenation::of(&ed.e)->refresh(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(g_calls.native.empty());
    EXPECT_TRUE(TerHyphenation::of(&ed.e)->hyphenatedLineEnds(ed.block(0)).empty());
}

TEST(TerHyphenation, DisplayBreaksWordsButLeavesTheTextAlone) {
    registerTestCallbacks();
    Editor ed;
    TerEditor* h = &ed.e;
    load(h, kText);
    // An edit that can be undone, then saved: undo available, not modified.
    ASSERT_TRUE(TerInsertTextAt(h, "Heute ", 0, -1, false));
    TerSetModified(h, false);
    TerSetCaretPos(h, 10, -1, false);
    h->show();
    QApplication::processEvents();
    std::vector<std::vector<std::pair<int, int>>> qtLines;
    for (int i = 0; i < 3; ++i)
        qtLines.push_back(linesOf(ed.block(i)));
    const TextSnapshot before = snapshot(h);
    const QImage plain = h->viewport()->grab().toImage();
    int changes = 0;
    QObject::connect(h, &TerEditor::changed, [&] { ++changes; });

    ASSERT_TRUE(TerSetHyphenation(h, 0, 0, 2, true, true));
    QApplication::processEvents();
    TerHyphenation* hy = TerHyphenation::of(h);
    EXPECT_TRUE(hy->isEnabled());
    EXPECT_FALSE(g_calls.native.empty());

    int hyphenated = 0;
    for (int i = 0; i < 3; ++i) {
        const QTextBlock b = ed.block(i);
        const QString text = b.text();
        const std::vector<int> ends = hy->hyphenatedLineEnds(b);
        // Hyphens never add lines; paragraphs that lost one are followed closely by the next.
        EXPECT_LE(linesOf(b).size(), qtLines[static_cast<size_t>(i)].size()) << i;
        if (i > 0) {
            const QAbstractTextDocumentLayout* layout = h->document()->documentLayout();
            EXPECT_DOUBLE_EQ(layout->blockBoundingRect(b).top(),
                             layout->blockBoundingRect(b.previous()).bottom())
                << i;
        }
        if (!ends.empty()) {
            EXPECT_NE(linesOf(b), qtLines[static_cast<size_t>(i)]) << i;
        }
        for (int end : ends) {
            ++hyphenated;
            ASSERT_GT(end, 0);
            ASSERT_LT(end, text.size());
            // Inside a word, at a point the callback allowed: an even count of letters before it.
            EXPECT_TRUE(isLetter(text[end - 1]) && isLetter(text[end])) << i << " at " << end;
            int wordStart = end;
            while (wordStart > 0 && !text[wordStart - 1].isSpace())
                --wordStart;
            EXPECT_EQ((end - wordStart) % 2, 0) << i << " at " << end;
            // The caret shown at the first character of the next line stands at that line's start.
            QPoint atEnd, atBlockStart;
            ASSERT_TRUE(h->positionToClient(b.position() + end, &atEnd, nullptr, nullptr));
            ASSERT_TRUE(h->positionToClient(b.position(), &atBlockStart, nullptr, nullptr));
            EXPECT_EQ(atEnd.x(), atBlockStart.x()) << i << " at " << end;
            EXPECT_GT(atEnd.y(), atBlockStart.y()) << i << " at " << end;
        }
    }
    ASSERT_GT(hyphenated, 0) << "no line of the narrow paragraphs was hyphenated";
    // The short paragraph has one line and nothing to hyphenate.
    EXPECT_TRUE(hy->hyphenatedLineEnds(ed.block(1)).empty());

    // Each hyphenated line shows a hyphen right after its text.
    const QImage shown = h->viewport()->grab().toImage();
    for (int i : {0, 2}) {
        for (int end : hy->hyphenatedLineEnds(ed.block(i))) {
            const QRect area = hyphenArea(h, ed.block(i), end);
            EXPECT_GT(darkPixels(shown, area), 0) << i << " at " << end;
        }
    }
    EXPECT_NE(plain, shown);

    EXPECT_EQ(snapshot(h), before);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(h->textCursor().position(), 10);

    // Switched off, Qt's own lines come back.
    ASSERT_TRUE(TerSetHyphenation(h, 0, 0, 2, false, true));
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(linesOf(ed.block(i)), qtLines[static_cast<size_t>(i)]) << i;
        EXPECT_TRUE(hy->hyphenatedLineEnds(ed.block(i)).empty()) << i;
    }
    EXPECT_EQ(snapshot(h), before);
    EXPECT_EQ(changes, 0);
}

TEST(TerHyphenation, OnlyChangedParagraphsAreHyphenatedAgain) {
    registerTestCallbacks();
    Editor ed;
    TerEditor* h = &ed.e;
    load(h, kText);
    TerSetHyphenation(h, 0, 0, 2, true, false);
    TerHyphenation* hy = TerHyphenation::of(h);
    EXPECT_EQ(hy->refresh(), 0); // all done when switched on
    // The last paragraph keeps its height: nothing after it can move.
    ASSERT_TRUE(TerInsertTextAt(h, "Weitere ", TerLineColToPos(h, 2, 0), -1, false));
    EXPECT_EQ(hy->refresh(), 1);
    EXPECT_FALSE(hy->hyphenatedLineEnds(ed.block(2)).empty());
    // The layout of the edited paragraph follows its new text: every line ends inside a word or
    // after a space.
    const QString text = ed.block(2).text();
    for (const auto& [start, length] : linesOf(ed.block(2))) {
        const int end = start + length;
        if (end >= text.size()) continue;
        const bool hyphen = isLetter(text[end - 1]) && isLetter(text[end]);
        const std::vector<int> ends = hy->hyphenatedLineEnds(ed.block(2));
        EXPECT_EQ(hyphen, std::find(ends.begin(), ends.end(), end) != ends.end()) << end;
    }
    // A paragraph that changes its number of lines has the next one laid out again, to move it
    // (a one-line paragraph comes back as it was and is not hyphenated again).
    ASSERT_TRUE(TerInsertTextAt(h, "Kleine ", 0, -1, false));
    const int done = hy->refresh();
    EXPECT_GE(done, 1);
    EXPECT_LE(done, 2);
    const QAbstractTextDocumentLayout* layout = h->document()->documentLayout();
    for (int i = 1; i < 3; ++i)
        EXPECT_DOUBLE_EQ(layout->blockBoundingRect(ed.block(i)).top(),
                         layout->blockBoundingRect(ed.block(i - 1)).bottom())
            << i;
    // A new language asks for every paragraph again.
    TerSetLanguage(h, 0x409);
    EXPECT_EQ(hy->refresh(), 3);
}

TEST(TerHyphenation, WordsAskedOfTheCallbacks) {
    struct Case {
        const char* text; // cp1252 except where noted
        bool hideLastWord;
        std::set<std::string> native;
        std::set<std::u16string> unicode;
    } cases[] = {
        {"Wasserfahrzeug Binnenschiffahrt", false, {"Wasserfahrzeug", "Binnenschiffahrt"}, {}},
        // The writer's own optional hyphens decide for their word.
        {"Wasser\x06"
         "fahrzeug Binnenschiffahrt",
         false,
         {"Binnenschiffahrt"},
         {}},
        {"Wasserfahrzeug Schifffahrtsgesellschaft Binnenschiffahrt",
         true,
         {"Wasserfahrzeug", "Schifffahrtsgesellschaft"},
         {}},
        // Punctuation stays with the word; the callback skips it.
        {"(Wasserfahrzeug), Binnenschiffahrt.", false, {"(Wasserfahrzeug),", "Binnenschiffahrt."}, {}},
    };
    for (const Case& c : cases) {
        registerTestCallbacks();
        Editor ed;
        // Inserted through the engine, so that code 6 becomes an optional hyphen.
        load(&ed.e, "");
        ASSERT_TRUE(TerInsertTextAt(&ed.e, c.text, 0, -1, false));
        if (c.hideLastWord) {
            const int space = static_cast<int>(std::string(c.text).rfind(' '));
            TerSelectRange(&ed.e, space + 1, -1, ed.e.model()->endPosition(), -1, false);
            TerSetCharStyle(&ed.e, TER_STYLE_HIDDEN, true, false);
        }
        TerSetHyphenation(&ed.e, 0, 0, 2, true, false);
        EXPECT_EQ(std::set<std::string>(g_calls.native.begin(), g_calls.native.end()), c.native) << c.text;
        EXPECT_EQ(std::set<std::u16string>(g_calls.unicode.begin(), g_calls.unicode.end()), c.unicode)
            << c.text;
    }
}

TEST(TerHyphenation, WordsWithoutCodePageFormGoToTheUnicodeCallback) {
    registerTestCallbacks();
    Editor ed;
    ASSERT_TRUE(TerSetDocumentBuffer(&ed.e, QByteArray("{\\rtf1 Wasserfahrzeug \\u322?odzie Boot}"), "", 1));
    TerSetHyphenation(&ed.e, 0, 0, 2, true, false);
    EXPECT_EQ(std::set<std::string>(g_calls.native.begin(), g_calls.native.end()),
              (std::set<std::string>{"Wasserfahrzeug", "Boot"}));
    EXPECT_EQ(g_calls.unicode, (std::vector<std::u16string>{u"\u0142odzie"}));
}

TEST(TerHyphenation, WithoutAWordModelNothingIsBrokenUntilTheLanguageIsSetAgain) {
    registerTestCallbacks();
    g_calls.available = false;
    Editor ed;
    load(&ed.e, kText);
    TerSetHyphenation(&ed.e, 0, 0, 2, true, false);
    TerHyphenation* hy = TerHyphenation::of(&ed.e);
    EXPECT_TRUE(hy->hyphenatedLineEnds(ed.block(0)).empty());
    g_calls.available = true;
    // The program sets the language again whenever a dictionary has been loaded.
    TerSetLanguage(&ed.e, 0x407);
    hy->refresh();
    EXPECT_FALSE(hy->hyphenatedLineEnds(ed.block(0)).empty());
}

TEST(TerHyphenation, ParagraphsBelowOneThatLostALineMoveUp) {
    registerTestCallbacks();
    Editor ed;
    TerEditor* h = &ed.e;
    // Every other paragraph needs three lines without hyphens and two with them.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += i % 2 ? "Wasserschutzpolizei Wasserschutzpolizei Hafenamt\n" : "kurz und gut\n";
    load(h, text.c_str());
    std::vector<size_t> qtCounts;
    for (QTextBlock b = h->document()->begin(); b.isValid(); b = b.next())
        qtCounts.push_back(linesOf(b).size());
    const QAbstractTextDocumentLayout* layout = h->document()->documentLayout();
    const double qtHeight = layout->documentSize().height();
    TerSetHyphenation(h, 0, 0, 2, true, false);
    int shorter = 0;
    for (QTextBlock b = h->document()->begin(); b.isValid(); b = b.next()) {
        const size_t n = linesOf(b).size();
        ASSERT_LE(n, qtCounts[static_cast<size_t>(b.blockNumber())]) << b.blockNumber();
        if (n < qtCounts[static_cast<size_t>(b.blockNumber())]) ++shorter;
        if (b.previous().isValid()) {
            EXPECT_DOUBLE_EQ(layout->blockBoundingRect(b).top(),
                             layout->blockBoundingRect(b.previous()).bottom())
                << b.blockNumber();
        }
    }
    ASSERT_GT(shorter, 0);
    EXPECT_LT(layout->documentSize().height(), qtHeight);
    EXPECT_GE(layout->documentSize().height(),
              layout->blockBoundingRect(h->document()->lastBlock()).bottom());
}

// Qt places the paragraphs below a changed one by adding up the lines it finds; doing that over
// the whole document again must not move anything, in the draft and in the page view.
TEST(TerHyphenation, ParagraphsStandWhereQtWouldPutThem) {
    for (unsigned style : {0x000Fu, 0x040Fu}) {
        registerTestCallbacks();
        TerEditor e(style);
        TerEditor::PageRecord page;
        page.widthTwips = 3000;
        page.heightTwips = 3000; // 200 pixels high, 160 between the margins
        page.leftTwips = page.rightTwips = page.topTwips = page.bottomTwips = 300;
        e.setPageRecord(page);
        e.resize(400, 600);
        // The first paragraph has one line: laying it out again changes none of its lines.
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += i % 3 ? "Wasserschutzpolizei Wasserschutzpolizei Hafenamt\n" : "kurz und gut\n";
        load(&e, text.c_str());
        TerSetHyphenation(&e, 0, 0, 2, true, false);
        QTextDocument* doc = e.document();
        const QAbstractTextDocumentLayout* layout = doc->documentLayout();
        auto rects = [&] {
            std::vector<QRectF> out;
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
                out.push_back(layout->blockBoundingRect(b));
            return out;
        };
        int hyphenated = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            hyphenated += static_cast<int>(TerHyphenation::of(&e)->hyphenatedLineEnds(b).size());
        EXPECT_GT(hyphenated, 0) << style;
        const std::vector<QRectF> placed = rects();
        const QSizeF size = layout->documentSize();
        // Qt lays out the first paragraph again and places every other one from there (in the
        // page view laying out again those that cross a page end).
        doc->markContentsDirty(0, 1);
        EXPECT_EQ(rects(), placed) << style;
        EXPECT_EQ(layout->documentSize(), size) << style;
        TerHyphenation::of(&e)->refresh();
        EXPECT_EQ(rects(), placed) << style;
        EXPECT_EQ(TerHyphenation::of(&e)->refresh(), 0) << style;
    }
}

TEST(TerHyphenation, TypedTextShowsItsHyphensInTheVeryNextPaint) {
    registerTestCallbacks();
    Editor ed;
    TerEditor* h = &ed.e;
    load(h, kText);
    ASSERT_TRUE(terinput::showActive(h));
    TerSetHyphenation(h, 0, 0, 2, true, true);
    TerHyphenation* hy = TerHyphenation::of(h);
    ASSERT_FALSE(hy->hyphenatedLineEnds(ed.block(0)).empty());
    TerSetCaretPos(h, 4, -1, false);
    terinput::type(h, "x");
    ASSERT_EQ(ed.block(0).text().left(6), QString("Die xW"));
    // Qt has laid the paragraph out again with its own lines; no event has been handled since.
    EXPECT_TRUE(hy->hyphenatedLineEnds(ed.block(0)).empty());
    const QImage shown = h->viewport()->grab().toImage();
    const std::vector<int> ends = hy->hyphenatedLineEnds(ed.block(0));
    ASSERT_FALSE(ends.empty());
    EXPECT_GT(darkPixels(shown, hyphenArea(h, ed.block(0), ends.front())), 0);
}

TEST(TerHyphenation, NoHyphenNextToADash) {
    registerTestCallbacks();
    TerSetHyphenationCallbacks(recordLanguage, testUnicode, everyPosition);
    Editor ed;
    // Dashes everywhere: hyphen-minus, en dash and the non-breaking hyphen (code 23).
    load(&ed.e, "");
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "Wasser-schutz Polizei\x96revier Hafen\x17meister ";
    ASSERT_TRUE(TerInsertTextAt(&ed.e, text, 0, -1, false));
    TerSetHyphenation(&ed.e, 0, 0, 2, true, false);
    const QString shown = ed.block(0).text();
    const std::vector<int> ends = TerHyphenation::of(&ed.e)->hyphenatedLineEnds(ed.block(0));
    ASSERT_FALSE(ends.empty());
    auto dash = [](QChar c) { return c == QChar('-') || c == QChar(0x2013) || c == QChar(0x2011); };
    for (int end : ends) {
        EXPECT_FALSE(dash(shown[end - 1])) << end;
        EXPECT_FALSE(dash(shown[end])) << end;
    }
    // No line of the paragraph starts right after a non-breaking hyphen.
    for (const auto& [start, length] : linesOf(ed.block(0))) {
        if (start > 0) {
            EXPECT_NE(shown[start - 1], QChar(0x2011)) << start;
        }
    }
}

// Random edits with hyphenation on: the display never changes the text, paragraphs never overlap,
// and every painted hyphen stands where the callback allowed a break.
TEST(TerHyphenation, RandomEditsKeepTheDisplayConsistent) {
    registerTestCallbacks();
    Editor ed;
    TerEditor* h = &ed.e;
    load(h, kText);
    TerSetHyphenation(h, 0, 0, 2, true, false);
    TerHyphenation* hy = TerHyphenation::of(h);
    std::mt19937 rng(11);
    const char* pieces[] = {"Wasserschutzpolizei ",
                            "Hafen",
                            " ",
                            "\r",
                            "\t",
                            "\x0A",
                            "\x06",
                            "Binnen-schiff ",
                            "\x17",
                            "kurz ",
                            "Geschwindigkeitsbegrenzungen",
                            "\xE4\xF6\xFC"};
    for (int step = 0; step < 150; ++step) {
        const int end = h->model()->endPosition();
        const int at = static_cast<int>(rng() % static_cast<unsigned>(end + 1));
        if (rng() % 4 == 0 && end > 0) {
            const int last = std::min(end - 1, at + static_cast<int>(rng() % 12));
            TerReplaceRange(h, "", 0, std::min(at, last), last, false);
        } else {
            TerInsertTextAt(h, pieces[rng() % std::size(pieces)], at, -1, false);
        }
        if (step % 10 == 0) TerSetLanguage(h, step % 20 ? 0x407 : 0x409);
        const TextSnapshot before = snapshot(h);
        hy->refresh();
        ASSERT_EQ(snapshot(h), before) << "step " << step;
        const QAbstractTextDocumentLayout* layout = h->document()->documentLayout();
        for (QTextBlock b = h->document()->begin(); b.isValid(); b = b.next()) {
            if (b.previous().isValid()) {
                ASSERT_DOUBLE_EQ(layout->blockBoundingRect(b).top(),
                                 layout->blockBoundingRect(b.previous()).bottom())
                    << "step " << step << " paragraph " << b.blockNumber();
            }
            const QString text = b.text();
            for (int lineEnd : hy->hyphenatedLineEnds(b)) {
                ASSERT_GT(lineEnd, 0);
                ASSERT_LT(lineEnd, text.size());
                EXPECT_FALSE(text[lineEnd - 1].isSpace() || text[lineEnd].isSpace()) << "step " << step;
            }
        }
    }
}

// Edits in a text of many paragraphs, with nothing but the window's own passes between events
// (the edited paragraphs and the shown ones at once, the rest in slices): once those are over, a
// pass over every paragraph finds nothing left to do and moves nothing, in the draft and in the
// page view, and the paragraphs stand one below the other.
TEST(TerHyphenation, PassesBetweenEventsLeaveNothingForAWholePass) {
    for (unsigned style : {0x000Fu, 0x040Fu}) {
        registerTestCallbacks();
        TerEditor e(style);
        TerEditor::PageRecord page;
        page.widthTwips = 3000;
        page.heightTwips = 6000;
        page.leftTwips = page.rightTwips = page.topTwips = page.bottomTwips = 300;
        e.setPageRecord(page);
        e.resize(400, 300);
        std::string text;
        for (int i = 0; i < 700; ++i)
            text +=
                i % 4 ? "Die Wasserschutzpolizei kontrollierte Binnenschiffe zwischen Mannheim\n" : "kurz\n";
        load(&e, text.c_str());
        TerSetHyphenation(&e, 0, 0, 2, true, false);
        TerHyphenation* hy = TerHyphenation::of(&e);
        QTextDocument* doc = e.document();
        // Qt lays the text below the window out lazily on timers of its own, and each of its steps
        // may start another pass; on a busy machine they come late. Settled is when a few short
        // waits bring none.
        auto settle = [&] {
            for (int quiet = 0, i = 0; quiet < 3 && i < 20000; ++i) {
                QCoreApplication::processEvents();
                if (hy->sweeping()) {
                    quiet = 0;
                } else {
                    ++quiet;
                    QTest::qWait(20);
                }
            }
        };
        settle();
        std::mt19937 rng(5);
        const char* pieces[] = {"Hafen", " ", "Geschwindigkeitsbegrenzungen ", "\r", "Rhein-schiff "};
        for (int step = 0; step < 40; ++step) {
            // Near the start, in the middle and at the end, as a writer moves about.
            const int end = e.model()->endPosition();
            const int where[] = {static_cast<int>(rng() % 300), end / 2, std::max(0, end - 10)};
            const int at = where[step % 3];
            if (step % 5 == 4)
                TerReplaceRange(&e, "", 0, at, std::min(end - 1, at + 6), false);
            else
                TerInsertTextAt(&e, pieces[rng() % std::size(pieces)], at, -1, false);
            if (step % 13 == 6) e.verticalScrollBar()->setValue(e.verticalScrollBar()->maximum() / 2);
            settle();
        }
        const QAbstractTextDocumentLayout* layout = doc->documentLayout();
        std::vector<QRectF> placed;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            placed.push_back(layout->blockBoundingRect(b));
        EXPECT_EQ(hy->refresh(), 0) << style;
        std::vector<QRectF> after;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            after.push_back(layout->blockBoundingRect(b));
        EXPECT_EQ(after, placed) << style;
        if (style == 0x000Fu) {
            for (std::size_t i = 1; i < after.size(); ++i)
                ASSERT_DOUBLE_EQ(after[i].top(), after[i - 1].bottom()) << i;
        }
    }
}
