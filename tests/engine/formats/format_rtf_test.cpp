/*
 * Tests the RTF reader and writer by loading small hand-written RTF strings into a QTextDocument
 * and comparing what the document then holds against expected strings. The FormatTest helpers turn
 * a run, paragraph, table or whole document into compact text for that comparison. Round-trip
 * tests write a document with RtfWriter, read the output back and compare the two, sometimes byte
 * for byte over a second generation. Each test walks a table of cases and names each one in its
 * failure messages. The only shared value is kFonts, which is pasted into a case wherever the
 * placeholder FONTS appears.
 */
#include "format_testutil.h"
#include "formats/rtfreader.h"
#include "formats/rtfwriter.h"
#include "textproperties.h"

#include <QBuffer>
#include <QTextList>
#include <gtest/gtest.h>

namespace {

// A failed read is recorded as a test failure together with the reader's error text, but the test
// keeps going, so the checks that follow still run on whatever the document holds.
QTextDocument* load(QTextDocument* doc, const QByteArray& rtf) {
    QString error;
    EXPECT_TRUE(RtfReader::read(doc, rtf, &error)) << error.toStdString();
    return doc;
}

// WriterEscapesText uses this to check that the escaped output reads back as exactly the text that
// was inserted.
QString plain(const QByteArray& rtf) {
    QTextDocument doc;
    load(&doc, rtf);
    // Raw text keeps line breaks apart from paragraph ends.
    return doc.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// The describe() summaries of the original and the re-read document must match. The writer's
// output must also stop changing from the second generation on.
TEST(RtfFormat, RoundTripKeepsEverythingSupported) {
    QTextDocument doc;
    FormatTest::fillRichDocument(&doc);
    const QByteArray rtf = RtfWriter::write(&doc);
    QTextDocument back;
    load(&back, rtf);
    EXPECT_EQ(FormatTest::describe(back).toStdString(), FormatTest::describe(doc).toStdString());
    // A second generation writes the same bytes: nothing drifts.
    const QByteArray again = RtfWriter::write(&back);
    QTextDocument third;
    load(&third, again);
    // This compares the bytes of the third generation with those of the second, so any value that
    // shifts on each read and write pass shows up here.
    EXPECT_EQ(RtfWriter::write(&third), again);
}

// The rich document holds a 20 x 10 picture. The last image fragment found in the re-read document
// must match it pixel for pixel.
TEST(RtfFormat, RoundTripKeepsPicture) {
    QTextDocument doc;
    FormatTest::fillRichDocument(&doc);
    QTextDocument back;
    load(&back, RtfWriter::write(&doc));
    QImage found;
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                // The picture is stored as a document resource, keyed by the name in the
                // fragment's image format.
                const QVariant v = back.resource(QTextDocument::ImageResource,
                                                 QUrl(it.fragment().charFormat().toImageFormat().name()));
                found = v.value<QImage>();
            }
    // Both sides are converted to ARGB32, so a change of pixel format between writing and reading
    // does not fail the comparison on its own.
    EXPECT_EQ(found.convertToFormat(QImage::Format_ARGB32),
              FormatTest::testImage(20, 10, QColor(10, 200, 30)).convertToFormat(QImage::Format_ARGB32));
}

TEST(RtfFormat, WriterEscapesText) {
    struct Case {
        QString text;
        const char* expected; // appears in the written RTF
    } cases[] = {
        {"a{b}c\\d", "a\\{b\\}c\\\\d"},
        {QString::fromUtf8("Grüße"), "Gr\\'fc\\'dfe"},
        {QString::fromUtf8("€"), "\\'80"},
        {QString::fromUtf8("Ω"), "\\u937?"},
        {QString::fromUtf8("\U0001F600"), "\\u-10179?\\u-8704?"},
        {QString("x\ty"), "x\\tab y"},
        {QString("x") + QChar(0x2028) + "y", "x\\line y"},
        {QString("x") + QChar(0x81) + "y", "x\\u129?y"},
    };
    // Each text gets its own document, so one case's output cannot leak into another's.
    for (const auto& c : cases) {
        QTextDocument doc;
        QTextCursor(&doc).insertText(c.text);
        const QByteArray rtf = RtfWriter::write(&doc);
        EXPECT_TRUE(rtf.contains(c.expected)) << c.expected << "\n" << rtf.toStdString();
        // The escape must both appear in the output and read back as the original text; the second
        // check catches output that contains the escape but reads back wrongly.
        EXPECT_EQ(plain(rtf), c.text) << c.expected;
    }
}

// Small hand-written inputs, one per group of control words: the text of a word and what it must carry.
struct Case {
    // Shown in the failure message of each check.
    const char* name;
    // May contain the placeholder FONTS, which is replaced by kFonts before reading.
    const char* rtf;
    // UTF-8 text that the helpers look up in the document to find its run and its paragraph.
    const char* word;
    const char* runExpected;   // charInfo of the run holding the word, or nullptr
    // An empty string is still checked and means no paragraph properties are expected; only
    // nullptr skips the check.
    const char* blockExpected; // blockInfo of its paragraph, or nullptr
};

// Font 0 is Times, font 1 is Arial with charset 0, and font 2 is Cyr with charset 204. The colour
// table opens with an empty entry, so index 0 means automatic, 1 is red and 2 is blue. For
// example, \cf1 gives cf=#ff0000, \chcbpat2 gives cb=#0000ff, and \cf0 adds no colour.
const char* kFonts =
    "{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fcharset204 Cyr;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

TEST(RtfFormat, ControlWordGroups) {
    const Case cases[] = {
        {"plain text", "{\\rtf1 Hallo\\par}", "Hallo", "fs=12", ""},
        {"bold italic", "{\\rtf1 {\\b\\i fett}\\par}", "fett", "fs=12 b i", nullptr},
        {"toggle off", "{\\rtf1 \\b x {\\b0 nicht}\\par}", "nicht", "fs=12", nullptr},
        {"plain resets", "{\\rtf1 \\b\\i\\ul x \\plain normal\\par}", "normal", "fs=12", nullptr},
        {"font size", "{\\rtf1 \\fs36 gross\\par}", "gross", "fs=18", nullptr},
        {"font table", "{\\rtf1 FONTS \\f1 arial\\par}", "arial", "f=Arial fs=12", nullptr},
        {"default font", "{\\rtf1\\deff1 FONTS standard\\par}", "standard", "f=Arial fs=12", nullptr},
        {"colours", "{\\rtf1 FONTS {\\cf1\\chcbpat2 farbig}\\par}", "farbig", "fs=12 cf=#ff0000 cb=#0000ff",
         nullptr},
        {"highlight", "{\\rtf1 FONTS {\\highlight1 mark}\\par}", "mark", "fs=12 cb=#ff0000", nullptr},
        {"auto colour", "{\\rtf1 FONTS {\\cf0 auto}\\par}", "auto", "fs=12", nullptr},
        {"colour index out of table", "{\\rtf1 FONTS {\\cf99 weg}\\par}", "weg", "fs=12", nullptr},
        {"underlines", "{\\rtf1 {\\ul a}{\\uldb dop}{\\ulnone n}\\par}", "dop", "fs=12 uldb", nullptr},
        {"dotted underline", "{\\rtf1 {\\uld punkt}\\par}", "punkt", "fs=12 ul3", nullptr},
        {"underline colour", "{\\rtf1 FONTS {\\ul\\ulc2 ulc}\\par}", "ulc", "fs=12 ul ulc=#0000ff", nullptr},
        {"strike", "{\\rtf1 {\\strike weg}\\par}", "weg", "fs=12 strike", nullptr},
        {"super", "{\\rtf1 x{\\super hoch}\\par}", "hoch", "fs=12 super", nullptr},
        {"sub then nosupersub", "{\\rtf1 \\sub x\\nosupersub normal\\par}", "normal", "fs=12", nullptr},
        {"hidden", "{\\rtf1 {\\v versteckt}\\par}", "versteckt", "fs=12 hidden", nullptr},
        {"protected", "{\\rtf1 {\\protect fest}\\par}", "fest", "fs=12 protect", nullptr},
        {"caps", "{\\rtf1 {\\caps gross}{\\scaps klein}\\par}", "klein", "fs=12 scaps", nullptr},
        {"spacing and scale", "{\\rtf1 {\\expndtw30\\charscalex120 weit}\\par}", "weit",
         "fs=12 expnd=30 scale=120", nullptr},
        {"alignment", "{\\rtf1 \\pard\\qc mitte\\par}", "mitte", nullptr, "qc"},
        {"pard resets", "{\\rtf1 \\pard\\qr x\\par\\pard links\\par}", "links", nullptr, ""},
        {"indents", "{\\rtf1 \\li720\\ri360\\fi-180 eingerueckt\\par}", "eingerueckt", nullptr,
         "li=720 ri=360 fi=-180"},
        {"spacing", "{\\rtf1 \\sb120\\sa240 abstand\\par}", "abstand", nullptr, "sb=120 sa=240"},
        {"line spacing multiple", "{\\rtf1 \\sl360\\slmult1 zeilen\\par}", "zeilen", nullptr, "sl=150%"},
        {"line spacing exact", "{\\rtf1 \\sl-300\\slmult0 genau\\par}", "genau", nullptr, "sl=300"},
        {"line spacing at least", "{\\rtf1 \\sl300\\slmult0 mind\\par}", "mind", nullptr, "sl>=300"},
        {"tabs", "{\\rtf1 \\tx720\\tqr\\tx2880\\tqc\\tx4320\\tqdec\\tx5760 tabs\\par}", "tabs", nullptr,
         "tab0=720 tab1=2880 tab2=4320 tab3=5760"},
        {"keep rules", "{\\rtf1 \\keep\\keepn\\widctlpar halten\\par}", "halten", nullptr,
         "keep keepn widctl"},
        {"page break before", "{\\rtf1 \\pagebb neu\\par}", "neu", nullptr, "pagebb"},
        {"page break", "{\\rtf1 vorher\\page nachher\\par}", "vorher", nullptr, "pagebreak"},
        {"after page break", "{\\rtf1 vorher\\page nachher\\par}", "nachher", nullptr, ""},
        {"borders", "{\\rtf1 \\brdrt\\brdrs\\brdrw10\\brdrb\\brdrs\\brdrl\\brdrnone rand\\par}", "rand",
         nullptr, "brdr=30"},
        {"box", "{\\rtf1 \\box\\brdrs kasten\\par}", "kasten", nullptr, "brdr=f0"},
        {"shading", "{\\rtf1 FONTS \\cbpat1 schatten\\par}", "schatten", nullptr, "bg=#ff0000"},
        {"shading percentage", "{\\rtf1 \\shading5000 grau\\par}", "grau", nullptr, "bg=#808080"},
        {"hex escape", "{\\rtf1 Gr\\'fc\\'dfe\\par}", "Grüße", "fs=12", nullptr},
        {"ansicpg 1251", "{\\rtf1\\ansi\\ansicpg1251 \\'c4\\'e0\\par}", "Да", "fs=12", nullptr},
        {"font charset", "{\\rtf1 FONTS \\f2 \\'c4\\'e0\\par}", "Да", "f=Cyr fs=12", nullptr},
        {"shift-jis bytes", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS;}}\\f0 \\'82\\'a0\\par}", "\u3042",
         "f=MS fs=12", nullptr},
        {"unicode escape", "{\\rtf1 \\u937?mega\\par}", "Ωmega", "fs=12", nullptr},
        {"negative unicode", "{\\rtf1 x\\u-10179?\\u-8704?y\\par}", "x\U0001F600y", "fs=12", nullptr},
        {"uc2 skips two", "{\\rtf1 \\uc2\\u937\\'3f\\'3fz\\par}", "Ωz", "fs=12", nullptr},
        {"uc0 skips none", "{\\rtf1 \\uc0\\u937 z\\par}", "Ωz", "fs=12", nullptr},
        {"unicode skip ends with group", "{\\rtf1 {\\uc3\\u937}abc\\par}", "Ωabc", "fs=12", nullptr},
        {"special characters",
         "{\\rtf1 a\\emdash b\\endash c\\lquote d\\rquote e\\ldblquote f\\rdblquote g\\bullet\\par}",
         "a—b–c‘d’e“f”g•", "fs=12", nullptr},
        {"symbols", "{\\rtf1 a\\~b\\-c\\_d\\{\\}\\\\\\par}", "a\u00A0b\u00ADc\u2011d{}\\", "fs=12", nullptr},
        {"line and tab", "{\\rtf1 a\\line b\\tab c\\par}", "a\u2028b\tc", "fs=12", nullptr},
        {"skipped destination", "{\\rtf1 {\\*\\unbekannt geheim}{\\info{\\title T}}sichtbar\\par}",
         "sichtbar", "fs=12", nullptr},
        {"stylesheet skipped", "{\\rtf1 {\\stylesheet{\\s1 Heading;}}text\\par}", "text", "fs=12", nullptr},
        {"header skipped", "{\\rtf1 {\\header kopf}rumpf\\par}", "rumpf", "fs=12", nullptr},
        {"bin skipped", "{\\rtf1 {\\*\\blob\\bin3 }}}}x\\par}", "x", "fs=12", nullptr},
        {"hyperlink",
         "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"http://a.b/c\"}}{\\fldrslt{\\ul Link}}} weiter\\par}",
         "Link", "fs=12 ul link=http://a.b/c", nullptr},
        {"hyperlink anchor",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \\\\l \"ziel\"}{\\fldrslt Sprung}}\\par}", "Sprung",
         "fs=12 link=#ziel", nullptr},
        {"text after field has no link",
         "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"http://a.b/c\"}}{\\fldrslt Link}} weiter\\par}", "weiter",
         "fs=12", nullptr},
        {"other field shows its result", "{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}\\par}", "7",
         "fs=12", nullptr},
        {"object shows result", "{\\rtf1 {\\object\\objemb{\\*\\objdata 0102}{\\result ergebnis}}\\par}",
         "ergebnis", "fs=12", nullptr},
        {"list bullet",
         "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid7}}"
         "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
         "\\pard\\ls1\\ilvl0{\\listtext\\'95\\tab}punkt\\par}",
         "punkt", "fs=12", "list=-1/1"},
        {"list numbers second level",
         "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0}{\\listlevel\\levelnfc4}\\listid3}}"
         "{\\*\\listoverridetable{\\listoverride\\listid3\\ls2}}\\pard\\ls2\\ilvl1 zwei\\par}",
         "zwei", "fs=12", "list=-5/2"},
        {"old list", "{\\rtf1 {\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}{\\pntext *\\tab}alt\\par}", "alt", "fs=12",
         "list=-1/1"},
        {"nested group keeps state", "{\\rtf1 \\b {\\i a{\\ul b}c}d\\par}", "d", "fs=12 b", nullptr},
    };
    // The run check and the paragraph check are independent; a case may ask for either or both.
    for (const Case& c : cases) {
        QByteArray rtf(c.rtf);
        // The placeholder is replaced in the raw bytes before parsing, so the font and colour
        // tables land inside the \rtf1 group where the case put the word.
        rtf.replace("FONTS", kFonts);
        QTextDocument doc;
        load(&doc, rtf);
        const QString word = QString::fromUtf8(c.word);
        if (c.runExpected) {
            EXPECT_EQ(FormatTest::runInfo(doc, word), QString::fromUtf8(c.runExpected)) << c.name;
        }
        if (c.blockExpected) {
            EXPECT_EQ(FormatTest::blockInfo(doc, word), QString::fromUtf8(c.blockExpected)) << c.name;
        }
    }
}

// Old-style numbering as small editors write it: the texts around the number come from
// \pntxtb and \pntxta, and a number without them keeps its dot.
TEST(RtfFormat, OldStyleNumbersKeepTheirTexts) {
    // \pntxtb gives the text before the number and \pntxta the text after it. A bare \pndec falls
    // back to a trailing dot, and \pnlcltr counts with lower-case letters.
    struct NumberCase {
        const char* pn;
        QStringList numbers;
    } cases[] = {
        {"\\pndec{\\pntxta.}", {"1.", "2."}},
        {"\\pndec{\\pntxta )}", {"1)", "2)"}},
        {"\\pndec{\\pntxtb (}{\\pntxta )}", {"(1)", "(2)"}},
        {"\\pndec", {"1.", "2."}},
        {"\\pnlcltr{\\pntxta )}", {"a)", "b)"}},
    };
    for (const auto& c : cases) {
        const QByteArray pn(c.pn);
        // Each paragraph carries its own copy of the same \pn group, and the two must join one
        // list, which is why the second item reads 2 and not 1. The literal \pntext "1." is not
        // what gets compared; the list's own item text is.
        const QByteArray rtf = "{\\rtf1 {\\pntext 1.\\tab}{\\*\\pn" + pn +
                               "}Eins\\par{\\pntext 2.\\tab}{\\*\\pn" + pn + "}Zwei\\par}";
        QTextDocument doc;
        load(&doc, rtf);
        QStringList got;
        // Only non-empty paragraphs that belong to a list are collected.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.textList() && !b.text().isEmpty()) got << b.textList()->itemText(b);
        EXPECT_EQ(got, c.numbers) << c.pn;
    }
    // Two numberings with other texts stay two lists, each counting from one.
    QTextDocument doc;
    // The two paragraphs differ only in the text after the number, and that alone must keep them
    // in separate lists.
    load(&doc, "{\\rtf1 {\\*\\pn\\pndec{\\pntxta.}}A\\par{\\*\\pn\\pndec{\\pntxta )}}B\\par}");
    const QTextBlock a = doc.begin(), b = a.next();
    ASSERT_TRUE(a.textList() && b.textList());
    EXPECT_NE(a.textList(), b.textList());
    EXPECT_EQ(b.textList()->itemText(b), QStringLiteral("1)"));
    // The texts are written as a list level of their own and read back the same.
    QTextDocument back;
    // After writing and reading back, each list must still show its own suffix, which shows the
    // texts were written as a level of their own.
    load(&back, RtfWriter::write(&doc));
    const QTextBlock a2 = back.begin(), b2 = a2.next();
    ASSERT_TRUE(a2.textList() && b2.textList());
    EXPECT_EQ(a2.textList()->itemText(a2), QStringLiteral("1."));
    EXPECT_EQ(b2.textList()->itemText(b2), QStringLiteral("1)"));
}

// A list override may give a level a format of its own; the paragraph shows the override's.
TEST(RtfFormat, ListOverrideLevelsReplaceTheListsOwn) {
    // List 5 is a bullet list whose level text is "*", and list 6 is a numbered list. Each case
    // overrides one of them as \ls1.
    const QByteArray table = "{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01*;}}"
                             "\\listid5}{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid6}}";
    // The cases run from no override, through overrides that leave the level's format alone, to
    // overrides that replace it.
    const struct {
        const char* name;
        QByteArray overrides;
        QString bullet;   // the bullet text kept for saving, empty for Qt's own disc
        QString itemText; // what a numbered item shows
    } cases[] = {
        {"no override", "{\\listoverride\\listid5\\listoverridecount0\\ls1}", "*", ""},
        {"bullet override",
         "{\\listoverride\\listid5\\listoverridecount1{\\lfolevel\\listoverrideformat1{\\listlevel"
         "\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}}\\ls1}",
         "", ""},
        {"start-at only",
         "{\\listoverride\\listid5\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat3}\\ls1}",
         "*", ""},
        {"numbering override",
         "{\\listoverride\\listid6\\listoverridecount1{\\lfolevel\\listoverrideformat1{\\listlevel"
         "\\levelnfc4{\\leveltext\\'02\\'00);}}}\\ls1}",
         "", "a)"},
    };
    // Every case uses one paragraph at \ls1, level 0, so the block's list format is decided
    // entirely by the override table.
    for (const auto& c : cases) {
        QTextDocument doc;
        load(&doc,
             "{\\rtf1" + table + "{\\*\\listoverridetable" + c.overrides + "}\\pard\\ls1\\ilvl0 Punkt\\par}");
        const QTextBlock b = doc.begin();
        ASSERT_TRUE(b.textList()) << c.name;
        EXPECT_EQ(b.textList()->format().stringProperty(TerProperty::ListBulletText), c.bullet) << c.name;
        // Only the numbered case checks item text; the numbering override turns list 6's decimal
        // numbers into letters, giving "a)".
        if (!c.itemText.isEmpty()) {
            EXPECT_EQ(b.textList()->itemText(b), c.itemText) << c.name;
        }
    }
}

// A final \par does not open a trailing empty paragraph. A backslash before CR LF breaks a
// paragraph, while a bare CR or LF is ignored, and \sect also ends a paragraph.
TEST(RtfFormat, ParagraphEnds) {
    struct ParaCase {
        const char* rtf;
        // The texts of the document's blocks in order; an empty document still has one empty
        // block.
        QStringList paragraphs;
    } cases[] = {
        {"{\\rtf1 }", {""}},
        {"{\\rtf1 abc}", {"abc"}},
        {"{\\rtf1 abc\\par}", {"abc"}},
        {"{\\rtf1 abc\\par def}", {"abc", "def"}},
        {"{\\rtf1 \\par}", {""}},
        {"{\\rtf1 \\par\\par}", {"", ""}},
        {"{\\rtf1 a\\\r\nb}", {"a", "b"}},
        {"{\\rtf1 a\r\nb\n\rc}", {"abc"}},
        {"{\\rtf1 a\\sect b\\par}", {"a", "b"}},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        load(&doc, c.rtf);
        QStringList got;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            got << b.text();
        EXPECT_EQ(got, c.paragraphs) << c.rtf;
    }
}

// \cellx gives each cell's right edge in twips. Columns come from the union of all rows' edges.
// For example, rows with edges {1000, 3000} and {1000, 2000, 3000} make three columns, so the cell
// from 1000 to 3000 spans two of them. Merged cells are not listed on their own, which is why the
// vertical merge has no cell 1,0.
TEST(RtfFormat, Tables) {
    struct TableCase {
        const char* name;
        const char* rtf;
        const char* expected;
    } cases[] = {
        {"simple",
         "{\\rtf1 \\trowd\\cellx1000\\cellx2000 \\intbl a\\cell b\\cell\\row \\trowd\\cellx1000\\cellx2000 "
         "\\intbl c\\cell d\\cell\\row\\pard nach\\par}",
         "table 2x2\ncell 0,0 span 1x1\ncell 0,1 span 1x1\ncell 1,0 span 1x1\ncell 1,1 span 1x1"},
        {"uneven rows share edges",
         "{\\rtf1 \\trowd\\cellx1000\\cellx3000\\intbl a\\cell b\\cell\\row "
         "\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl c\\cell d\\cell e\\cell\\row}",
         "table 2x3\ncell 0,0 span 1x1\ncell 0,1 span 1x2\ncell 1,0 span 1x1\ncell 1,1 span 1x1\ncell 1,2 "
         "span 1x1"},
        {"horizontal merge",
         "{\\rtf1 \\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl a\\cell\\cell c\\cell\\row}",
         "table 1x3\ncell 0,0 span 1x2\ncell 0,2 span 1x1"},
        {"vertical merge",
         "{\\rtf1 \\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl a\\cell "
         "b\\cell\\row\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl\\cell d\\cell\\row}",
         "table 2x2\ncell 0,0 span 2x1\ncell 0,1 span 1x1\ncell 1,1 span 1x1"},
        {"cell formats",
         "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
         "\\trowd\\clcbpat1\\clvertalc\\cellx1000\\clvertalb\\cellx2000\\intbl a\\cell b\\cell\\row}",
         "table 1x2\ncell 0,0 span 1x1 bg=#ff0000 vmid\ncell 0,1 span 1x1 vbot"},
        {"definitions after the cells", "{\\rtf1 \\intbl a\\cell b\\cell \\trowd\\cellx1000\\cellx2000\\row}",
         "table 1x2\ncell 0,0 span 1x1\ncell 0,1 span 1x1"},
        {"row never ended", "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl a\\cell b",
         "table 1x2\ncell 0,0 span 1x1\ncell 0,1 span 1x1"},
        {"nested table flattened",
         "{\\rtf1 \\trowd\\cellx3000\\intbl x\\par\\itap2 n1\\nestcell "
         "n2\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}\\itap1 y\\cell\\row}",
         "table 1x1\ncell 0,0 span 1x1"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        load(&doc, c.rtf);
        QTextTable* table = nullptr;
        // The first block that lies inside a table stops the search.
        for (QTextBlock b = doc.begin(); b.isValid() && !table; b = b.next())
            table = QTextCursor(b).currentTable();
        ASSERT_TRUE(table) << c.name;
        EXPECT_EQ(FormatTest::tableInfo(table).toStdString(), c.expected) << c.name;
    }
    // Cell texts land in their cells, the nested table's text in its outer cell.
    QTextDocument doc;
    load(&doc, cases[0].rtf);
    // The cursor goes to the second block, which the checks below expect to lie inside the table.
    QTextTable* t = QTextCursor(doc.begin().next()).currentTable();
    ASSERT_TRUE(t);
    EXPECT_EQ(QTextCursor(t->cellAt(1, 0).firstCursorPosition()).block().text(), "c");
    // The paragraph after \pard must fall outside the table, as the last block of the document.
    EXPECT_EQ(doc.lastBlock().text(), "nach");
    QTextDocument nested;
    load(&nested, cases[7].rtf);
    // The inner table's cells become plain paragraphs of the outer cell, followed by the outer
    // cell's own text.
    EXPECT_TRUE(nested.toPlainText().contains("n1\nn2\ny")) << nested.toPlainText().toStdString();
}

// A file read and saved, read again and saved again, comes out the same: cell borders without a
// colour stay without one, coloured ones keep theirs.
TEST(RtfFormat, TableBordersSavedTwiceStayTheSame) {
    // The first write of a hand-written file may differ from the input, so the test compares the
    // first and second writes. It also checks that \brdrcf appears only when the source gave a
    // border colour.
    const struct {
        const char* name;
        const char* rtf;
        bool coloured;
    } cases[] = {
        {"borders of the row",
         "{\\rtf1 \\trowd\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\\cellx1000"
         "\\cellx2000\\intbl a\\cell b\\cell\\row\\pard nach\\par}",
         false},
        {"cell borders without a colour",
         "{\\rtf1 \\trowd\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\cellx1000\\clbrdrb\\brdrs"
         "\\brdrw20\\cellx2000\\intbl a\\cell b\\cell\\row\\pard nach\\par}",
         false},
        {"cell borders in colour",
         "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\trowd\\clbrdrt\\brdrs\\brdrw10\\brdrcf1"
         "\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard nach\\par}",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        load(&doc, c.rtf);
        const QByteArray first = RtfWriter::write(&doc);
        QTextDocument back;
        load(&back, first);
        const QByteArray second = RtfWriter::write(&back);
        EXPECT_EQ(second, first);
        // A border colour appearing in either uncoloured case would fail here even if both writes
        // matched.
        EXPECT_EQ(second.contains("\\brdrcf"), c.coloured) << second.constData();
    }
}

// The format argument picks the encoding; the Pictures test also passes "JPEG".
QByteArray pngBytes(const QImage& img, const char* format = "PNG") {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// The image= value uses the same units as \picwgoal. A picture without goals gets 15 per pixel, so
// 8 x 6 pixels give 120 x 90. \picscalex200\picscaley50 then gives 240 x 45. A metafile or
// undecodable data is kept as a placeholder at its goal size.
TEST(RtfFormat, Pictures) {
    const QImage img = FormatTest::testImage(8, 6, QColor(255, 0, 0));
    struct PictCase {
        const char* name;
        QByteArray rtf;
        const char* expected; // charInfo of the picture
        // When false, the test only checks that something non-null is shown, not its size.
        bool real;            // the picture itself, not a placeholder
    } cases[] = {
        {"png hex",
         "{\\rtf1 {\\pict\\pngblip\\picw8\\pich6\\picwgoal240\\pichgoal180 " + pngBytes(img).toHex() +
             "}\\par}",
         "fs=12 image=240x180", true},
        {"jpeg bin",
         "{\\rtf1 {\\pict\\jpegblip\\bin" + QByteArray::number(pngBytes(img, "JPEG").size()) + " " +
             pngBytes(img, "JPEG") + "}\\par}",
         "fs=12 image=120x90", true},
        {"png scaled",
         "{\\rtf1 {\\pict\\pngblip\\picscalex200\\picscaley50 " + pngBytes(img).toHex() + "}\\par}",
         "fs=12 image=240x45", true},
        {"metafile placeholder",
         "{\\rtf1 {\\pict\\wmetafile8\\picw100\\pich100\\picwgoal1440\\pichgoal720 0102030405}\\par}",
         "fs=12 image=1440x720", false},
        {"damaged png placeholder", "{\\rtf1 {\\pict\\pngblip\\picwgoal300\\pichgoal300 89504e47zz}\\par}",
         "fs=12 image=300x300", false},
        {"shppict taken, nonshppict skipped",
         "{\\rtf1 {\\*\\shppict{\\pict\\pngblip " + pngBytes(img).toHex() +
             "}}{\\nonshppict{\\pict\\wmetafile8 00}}\\par}",
         "fs=12 image=120x90", true},
    };
    // Each case must produce exactly one image fragment. In the shppict case this shows the
    // \nonshppict alternative was not added as a second picture.
    for (const auto& c : cases) {
        QTextDocument doc;
        load(&doc, c.rtf);
        int images = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (!f.isImageFormat()) continue;
                ++images;
                EXPECT_EQ(FormatTest::charInfo(f), c.expected) << c.name;
                const QImage shown =
                    doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                        .value<QImage>();
                // Placeholders must also resolve to a non-null resource, or the document would
                // show nothing in their place.
                EXPECT_FALSE(shown.isNull()) << c.name;
                if (c.real) {
                    // The test picture is small, so it is decoded at its full 8 x 6.
                    EXPECT_EQ(shown.size(), img.size()) << c.name;
                }
            }
        EXPECT_EQ(images, 1) << c.name;
    }
}

// The first case fixes the mapping for entries 0 to 5: paper width, paper height, then the left,
// right, top and bottom margins. A document with no page controls produces no page lines at all.
TEST(RtfFormat, PageSetup) {
    struct PageCase {
        const char* rtf;
        const char* expected;
    } cases[] = {
        {"{\\rtf1\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134 x}",
         "page 0=11906\npage 1=16838\npage 2=1134\npage 3=1134\npage 4=1417\npage 5=1134\npage 6=1\npage "
         "7=9"},
        {"{\\rtf1\\paperw15840\\paperh12240\\landscape x}", "page 0=15840\npage 1=12240\npage 6=2\npage 7=1"},
        {"{\\rtf1\\paperw5000\\paperh7000 x}", "page 0=5000\npage 1=7000\npage 6=1\npage 7=0"},
        {"{\\rtf1 x}", ""},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        load(&doc, c.rtf);
        QStringList lines = FormatTest::describe(doc).split('\n');
        // describe() also reports text and formats; only the page lines are kept for the
        // comparison.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString& s) { return !s.startsWith("page"); }),
                    lines.end());
        EXPECT_EQ(lines.join('\n').toStdString(), c.expected) << c.rtf;
    }
}

// None of these inputs starts with "{\rtf". A refused read must leave the document's earlier text
// in place.
TEST(RtfFormat, RefusesWhatIsNotRtf) {
    const QByteArray inputs[] = {"", "rtf1", "{rtf1}", "\\rtf1", "x{\\rtf1}"};
    for (const QByteArray& in : inputs) {
        QTextDocument doc;
        doc.setPlainText("vorher");
        EXPECT_FALSE(RtfReader::read(&doc, in)) << in.toStdString();
        EXPECT_EQ(doc.toPlainText(), "vorher");
    }
    // A UTF-8 byte order mark and whitespace in front of the opening group still count as RTF.
    EXPECT_TRUE(RtfReader::looksLikeRtf("\xEF\xBB\xBF \r\n{\\rtf1}"));
}

} // namespace
