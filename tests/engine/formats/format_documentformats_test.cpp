#include "format_testutil.h"
#include "formats/documentformats.h"

#include <gtest/gtest.h>

namespace {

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
        {"binary junk is text", QByteArray("\x00\x01\x02\xFF", 4), DocumentFormats::Text, ""},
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
         QByteArray("Gr\xFC\xDF"
                    "e\r\n")},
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

} // namespace
