// A paragraph that holds a run far longer than a line, with no place to break it (a binary file
// opened as text, a pasted blob): it wraps, and its text and positions are the ones loaded.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "terapi.h"
#include "tereditor.h"

namespace {

struct Lines {
    int count = 0;
    bool allInside = true; // every line fits the width Qt gave it
    std::vector<int> starts;
};

Lines linesOf(const QTextBlock& b) {
    Lines out;
    const QTextLayout* layout = b.layout();
    out.count = layout->lineCount();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        out.starts.push_back(line.textStart());
        if (line.naturalTextWidth() > line.width() + 0.5) out.allInside = false;
    }
    return out;
}

TEST(TerLongRun, WrapsAndKeepsTheText) {
    const QByteArray words = QByteArray("Wort und Satz ").repeated(40);
    const struct {
        const char* name;
        QByteArray bytes;
        int runStart; // where the long run begins in the paragraph, -1 without one
    } cases[] = {
        {"letters only", QByteArray(30000, 'a') + '\n', 0},
        {"NUL bytes only", QByteArray(30000, '\0') + '\n', 0},
        {"words, then a run", words + QByteArray(30000, 'x') + " Ende\n", int(words.size())},
        {"words only", words + '\n', -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerEditor e(0x000F);
        e.resize(600, 400);
        // Opened as text on purpose: a file of NUL bytes is otherwise refused as no text.
        ASSERT_TRUE(TerSetDocumentBuffer(&e, c.bytes, "x.txt", TER_DOC_AS_TEXT));
        QTextDocument* doc = e.document();
        doc->documentLayout()->blockBoundingRect(doc->lastBlock());
        ASSERT_EQ(doc->blockCount(), 1);
        const QTextBlock b = doc->firstBlock();
        // One paragraph; its last character is where it was in the file.
        const int last = int(c.bytes.size()) - 2;
        ASSERT_EQ(b.length(), last + 2);
        int line = -1, col = -1;
        ASSERT_TRUE(TerPosToLineCol(&e, last, &line, &col));
        EXPECT_EQ(std::make_pair(line, col), std::make_pair(0, last));
        const Lines lines = linesOf(b);
        EXPECT_GT(lines.count, 1);
        EXPECT_TRUE(lines.allInside);
        if (c.runStart >= 0) {
            // The run fills its lines: at least as many lines as its width needs.
            const double width = doc->documentLayout()->blockBoundingRect(b).width();
            EXPECT_GE(lines.count, 30000 * 2 / int(width));
        } else {
            // Without a run nothing breaks a word: every line starts after a blank.
            for (int start : lines.starts) {
                if (start > 0) {
                    EXPECT_EQ(c.bytes.at(start - 1), ' ') << "line at " << start;
                }
            }
        }
        // Saved, the text is what it was, but that a NUL is written as a blank: a text file
        // with NULs would not open again as text.
        const std::optional<QByteArray> out = TerGetDocumentBuffer(&e);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, QByteArray(c.bytes).replace('\0', ' '));
    }
}

TEST(TerLongRun, AnInsertedRunWrapsAnywhereButTypedWordsDoNot) {
    TerEditor e(0x000F);
    e.resize(600, 400);
    ASSERT_TRUE(TerSetDocumentBuffer(&e, QByteArray("Wort und Satz\n"), "x.txt", 0));
    QTextDocument* doc = e.document();
    // Typing and short insertions keep breaking between words.
    ASSERT_TRUE(TerInsertTextAt(&e, " noch ein Wort", 0, 13, true));
    EXPECT_EQ(doc->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A pasted blob: from then on lines break anywhere, and the text is what was inserted.
    const std::string run(30000, 'x');
    ASSERT_TRUE(TerInsertTextAt(&e, run, 0, 0, true));
    EXPECT_EQ(doc->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
    const Lines lines = linesOf(doc->firstBlock());
    EXPECT_GT(lines.count, 30000 / 200);
    EXPECT_TRUE(lines.allInside);
    EXPECT_EQ(doc->firstBlock().text(), QString::fromStdString(run) + "Wort und Satz noch ein Wort");
}

} // namespace
