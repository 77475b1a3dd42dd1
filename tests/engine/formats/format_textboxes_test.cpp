// Text boxes go out of both savers as they came in: their reference, wrapping, line and growing
// height, positioned paragraphs as positioned paragraphs, and boxes in table cells as boxes.
#include "formats/documentformats.h"
#include "textproperties.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A failing ASSERT in a helper returns only from this helper, so the calling test goes on with
// whatever the document holds and fails at its later checks instead. The format that load detects
// is written to f and then dropped.
void load(QTextDocument* doc, const QByteArray& bytes) {
    DocumentFormats::Format f;
    ASSERT_TRUE(DocumentFormats::load(doc, bytes, &f));
}

// EXPECT rather than ASSERT lets the helper still return, so a failed save hands back whatever the
// bytes hold, possibly nothing, and the reload that follows makes the test fail.
QByteArray save(const QTextDocument& doc, DocumentFormats::Format via) {
    QByteArray bytes;
    EXPECT_TRUE(DocumentFormats::save(&doc, via, &bytes));
    return bytes;
}

// Every text box of the document, in tables too, in document order.
std::vector<QTextFrameFormat> allBoxes(QTextFrame* frame) {
    // Frames come back in iterator order, and each box comes before any box found inside it.
    std::vector<QTextFrameFormat> out;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        QTextFrame* f = it.currentFrame();
        // The iterator walks blocks as well as frames, and a block has no current frame, so only
        // child frames go on.
        if (!f) continue;
        if (f->frameFormat().boolProperty(TerProperty::TextBox)) out.push_back(f->frameFormat());
        // Each child frame is searched as well, whether it is a box, a table or any other frame.
        // That is how a box in a table cell, or a box inside a box, is found.
        for (const QTextFrameFormat& inner : allBoxes(f))
            out.push_back(inner);
    }
    return out;
}

// The saved properties of a box that are given.
std::map<int, int> savedProperties(const QTextFrameFormat& ff) {
    // These are the thirteen box properties that a round trip has to keep. The left, top, width
    // and height are kept here too, so a box that moves also fails the comparison.
    static const int props[] = {
        TerProperty::TextBoxLeft,          TerProperty::TextBoxTop,         TerProperty::TextBoxWidth,
        TerProperty::TextBoxHeight,        TerProperty::TextBoxAcrossFrom,  TerProperty::TextBoxDownFrom,
        TerProperty::TextBoxWrap,          TerProperty::TextBoxWrapSide,    TerProperty::TextBoxGrows,
        TerProperty::TextBoxNoLine,        TerProperty::TextBoxAlignAcross, TerProperty::TextBoxAlignDown,
        TerProperty::TextBoxParagraphFrame};
    std::map<int, int> out;
    for (int p : props)
        if (ff.hasProperty(p)) out[p - TerProperty::TextBoxLeft] = ff.property(p).toInt();
    return out;
}

// The texts of the blocks in the first table's cell, joined with "|".
QString cellBlocks(const QTextDocument& doc, int row, int column) {
    // Only frames directly under the root are searched, and the loop stops at the first table. A
    // table inside another frame is never found here.
    QTextTable* table = nullptr;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd() && !table; ++it)
        table = qobject_cast<QTextTable*>(it.currentFrame());
    // Returning a marker string, not an empty one, means a missing table shows up plainly in the
    // failure message of the comparison.
    if (!table) return "<no table>";
    const QTextTableCell cell = table->cellAt(row, column);
    QStringList blocks;
    // The walk starts at the block holding the cell's first position and takes every block that
    // begins no later than its last position. The blocks of a text box anchored in the cell lie in
    // that range, so they are listed in document order together with the cell's own paragraphs.
    for (QTextBlock b = doc.findBlock(cell.firstPosition());
         b.isValid() && b.position() <= cell.lastPosition(); b = b.next())
        blocks << b.text();
    return blocks.join(u'|');
}

using namespace TerProperty;

TEST(FormatTextBoxes, ShapePropertiesSurviveBothSavers) {
    const struct {
        const char* name;
        QByteArray rtf;
        std::map<int, int> expected; // property -> value, beyond the place
    } cases[] = {
        {"shape properties decide over ignored references",
         "{\\rtf1\\pard A{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright2100\\shpbottom1200\\shpbxcolumn"
         "\\shpbxignore\\shpbypara\\shpbyignore{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn posrelh}{\\sv 1}}"
         "{\\sp{\\sn posrelv}{\\sv 0}}{\\shptxt \\pard Box\\par}}}\\par}",
         {{TextBoxAcrossFrom, 2}, {TextBoxDownFrom, 1}}},
        {"character and line",
         "{\\rtf1\\pard A{\\shp{\\*\\shpinst\\shpleft1\\shpright9\\shpbottom5{\\sp{\\sn posrelh}{\\sv 3}}"
         "{\\sp{\\sn posrelv}{\\sv 3}}{\\shptxt Box\\par}}}\\par}",
         {{TextBoxAcrossFrom, 3}, {TextBoxDownFrom, 3}}},
        {"no line, growing, wrap side, centred",
         "{\\rtf1\\pard A{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2000\\shpbottom500\\shpwr2\\shpwrk3"
         "{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn fFitShapeToText}{\\sv 1}}{\\sp{\\sn posh}{\\sv 2}}"
         "{\\sp{\\sn posv}{\\sv 3}}{\\shptxt Box\\par}}}\\par}",
         {{TextBoxWrap, 2},
          {TextBoxWrapSide, 3},
          {TextBoxNoLine, 1},
          {TextBoxGrows, 1},
          {TextBoxAlignAcross, 2},
          {TextBoxAlignDown, 3}}},
        {"hollow old-style drawing",
         "{\\rtf1\\pard A{\\*\\do\\dobxpage\\dobypara\\dptxbx{\\dptxbxtext \\pard Box\\par}\\dpx941\\dpy2114"
         "\\dpxsize1349\\dpysize221\\dplinehollow}\\par}",
         {{TextBoxAcrossFrom, 2}, {TextBoxDownFrom, 0}, {TextBoxNoLine, 1}}},
        {"positioned paragraphs, exact height, no wrap",
         "{\\rtf1\\pard\\phpg\\pvpg\\posx1440\\posy720\\absw2880\\absh-851\\nowrap Box\\par\\pard B\\par}",
         {{TextBoxAcrossFrom, 2},
          {TextBoxDownFrom, 2},
          {TextBoxWrap, 1},
          {TextBoxNoLine, 1},
          {TextBoxParagraphFrame, 1}}},
        {"positioned paragraphs centred, growing from a least height",
         "{\\rtf1\\pard\\phmrg\\pvmrg\\posxc\\posyb\\absw2880\\absh300\\wraptight Box\\par\\pard B\\par}",
         {{TextBoxAcrossFrom, 1},
          {TextBoxDownFrom, 1},
          {TextBoxWrap, 4},
          {TextBoxNoLine, 1},
          {TextBoxGrows, 1},
          {TextBoxAlignAcross, 2},
          {TextBoxAlignDown, 3},
          {TextBoxParagraphFrame, 1}}},
    };
    // Each case is first checked as read, then saved by each saver and read back. The reloaded map
    // has to equal the whole original map, not just the expected entries, so an extra property
    // that appears on the way fails too.
    for (const auto& c : cases) {
        QTextDocument doc;
        load(&doc, c.rtf);
        const std::vector<QTextFrameFormat> read = allBoxes(doc.rootFrame());
        // Each source holds exactly one box, so read[0] is the box under test.
        ASSERT_EQ(read.size(), 1u) << c.name;
        const std::map<int, int> original = savedProperties(read[0]);
        for (const auto& [prop, value] : c.expected)
            EXPECT_EQ(original.count(prop - TextBoxLeft) ? original.at(prop - TextBoxLeft) : -1, value)
                << c.name << " property " << prop - QTextFormat::UserProperty;
        for (const DocumentFormats::Format via : {DocumentFormats::Rtf, DocumentFormats::Native}) {
            SCOPED_TRACE(std::string(c.name) + (via == DocumentFormats::Rtf ? " rtf" : " native"));
            QTextDocument back;
            load(&back, save(doc, via));
            const std::vector<QTextFrameFormat> boxes = allBoxes(back.rootFrame());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(savedProperties(boxes[0]), original);
        }
    }
}

// Positioned paragraphs are written as positioned paragraphs again, with the sign of their height;
// a shape keeps the shape properties that other readers go by.
TEST(FormatTextBoxes, WrittenInTheFormTheyCameIn) {
    // For each case, every entry of written has to appear in the saved RTF, and no entry of
    // notWritten may appear. The checks look for substrings, so the exact order of the control
    // words inside each entry matters.
    const struct {
        const char* name;
        QByteArray rtf;
        std::vector<QByteArray> written, notWritten;
    } cases[] = {
        {"positioned paragraphs",
         "{\\rtf1\\pard\\phpg\\pvpg\\posx1440\\posy720\\absw2880\\absh-851\\wraparound Box\\par\\pard "
         "B\\par}",
         {"\\phpg\\pvpg\\posx1440\\posy720\\absw2880\\absh-851\\wraparound "},
         {"\\shp"}},
        {"positioned paragraphs without a height",
         "{\\rtf1\\pard\\phmrg\\posx0\\absw2880 Box\\par\\pard B\\par}",
         {"\\phmrg\\pvmrg\\posx0\\posy0\\absw2880 "},
         {"\\absh", "\\shp"}},
        {"shape on the page without a line",
         "{\\rtf1\\pard A{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright2100\\shpbottom1200\\shpbxpage"
         "\\shpbypage\\shpwr3\\shpwrk1{\\sp{\\sn fLine}{\\sv 0}}{\\shptxt \\pard Box\\par}}}\\par}",
         {"\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk1", "{\\sp{\\sn posrelh}{\\sv 1}}",
          "{\\sp{\\sn posrelv}{\\sv 1}}", "{\\sp{\\sn fLine}{\\sv 0}}"},
         {"fFitShapeToText", "\\posx"}},
        {"shape without a height grows with its text",
         "{\\rtf1\\pard A{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright2100{\\shptxt \\pard "
         "Box\\par}}}\\par}",
         {"\\shpbottom200", "{\\sp{\\sn fFitShapeToText}{\\sv 1}}"},
         {"fLine"}},
    };
    // In the second case the writer adds \pvmrg and \posy0, which the source never gave, and
    // writes no \absh at all. In the third case the page references are written together with
    // their ignore words and the matching posrelh/posrelv properties. In the last case a shape
    // without \shpbottom comes out with \shpbottom200, equal to its top, and marked as fitting its
    // text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        load(&doc, c.rtf);
        const QByteArray rtf = save(doc, DocumentFormats::Rtf);
        for (const QByteArray& w : c.written)
            EXPECT_TRUE(rtf.contains(w)) << w.constData() << "\n" << rtf.constData();
        for (const QByteArray& w : c.notWritten)
            EXPECT_FALSE(rtf.contains(w)) << w.constData() << "\n" << rtf.constData();
    }
}

// The paragraphs of one positioned frame stay one box, and the text after it stays outside.
TEST(FormatTextBoxes, PositionedParagraphsStayOneBoxBetweenTheirNeighbours) {
    QTextDocument doc;
    // There is one paragraph before the frame, two positioned paragraphs, and a paragraph after it
    // that carries a footnote. Only the two middle paragraphs may end up in the box.
    load(&doc, "{\\rtf1\\pard Davor\\par\\pard\\phpg\\pvpg\\posx1440\\posy720\\absw2880 Eins\\par Zwei\\par"
               "\\pard Danach{\\footnote \\pard Fuss\\par}\\par}");
    QTextDocument back;
    load(&back, save(doc, DocumentFormats::Rtf));
    // Comparing the plain text makes sure the save keeps every paragraph, and keeps the footnote
    // text, whatever frame that text sits in.
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    const std::vector<QTextFrameFormat> boxes = allBoxes(back.rootFrame());
    ASSERT_EQ(boxes.size(), 1u);
    // The count looks one level into every frame directly under the root. A neighbouring paragraph
    // that was pulled into such a frame would raise it above the two paragraphs Eins and Zwei.
    int inBox = 0;
    for (auto it = back.rootFrame()->begin(); !it.atEnd(); ++it)
        if (QTextFrame* f = it.currentFrame())
            for (auto in = f->begin(); !in.atEnd(); ++in)
                inBox += in.currentBlock().isValid();
    EXPECT_EQ(inBox, 2);
}

// A text box in a table cell stays a text box in that cell, before the paragraph it stood in.
TEST(FormatTextBoxes, ATextBoxInATableCellStaysInTheCell) {
    QTextDocument doc;
    // The first cell holds plain text. The second holds the paragraph "Anker" with a shape
    // anchored in it. A paragraph after the table checks that the row ends properly.
    load(&doc, "{\\rtf1\\trowd\\cellx2000\\cellx4000\\pard\\intbl Links\\cell\\pard\\intbl Anker"
               "{\\shp{\\*\\shpinst\\shpleft10\\shptop20\\shpright1010\\shpbottom520\\shpbxcolumn\\shpbypara"
               "{\\sp{\\sn fLine}{\\sv 0}}{\\shptxt \\pard Im Kasten\\par}}}\\cell\\row\\pard Danach\\par}");
    const std::vector<QTextFrameFormat> original = allBoxes(doc.rootFrame());
    ASSERT_EQ(original.size(), 1u);
    // The box's own paragraph is listed before the text of the paragraph it is anchored in, so the
    // box stands in front of its anchor inside the cell.
    EXPECT_TRUE(cellBlocks(doc, 0, 1).endsWith("Im Kasten|Anker")) << cellBlocks(doc, 0, 1).toStdString();
    for (const DocumentFormats::Format via : {DocumentFormats::Rtf, DocumentFormats::Native}) {
        SCOPED_TRACE(via == DocumentFormats::Rtf ? "rtf" : "native");
        QTextDocument back;
        load(&back, save(doc, via));
        QTextTable* table = nullptr;
        for (auto it = back.rootFrame()->begin(); !it.atEnd() && !table; ++it)
            table = qobject_cast<QTextTable*>(it.currentFrame());
        ASSERT_NE(table, nullptr);
        // The box is searched for only inside the reloaded table, so a box that was moved out of
        // the cell on saving gives a count of 0.
        const std::vector<QTextFrameFormat> boxes = allBoxes(table);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(savedProperties(boxes[0]), savedProperties(original[0]));
        EXPECT_EQ(cellBlocks(back, 0, 1), cellBlocks(doc, 0, 1));
        // The first cell must come back with its one paragraph and no box.
        EXPECT_EQ(cellBlocks(back, 0, 0), "Links");
    }
}

} // namespace

namespace {

// A text box inside a group of shapes takes its place from the group: the group's coordinates
// stretched onto the group's own place, measured from what the group is measured from.
TEST(FormatTextBoxes, ATextBoxInAShapeGroupIsPlacedByTheGroup) {
    // The group is placed at 1000..5000 across and 2000..4000 down, which is 4000 by 2000. Its own
    // coordinates run 0..400 by 0..200, so each group unit is 10 in both directions. The first
    // shape, at 100,50 to 300,150, becomes left 1000+100×10=2000, top 2000+50×10=2500, width
    // 200×10=2000 and height 100×10=1000. The second shape covers the whole group and so takes the
    // group's own place.
    const QByteArray rtf =
        "{\\rtf1\\pard "
        "A{\\shpgrp{\\*\\shpinst\\shpleft1000\\shptop2000\\shpright5000\\shpbottom4000\\shpbxpage"
        "\\shpbypage{\\sp{\\sn groupLeft}{\\sv 0}}{\\sp{\\sn groupTop}{\\sv 0}}{\\sp{\\sn groupRight}{\\sv "
        "400}}"
        "{\\sp{\\sn groupBottom}{\\sv 200}}"
        "{\\shp{\\*\\shpinst{\\sp{\\sn relLeft}{\\sv 100}}{\\sp{\\sn relTop}{\\sv 50}}{\\sp{\\sn relRight}"
        "{\\sv 300}}{\\sp{\\sn relBottom}{\\sv 150}}{\\shptxt \\pard Box\\par}}}"
        "{\\shp{\\*\\shpinst{\\sp{\\sn relLeft}{\\sv 0}}{\\sp{\\sn relTop}{\\sv 0}}{\\sp{\\sn relRight}"
        "{\\sv 400}}{\\sp{\\sn relBottom}{\\sv 200}}{\\shptxt \\pard Ganz\\par}}}}}\\par}";
    QTextDocument doc;
    load(&doc, rtf);
    const std::vector<QTextFrameFormat> read = allBoxes(doc.rootFrame());
    ASSERT_EQ(read.size(), 2u);
    const struct {
        int left, top, width, height;
    } expected[] = {{2000, 2500, 2000, 1000}, {1000, 2000, 4000, 2000}};
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].intProperty(TextBoxLeft), expected[i].left);
        EXPECT_EQ(read[i].intProperty(TextBoxTop), expected[i].top);
        EXPECT_EQ(read[i].intProperty(TextBoxWidth), expected[i].width);
        EXPECT_EQ(read[i].intProperty(TextBoxHeight), expected[i].height);
        // Both boxes take their references from the group's \shpbxpage and \shpbypage, because the
        // shapes give none of their own.
        EXPECT_EQ(read[i].intProperty(TextBoxAcrossFrom), 2);
        EXPECT_EQ(read[i].intProperty(TextBoxDownFrom), 2);
    }
    // Written as boxes of their own, they come back where they were.
    QTextDocument back;
    // A plain RTF save followed by a reload must give back the same properties for both boxes, in
    // the same order.
    load(&back, save(doc, DocumentFormats::Rtf));
    const std::vector<QTextFrameFormat> again = allBoxes(back.rootFrame());
    ASSERT_EQ(again.size(), 2u);
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(savedProperties(again[i]), savedProperties(read[i])) << i;
    // A group given without its own coordinates uses 0 to 20000.
    QTextDocument plain;
    // The group place is 0..2000 and the coordinate range is 0..20000, so each unit is a tenth. A
    // relLeft of 10000 gives a left of 1000, the width 20000−10000 gives 1000, and the height
    // 5000−0 gives 500.
    load(&plain,
         "{\\rtf1\\pard A{\\shpgrp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2000\\shpbottom2000"
         "{\\shp{\\*\\shpinst{\\sp{\\sn relLeft}{\\sv 10000}}{\\sp{\\sn relTop}{\\sv 0}}{\\sp{\\sn relRight}"
         "{\\sv 20000}}{\\sp{\\sn relBottom}{\\sv 5000}}{\\shptxt \\pard Box\\par}}}}}\\par}");
    const std::vector<QTextFrameFormat> half = allBoxes(plain.rootFrame());
    ASSERT_EQ(half.size(), 1u);
    EXPECT_EQ(half[0].intProperty(TextBoxLeft), 1000);
    EXPECT_EQ(half[0].intProperty(TextBoxWidth), 1000);
    EXPECT_EQ(half[0].intProperty(TextBoxHeight), 500);
}

} // namespace
