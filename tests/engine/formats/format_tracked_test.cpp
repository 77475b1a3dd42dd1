// Tracked changes through the formats: RTF (\revised, \deleted, their authors and times and the
// author table) and the native format (a flag that older readers refuse), both ways, and RTF
// that LibreOffice wrote.
#include "engine/trackmarks.h"
#include "formats/nativeformat.h"
#include "formats/revisionmarks.h"
#include "formats/rtfreader.h"
#include "formats/rtfwriter.h"
#include "textproperties.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The text with its changes: [+author@time:text] inserted, [-author@time:text] deleted.
QString marks(const QTextDocument* doc) {
    return trackmarks::marks(doc, true);
}

const int kMarch5 = RevisionMarks::packTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
const int kMarch6 = RevisionMarks::packTime(QDateTime(QDate(2024, 3, 6), QTime(9, 15)));

// A time of 0 means the change has no time. The case "no time" shows that no "@" part is then
// printed.
struct Span {
    const char* text;
    const char* inserted; // author, or nullptr
    int insertTime;
    const char* deleted;
    int deleteTime;
};

// Each span is typed at a cursor that moves to the end, with its own fresh format. Setting point
// size 12 on every format means the spans differ only in their revision marks. A text of "|"
// starts a new paragraph and inserts no text.
void fill(QTextDocument* doc, std::initializer_list<Span> spans) {
    QTextCursor c(doc);
    for (const Span& s : spans) {
        if (QString::fromUtf8(s.text) == "|") {
            c.insertBlock();
            continue;
        }
        QTextCharFormat f;
        f.setFontPointSize(12);
        if (s.inserted) RevisionMarks::setInserted(&f, QString::fromUtf8(s.inserted), s.insertTime);
        if (s.deleted) RevisionMarks::setDeleted(&f, QString::fromUtf8(s.deleted), s.deleteTime);
        c.insertText(QString::fromUtf8(s.text), f);
    }
}

QByteArray readFixture(const char* name) {
    // TAVRIN_SOURCE_DIR has to be defined when the test is built. An unreadable file gives empty
    // bytes, which the test then rejects.
    QFile f(QStringLiteral(TAVRIN_SOURCE_DIR "/tests/engine/formats/fixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each case is written by each format and read back, and must give the same marks string.
TEST(FormatTracked, ChangesSurviveBothFormats) {
    struct Case {
        const char* name;
        std::initializer_list<Span> spans;
        const char* expected;
    } cases[] = {
        {"insertion",
         {{"Der ", nullptr, 0, nullptr, 0},
          {"neue ", "Anna", kMarch5, nullptr, 0},
          {"Text", nullptr, 0, nullptr, 0}},
         "Der [+Anna@2024-03-05 14:30:neue ]Text"},
        {"deletion",
         {{"Der ", nullptr, 0, nullptr, 0},
          {"alte ", nullptr, 0, "Bert", kMarch6},
          {"Text", nullptr, 0, nullptr, 0}},
         "Der [-Bert@2024-03-06 09:15:alte ]Text"},
        {"inserted, then deleted by another writer",
         {{"a", nullptr, 0, nullptr, 0},
          {"b", "Anna", kMarch5, "Bert", kMarch6},
          {"c", nullptr, 0, nullptr, 0}},
         "a[+Anna@2024-03-05 14:30-Bert@2024-03-06 09:15:b]c"},
        {"authors beyond ASCII, no time, two paragraphs",
         {{"Gr\xC3\xBC\xC3\x9F"
           "e",
           "J\xC3\xB6rg M\xC3\xBCller", 0, nullptr, 0},
          {"|", nullptr, 0, nullptr, 0},
          {"und ", nullptr, 0, nullptr, 0},
          {"Tsch\xC3\xBCss", nullptr, 0, "Anna", kMarch5}},
         "[+J\xC3\xB6rg M\xC3\xBCller:Gr\xC3\xBC\xC3\x9F"
         "e]|und [-Anna@2024-03-05 14:30:Tsch\xC3\xBCss]"},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        fill(&doc, c.spans);
        // The built document is checked before any format is used, so a wrong expectation fails
        // here and not as a format fault.
        ASSERT_EQ(marks(&doc), QString::fromUtf8(c.expected)) << c.name;
        QTextDocument fromRtf;
        ASSERT_TRUE(RtfReader::read(&fromRtf, RtfWriter::write(&doc))) << c.name;
        EXPECT_EQ(marks(&fromRtf).toStdString(), c.expected) << c.name << " (RTF)";
        QTextDocument fromNative;
        QString error;
        // The error string is printed with the case name, so a native read failure shows the
        // reason the reader gave.
        ASSERT_TRUE(NativeFormat::read(&fromNative, NativeFormat::write(&doc), &error))
            << c.name << error.toStdString();
        EXPECT_EQ(marks(&fromNative).toStdString(), c.expected) << c.name << " (native)";
    }
}

TEST(FormatTracked, RtfNamesTheAuthorsInItsTable) {
    QTextDocument doc;
    // Anna gets an insertion with a time. Bert gets a deletion with time 0, so for him no
    // \revdttmdel may follow the author index.
    fill(&doc, {{"x", "Anna", kMarch5, nullptr, 0}, {"y", nullptr, 0, "Bert", 0}});
    const QByteArray rtf = RtfWriter::write(&doc);
    // Entry 0 of the author table is "Unknown". The authors follow in the order they first appear,
    // so Anna is index 1 and Bert is index 2, as the \revauth checks below use.
    EXPECT_TRUE(rtf.contains("{\\*\\revtbl {Unknown;}{Anna;}{Bert;}}")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\revised\\revauth1\\revdttm" + QByteArray::number(kMarch5)))
        << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\deleted\\revauthdel2 ")) << rtf.toStdString();
    // A paragraph end is no part of a change, whatever format its mark took from the text.
    QTextDocument paragraphs;
    fill(&paragraphs,
         {{"x", "Anna", 0, nullptr, 0}, {"|", nullptr, 0, nullptr, 0}, {"y", nullptr, 0, nullptr, 0}});
    // The second block's char format is marked as inserted, because it was carried over from "x".
    // Even so, the writer may mark only "x" as revised.
    ASSERT_TRUE(RevisionMarks::isInserted(paragraphs.begin().next().charFormat()));
    EXPECT_EQ(RtfWriter::write(&paragraphs).count("\\revised"), 1);
    // Without changes there is no table.
    QTextDocument plain;
    fill(&plain, {{"x", nullptr, 0, nullptr, 0}});
    EXPECT_FALSE(RtfWriter::write(&plain).contains("revtbl"));
}

TEST(FormatTracked, RtfFromLibreOfficeOpensWithItsChanges) {
    // Written by LibreOffice from tracked-libreoffice.fodt beside it.
    const QByteArray rtf = readFixture("tracked-libreoffice.rtf");
    ASSERT_FALSE(rtf.isEmpty());
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(&doc, rtf));
    EXPECT_EQ(marks(&doc), QString::fromUtf8("Der [+Anna Berg@2024-03-05 14:30:neue ]Text ist "
                                             "[-J\xC3\xB6rg M\xC3\xBCller@2024-03-06 09:15:alte ]gut."));
}

// In order: an author index past the end of the table, a deletion with no table and a time of -1,
// a table entry "{A}" with no semicolon, and a Unicode escape in an author name. Each document
// must still open. Unresolved authors come out as "Unbekannt", and a bad time prints no "@" part.
// The malformed entry still counts as its own entry, so index 2 is still B. \revised0 ends the
// insertion before "y".
TEST(FormatTracked, RtfWithDamagedChangesStillOpens) {
    struct Case {
        const char* rtf;
        const char* expected;
    } cases[] = {
        // An author index past the table, no table at all, a time that is no date.
        {"{\\rtf1{\\*\\revtbl {Unknown;}{A;}}{\\revised\\revauth7 x}y}", "[+Unbekannt:x]y"},
        {"{\\rtf1{\\deleted\\revauthdel1\\revdttmdel-1 x}y}", "[-Unbekannt:x]y"},
        {"{\\rtf1{\\*\\revtbl {Unknown;}{A}{B;}}{\\revised\\revauth2 x}\\revised0 y}", "[+B:x]y"},
        {"{\\rtf1{\\*\\revtbl {Unknown;}{\\u214?Z;}}{\\revised\\revauth1 x}}", "[+\xC3\x96Z:x]"},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(RtfReader::read(&doc, QByteArray(c.rtf))) << c.rtf;
        EXPECT_EQ(marks(&doc).toStdString(), c.expected) << c.rtf;
    }
}

TEST(FormatTracked, NativeFilesFlagTheirChanges) {
    QTextDocument plain;
    fill(&plain, {{"x", nullptr, 0, nullptr, 0}});
    const QByteArray plainBytes = NativeFormat::write(&plain);
    // Offset 10: the flags after the magic and the version.
    ASSERT_GT(plainBytes.size(), 12);
    // A document with no changes sets no flag bits in either byte.
    EXPECT_EQ(plainBytes[10], 0);
    EXPECT_EQ(plainBytes[11], 0);
    QTextDocument changed;
    fill(&changed, {{"x", "Anna", 0, nullptr, 0}});
    QByteArray bytes = NativeFormat::write(&changed);
    // Any revision in the document sets the revision flag, and the second byte stays 0.
    EXPECT_EQ(bytes[10], char(NativeFormat::kFlagRevisions));
    EXPECT_EQ(bytes[11], 0);
    // A flag this reader does not know is refused, as older readers refuse this one.
    bytes[10] = char(NativeFormat::kFlagRevisions | 0x02);
    QTextDocument doc;
    QString error;
    EXPECT_FALSE(NativeFormat::read(&doc, bytes, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(FormatTracked, ParagraphEndsAndFormatChangesInRtf) {
    // A deleted paragraph mark, a new one, and a word made bold that was italic.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\*\\revtbl {Unknown;}{Anna;}{Bert;}}\\pard Eins{\\deleted\\revauthdel1\\revdttmdel"
        "1234567 \\par}\\pard Zwei{\\revised\\revauth2 \\par}\\pard Drei {\\b\\crauth1\\crdate1234567"
        "{\\*\\oldcprops\\plain\\i }vier}\\par}";
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(&doc, rtf));
    // Called without the flag used in marks() above, this shows authors without times, even though
    // two of the changes carry the time 1234567.
    EXPECT_EQ(trackmarks::marks(&doc).toStdString(),
              "Eins[-Anna:\xC2\xB6]|Zwei[+Bert:\xC2\xB6]|Drei [*Anna:vier]");
    const QTextBlock first = doc.begin();
    // The time of a deleted paragraph end is kept in the block format of the paragraph it ends,
    // not in a character format.
    EXPECT_EQ(first.blockFormat().intProperty(TerProperty::ParaEndDeleteTime), 1234567);
    QTextCursor c(&doc);
    // The last block begins with "Drei " (5 characters). The cursor's format is that of the
    // character before its position, so position +6 reads the format of the "v" of "vier".
    c.setPosition(doc.lastBlock().position() + 6);
    const QTextCharFormat vier = c.charFormat();
    EXPECT_EQ(vier.fontWeight(), QFont::Bold);
    QTextCharFormat old;
    // The old properties are applied to an empty format, so only what the change replaced shows
    // up: italic, and not the current bold.
    RevisionMarks::applyFormat(&old, RevisionMarks::oldFormat(vier));
    EXPECT_TRUE(old.fontItalic());
    EXPECT_NE(old.fontWeight(), QFont::Bold);
    EXPECT_EQ(vier.intProperty(TerProperty::RevisionFormatTime), 1234567);
    // Written back the same way, and read again to the same changes.
    const QByteArray out = RtfWriter::write(&doc);
    // Each change has to be written in the same form it was read in, with the paragraph mark
    // inside the group that marks it.
    EXPECT_TRUE(out.contains("\\deleted\\revauthdel1\\revdttmdel1234567 \\par}")) << out.constData();
    EXPECT_TRUE(out.contains("\\revised\\revauth2 \\par}")) << out.constData();
    EXPECT_TRUE(out.contains("\\crauth1\\crdate1234567{\\*\\oldcprops\\plain")) << out.constData();
    QTextDocument again;
    ASSERT_TRUE(RtfReader::read(&again, out));
    EXPECT_EQ(trackmarks::marks(&again), trackmarks::marks(&doc));
    QTextDocument native;
    const QByteArray bytes = NativeFormat::write(&doc);
    // Revisions on paragraph ends and format changes set the native revision flag just as text
    // insertions do.
    EXPECT_EQ(bytes[10], char(NativeFormat::kFlagRevisions));
    ASSERT_TRUE(NativeFormat::read(&native, bytes));
    EXPECT_EQ(trackmarks::marks(&native), trackmarks::marks(&doc));
}
