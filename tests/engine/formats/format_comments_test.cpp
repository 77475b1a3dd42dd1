// Comments in RTF (annotations with their ranges, authors, initials and times) are kept as
// marked text and written back, through RTF and the native format; the window shows a comment
// as the tooltip of its text.
#include "formats/documentparts.h"
#include "formats/nativeformat.h"
#include "formats/rtfreader.h"
#include "formats/rtfwriter.h"
#include "terapi.h"
#include "tereditor.h"
#include "textproperties.h"

#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The text with its comments: [text#author:comment] for commented text, "|" between paragraphs.
QString comments(const QTextDocument* doc) {
    // Walks each block's fragments and remembers the previous fragment's comment id, with 0
    // meaning uncommented text. A change of id closes the open bracket with the author and text of
    // the last fragment that carried it, and a positive new id opens one. A bracket still open at
    // the block's end is closed there, so a range over two paragraphs shows as two brackets.
    QString out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b != doc->begin()) out += "|";
        int open = 0;
        QTextCharFormat last;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const int id = f.intProperty(TerProperty::CommentId);
            if (id != open && open > 0)
                out += "#" + last.stringProperty(TerProperty::CommentAuthor) + ":" +
                       last.stringProperty(TerProperty::CommentText) + "]";
            if (id != open && id > 0) out += "[";
            open = id;
            last = f;
            out += it.fragment().text();
        }
        if (open > 0)
            out += "#" + last.stringProperty(TerProperty::CommentAuthor) + ":" +
                   last.stringProperty(TerProperty::CommentText) + "]";
    }
    return out;
}

// One range with id 7 around "alte Haus". The annotation carries initials, author, a time and two
// paragraphs with hex-escaped code-page bytes, which must come back as their UTF-8 form.
const QByteArray kRanged =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Das {\\*\\atrfstart 7}alte Haus{\\*\\atrfend 7}"
    "{\\*\\atnid AB}{\\*\\atnauthor Anna Berg}\\chatn{\\*\\annotation{\\*\\atnref 7}{\\*\\atndate 1234567}"
    "\\pard\\plain {\\chatn }Zu alt?\\par Lieber \\'84neu\\'93.}"
    " steht.\\par}";

} // namespace

// Each case must load and give the bracketed text, with the comment's own paragraph break as \n
// inside it, and must report no dropped comment.
TEST(FormatComments, RtfCommentsAreKept) {
    struct Case {
        const char* name;
        QByteArray rtf;
        const char* result;
    } cases[] = {
        {"a range", kRanged,
         "Das [alte Haus#Anna Berg:Zu alt?\nLieber \xE2\x80\x9E"
         "neu\xE2\x80\x9C.] steht."},
        {"a comment without a range is on the character before its mark",
         "{\\rtf1\\ansi\\pard Haus{\\*\\atnid A}{\\*\\atnauthor Anna}\\chatn{\\*\\annotation Gut.} "
         "steht\\par}",
         "Hau[s#Anna:Gut.] steht"},
        {"a range over two paragraphs",
         "{\\rtf1\\ansi\\pard Eins {\\*\\atrfstart 1}zwei\\par drei{\\*\\atrfend 1}{\\*\\atnauthor "
         "Bert}\\chatn"
         "{\\*\\annotation{\\*\\atnref 1}Beides.} vier\\par}",
         "Eins [zwei#Bert:Beides.]|[drei#Bert:Beides.] vier"},
        {"a range whose comment never comes is plain text",
         "{\\rtf1\\ansi\\pard Eins {\\*\\atrfstart 1}zwei{\\*\\atrfend 1} drei\\par}", "Eins zwei drei"},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(RtfReader::read(&doc, c.rtf)) << c.name;
        EXPECT_EQ(comments(&doc).toStdString(), c.result) << c.name;
        EXPECT_FALSE(DocumentParts::commentsDropped(&doc)) << c.name;
    }
}

TEST(FormatComments, CommentsGoThroughBothFormats) {
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(&doc, kRanged));
    const QString before = comments(&doc);
    ASSERT_TRUE(before.contains("#Anna Berg:"));
    // RTF back and forth twice: the second file is the first one.
    const QByteArray rtf = RtfWriter::write(&doc);
    EXPECT_TRUE(rtf.contains("\\atrfstart")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\*\\atnauthor Anna Berg}\\chatn{\\*\\annotation")) << rtf.constData();
    QTextDocument again;
    ASSERT_TRUE(RtfReader::read(&again, rtf));
    EXPECT_EQ(comments(&again), before);
    // Writing the reread document gives byte-identical RTF, so the output is stable after one
    // round trip.
    EXPECT_EQ(RtfWriter::write(&again), rtf);
    // Initials and time come back as well.
    QTextCursor c(&again);
    // Position 6 lies inside "alte Haus", which starts at 4 after "Das ".
    c.setPosition(6);
    EXPECT_EQ(c.charFormat().stringProperty(TerProperty::CommentInitials), "AB");
    EXPECT_EQ(c.charFormat().intProperty(TerProperty::CommentTime), 1234567);
    QTextDocument native;
    // The native format must keep the same comments as the RTF round trip.
    ASSERT_TRUE(NativeFormat::read(&native, NativeFormat::write(&doc)));
    EXPECT_EQ(comments(&native), before);
}

TEST(FormatComments, ACommentWithNothingToStandOnIsReported) {
    // At a paragraph's start a comment without a range has no character before its mark.
    QTextDocument doc;
    ASSERT_TRUE(RtfReader::read(
        &doc, "{\\rtf1\\ansi\\pard {\\*\\atnauthor Anna}\\chatn{\\*\\annotation Leer.}Haus\\par}"));
    EXPECT_EQ(comments(&doc).toStdString(), "Haus");
    // The text loads without the comment, and commentsDropped tells the caller it was lost.
    EXPECT_TRUE(DocumentParts::commentsDropped(&doc));
}

TEST(FormatComments, TheWindowShowsACommentAsItsTextsTooltip) {
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(&e, kRanged, "", 0));
    // commentAt takes a character position: 0 is before the range, 5 is inside "alte Haus", and 14
    // is inside " steht.".
    EXPECT_EQ(e.commentAt(0), "");
    const QString tip = e.commentAt(5);
    EXPECT_TRUE(tip.startsWith("Kommentar von Anna Berg")) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(":\nZu alt?\nLieber \xE2\x80\x9E"
                             "neu\xE2\x80\x9C."))
        << tip.toStdString();
    EXPECT_EQ(e.commentAt(14), ""); // " steht."
    // The comment survives the window's own save.
    ASSERT_TRUE(TerSetSaveFormat(&e, TER_FORMAT_RTF));
    const std::optional<QByteArray> bytes = TerGetDocumentBuffer(&e);
    ASSERT_TRUE(bytes.has_value());
    TerEditor other;
    ASSERT_TRUE(TerSetDocumentBuffer(&other, *bytes, "", 0));
    EXPECT_EQ(other.commentAt(5), tip);
    EXPECT_FALSE(TerCommentsDropped(&other));
}
