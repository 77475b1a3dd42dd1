#include "formats/cp1252.h"
#include "formats/textformat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

QStringList paragraphs(const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

struct ReadCase {
    const char* name;
    QByteArray bytes;
    QStringList paragraphs;
};

TEST(TextFormat, ReadsLineEndsAndEncodings) {
    const ReadCase cases[] = {
        {"empty", QByteArray(), {""}},
        {"lone CR is one empty paragraph", "\r", {""}},
        {"CR LF", "eins\r\nzwei\r\n", {"eins", "zwei"}},
        {"LF", "eins\nzwei\n", {"eins", "zwei"}},
        {"CR", "eins\rzwei\r", {"eins", "zwei"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"no final mark", "eins\r\nzwei", {"eins", "zwei"}},
        {"empty lines kept", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
        {"final empty paragraph", "a\r\n\r\n", {"a", ""}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"cp1252",
         "Gr\xFC\xDF"
         "e \x80 \x84x\x93",
         {QString::fromUtf8("Grüße € „x“")}},
        {"cp1252 undefined bytes survive",
         "\x81\x8D\x8F\x90\x9D",
         {QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D)}},
        {"utf8 without bom",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         {QString::fromUtf8("Grüße €")}},
        {"utf8 with bom",
         "\xEF\xBB\xBF"
         "a\xE2\x80\x94"
         "b\r\n",
         {QString::fromUtf8("a—b")}},
        {"bom only", "\xEF\xBB\xBF", {""}},
        {"overlong utf8 is cp1252", "\xC0\xAF", {QString::fromUtf8("À¯")}},
        {"surrogate in utf8 is cp1252", "\xED\xA0\x80", {QString::fromUtf8("í\u00A0€")}},
        {"truncated utf8 is cp1252", "ab\xE2\x82", {QString::fromUtf8("abâ‚")}},
        {"tab kept", "a\tb", {"a\tb"}},
    };
    for (const ReadCase& c : cases) {
        QTextDocument doc;
        doc.setPlainText("vorher");
        TextFormat::read(&doc, c.bytes);
        EXPECT_EQ(paragraphs(doc), c.paragraphs) << c.name;
    }
}

struct WriteCase {
    const char* name;
    QStringList paragraphs;
    QByteArray bytes;
};

TEST(TextFormat, WritesCp1252OrUtf8WithBom) {
    const WriteCase cases[] = {
        {"one empty paragraph", {""}, "\r\n"},
        {"paragraphs end with CR LF", {"eins", "zwei"}, "eins\r\nzwei\r\n"},
        {"cp1252 bytes",
         {QString::fromUtf8("Grüße € „x“")},
         "Gr\xFC\xDF"
         "e \x80 \x84x\x93\r\n"},
        {"outside cp1252 turns the file to utf8",
         {QString::fromUtf8("€ und Ω")},
         "\xEF\xBB\xBF\xE2\x82\xAC und \xCE\xA9\r\n"},
        {"line break becomes a paragraph end", {QString("a") + QChar(0x2028) + "b"}, "a\r\nb\r\n"},
    };
    for (const WriteCase& c : cases) {
        QTextDocument doc;
        QTextCursor cur(&doc);
        for (int i = 0; i < c.paragraphs.size(); ++i) {
            if (i) cur.insertBlock();
            cur.insertText(c.paragraphs[i]);
        }
        EXPECT_EQ(TextFormat::write(&doc), c.bytes) << c.name;
    }
}

TEST(TextFormat, WrittenBytesRoundTripExactly) {
    const QByteArray inputs[] = {
        "\r\n",
        "eins\r\n\r\nzwei\r\n",
        "Gr\xFC\xDF"
        "e\x80\x81\x8D\x8F\x90\x9D\xFF\r\n",
        "\xEF\xBB\xBF\xCE\xA9 \xF0\x9F\x98\x80\r\n\r\n",
        "\t\x01\x7F\r\n",
    };
    for (const QByteArray& in : inputs) {
        QTextDocument doc;
        TextFormat::read(&doc, in);
        EXPECT_EQ(TextFormat::write(&doc), in) << in.toHex().toStdString();
    }
}

TEST(Cp1252, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const char16_t u = Cp1252::toUnicode(static_cast<unsigned char>(b));
        unsigned char back = 0;
        ASSERT_TRUE(Cp1252::fromUnicode(u, &back)) << b;
        EXPECT_EQ(back, b);
    }
    struct Case {
        char16_t unit;
        int byte; // -1: none
    } cases[] = {{0x20AC, 0x80}, {0x2014, 0x97}, {0x0178, 0x9F}, {0x00FF, 0xFF}, {0x0080, -1},
                 {0x0100, -1},   {0x2011, -1},   {0xD83D, -1},   {0x0081, 0x81}};
    for (const Case& c : cases) {
        unsigned char b = 0;
        EXPECT_EQ(Cp1252::fromUnicode(c.unit, &b), c.byte >= 0) << int(c.unit);
        if (c.byte >= 0) {
            EXPECT_EQ(b, c.byte);
        }
        EXPECT_EQ(Cp1252::fromUnicode(c.unit, static_cast<unsigned char>('?')), c.byte >= 0 ? c.byte : '?');
    }
}

} // namespace
