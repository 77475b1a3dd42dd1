#include "formats/cp1252.h"
#include "formats/documentformats.h"
#include "formats/textformat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <string>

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

using TextFormat::Encoding;
using TextFormat::LineEnd;
using TextFormat::Style;

const char* encodingName(Encoding e) {
    switch (e) {
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Utf8WithMark:
        return "UTF-8 with mark";
    case Encoding::Utf16Le:
        return "UTF-16 LE";
    case Encoding::Utf16Be:
        return "UTF-16 BE";
    case Encoding::Windows1252:
        return "Windows-1252";
    }
    return "?";
}

std::string describe(const Style& s) {
    return std::string(encodingName(s.encoding)) + (s.lineEnd == LineEnd::CrLf ? " CR LF" : " LF");
}

// UTF-16 bytes with a mark, for tests only: the units of the text in the byte order.
QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray out;
    for (QChar c : QString(QChar(0xFEFF)) + text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

void fill(QTextDocument* doc, const QStringList& paragraphs) {
    QTextCursor cur(doc);
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i) cur.insertBlock();
        cur.insertText(paragraphs[i]);
    }
}

TEST(TextFormat, ReadsUtf16WithEitherMark) {
    const QString text = QString::fromUtf8("Grüße\r\nŁódź \U0001F600\r\n\tΩ\r\n");
    const QStringList expected = {QString::fromUtf8("Grüße"), QString::fromUtf8("Łódź \U0001F600"),
                                  QString::fromUtf8("\tΩ")};
    for (bool bigEndian : {false, true}) {
        QTextDocument doc;
        TextFormat::read(&doc, utf16(text, bigEndian));
        EXPECT_EQ(paragraphs(doc), expected) << bigEndian;
        // A character beyond the basic plane takes two positions, one per UTF-16 unit.
        EXPECT_EQ(doc.findBlockByNumber(1).text().size(), 7) << bigEndian;
    }
    QTextDocument half;
    TextFormat::read(&half, utf16("ab", false) + 'c');
    EXPECT_EQ(paragraphs(half), QStringList{QString("ab") + QChar(QChar::ReplacementCharacter)});
}

TEST(TextFormat, DetectsEncodingAndLineEnds) {
    const struct {
        const char* name;
        QByteArray bytes;
        Style style;
    } cases[] = {
        {"empty file is a new file", QByteArray(), {}},
        {"what a new document is made of", "\r", {}},
        {"ascii is utf8", "eins\r\nzwei\r\n", {Encoding::Utf8, LineEnd::CrLf}},
        {"utf8 LF",
         "Gr\xC3\xBC\xC3\x9F"
         "e\nzwei\r\n",
         {Encoding::Utf8, LineEnd::Lf}},
        {"utf8 CR LF",
         "Gr\xC3\xBC\xC3\x9F"
         "e\r\nzwei\n",
         {Encoding::Utf8, LineEnd::CrLf}},
        {"utf8 mark",
         "\xEF\xBB\xBF"
         "a\r\n",
         {Encoding::Utf8WithMark, LineEnd::CrLf}},
        {"utf8 mark only", "\xEF\xBB\xBF", {Encoding::Utf8WithMark, LineEnd::Lf}},
        {"utf8 mark before invalid bytes", "\xEF\xBB\xBF\xFC\n", {Encoding::Utf8WithMark, LineEnd::Lf}},
        {"utf16 le", utf16("a\r\nb", false), {Encoding::Utf16Le, LineEnd::CrLf}},
        {"utf16 be", utf16("a\nb\r\n", true), {Encoding::Utf16Be, LineEnd::Lf}},
        {"utf16 CR at the end", utf16("a\r", false), {Encoding::Utf16Le, LineEnd::Lf}},
        {"utf16 mark only", "\xFE\xFF", {Encoding::Utf16Be, LineEnd::Lf}},
        {"cp1252 CR LF",
         "Gr\xFC\xDF"
         "e\r\n",
         {Encoding::Windows1252, LineEnd::CrLf}},
        {"cp1252 LF",
         "Gr\xFC\xDF"
         "e\n",
         {Encoding::Windows1252, LineEnd::Lf}},
        {"cp1252 without line end", "\x80", {Encoding::Windows1252, LineEnd::Lf}},
        {"overlong utf8 is cp1252", "\xC0\xAF\r\n", {Encoding::Windows1252, LineEnd::CrLf}},
        {"surrogate in utf8 is cp1252", "\xED\xA0\x80", {Encoding::Windows1252, LineEnd::Lf}},
        {"truncated utf8 is cp1252", "ab\xE2\x82", {Encoding::Windows1252, LineEnd::Lf}},
        {"above U+10FFFF is cp1252", "\xF4\x90\x80\x80", {Encoding::Windows1252, LineEnd::Lf}},
        {"lone CR counts as LF", "a\rb\r\n", {Encoding::Utf8, LineEnd::Lf}},
        {"CR at the very end", "a\r", {Encoding::Utf8, LineEnd::Lf}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(TextFormat::detectStyle(c.bytes)), describe(c.style)) << c.name;
        Style decoded{Encoding::Utf16Be, LineEnd::CrLf};
        TextFormat::decode(c.bytes, &decoded);
        EXPECT_EQ(describe(decoded), describe(c.style)) << c.name;
        QTextDocument doc;
        EXPECT_EQ(describe(TextFormat::read(&doc, c.bytes)), describe(c.style)) << c.name;
    }
}

TEST(TextFormat, SavesAFileAsItWasOpened) {
    const QByteArray inputs[] = {
        "\n",
        "eins\n\nzwei\n",
        "eins\r\n\r\nzwei\r\n",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC \xF0\x9F\x98\x80\n",
        "Gr\xC3\xBC\xC3\x9F"
        "e\r\n",
        "\xEF\xBB\xBF"
        "\xCE\xA9 \xF0\x9F\x98\x80\r\n\r\n",
        "\xEF\xBB\xBF"
        "a\n",
        // A zero-width no-break space right behind the mark is text, not a second mark.
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "a\n",
        utf16(QString::fromUtf8("Grüße\r\nŁódź \U0001F600\r\n"), false),
        utf16(QString::fromUtf8("Grüße\nŁódź\n\n"), true),
        utf16(QString("a") + QChar(0xD800) + "b\n", false),
        "Gr\xFC\xDF"
        "e\x80\x81\x8D\x8F\x90\x9D\xFF\r\n",
        "Gr\xFC\xDF"
        "e \x84x\x93\n",
        "\t\x01\x7F\r\n",
    };
    for (const QByteArray& in : inputs) {
        SCOPED_TRACE(in.toHex().toStdString());
        QTextDocument doc;
        const Style style = TextFormat::read(&doc, in);
        Style written{Encoding::Utf16Be, LineEnd::CrLf};
        EXPECT_EQ(TextFormat::write(&doc, style, &written), in);
        EXPECT_EQ(describe(written), describe(style));
    }
}

TEST(TextFormat, WritesEachEncodingAndLineEnd) {
    const QStringList text = {QString::fromUtf8("Grüße €"), "", QString("a") + QChar(0x2028) + "b\tc"};
    const struct {
        Style style;
        QByteArray bytes;
    } cases[] = {
        {{},
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC\n\na\nb\tc\n"},
        {{Encoding::Utf8, LineEnd::CrLf},
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC\r\n\r\na\r\nb\tc\r\n"},
        {{Encoding::Utf8WithMark, LineEnd::Lf},
         "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC\n\na\nb\tc\n"},
        {{Encoding::Utf16Le, LineEnd::CrLf}, utf16(QString::fromUtf8("Grüße €\r\n\r\na\r\nb\tc\r\n"), false)},
        {{Encoding::Utf16Be, LineEnd::Lf}, utf16(QString::fromUtf8("Grüße €\n\na\nb\tc\n"), true)},
        {{Encoding::Windows1252, LineEnd::CrLf},
         "Gr\xFC\xDF"
         "e \x80\r\n\r\na\r\nb\tc\r\n"},
        {{Encoding::Windows1252, LineEnd::Lf},
         "Gr\xFC\xDF"
         "e \x80\n\na\nb\tc\n"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        fill(&doc, text);
        Style written;
        EXPECT_EQ(TextFormat::write(&doc, c.style, &written), c.bytes) << describe(c.style);
        EXPECT_EQ(describe(written), describe(c.style));
    }
}

TEST(TextFormat, ANewDocumentIsUtf8WithLf) {
    // The host starts a new document from a single CR.
    QTextDocument doc;
    const Style style = TextFormat::read(&doc, "\r");
    EXPECT_EQ(describe(style), describe(Style()));
    EXPECT_EQ(TextFormat::write(&doc, style), "\n");
    QTextCursor(&doc).insertText(QString::fromUtf8("Grüße"));
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText("zwei");
    EXPECT_EQ(TextFormat::write(&doc, style), "Gr\xC3\xBC\xC3\x9F"
                                              "e\nzwei\n");
    EXPECT_EQ(TextFormat::write(&doc), "Gr\xC3\xBC\xC3\x9F"
                                       "e\nzwei\n");
}

TEST(TextFormat, AnEmptyFileOpensAsOneEmptyParagraphAndSavesAsOneLineEnd) {
    QTextDocument doc;
    doc.setPlainText("vorher");
    const Style style = TextFormat::read(&doc, QByteArray());
    EXPECT_EQ(paragraphs(doc), QStringList{""});
    EXPECT_EQ(describe(style), describe(Style()));
    EXPECT_EQ(TextFormat::write(&doc, style), "\n");
}

TEST(TextFormat, InvalidUtf8IsReadAndSavedAsWindows1252) {
    const QByteArray in = "Gr\xFC\xDF"
                          "e \xC3\r\n\xE2\x82\r\n";
    QTextDocument doc;
    const Style style = TextFormat::read(&doc, in);
    EXPECT_EQ(describe(style), describe(Style{Encoding::Windows1252, LineEnd::CrLf}));
    EXPECT_EQ(paragraphs(doc), (QStringList{QString::fromUtf8("Grüße Ã"), QString::fromUtf8("â‚")}));
    EXPECT_EQ(TextFormat::write(&doc, style), in);
}

TEST(TextFormat, WhatTheEncodingCannotHoldTurnsTheFileToUtf8) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString typed;
        Style written;
        QByteArray out;
    } cases[] = {
        {"cp1252 CR LF gets a character outside it",
         "Gr\xFC\xDF"
         "e\r\n",
         QString::fromUtf8("Ł"),
         {Encoding::Utf8, LineEnd::CrLf},
         "\xC5\x81Gr\xC3\xBC\xC3\x9F"
         "e\r\n"},
        {"cp1252 LF gets a character outside it",
         "\x80\n",
         QString::fromUtf8("Ω"),
         {Encoding::Utf8, LineEnd::Lf},
         "\xCE\xA9\xE2\x82\xAC\n"},
        {"non-breaking hyphen has no cp1252 byte",
         "a\r\n",
         QString(QChar(0x2011)),
         {Encoding::Utf8, LineEnd::CrLf},
         "\xE2\x80\x91"
         "a\r\n"},
        {"a character cp1252 has keeps the file",
         "Gr\xFC\xDF"
         "e\r\n",
         QString::fromUtf8("€"),
         {Encoding::Windows1252, LineEnd::CrLf},
         "\x80Gr\xFC\xDF"
         "e\r\n"},
        {"utf16 holds everything",
         utf16("a\n", true),
         QString::fromUtf8("Ł"),
         {Encoding::Utf16Be, LineEnd::Lf},
         utf16(QString::fromUtf8("Ła\n"), true)},
        {"utf8 with mark holds everything",
         "\xEF\xBB\xBF"
         "a\n",
         QString::fromUtf8("Ł"),
         {Encoding::Utf8WithMark, LineEnd::Lf},
         "\xEF\xBB\xBF\xC5\x81"
         "a\n"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        const Style style = TextFormat::read(&doc, c.bytes);
        QTextCursor(&doc).insertText(c.typed);
        Style written;
        const QByteArray out = TextFormat::write(&doc, style, &written);
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(describe(written), describe(c.written)) << c.name;
        // The saved file opens again with every character and in the style it was written in.
        QTextDocument again;
        EXPECT_EQ(describe(TextFormat::read(&again, out)), describe(c.written)) << c.name;
        EXPECT_EQ(again.toPlainText(), doc.toPlainText()) << c.name;
    }
}

// Whatever the document holds, the text file written from it reads as text again: a NUL becomes a
// blank in every encoding, and control characters that would make a code page 1252 file binary to
// the reader send the file to UTF-8, where they are text.
TEST(TextFormat, WhatItWritesItReadsAsText) {
    const QString controls = QString(QChar(0x01)) + QChar(0x02) + QChar(0x1B) + QChar(0x81);
    const struct {
        const char* name;
        QByteArray opened; // the file the document came from
        QString typed;
        QByteArray out;
        Encoding written;
    } cases[] = {
        {"NUL in a new file", QByteArray(), QString("a") + QChar(0) + "b", "a b\n", Encoding::Utf8},
        {"NULs in a cp1252 file", "Gr\xFC\xDF\r\n", QString(QChar(0)).repeated(3), "   Gr\xFC\xDF\r\n",
         Encoding::Windows1252},
        {"NUL in a UTF-16 file", utf16("a\n", false), QString(QChar(0)), utf16(" a\n", false),
         Encoding::Utf16Le},
        {"a stray control keeps a cp1252 file", QByteArray("Gr\xFC\xDF").repeated(40) + "\r\n",
         QString(QChar(0x1B)), "\x1B" + QByteArray("Gr\xFC\xDF").repeated(40) + "\r\n",
         Encoding::Windows1252},
        {"many controls turn a cp1252 file to UTF-8", "Gr\xFC\xDF\r\n", controls.repeated(5),
         QString(controls.repeated(5) + QString::fromUtf8("Grüß\r\n")).toUtf8(), Encoding::Utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        const Style style = TextFormat::read(&doc, c.opened);
        QTextCursor(&doc).insertText(c.typed);
        Style written;
        QByteArray out;
        ASSERT_TRUE(DocumentFormats::save(&doc, DocumentFormats::Text, &out, style, &written));
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(int(written.encoding), int(c.written));
        ASSERT_TRUE(DocumentFormats::looksLikeText(out));
        QTextDocument again;
        DocumentFormats::Format loaded = DocumentFormats::AsLoaded;
        ASSERT_TRUE(DocumentFormats::load(&again, out, &loaded));
        EXPECT_EQ(loaded, DocumentFormats::Text);
        QString expected = doc.toPlainText();
        expected.replace(QChar(0), QChar(' '));
        EXPECT_EQ(again.toPlainText(), expected);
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
