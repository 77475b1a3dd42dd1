#include "format_testutil.h"
#include "formats/documentformats.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using FormatTest::encoded;

using DocumentFormats::Format;

TEST(DocumentFormats, DetectsAndReportsTheLoadedFormat) {
    QTextDocument rich;
    FormatTest::fillRichDocument(&rich);
    QByteArray native, rtf;
    ASSERT_TRUE(DocumentFormats::save(&rich, DocumentFormats::Native, &native));
    ASSERT_TRUE(DocumentFormats::save(&rich, DocumentFormats::Rtf, &rtf));
    struct Case {
        const char* name;
        QByteArray bytes;
        Format format;
        const char* text; // start of the loaded text
    } cases[] = {
        {"empty document", "\r", DocumentFormats::Text, ""},
        {"zero bytes", "", DocumentFormats::Text, ""},
        {"text", "Hallo\r\nWelt\r\n", DocumentFormats::Text, "Hallo\nWelt"},
        {"rtf", "{\\rtf1 Hallo}", DocumentFormats::Rtf, "Hallo"},
        {"rtf after bom and blanks", "\xEF\xBB\xBF\r\n {\\rtf1 Hallo}", DocumentFormats::Rtf, "Hallo"},
        {"rtf-like text", "{\\rtx1 Hallo}", DocumentFormats::Text, "{\\rtx1 Hallo}"},
        {"native", native, DocumentFormats::Native, "Titel"},
        {"written rtf", rtf, DocumentFormats::Rtf, "Titel"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DocumentFormats::detect(c.bytes), c.format) << c.name;
        QTextDocument doc;
        Format loaded = DocumentFormats::AsLoaded;
        ASSERT_TRUE(DocumentFormats::load(&doc, c.bytes, &loaded)) << c.name;
        EXPECT_EQ(loaded, c.format) << c.name;
        EXPECT_TRUE(doc.toPlainText().startsWith(QString::fromUtf8(c.text))) << c.name;
    }
    QTextDocument empty;
    ASSERT_TRUE(DocumentFormats::load(&empty, "\r", nullptr));
    EXPECT_EQ(empty.blockCount(), 1);
    EXPECT_TRUE(empty.toPlainText().isEmpty());
}

// A picture, a program or a dictionary opened by mistake is refused, not shown as text that a
// save would write back with its line ends changed; opened as text on purpose it loads as text.
TEST(DocumentFormats, BytesThatAreNoTextAreRefusedUnlessOpenedAsText) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray dic("TDIC");
    for (int i = 0; i < 64; ++i)
        dic.append(char(i * 37 % 11)).append('\0');
    QByteArray cp1252Controls;
    for (int i = 0; i < 40; ++i)
        cp1252Controls.append("\x81\x02\x8D\x03");
    const struct {
        const char* name;
        QByteArray bytes;
        bool text;
    } cases[] = {
        {"binary junk", QByteArray("\x00\x01\x02\xFF", 4), false},
        {"a PNG picture", encoded(img, "PNG"), false},
        {"a BMP picture", encoded(img, "BMP"), false},
        {"dictionary-like data", dic, false},
        {"undefined bytes and controls", cp1252Controls, false},
        {"a NUL in the middle of text", QByteArray("Hallo\0Welt", 11), false},
        {"UTF-8 text",
         "Gr\xC3\xBC\xC3\x9F"
         "e\tund Tabs\r\n\f",
         true},
        {"Windows-1252 text",
         "Gr\xFC\xDF"
         "e \x80 5\r\n",
         true},
        {"UTF-16 text with its mark",
         QByteArray("\xFF\xFE"
                    "H\0a\0l\0l\0o\0",
                    12),
         true},
        {"a stray control in long text", QByteArray("Ein langer Text ").repeated(20) + "\x1B\xE4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentFormats::looksLikeText(c.bytes), c.text);
        QTextDocument doc;
        doc.setPlainText("vorher");
        Format loaded = DocumentFormats::AsLoaded;
        EXPECT_EQ(DocumentFormats::load(&doc, c.bytes, &loaded), c.text);
        if (!c.text) {
            EXPECT_EQ(doc.toPlainText(), "vorher");
        }
        ASSERT_TRUE(DocumentFormats::load(&doc, c.bytes, &loaded, nullptr, true));
        EXPECT_EQ(loaded, DocumentFormats::Text);
    }
    // Opened as text, an RTF file shows its codes.
    QTextDocument doc;
    Format loaded = DocumentFormats::AsLoaded;
    ASSERT_TRUE(DocumentFormats::load(&doc, "{\\rtf1 Hallo}", &loaded, nullptr, true));
    EXPECT_EQ(loaded, DocumentFormats::Text);
    EXPECT_EQ(doc.toPlainText(), "{\\rtf1 Hallo}");
}

TEST(DocumentFormats, RefusedBytesLeaveTheDocument) {
    QTextDocument doc;
    doc.setPlainText("vorher");
    QByteArray broken("\x89TDOC\r\n\x1A\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 16);
    Format loaded = DocumentFormats::Text;
    EXPECT_FALSE(DocumentFormats::load(&doc, broken, &loaded));
    EXPECT_EQ(loaded, DocumentFormats::Native);
    EXPECT_EQ(doc.toPlainText(), "vorher");
}

TEST(DocumentFormats, SaveProducesTheChosenFormatOrNothing) {
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8("Grüße"));
    struct Case {
        int format;
        bool ok;
        QByteArray start;
    } cases[] = {
        {DocumentFormats::Native, true, QByteArray("\x89TDOC")},
        {DocumentFormats::Text, true,
         QByteArray("Gr\xC3\xBC\xC3\x9F"
                    "e\n")},
        {DocumentFormats::Rtf, true, QByteArray("{\\rtf1")},
        {DocumentFormats::AsLoaded, false, QByteArray()},
        {2, false, QByteArray()},
        {-1, false, QByteArray()},
    };
    for (const auto& c : cases) {
        QByteArray out = "alt";
        EXPECT_EQ(DocumentFormats::save(&doc, Format(c.format), &out), c.ok) << c.format;
        if (c.ok) {
            EXPECT_TRUE(out.startsWith(c.start)) << c.format;
        } else {
            EXPECT_EQ(out, "alt") << c.format;
        }
    }
}

TEST(DocumentFormats, TextKeepsTheStyleItWasLoadedIn) {
    using TextFormat::Encoding;
    using TextFormat::LineEnd;
    QTextDocument rich;
    FormatTest::fillRichDocument(&rich);
    QByteArray rtf;
    ASSERT_TRUE(DocumentFormats::save(&rich, DocumentFormats::Rtf, &rtf));
    const TextFormat::Style old{Encoding::Windows1252, LineEnd::CrLf};
    struct Case {
        const char* name;
        QByteArray bytes;
        TextFormat::Style style;
    } cases[] = {
        {"cp1252 text",
         "Gr\xFC\xDF"
         "e\r\n",
         old},
        {"utf16 text",
         QByteArray("\xFF\xFE"
                    "a\0\n\0",
                    6),
         {Encoding::Utf16Le, LineEnd::Lf}},
        {"new document", "\r", {}},
        // A document that was no text becomes a new text file when saved as text.
        {"rtf", rtf, {}},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        TextFormat::Style style{Encoding::Utf16Be, LineEnd::CrLf};
        ASSERT_TRUE(DocumentFormats::load(&doc, c.bytes, nullptr, &style)) << c.name;
        EXPECT_TRUE(style == c.style) << c.name;
    }

    // A refused document leaves the style as it was, as it leaves the document.
    QTextDocument doc;
    TextFormat::Style style = old;
    EXPECT_FALSE(DocumentFormats::load(
        &doc, QByteArray("\x89TDOC\r\n\x1A\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 16), nullptr, &style));
    EXPECT_TRUE(style == old);

    ASSERT_TRUE(DocumentFormats::load(&doc,
                                      "Gr\xFC\xDF"
                                      "e\r\n",
                                      nullptr, &style));
    QByteArray out;
    TextFormat::Style written;
    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Text, &out, style, &written));
    EXPECT_EQ(out, "Gr\xFC\xDF"
                   "e\r\n");
    EXPECT_TRUE(written == old);
    QTextCursor(&doc).insertText(QString::fromUtf8("Ł"));
    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Text, &out, style, &written));
    EXPECT_EQ(out, "\xC5\x81Gr\xC3\xBC\xC3\x9F"
                   "e\r\n");
    EXPECT_TRUE(written == (TextFormat::Style{Encoding::Utf8, LineEnd::CrLf}));
    // The other formats hold every character; the text style passes through untouched.
    written = {};
    ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Rtf, &out, style, &written));
    EXPECT_TRUE(written == old);
}

} // namespace
