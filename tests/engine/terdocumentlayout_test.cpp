// The engine's layout of the main text: edits inside a paragraph laid out in place must leave
// exactly the lines Qt's own layout makes of the same text, and a long text is laid out whole in
// slices, also when it is edited before the slices are done.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <vector>

#include "terapi.h"
#include "terdocumentlayout.h"
#include "tereditor.h"
#include "terinput.h"

namespace {

struct LineBox {
    int start, length;
    double x, y, width, height;
    bool operator==(const LineBox&) const = default;
};

struct BlockBox {
    int number;
    double x, y;
    std::vector<LineBox> lines;
    bool operator==(const BlockBox&) const = default;
};

// Every paragraph's place and lines, table cells included.
std::vector<BlockBox> Snapshot(QTextDocument* doc) {
    std::vector<BlockBox> out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        BlockBox box{b.blockNumber(), l->position().x(), l->position().y(), {}};
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine line = l->lineAt(i);
            box.lines.push_back(
                {line.textStart(), line.textLength(), line.x(), line.y(), line.width(), line.height()});
        }
        out.push_back(std::move(box));
    }
    return out;
}

TerDocumentLayout* LayoutOf(TerEditor& e) {
    return dynamic_cast<TerDocumentLayout*>(e.document()->documentLayout());
}

bool LaidOutWhole(TerEditor& e, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!LayoutOf(e)->complete() && clock.elapsed() < timeoutMs)
        QApplication::processEvents();
    return LayoutOf(e)->complete();
}

// Qt lays out the whole text again from scratch, as its own layout has it.
std::vector<BlockBox> QtLayout(QTextDocument* doc) {
    doc->markContentsDirty(0, doc->characterCount());
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
    return Snapshot(doc);
}

QByteArray Paragraphs(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "Absatz " + QByteArray::number(i) +
                ": Die Planung einer Ausstellung ist eine Arbeit, die viel Geduld verlangt, und man "
                "muss mit den Leihgebern sprechen.\n";
    return text;
}

TEST(TerDocumentLayout, EditsInsideAParagraphLeaveQtsOwnLines) {
    for (const bool pages : {false, true}) {
        SCOPED_TRACE(pages ? "page view" : "draft view");
        TerEditor e(0x000F | (pages ? unsigned(TerEditor::StylePageMode) : 0u));
        e.resize(700, 500);
        ASSERT_TRUE(TerSetDocumentBuffer(&e, Paragraphs(60), "x.txt", TER_DOC_AS_TEXT));
        QTextDocument* doc = e.document();
        ASSERT_NE(LayoutOf(e), nullptr);
        ASSERT_TRUE(LaidOutWhole(e, 20000));
        // Paragraphs Qt lays out in other ways: centred, justified, indented, a table, a page break.
        {
            QTextCursor c(doc->findBlockByNumber(3));
            QTextBlockFormat f = c.blockFormat();
            f.setAlignment(Qt::AlignHCenter);
            c.setBlockFormat(f);
            c = QTextCursor(doc->findBlockByNumber(5));
            f = c.blockFormat();
            f.setAlignment(Qt::AlignJustify);
            f.setTextIndent(30);
            f.setLeftMargin(20);
            c.setBlockFormat(f);
            c = QTextCursor(doc->findBlockByNumber(9));
            c.movePosition(QTextCursor::EndOfBlock);
            c.insertTable(2, 2);
            c = QTextCursor(doc->findBlockByNumber(20));
            f = c.blockFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            c.setBlockFormat(f);
        }
        ASSERT_EQ(Snapshot(doc), QtLayout(doc));
        const long before = LayoutOf(e)->inPlaceCount();

        // Keys at many places: inside words, at a paragraph's start and end, in the centred,
        // justified and indented paragraphs, in a table cell, and in the paragraph a page begins
        // with; deletions; a word made bold and taller; an undo.
        struct Edit {
            int block, offset;
            const char* insert; // else one character is deleted
        };
        const Edit edits[] = {
            {0, 5, "x"},  {0, 0, "A"},   {1, 40, "Wort "}, {3, 10, "m"}, {5, 12, "ja"},   {5, 3, nullptr},
            {12, 0, "y"}, {20, 7, "zz"}, {30, 80, "e"},    {59, 2, "k"}, {2, 6, nullptr}, {0, 1, nullptr},
        };
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.block);
            QTextCursor c(doc->findBlockByNumber(edit.block));
            c.setPosition(c.block().position() + std::min(edit.offset, c.block().length() - 1));
            if (edit.insert)
                c.insertText(QString::fromLatin1(edit.insert));
            else
                c.deleteChar();
            const std::vector<BlockBox> ours = Snapshot(doc);
            ASSERT_EQ(ours, QtLayout(doc));
        }
        // A table cell and a taller word go to Qt's layout; so does a key that adds a line.
        {
            QTextTable* table = QTextCursor(doc->findBlockByNumber(10)).currentTable();
            ASSERT_NE(table, nullptr);
            table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Zelle"));
            ASSERT_EQ(Snapshot(doc), QtLayout(doc));
            QTextCursor c(doc->findBlockByNumber(30));
            c.movePosition(QTextCursor::StartOfBlock);
            c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            QTextCharFormat big;
            big.setFontPointSize(30);
            c.mergeCharFormat(big);
            ASSERT_EQ(Snapshot(doc), QtLayout(doc));
            c = QTextCursor(doc->findBlockByNumber(31));
            c.insertText(QString(200, u'w'));
            ASSERT_EQ(Snapshot(doc), QtLayout(doc));
            doc->undo();
            ASSERT_EQ(Snapshot(doc), QtLayout(doc));
        }
        // The keys were laid out in place (the test would prove nothing otherwise).
        EXPECT_GE(LayoutOf(e)->inPlaceCount() - before, 8);
    }
}

TEST(TerDocumentLayout, TextTypedAfterANewTableStandsBelowIt) {
    // As a writer does it: the page view switched on, a line, a table, then text after it.
    TerEditor e(0x000F);
    e.resize(700, 500);
    ASSERT_TRUE(terinput::showActive(&e));
    ASSERT_TRUE(TerSetPageMode(&e, 1));
    terinput::type(&e, QStringLiteral("Oben"));
    terinput::key(&e, Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(TerInsertTable(&e, 2, 2, true));
    terinput::key(&e, Qt::Key_End, QString(), Qt::ControlModifier);
    terinput::type(&e, QStringLiteral("Nach der Tabelle"));
    QApplication::processEvents();

    QTextDocument* doc = e.document();
    const QTextBlock last = doc->lastBlock();
    ASSERT_EQ(last.text(), QStringLiteral("Nach der Tabelle"));
    const QList<QTextFrame*> frames = doc->rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1) << doc->toPlainText().toStdString();
    auto* table = qobject_cast<QTextTable*>(frames.first());
    ASSERT_NE(table, nullptr);
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const QRectF tableBox = layout->frameBoundingRect(table);
    const QRectF textBox = layout->blockBoundingRect(last);
    // Below the text of the table's last row (Qt lets the paragraph start inside the table's
    // bottom padding and border), at the table's left.
    const QRectF lastCell = layout->blockBoundingRect(last.previous());
    EXPECT_GE(textBox.top(), lastCell.bottom());
    EXPECT_GT(textBox.bottom(), tableBox.bottom());
    EXPECT_LE(textBox.left(), tableBox.left() + 1);
    // The lines are those Qt's own layout makes of the whole text.
    EXPECT_EQ(Snapshot(doc), QtLayout(doc));
}

TEST(TerDocumentLayout, LongTextIsLaidOutWholeEvenWhenEditedEarly) {
    const struct {
        const char* name;
        bool pages;
        bool editFirst; // a key and a paragraph end at the start before the slices are done
    } cases[] = {
        {"draft view, left alone", false, false},
        {"draft view, edited at once", false, true},
        {"page view, edited at once", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerEditor e(0x000F | (c.pages ? unsigned(TerEditor::StylePageMode) : 0u));
        e.resize(700, 500);
        ASSERT_TRUE(TerSetDocumentBuffer(&e, Paragraphs(4000), "x.txt", TER_DOC_AS_TEXT));
        QTextDocument* doc = e.document();
        if (c.editFirst) {
            // The page view lays the text out whole when it counts the pages it draws.
            if (!c.pages) {
                ASSERT_FALSE(LayoutOf(e)->complete());
            }
            QTextCursor cursor(doc);
            cursor.insertText(QStringLiteral("Vorwort\n"));
            QApplication::processEvents();
        }
        ASSERT_TRUE(LaidOutWhole(e, 120000));
        // Every paragraph has lines, each below the one before, none left where the layout stopped.
        double lastY = -1;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const QTextLayout* l = b.layout();
            ASSERT_GT(l->lineCount(), 0) << "paragraph " << b.blockNumber();
            const double y = doc->documentLayout()->blockBoundingRect(b).top();
            ASSERT_GT(y, lastY) << "paragraph " << b.blockNumber();
            lastY = y;
        }
        EXPECT_EQ(Snapshot(doc), QtLayout(doc));
    }
}

} // namespace
