/*
 * Feeds the RTF and native readers damaged or odd input and checks that they do not crash or leave
 * half-loaded documents. A small document with bold hidden text, non-ASCII text, a one-row table,
 * a link and a picture is written once. It is then cut at every length or changed at every byte
 * and read into a document that first holds "vorher", so a refused read can be told from a partial
 * one. The RTF reader is held to loading what a prefix holds and the native reader to refusing any
 * truncation; a last table gives the RTF reader deep nesting, huge numbers and malformed tables,
 * fields and lists.
 */
#include "format_testutil.h"
#include "formats/documentformats.h"
#include "formats/nativeformat.h"
#include "formats/rtfreader.h"
#include "formats/rtfwriter.h"

#include <gtest/gtest.h>

namespace {

// Damaged pictures make the image plugins complain on every try; the complaints are expected here.
class QuietImageWarnings {
public:
    // The handler drops every message, and the destructor restores the previous one, so the
    // silence lasts only as long as the object.
    QuietImageWarnings() { previous_ = qInstallMessageHandler(&QuietImageWarnings::handler); }
    ~QuietImageWarnings() { qInstallMessageHandler(previous_); }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString&) {}
    QtMessageHandler previous_;
};

// A smaller document than the rich one keeps the every-offset loops quick.
void fillSmall(QTextDocument* doc) {
    // Text goes in before the table, then the cursor moves to the block after the table for the
    // link and the picture.
    QTextCursor c(doc);
    QTextCharFormat b;
    b.setFontWeight(QFont::Bold);
    b.setProperty(TerProperty::Hidden, true);
    c.insertText("Fett ", b);
    c.insertText(QString::fromUtf8("Grüße Ω"));
    QTextTable* t = c.insertTable(1, 2);
    t->cellAt(0, 1).firstCursorPosition().insertText("Zelle");
    c = t->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("http://x.y");
    c.insertText("Verweis", link);
    // The picture is registered as a resource under the name that the image format then refers to.
    doc->addResource(QTextDocument::ImageResource, QUrl("p"), FormatTest::testImage(3, 2, Qt::blue));
    QTextImageFormat img;
    img.setName("p");
    c.insertImage(img);
}

TEST(DamagedInput, RtfTruncatedAtEveryOffsetLoadsItsPrefix) {
    QTextDocument doc;
    fillSmall(&doc);
    const QByteArray rtf = RtfWriter::write(&doc);
    const QString full = doc.toPlainText();
    // n runs up to the full size, so the complete file is checked as well.
    for (qsizetype n = 0; n <= rtf.size(); ++n) {
        QTextDocument back;
        // The placeholder text shows whether a refused read left the document as it was.
        back.setPlainText("vorher");
        const bool ok = RtfReader::read(&back, rtf.left(n));
        // Only a prefix too short to show "{\rtf" is refused; the rest loads what it holds.
        EXPECT_EQ(ok, n >= 5) << n;
        if (!ok) {
            EXPECT_EQ(back.toPlainText(), "vorher");
            continue;
        }
        // Whatever loads is text of the document in order (picture and table markers aside).
        QString got = back.toPlainText();
        // Object replacement characters and newlines go from both sides, so only the characters
        // and their order are compared.
        got.remove(QChar::ObjectReplacementCharacter);
        QString want = full;
        want.remove(QChar::ObjectReplacementCharacter);
        got.remove('\n');
        want.remove('\n');
        // The last character may come from an escape cut short ("\\u93" for "\\u937").
        got.chop(1);
        EXPECT_TRUE(want.startsWith(got)) << n << ": " << got.toStdString();
    }
}

TEST(DamagedInput, NativeTruncatedAtEveryOffsetIsRefused) {
    QTextDocument doc;
    fillSmall(&doc);
    const QByteArray bytes = NativeFormat::write(&doc);
    // n stops before the full size: every proper prefix, the empty one included, must be refused
    // and leave "vorher" in place.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        QTextDocument back;
        back.setPlainText("vorher");
        EXPECT_FALSE(NativeFormat::read(&back, bytes.left(n))) << n;
        EXPECT_EQ(back.toPlainText(), "vorher") << n;
    }
}

TEST(DamagedInput, NativeWithEveryByteChangedNeverCrashes) {
    QTextDocument doc;
    fillSmall(&doc);
    const QByteArray bytes = NativeFormat::write(&doc);
    QuietImageWarnings quiet;
    int refused = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Each byte is set to three values in turn, and a value equal to the byte already there is
        // skipped, since the file would be unchanged.
        for (unsigned char v : {0x00, 0x7F, 0xFF}) {
            QByteArray bad = bytes;
            if (static_cast<unsigned char>(bad[i]) == v) continue;
            bad[i] = char(v);
            QTextDocument back;
            back.setPlainText("vorher");
            // A read that succeeds passes as long as nothing crashes; only a refusal is checked
            // further, for leaving the document unchanged.
            if (!NativeFormat::read(&back, bad)) {
                ++refused;
                EXPECT_EQ(back.toPlainText(), "vorher");
            }
        }
    }
    // Counts, indexes and kinds are everywhere in the file: most single-byte damage is caught.
    EXPECT_GT(refused, bytes.size());
}

// Every input must still be accepted, and its plain text must contain the given piece. The cases
// cover nesting depth, \bin lengths, broken hex escapes, numbers beyond int range, a long control
// word, rows with missing or odd cell definitions, stray fields, NUL bytes and garbage in the
// font, colour and list tables.
TEST(DamagedInput, RtfHostileShapes) {
    struct Case {
        const char* name;
        QByteArray rtf;
        const char* contains; // expected in the loaded text
    } cases[] = {
        {"deep nesting", "{\\rtf1 " + QByteArray(200000, '{') + "tief" + QByteArray(200000, '}') + "}",
         "tief"},
        {"deep nesting never closed", "{\\rtf1 " + QByteArray(200000, '{') + "offen", "offen"},
        {"more closing than opening", "{\\rtf1 a}}}}}}b", "a"},
        {"huge bin", "{\\rtf1 vor{\\pict\\pngblip\\bin999999999999 abc}}", "vor"},
        {"negative bin", "{\\rtf1 {\\*\\x\\bin-5 }a\\par}", "a"},
        {"bin outside picture", "{\\rtf1 x\\bin2 {}y}", "xy"},
        {"bad hex", "{\\rtf1 a\\'zzb\\'4x\\'", "azzbx"},
        {"odd hex in picture", "{\\rtf1 {\\pict\\pngblip 89504}z}", "z"},
        {"huge numbers", "{\\rtf1 \\fs99999999999999999999\\li-99999999999\\u99999999999 ?x\\par}", "x"},
        {"huge font index", "{\\rtf1 \\f2147483647 x\\cf2147483647 y\\par}", "xy"},
        {"long control word", "{\\rtf1 \\" + QByteArray(10000, 'a') + " z}", "z"},
        {"many cells without definitions",
         "{\\rtf1 " + QByteArray("\\intbl x\\cell ").repeated(3000) + "\\row}", "x"},
        {"many cellx", "{\\rtf1 \\trowd" + QByteArray("\\cellx100").repeated(5000) + "\\intbl a\\cell\\row}",
         "a"},
        {"cellx going backwards",
         "{\\rtf1 \\trowd\\cellx3000\\cellx1000\\cellx2000\\intbl a\\cell b\\cell c\\cell\\row}", "a"},
        {"merge without a first cell",
         "{\\rtf1 \\trowd\\clmrg\\cellx1000\\clvmrg\\cellx2000\\intbl a\\cell b\\cell\\row}", "a"},
        {"row without cells", "{\\rtf1 \\row\\row\\cell x}", "x"},
        {"field without result", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"a}}x}", "x"},
        {"fldrslt outside field", "{\\rtf1 {\\fldrslt y}}", "y"},
        {"nul bytes", QByteArray("{\\rtf1 a\0b}", 11), "ab"},
        {"colour table garbage", "{\\rtf1{\\colortbl\\red999;;\\blue-4;}{\\cf3 x}}", "x"},
        {"font table garbage", "{\\rtf1{\\fonttbl\\f;{\\f1\\fcharset999}}\\f1 x}", "x"},
        {"list garbage",
         "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc999}\\listid-1}}\\ls-3\\ilvl99 x\\par}", "x"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        // ASSERT ends the test at the first refused case, since the text check needs a loaded
        // document.
        ASSERT_TRUE(RtfReader::read(&doc, c.rtf)) << c.name;
        EXPECT_TRUE(doc.toPlainText().contains(QString::fromUtf8(c.contains)))
            << c.name << ": " << doc.toPlainText().left(200).toStdString();
    }
}

} // namespace
