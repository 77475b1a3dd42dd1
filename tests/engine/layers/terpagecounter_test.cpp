// The page counter counts again only from the first changed paragraph on: after every kind of
// edit its pages and the page of every position are those of a counter that counts the document
// from its start.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <vector>

#include "layers/terpagecounter.h"
#include "textproperties.h"

namespace {

// A small page, so that a few dozen paragraphs make several pages.
TerPageCounter::Page smallPage() {
    // After the margins of 20 on each side, the text area is 360 by 220, so the sixty paragraphs
    // built in the fixture spread over several pages.
    TerPageCounter::Page p;
    p.width = 400;
    p.height = 260;
    p.left = p.right = 20;
    p.top = p.bottom = 20;
    return p;
}

// Holds the page count and the page of each paragraph's two ends, so that an updated counter and a
// new one can be compared field by field.
struct Counted {
    int pages = 0;
    std::vector<int> pageOfBlockStart; // the page of every paragraph's first position
    std::vector<int> pageOfBlockEnd;   // and of its last one
};

// count runs before any pageOf call, so the pageOf answers come from the count just made on this
// document and page.
Counted countWith(TerPageCounter& counter, const QTextDocument& doc) {
    Counted c;
    int current = 0;
    counter.count(&doc, smallPage(), 0, &c.pages, &current);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        c.pageOfBlockStart.push_back(counter.pageOf(&doc, b.position()));
        // A block's length includes its paragraph separator, so this is the separator's position:
        // a block at 10 holding "abcd" has length 5 and gives 14.
        c.pageOfBlockEnd.push_back(counter.pageOf(&doc, b.position() + b.length() - 1));
    }
    return c;
}

// All three parts must match; the edit's name is printed with any failure to show which step went
// wrong.
void expectSame(const Counted& kept, const Counted& fresh, const char* edit) {
    EXPECT_EQ(kept.pages, fresh.pages) << edit;
    EXPECT_EQ(kept.pageOfBlockStart, fresh.pageOfBlockStart) << edit;
    EXPECT_EQ(kept.pageOfBlockEnd, fresh.pageOfBlockEnd) << edit;
}

// Builds sixty paragraphs, connects the document's change signal to kept, and counts once. Later
// counts by kept can then work from the changes it was told about, while a new counter always
// starts from nothing.
class PageCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString text;
        for (int i = 0; i < 60; ++i) {
            text += QStringLiteral("Absatz %1 mit etwas Text").arg(i);
            // Paragraphs of one to four lines, so that page ends fall inside paragraphs too.
            for (int k = 0; k < i % 4; ++k)
                text += QStringLiteral(", der weitergeht und die Zeile bis an ihr Ende f\u00fcllt");
            text += u'\n';
        }
        // Removes the final newline so the document does not end in an empty paragraph.
        text.chop(1);
        // Qt tells changes of the contents only once the document has a layout, as the engine's has.
        doc.documentLayout();
        doc.setPlainText(text);
        // Connected after setPlainText, so the initial load is not reported to kept as a change;
        // the count below then sets its starting state.
        QObject::connect(&doc, &QTextDocument::contentsChange,
                         [this](int from, int removed, int added) { kept.noteChange(from, removed, added); });
        countWith(kept, doc);
    }

    // Gives a cursor at the start of the given paragraph plus offset; the offset is expected to
    // stay inside that paragraph.
    QTextCursor at(int block, int offset = 0) {
        QTextCursor c(&doc);
        c.setPosition(doc.findBlockByNumber(block).position() + offset);
        return c;
    }

    QTextDocument doc;
    TerPageCounter kept;
};

// Covers edits at the start, in the middle and at the end, joins and splits, page breaks, format
// changes and removals, each checked against a counter that starts afresh.
TEST_F(PageCounterTest, EveryEditCountsAsFromTheStart) {
    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Edit> edits = {
        {"a letter at the start", [&] { at(0).insertText(QStringLiteral("x")); }},
        {"words that add lines to the first paragraph", [&] { at(0, 2).insertText(QString(300, u'v')); }},
        {"a paragraph end in the first paragraph", [&] { at(0, 3).insertText(QStringLiteral("\n")); }},
        {"the first paragraph joined with the next",
         [&] {
             QTextCursor c = at(1);
             c.deletePreviousChar();
         }},
        {"words that add a line", [&] { at(5, 3).insertText(QString(120, u'w')); }},
        {"a paragraph end in the middle", [&] { at(20, 4).insertText(QStringLiteral("\n")); }},
        {"two paragraphs joined",
         [&] {
             QTextCursor c = at(31);
             c.deletePreviousChar();
         }},
        {"a page break before a paragraph",
         [&] {
             QTextBlockFormat f;
             f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
             at(12).mergeBlockFormat(f);
         }},
        {"a page break after a paragraph",
         [&] {
             QTextBlockFormat f;
             f.setProperty(TerProperty::PageBreakParagraph, true);
             at(40).mergeBlockFormat(f);
         }},
        {"several paragraphs removed",
         [&] {
             QTextCursor c = at(8);
             c.setPosition(doc.findBlockByNumber(17).position() + 3, QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
        {"text appended at the end",
         [&] {
             QTextCursor c(&doc);
             c.movePosition(QTextCursor::End);
             c.insertText(QStringLiteral("\nNeuer letzter Absatz\nund noch einer"));
         }},
        {"the last paragraph removed",
         [&] {
             QTextCursor c(&doc);
             c.movePosition(QTextCursor::End);
             c.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
             c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
        {"larger letters in one paragraph",
         [&] {
             QTextCursor c = at(25);
             c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             QTextCharFormat f;
             f.setFontPointSize(30);
             c.mergeCharFormat(f);
         }},
        {"hidden text",
         [&] {
             QTextCursor c = at(3);
             c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             QTextCharFormat f;
             f.setProperty(TerProperty::Hidden, true);
             c.mergeCharFormat(f);
         }},
        {"edits far apart before one count",
         [&] {
             at(2).insertText(QStringLiteral("\n\n"));
             at(doc.blockCount() - 3).insertText(QString(200, u'z'));
             at(30, 2).insertText(QStringLiteral("y"));
         }},
        {"everything removed",
         [&] {
             QTextCursor c(&doc);
             c.select(QTextCursor::Document);
             c.removeSelectedText();
         }},
    };
    // The edits build on each other in order, so block numbers in later edits refer to the
    // document as earlier edits left it; reordering them changes what they touch.
    for (const Edit& edit : edits) {
        edit.apply();
        TerPageCounter fresh;
        expectSame(countWith(kept, doc), countWith(fresh, doc), edit.name);
    }
}

// Hides paragraphs 10 to 29, then counts with the last argument off and on; the test expects fewer
// pages when it is on.
TEST_F(PageCounterTest, HiddenTextCountsAgainWhenItsDisplayChanges) {
    QTextCursor c = at(10);
    c.setPosition(doc.findBlockByNumber(30).position(), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setProperty(TerProperty::Hidden, true);
    c.mergeCharFormat(f);
    int shown = 0, hidden = 0, current = 0;
    kept.count(&doc, smallPage(), 0, &shown, &current, false);
    kept.count(&doc, smallPage(), 0, &hidden, &current, true);
    EXPECT_LT(hidden, shown);
    TerPageCounter fresh;
    int freshHidden = 0;
    // A new counter counting with hidden text left out must reach the same total as kept after the
    // switch.
    fresh.count(&doc, smallPage(), 0, &freshHidden, &current, true);
    EXPECT_EQ(hidden, freshHidden);
}

// Doubling the height from 260 to 520 gives a text area 480 high instead of 220, so fewer pages
// are expected, and kept must count again rather than reuse its old pages.
TEST_F(PageCounterTest, AnotherPageSizeCountsAgain) {
    int before = 0, after = 0, current = 0;
    kept.count(&doc, smallPage(), 0, &before, &current);
    TerPageCounter::Page taller = smallPage();
    taller.height *= 2;
    kept.count(&doc, taller, 0, &after, &current);
    TerPageCounter fresh;
    int freshAfter = 0;
    fresh.count(&doc, taller, 0, &freshAfter, &current);
    EXPECT_EQ(after, freshAfter);
    EXPECT_LT(after, before);
}

} // namespace
