// Headers, footers, notes and text boxes are kept beside the body through every format; lists
// number and bullet their levels as the file defines; symbol fonts and fields read as text.
#include "formats/documentformats.h"
#include "formats/documentparts.h"
#include "formats/nativeformat.h"
#include "formats/rtfreader.h"
#include "formats/rtfwriter.h"
#include "textproperties.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Loads bytes of any format the loader detects into doc. The detected format is discarded.
// EXPECT_TRUE rather than ASSERT lets a failed load be reported without ending the test, and the
// caller then checks whatever the document holds.
QTextDocument* load(QTextDocument* doc, const QByteArray& bytes) {
    DocumentFormats::Format f;
    EXPECT_TRUE(DocumentFormats::load(doc, bytes, &f));
    return doc;
}

QString plain(const QTextDocument* doc) {
    return doc ? doc->toPlainText() : QStringLiteral("<none>");
}

// The body's text with every note reference mark bracketed.
QString bodyWithMarks(const QTextDocument* doc) {
    // Fragments split wherever the char format changes, so a reference mark with its own format
    // comes out as a separate bracketed piece. Each block ends with '|', so the expected strings
    // also check where paragraphs break.
    QString out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Only fragments whose NoteReference property is above zero count as marks; an absent
            // property reads as 0.
            if (f.charFormat().intProperty(TerProperty::NoteReference) > 0)
                out += "[" + f.text() + "]";
            else
                out += f.text();
        }
        out += u'|';
    }
    return out;
}

// The formats of the frames (text boxes) at the top level of a document, in order.
std::vector<QTextFrameFormat> textBoxes(const QTextDocument& doc) {
    std::vector<QTextFrameFormat> out;
    // Only the root frame's direct children are visited; plain blocks give a null currentFrame and
    // are skipped, and frames nested inside a frame are not collected.
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (QTextFrame* f = it.currentFrame()) out.push_back(f->frameFormat());
    return out;
}

// A text box's left, top, width and height in twips.
std::array<int, 4> placeOf(const QTextFrameFormat& ff) {
    // The order matches the std::array literals the tests compare against, for example {1440, 720,
    // 2880, 1440}.
    return {ff.intProperty(TerProperty::TextBoxLeft), ff.intProperty(TerProperty::TextBoxTop),
            ff.intProperty(TerProperty::TextBoxWidth), ff.intProperty(TerProperty::TextBoxHeight)};
}

// Holds one of each part: a default header, a first-page header switched on by \titlepg, a footer
// with a PAGE field whose stored result is 7, a footnote whose own text repeats the automatic
// number, a shape text box with a fallback \shprslt copy of the same text, and a note flagged
// \ftnalt with no number of its own. The ß is written as \'df, and the expectations read it back
// as UTF-8.
const QByteArray kPartsRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\titlepg\n"
    "{\\header \\pard Kopfzeile oben\\par}\n"
    "{\\headerf \\pard Erste Seite\\par}\n"
    "{\\footer \\pard Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}\\par}\n"
    "\\pard Haupttext mit Fu\\'dfnote{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Text der "
    "Fu\\'dfnote\\par}"
    " und Ende\\par\n"
    "\\pard Zweiter Absatz{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright2100\\shpbottom1200"
    "{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard Text im Rahmen\\par}}"
    "{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext \\pard Text im Rahmen\\par}}}}\\par\n"
    "\\pard Letzter{\\footnote\\ftnalt \\pard Endnote hier\\par}\\par}";

// Shared checks run after every load of kPartsRtf. The path string tags each failure with the
// route that produced the document.
void expectParts(const QTextDocument& doc, const char* path) {
    SCOPED_TRACE(path);
    const DocumentParts* parts = DocumentParts::of(&doc);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(plain(parts->part(DocumentParts::Header)), "Kopfzeile oben");
    EXPECT_EQ(plain(parts->part(DocumentParts::HeaderFirst)), "Erste Seite");
    EXPECT_EQ(plain(parts->part(DocumentParts::Footer)), "Seite 7");
    // The notes come in file order: the footnote first, then the \ftnalt note, which must be
    // flagged as an endnote.
    ASSERT_EQ(parts->notes().size(), 2u);
    const DocumentParts::Note& foot = parts->notes()[0];
    EXPECT_FALSE(foot.endnote);
    // The leading "1" comes from the \chftn inside the footnote's own text. The endnote has none,
    // so its text starts directly with its words.
    EXPECT_EQ(plain(foot.text), QString::fromUtf8("1 Text der Fußnote"));
    EXPECT_TRUE(parts->notes()[1].endnote);
    EXPECT_EQ(plain(parts->notes()[1].text), "Endnote hier");
    // The body holds the marks and the text box's text once, none of the parts' texts.
    const QString body = bodyWithMarks(&doc);
    // The text box's text appears once, although the file carries it in both \shptxt and \shprslt.
    // It shows as its own line before "Zweiter Absatz", and no header, footer or note text leaks
    // into the body.
    EXPECT_EQ(body, QString::fromUtf8(
                        "Haupttext mit Fußnote[1] und Ende|Text im Rahmen|Zweiter Absatz|Letzte[r]|"));
    // The text box is a frame that remembers its place.
    bool box = false;
    // Every top-level frame must carry these values. The flag below makes sure at least one frame
    // was found. Width 2000 is shpright 2100 minus shpleft 100, and height 1000 is 1200 minus 200.
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            const QTextFrameFormat ff = f->frameFormat();
            EXPECT_TRUE(ff.boolProperty(TerProperty::TextBox));
            EXPECT_EQ(ff.intProperty(TerProperty::TextBoxLeft), 100);
            EXPECT_EQ(ff.intProperty(TerProperty::TextBoxTop), 200);
            EXPECT_EQ(ff.intProperty(TerProperty::TextBoxWidth), 2000);
            EXPECT_EQ(ff.intProperty(TerProperty::TextBoxHeight), 1000);
            box = true;
        }
    }
    EXPECT_TRUE(box);
    // The test expects this flag to be set for a document with these parts.
    EXPECT_TRUE(DocumentParts::layoutSimplified(&doc));
    // Which header and footer each page shows.
    EXPECT_EQ(plain(DocumentParts::headerForPage(&doc, 1)), "Erste Seite");
    EXPECT_EQ(plain(DocumentParts::headerForPage(&doc, 2)), "Kopfzeile oben");
    // With \titlepg set, page 1 takes the first-page variants. No \footerf is given, so page 1 has
    // no footer, while page 3 falls back to the default footer.
    EXPECT_EQ(DocumentParts::footerForPage(&doc, 1), nullptr);
    EXPECT_EQ(plain(DocumentParts::footerForPage(&doc, 3)), "Seite 7");
}

// Each path saves in its format, reloads and checks, then saves that result as RTF, reloads and
// checks again. Both the intermediate file and the RTF written from it must carry every part.
TEST(FormatParts, HeadersFootersNotesAndTextBoxesSurviveEveryFormat) {
    QTextDocument doc;
    load(&doc, kPartsRtf);
    expectParts(doc, "rtf");

    const struct {
        const char* name;
        DocumentFormats::Format via;
    } paths[] = {{"rtf -> rtf", DocumentFormats::Rtf}, {"rtf -> native -> rtf", DocumentFormats::Native}};
    for (const auto& p : paths) {
        QByteArray bytes;
        ASSERT_TRUE(DocumentFormats::save(&doc, p.via, &bytes));
        QTextDocument mid;
        load(&mid, bytes);
        expectParts(mid, p.name);
        QByteArray rtf;
        ASSERT_TRUE(DocumentFormats::save(&mid, DocumentFormats::Rtf, &rtf));
        QTextDocument back;
        load(&back, rtf);
        expectParts(back, p.name);
    }
}

// The two middle paragraphs carry identical frame keywords, so they must merge into one box rather
// than two. The plain text still lists every line in order.
TEST(FormatParts, PositionedFrameParagraphsBecomeOneTextBox) {
    QTextDocument doc;
    load(&doc, "{\\rtf1\\pard Davor\\par\\pard\\phmrg\\posx1440\\posy720\\absw2880\\absh-1440 Im\\par"
               "\\pard\\phmrg\\posx1440\\posy720\\absw2880\\absh-1440 Rahmen\\par\\pard Danach\\par}");
    const QString text = doc.toPlainText();
    EXPECT_EQ(text, "Davor\nIm\nRahmen\nDanach");
    EXPECT_TRUE(DocumentParts::layoutSimplified(&doc));
    for (const DocumentFormats::Format via : {DocumentFormats::Rtf, DocumentFormats::Native}) {
        QByteArray bytes;
        ASSERT_TRUE(DocumentFormats::save(&doc, via, &bytes));
        QTextDocument back;
        load(&back, bytes);
        EXPECT_EQ(back.toPlainText(), text);
        const std::vector<QTextFrameFormat> boxes = textBoxes(back);
        ASSERT_EQ(boxes.size(), 1u);
        // \absh-1440 gives a negative height, and the box is expected to keep its size, 1440.
        EXPECT_EQ(placeOf(boxes[0]), (std::array<int, 4>{1440, 720, 2880, 1440}));
    }
}

// Old-style drawing objects give their place and size after their text; the box keeps them
// through both savers.
TEST(FormatParts, OldStyleTextBoxesKeepThePlaceGivenAfterTheirText) {
    QTextDocument doc;
    // The \dpx, \dpy, \dpxsize and \dpysize keywords come after the \dptxbx group closes, so the
    // reader must apply them to the box it has already started.
    load(&doc, "{\\rtf1\\pard Davor{\\*\\do\\dobxcolumn\\dobypara\\dptxbx{\\dptxbxtext \\pard Im Rahmen\\par}"
               "\\dpx1440\\dpy720\\dpxsize2880\\dpysize1440}\\par}");
    for (const DocumentFormats::Format via : {DocumentFormats::Rtf, DocumentFormats::Native}) {
        QByteArray bytes;
        ASSERT_TRUE(DocumentFormats::save(&doc, via, &bytes));
        QTextDocument back;
        load(&back, bytes);
        const std::vector<QTextFrameFormat> boxes = textBoxes(back);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(placeOf(boxes[0]), (std::array<int, 4>{1440, 720, 2880, 1440}));
    }
}

// What a box's place is measured from, and how text wraps around it, survive both savers.
TEST(FormatParts, TextBoxesKeepWhatTheirPlaceIsMeasuredFrom) {
    const struct {
        const char* name;
        QByteArray rtf;
        // In these cases, 2 is paired with the page keywords and 1 with the margin keywords. A
        // shape with no reference keywords gives 0 on both axes. A positioned paragraph without
        // \phpg or \pvpg gives 0 across but 1 down.
        int across, down, wrap; // wrap 0: not given
    } cases[] = {
        {"shape on the page",
         "{\\rtf1\\pard A{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright2100\\shpbottom1200\\shpbxpage"
         "\\shpbypage\\shpwr3{\\shptxt \\pard Box\\par}}}\\par}",
         2, 2, 3},
        {"shape at the margin, wrapped around",
         "{\\rtf1\\pard A{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright2100\\shpbottom1200\\shpbxmargin"
         "\\shpbymargin\\shpwr2{\\shptxt \\pard Box\\par}}}\\par}",
         1, 1, 2},
        {"shape without references",
         "{\\rtf1\\pard A{\\shp{\\*\\shpinst\\shpleft1\\shpright9{\\shptxt Box\\par}}}\\par}", 0, 0, 0},
        {"old-style drawing on the page",
         "{\\rtf1\\pard A{\\*\\do\\dobxpage\\dobypage\\dptxbx{\\dptxbxtext \\pard "
         "Box\\par}\\dpx1\\dpxsize9}\\par}",
         2, 2, 0},
        {"positioned paragraph on the page",
         "{\\rtf1\\pard\\phpg\\pvpg\\posx1440\\posy720\\absw2880 Box\\par\\pard B\\par}", 2, 2, 0},
        {"positioned paragraph without references",
         "{\\rtf1\\pard\\posx1440\\absw2880 Box\\par\\pard B\\par}", 0, 1, 0},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        load(&doc, c.rtf);
        for (const DocumentFormats::Format via : {DocumentFormats::Rtf, DocumentFormats::Native}) {
            SCOPED_TRACE(std::string(c.name) + (via == DocumentFormats::Rtf ? " rtf" : " native"));
            QByteArray bytes;
            ASSERT_TRUE(DocumentFormats::save(&doc, via, &bytes));
            QTextDocument back;
            load(&back, bytes);
            const std::vector<QTextFrameFormat> boxes = textBoxes(back);
            ASSERT_EQ(boxes.size(), 1u);
            // Each case is checked after one save and reload through each format, not on the first
            // load, so the writers must emit these values.
            EXPECT_EQ(boxes[0].intProperty(TerProperty::TextBoxAcrossFrom), c.across);
            EXPECT_EQ(boxes[0].intProperty(TerProperty::TextBoxDownFrom), c.down);
            EXPECT_EQ(boxes[0].intProperty(TerProperty::TextBoxWrap), c.wrap);
        }
    }
}

TEST(FormatParts, PartsNeverAddLinesToTheBody) {
    QTextDocument doc, without;
    load(&doc, "{\\rtf1{\\header \\pard K1\\par \\pard K2\\par}{\\footer \\pard F\\par}\\pard A\\par \\pard "
               "B\\par}");
    load(&without, "{\\rtf1\\pard A\\par \\pard B\\par}");
    // A header holding two paragraphs and a footer must leave the body with the same block count
    // and text as a file without them.
    EXPECT_EQ(doc.blockCount(), without.blockCount());
    EXPECT_EQ(doc.toPlainText(), without.toPlainText());
    EXPECT_EQ(plain(DocumentParts::of(&doc)->part(DocumentParts::Header)), "K1\nK2");
}

// A later load replaces the earlier parts. This holds both for RTF without parts and for input
// that is not RTF at all.
TEST(FormatParts, LoadingAnotherDocumentDropsTheOldParts) {
    QTextDocument doc;
    load(&doc, kPartsRtf);
    load(&doc, "{\\rtf1 nur Text\\par}");
    EXPECT_EQ(DocumentParts::of(&doc), nullptr);
    load(&doc, kPartsRtf);
    load(&doc, "reiner Text");
    EXPECT_EQ(DocumentParts::of(&doc), nullptr);
}

TEST(FormatParts, ANoteWhoseReferenceIsDeletedGoesWithIt) {
    QTextDocument doc;
    load(&doc, "{\\rtf1 A{\\super\\chftn}{\\footnote \\pard N1\\par} B{\\super\\chftn}{\\footnote \\pard "
               "N2\\par}\\par}");
    ASSERT_EQ(DocumentParts::of(&doc)->notes().size(), 2u);
    // The body reads "A1 B2", so positions 1 to 2 select the first note's reference mark.
    QTextCursor c(&doc);
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QByteArray rtf;
    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Rtf, &rtf));
    QTextDocument back;
    load(&back, rtf);
    // With its mark gone, N1 is not saved. The remaining note is renumbered, so its mark shows as
    // [1].
    ASSERT_EQ(DocumentParts::of(&back)->notes().size(), 1u);
    EXPECT_EQ(plain(DocumentParts::of(&back)->notes()[0].text), "N2");
    EXPECT_EQ(bodyWithMarks(&back), "A B[1]|");
}

// A note number outside any note (a reference with no note after it) is text with the number it
// showed: readers would count an automatic number as a note's and show another one.
TEST(FormatParts, AStrayNoteNumberKeepsItsNumber) {
    // Three automatic numbers stand in the text but only two footnotes follow them. The middle "2"
    // after Y belongs to no note.
    QTextDocument doc;
    load(&doc, "{\\rtf1 X{\\super\\chftn}{\\footnote \\pard N1\\par} Y{\\super\\chftn} Z{\\super\\chftn}"
               "{\\footnote \\pard N3\\par}\\par}");
    ASSERT_EQ(DocumentParts::of(&doc)->notes().size(), 2u);
    EXPECT_EQ(plain(&doc), "X1 Y2 Z3");
    QByteArray first;
    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Rtf, &first));
    // Only the two real references are written as \chftn. The stray number is written as ordinary
    // text, so it keeps "2" rather than being renumbered.
    EXPECT_EQ(first.count("\\chftn"), 2) << first.constData();
    QTextDocument back;
    load(&back, first);
    // After reloading, the third reference becomes note [2], while Y's stray "2" stays unmarked
    // text.
    EXPECT_EQ(bodyWithMarks(&back), "X[1] Y2 Z[2]|");
    ASSERT_EQ(DocumentParts::of(&back)->notes().size(), 2u);
    // Saved again, the file stays as it was.
    QByteArray second;
    ASSERT_TRUE(DocumentFormats::save(&back, DocumentFormats::Rtf, &second));
    QTextDocument again;
    load(&again, second);
    QByteArray third;
    ASSERT_TRUE(DocumentFormats::save(&again, DocumentFormats::Rtf, &third));
    // The test compares the second and third saves, not the first, so it checks that saving
    // becomes stable once the file has been read back.
    EXPECT_EQ(third, second);
    EXPECT_EQ(bodyWithMarks(&again), "X[1] Y2 Z[2]|");
}

// A note may be referred to from a header or from another note's text; both savers keep it, and a
// note's own number is written as the automatic number, so other readers do not show it twice.
TEST(FormatParts, NotesInHeadersAndInNotesAreKept) {
    const struct {
        const char* name;
        QByteArray rtf;
        QStringList notes;
    } cases[] = {
        {"note in a header",
         "{\\rtf1{\\header \\pard Kopf{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Kopfnote\\par}\\par}"
         "\\pard Text\\par}",
         {"1 Kopfnote"}},
        {"note in a note",
         "{\\rtf1 A{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Au\\'dfen{\\super\\chftn}{\\footnote "
         "\\pard Innen\\par}\\par}\\par}",
         {QString::fromUtf8("1 Außen2"), "Innen"}},
    };
    for (const auto& c : cases) {
        for (const DocumentFormats::Format via : {DocumentFormats::Rtf, DocumentFormats::Native}) {
            SCOPED_TRACE(std::string(c.name) + (via == DocumentFormats::Rtf ? " rtf" : " native"));
            QTextDocument doc;
            load(&doc, c.rtf);
            QByteArray bytes;
            ASSERT_TRUE(DocumentFormats::save(&doc, via, &bytes));
            QTextDocument back;
            load(&back, bytes);
            const DocumentParts* parts = DocumentParts::of(&back);
            ASSERT_NE(parts, nullptr);
            QStringList notes;
            for (const DocumentParts::Note& n : parts->notes())
                notes << plain(n.text);
            // Sorting makes the comparison ignore the order in which notes from headers, bodies
            // and other notes end up in the list.
            notes.sort();
            EXPECT_EQ(notes, c.notes);
        }
    }
    QTextDocument doc;
    load(&doc, kPartsRtf);
    QByteArray rtf;
    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Rtf, &rtf));
    // kPartsRtf has one footnote reference plus the footnote's own number. The endnote contributes
    // no \chftn.
    EXPECT_EQ(rtf.count("\\chftn"), 2) << "the reference and the note's own number";
}

TEST(FormatParts, NativeFilesWithoutPartsStayVersionOne) {
    QTextDocument doc;
    load(&doc, "{\\rtf1 nur Text\\par}");
    QByteArray bytes;
    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Native, &bytes));
    // The byte right after the magic is expected to be 1 for a file without parts and 2 once parts
    // are present.
    EXPECT_EQ(bytes.at(NativeFormat::kMagicSize), char(1));
    load(&doc, kPartsRtf);
    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Native, &bytes));
    EXPECT_EQ(bytes.at(NativeFormat::kMagicSize), char(2));
    // Cut anywhere in the parts section, the file is refused as a whole.
    for (qsizetype cut = 1; cut < 40; cut += 3) {
        QTextDocument d;
        // Cuts from 1 to 37 bytes, in steps of 3, remove the end of the file. Each truncated file
        // must be rejected outright, not loaded in part.
        EXPECT_FALSE(NativeFormat::read(&d, bytes.left(bytes.size() - cut))) << cut;
    }
}

// Numbering of a three-level list: a higher-level item starts the levels below it anew unless
// the level goes on (\levelnorestart).
QByteArray listRtf(const char* level1Extra) {
    // The first level is expected to show "1." and "2.", and the second level "a)", "b)". The five
    // paragraphs alternate levels so that B comes between b and c.
    QByteArray r = "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1"
                   "{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
                   "{\\listlevel\\levelnfc4";
    // The extra keywords go inside the second level's definition, so \levelnorestart affects only
    // the lower level.
    r += level1Extra;
    r += "{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}}"
         "\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}\n"
         "\\pard\\ls1\\ilvl0 A\\par\\pard\\ls1\\ilvl1 a\\par\\pard\\ls1\\ilvl1 b\\par"
         "\\pard\\ls1\\ilvl0 B\\par\\pard\\ls1\\ilvl1 c\\par}";
    return r;
}

// Without \levelnorestart, item B restarts the level below, so c shows "a)". With it, the lower
// level continues to "c)".
TEST(FormatParts, ListLevelsRestartAfterAHigherItem) {
    const struct {
        const char* extra;
        QString cItem; // what the item "c" shows
    } cases[] = {{"", "a)"}, {"\\levelnorestart", "c)"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.extra);
        QTextDocument doc;
        load(&doc, listRtf(k.extra));
        auto item = [&](int line) {
            const QTextBlock b = doc.findBlockByNumber(line);
            return b.textList() ? b.textList()->itemText(b) : QString();
        };
        EXPECT_EQ(item(0), "1.");
        EXPECT_EQ(item(1), "a)");
        EXPECT_EQ(item(2), "b)");
        EXPECT_EQ(item(3), "2.");
        EXPECT_EQ(item(4), k.cItem);
        // Saved and read again, the numbers stay.
        QByteArray rtf;
        ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Rtf, &rtf));
        QTextDocument back;
        load(&back, rtf);
        // Only item "c" is checked after the RTF round trip, because it alone differs between the
        // cases.
        const QTextBlock b = back.findBlockByNumber(4);
        ASSERT_TRUE(b.textList());
        EXPECT_EQ(b.textList()->itemText(b), k.cItem);
    }
}

TEST(FormatParts, EachBulletLevelKeepsItsCharacter) {
    const struct {
        const char* levelText; // \leveltext contents after the length byte
        const char* font;      // the level's font
        QTextListFormat::Style style;
        // When the style is Qt's disc and the character would show the same thing, the property
        // stays empty. Otherwise the character is stored so the writer can emit it again.
        QString bullet; // kept for saving; empty when it is Qt's own disc
    } cases[] = {
        {"\\u-3913 ?", "Symbol", QTextListFormat::ListDisc, ""},
        {"o", "Courier New", QTextListFormat::ListCircle, "o"},
        {"\\'a7", "Wingdings", QTextListFormat::ListSquare, QString(QChar(0x25AA))},
        {"\\'d8", "Wingdings", QTextListFormat::ListDisc, QString(QChar(0x27A2))},
        {"\\'fc", "Wingdings", QTextListFormat::ListDisc, QString(QChar(0x2714))},
        {"\\u8211 ?", "Arial", QTextListFormat::ListDisc, QString(QChar(0x2013))},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.levelText);
        const QByteArray rtf =
            QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 ") + k.font +
            ";}}{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01" + k.levelText +
            ";}{\\levelnumbers;}\\f1}\\listid3}}"
            "{\\*\\listoverridetable{\\listoverride\\listid3\\ls2}}\\pard\\ls2 Punkt\\par}";
        // Each case is checked on the first load and again after an RTF save and reload, so both
        // reader and writer must keep style and character.
        for (const bool again : {false, true}) {
            QTextDocument doc;
            load(&doc, rtf);
            QTextDocument back;
            if (again) {
                QByteArray out;
                ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Rtf, &out));
                load(&back, out);
            }
            // The document holds a single "Punkt" paragraph, so the first block is the list item.
            const QTextList* list = (again ? back : doc).begin().textList();
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->format().style(), k.style);
            EXPECT_EQ(list->format().stringProperty(TerProperty::ListBulletText), k.bullet);
        }
    }
}

TEST(FormatParts, SymbolFontCharactersBecomeTheirUnicodeCharacters) {
    const struct {
        const char* font;
        const char* text;
        QString expected;
    } cases[] = {
        {"Symbol", "a+b=\\'c5", QString::fromUtf8("α+β=⊕")},
        {"Symbol", "\\'b7\\'b4\\'a5\\'d6", QString::fromUtf8("•×∞√")},
        {"Symbol", "\\u-3999 ?\\u-3913 ?", QString::fromUtf8("α•")},
        {"Symbol", "\\'fe\\'44\\'57", QString::fromUtf8("⎭ΔΩ")},
        {"Wingdings", "\\'fc\\'a7\\'4a", QString::fromUtf8("✔▪☺")},
        {"Wingdings", "\\'80", QString(QChar(0xF080))}, // no Unicode counterpart: the font's own
        {"Arial", "a+b=\\'c5", QString::fromUtf8("a+b=Å")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        const QByteArray rtf =
            QByteArray("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 ") + k.font +
            ";}}\\pard{\\f1 " + k.text + "}\\par}";
        QTextDocument doc;
        load(&doc, rtf);
        // Under \ansicpg1250, \'c5 in a text font is Ĺ (U+0139), not Å. The expected strings write
        // Å, so it is swapped for the Arial case only. Symbol-charset fonts ignore the code page.
        const QString expected = QString(k.expected).replace(QChar(0xC5), QChar(0x0139)); // cp1250 \'c5
        // The Symbol and Wingdings cases must map to the listed Unicode characters. A Wingdings
        // byte with no counterpart keeps the font's private-use code, 0xF080.
        EXPECT_EQ(doc.begin().text(), QString(k.font) == "Arial" ? expected : k.expected);
        // Saved and read back, the characters stay what they are.
        QByteArray out;
        ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Rtf, &out));
        QTextDocument back;
        load(&back, out);
        EXPECT_EQ(back.begin().text(), doc.begin().text());
    }
}

TEST(FormatParts, FieldsShowTheirResultOrWhatTheyStandFor) {
    const struct {
        const char* field;
        QString text;
        QString instruction;
    } cases[] = {
        {"{\\field{\\*\\fldinst PAGE}}", "1", "PAGE"},
        {"{\\field{\\*\\fldinst{ NUMPAGES }}{\\fldrslt }}", "1", "NUMPAGES"},
        {"{\\field{\\*\\fldinst DATE \\\\@ \"d.M.yyyy\"}{\\fldrslt 3.4.2001}}", "3.4.2001",
         "DATE \\@ \"d.M.yyyy\""},
        {"{\\field{\\*\\fldinst SYMBOL 97 \\\\f \"Symbol\" \\\\s 12}{\\fldrslt\\f1 a}}",
         QString(QChar(0x03B1)), "SYMBOL 97 \\f \"Symbol\" \\s 12"},
        {"{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}}", QString(QChar(0x2022)),
         "SYMBOL 183 \\f \"Symbol\""},
        {"{\\field{\\*\\fldinst SYMBOL 8364 \\\\u}}", QString(QChar(0x20AC)), "SYMBOL 8364 \\u"},
        {"{\\field{\\*\\fldinst SYMBOL 0}}", "", ""},
        {"{\\field{\\*\\fldinst UNKNOWNFIELD}}", "", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.field);
        // The field sits between x and y, so the block text shows exactly what the field
        // contributes.
        const QByteArray rtf =
            QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}\\pard x") + k.field + "y\\par}";
        for (const bool again : {false, true}) {
            QTextDocument doc;
            load(&doc, rtf);
            QTextDocument back;
            if (again) {
                QByteArray out;
                ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Rtf, &out));
                load(&back, out);
            }
            const QTextBlock b = (again ? back : doc).begin();
            EXPECT_EQ(b.text(), "x" + k.text + "y");
            // The instruction is read from the fragment whose text equals the result. When the
            // expected text is empty no fragment matches, so inst stays empty and must equal the
            // empty instruction.
            QString inst;
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().text() == k.text)
                    inst = it.fragment().charFormat().stringProperty(TerProperty::FieldInstruction);
            // The doubled backslashes in the C strings become RTF's escaped backslash, so the
            // instruction is expected as "DATE \@ ...", with one backslash.
            EXPECT_EQ(inst, k.instruction);
        }
    }
}

TEST(FormatParts, PageFieldInAFooterKeepsItsInstruction) {
    QTextDocument doc;
    load(&doc, "{\\rtf1{\\footer \\pard Seite {\\field{\\*\\fldinst PAGE}} von {\\field{\\*\\fldinst "
               "NUMPAGES}}\\par}"
               "\\pard Text\\par}");
    // The file has no \titlepg, so page 1 uses the plain footer. Both fields have no stored result
    // and are expected to show 1.
    const QTextDocument* footer = DocumentParts::footerForPage(&doc, 1);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->toPlainText(), "Seite 1 von 1");
    QStringList fields;
    for (auto it = footer->begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().hasProperty(TerProperty::FieldInstruction))
            fields << it.fragment().charFormat().stringProperty(TerProperty::FieldInstruction);
    EXPECT_EQ(fields, QStringList({"PAGE", "NUMPAGES"}));
}

} // namespace

namespace {

TEST(FormatParts, DamagedPartsNeverCrash) {
    // A no-op handler hides the Qt warnings that damaged input produces. It is removed at the end,
    // so later tests log normally.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Every prefix from 5 bytes up to the full text must read without failure. The result must
    // also survive the writer and a second read.
    for (qsizetype n = 5; n <= kPartsRtf.size(); ++n) {
        QTextDocument doc;
        EXPECT_TRUE(RtfReader::read(&doc, kPartsRtf.left(n))) << n;
        // Whatever was read writes back and reads again.
        QTextDocument back;
        EXPECT_TRUE(RtfReader::read(&back, RtfWriter::write(&doc))) << n;
    }
    QTextDocument doc;
    load(&doc, kPartsRtf);
    const QByteArray bytes = NativeFormat::write(&doc);
    // Every strict prefix of the native file, including the empty one, must be rejected.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        QTextDocument back;
        EXPECT_FALSE(NativeFormat::read(&back, bytes.left(n))) << n;
    }
    // Each byte is replaced by 0x00, 0x02 and 0xFF in turn. The read may fail, but it must not
    // crash, and any document it accepts must also write without crashing.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        for (unsigned char v : {0x00, 0x02, 0xFF}) {
            QByteArray bad = bytes;
            bad[i] = char(v);
            QTextDocument back;
            if (NativeFormat::read(&back, bad)) NativeFormat::write(&back);
        }
    }
    qInstallMessageHandler(nullptr);
}

} // namespace
