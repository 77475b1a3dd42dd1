#include "format_testutil.h"
#include "formats/formatmodel.h"
#include "formats/nativeformat.h"

#include <gtest/gtest.h>

namespace {

// Formats compare by their properties: QTextFormat's own comparison also sees the order in which
// properties were set, which no file keeps.
bool same(const QTextFormat& a, const QTextFormat& b) {
    return a.type() == b.type() && a.properties() == b.properties();
}

// Two models are equal when their structure, texts, formats, lists and pictures are.
void expectSameFlow(const std::vector<FormatModel::Item>& a, const std::vector<FormatModel::Item>& b,
                    const QString& where) {
    ASSERT_EQ(a.size(), b.size()) << where.toStdString();
    for (size_t i = 0; i < a.size(); ++i) {
        const QString w = where + QString("/%1").arg(i);
        ASSERT_EQ(a[i].kind, b[i].kind) << w.toStdString();
        switch (a[i].kind) {
        case FormatModel::Item::ParagraphItem: {
            const auto& pa = a[i].paragraph;
            const auto& pb = b[i].paragraph;
            EXPECT_TRUE(same(pa.format, pb.format)) << w.toStdString();
            EXPECT_TRUE(same(pa.charFormat, pb.charFormat)) << w.toStdString();
            EXPECT_EQ(pa.list, pb.list) << w.toStdString();
            ASSERT_EQ(pa.runs.size(), pb.runs.size()) << w.toStdString();
            for (size_t k = 0; k < pa.runs.size(); ++k) {
                EXPECT_EQ(pa.runs[k].text, pb.runs[k].text) << w.toStdString();
                EXPECT_TRUE(same(pa.runs[k].format, pb.runs[k].format)) << w.toStdString() << " run " << k;
            }
            break;
        }
        case FormatModel::Item::TableItem: {
            const auto& ta = a[i].table;
            const auto& tb = b[i].table;
            EXPECT_EQ(ta.rows, tb.rows);
            EXPECT_EQ(ta.columns, tb.columns);
            EXPECT_TRUE(same(ta.format, tb.format)) << w.toStdString();
            ASSERT_EQ(ta.cells.size(), tb.cells.size());
            for (size_t k = 0; k < ta.cells.size(); ++k) {
                EXPECT_EQ(ta.cells[k].row, tb.cells[k].row);
                EXPECT_EQ(ta.cells[k].column, tb.cells[k].column);
                EXPECT_EQ(ta.cells[k].rowSpan, tb.cells[k].rowSpan);
                EXPECT_EQ(ta.cells[k].columnSpan, tb.cells[k].columnSpan);
                EXPECT_TRUE(same(ta.cells[k].format, tb.cells[k].format)) << w.toStdString() << " cell " << k;
                expectSameFlow(ta.cells[k].content, tb.cells[k].content, w + QString(" cell %1").arg(k));
            }
            break;
        }
        case FormatModel::Item::FrameItem:
            EXPECT_TRUE(same(a[i].frame.format, b[i].frame.format));
            expectSameFlow(a[i].frame.content, b[i].frame.content, w + " frame");
            break;
        }
    }
}

void expectSameDocument(const QTextDocument& a, const QTextDocument& b) {
    const FormatModel::Document ma = FormatModel::extract(&a);
    const FormatModel::Document mb = FormatModel::extract(&b);
    EXPECT_TRUE(same(ma.rootFormat, mb.rootFormat));
    ASSERT_EQ(ma.lists.size(), mb.lists.size());
    for (size_t i = 0; i < ma.lists.size(); ++i)
        EXPECT_TRUE(same(ma.lists[i], mb.lists[i]));
    ASSERT_EQ(ma.images.size(), mb.images.size());
    for (size_t i = 0; i < ma.images.size(); ++i) {
        EXPECT_EQ(ma.images[i].first, mb.images[i].first);
        EXPECT_EQ(ma.images[i].second.convertToFormat(QImage::Format_ARGB32),
                  mb.images[i].second.convertToFormat(QImage::Format_ARGB32));
    }
    expectSameFlow(ma.flow, mb.flow, "flow");
    EXPECT_EQ(a.toPlainText(), b.toPlainText());
}

TEST(NativeFormat, RoundTripIsExact) {
    struct Case {
        const char* name;
        void (*fill)(QTextDocument*);
    } cases[] = {
        {"empty", [](QTextDocument*) {}},
        {"plain paragraphs", [](QTextDocument* d) { d->setPlainText("eins\nzwei\n\ndrei"); }},
        {"rich", FormatTest::fillRichDocument},
        {"table first and nested",
         [](QTextDocument* d) {
             QTextCursor c(d);
             QTextTable* t = c.insertTable(2, 2);
             QTextCursor cc = t->cellAt(1, 1).firstCursorPosition();
             cc.insertText("innen");
             QTextTable* inner = cc.insertTable(1, 2);
             inner->cellAt(0, 1).firstCursorPosition().insertText("tief");
             c = t->lastCursorPosition();
             c.movePosition(QTextCursor::NextBlock);
             c.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition().insertText("zweite");
         }},
        {"frame",
         [](QTextDocument* d) {
             QTextCursor c(d);
             c.insertText("vor");
             QTextFrameFormat ff;
             ff.setBorder(2);
             ff.setPadding(3);
             QTextFrame* f = c.insertFrame(ff);
             f->firstCursorPosition().insertText("im Rahmen");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        c.fill(&doc);
        const QByteArray bytes = NativeFormat::write(&doc);
        ASSERT_TRUE(NativeFormat::hasMagic(bytes));
        QTextDocument back;
        back.setPlainText("vorher");
        QString error;
        ASSERT_TRUE(NativeFormat::read(&back, bytes, &error)) << error.toStdString();
        expectSameDocument(doc, back);
        EXPECT_EQ(NativeFormat::write(&back), bytes);
    }
}

TEST(NativeFormat, PositionsAndHiddenTextSurvive) {
    QTextDocument doc;
    FormatTest::fillRichDocument(&doc);
    QTextDocument back;
    ASSERT_TRUE(NativeFormat::read(&back, NativeFormat::write(&doc)));
    ASSERT_EQ(back.characterCount(), doc.characterCount());
    for (int pos = 0; pos + 1 < doc.characterCount(); ++pos) {
        EXPECT_EQ(doc.characterAt(pos), back.characterAt(pos)) << pos;
    }
    EXPECT_EQ(FormatTest::runInfo(back, "verborgen"), "hidden");
    EXPECT_EQ(FormatTest::runInfo(back, "geschützt"), "protect");
}

// Bytes built by hand around one defect each; all must be refused with the document untouched.
QByteArray header(quint16 version = 1) {
    QByteArray b(NativeFormat::kMagic, NativeFormat::kMagicSize);
    b.append(char(version & 0xFF)).append(char(version >> 8)).append(2, '\0');
    return b;
}
void u32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
// The header and a format table of `count` entries that starts with an empty frame, block and
// char format; the caller appends the rest of the table.
QByteArray headerAndPlainFormats(quint32 count) {
    QByteArray b = header();
    u32(b, count);
    for (const int type : {QTextFormat::FrameFormat, QTextFormat::BlockFormat, QTextFormat::CharFormat}) {
        u32(b, quint32(type));
        u32(b, 0);
    }
    return b;
}

TEST(NativeFormat, RefusesDefects) {
    // A minimal valid file: formats [frame, block, char], no lists or images, root 0, one paragraph.
    auto valid = [](int patch) {
        QByteArray b = headerAndPlainFormats(3);
        u32(b, 0);                            // lists
        u32(b, 0);                            // images
        u32(b, 0);                            // root format
        u32(b, 1);                            // one item
        b.append(char(patch == 1 ? 9 : 1));   // kind
        u32(b, patch == 2 ? 2 : 1);           // block format (2 is a char format)
        u32(b, patch == 3 ? 7 : 2);           // char format (7 is out of the table)
        u32(b, quint32(patch == 4 ? 5 : -1)); // list
        u32(b, patch == 5 ? 1000000 : 1);     // runs
        u32(b, 2);
        u32(b, 2);
        b.append(patch == 6 ? QByteArray("\n\0", 2) : QByteArray("a\0", 2));
        b.append("b\0", 2);
        if (patch == 7) b.append('x');
        return b;
    };
    {
        QTextDocument doc;
        QString error;
        ASSERT_TRUE(NativeFormat::read(&doc, valid(0), &error)) << error.toStdString();
        EXPECT_EQ(doc.toPlainText(), "ab");
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"unknown item kind", valid(1)},
        {"format of the wrong kind", valid(2)},
        {"format index out of the table", valid(3)},
        {"list index out of the table", valid(4)},
        {"run count beyond the end", valid(5)},
        {"paragraph separator inside a run", valid(6)},
        {"trailing bytes", valid(7)},
        {"newer version", header(2)},
        {"no magic", QByteArray("TDOC")},
        {"only magic", QByteArray(NativeFormat::kMagic, NativeFormat::kMagicSize)},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        doc.setPlainText("vorher");
        QString error;
        EXPECT_FALSE(NativeFormat::read(&doc, c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(doc.toPlainText(), "vorher") << c.name;
    }
}

TEST(NativeFormat, RefusesBadTables) {
    // formats: frame, block, char, table; one table item with the given grid and cells.
    struct CellSpec {
        quint32 row, col, rs, cs;
    };
    auto file = [](quint32 rows, quint32 cols, std::vector<CellSpec> cells) {
        QByteArray b = headerAndPlainFormats(4);
        // table format: a frame format with the table object type
        u32(b, QTextFormat::FrameFormat);
        u32(b, 1);
        u32(b, QTextFormat::ObjectType);
        b.append(char(2));
        u32(b, QTextFormat::TableObject);
        u32(b, 0);
        u32(b, 0);
        u32(b, 0);
        u32(b, 1);
        b.append(char(2));
        u32(b, 3);
        u32(b, rows);
        u32(b, cols);
        u32(b, quint32(cells.size()));
        for (const CellSpec& c : cells) {
            u32(b, c.row);
            u32(b, c.col);
            u32(b, c.rs);
            u32(b, c.cs);
            u32(b, 2); // cell format
            u32(b, 0); // empty flow
        }
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"2x2 full", file(2, 2, {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}}), true},
        {"2x2 merged", file(2, 2, {{0, 0, 2, 2}}), true},
        {"gap", file(2, 2, {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}}), false},
        {"overlap", file(2, 2, {{0, 0, 2, 1}, {0, 1, 1, 1}, {1, 0, 1, 2}}), false},
        {"span past the edge", file(2, 2, {{0, 0, 3, 1}}), false},
        {"zero span", file(1, 1, {{0, 0, 0, 1}}), false},
        {"no rows", file(0, 2, {}), false},
        {"huge grid from few bytes", file(100000, 1000, {{0, 0, 100000, 1000}}), false},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        doc.setPlainText("vorher");
        QString error;
        EXPECT_EQ(NativeFormat::read(&doc, c.bytes, &error), c.ok) << c.name << " " << error.toStdString();
        if (!c.ok) {
            EXPECT_EQ(doc.toPlainText(), "vorher") << c.name;
        }
    }
}

} // namespace
