// The shared code page table against an independent source: Qt's own windows-1252 codec.
#include "text/cp1252table.h"
#include "text/utilities.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

TEST(Cp1252Table, AgreesWithQtForEveryDefinedByteAndRoundTripsAll) {
    QStringDecoder decoder("windows-1252");
    ASSERT_TRUE(decoder.isValid());
    for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<unsigned char>(i);
        const char16_t u = Cp1252Table::ToUnicode(b);
        if (!Cp1252Table::IsUndefinedByte(b)) {
            const char c = static_cast<char>(b);
            EXPECT_EQ(decoder.decode(QByteArray(&c, 1)), QString(QChar(u))) << "byte " << i;
        }
        unsigned char back = 0;
        ASSERT_TRUE(Cp1252Table::FromUnicode(u, &back)) << "byte " << i;
        EXPECT_EQ(back, b);
        // Text from outside never turns a C1 control into one of the undefined bytes.
        EXPECT_EQ(Cp1252Table::FromUnicode(u, &back, false), !Cp1252Table::IsUndefinedByte(b)) << i;
    }
    unsigned char b = 0;
    for (char32_t cp :
         {char32_t(0x80), char32_t(0x9F), char32_t(0x0100), char32_t(0x4E2D), char32_t(0x1F600)})
        EXPECT_FALSE(Cp1252Table::FromUnicode(cp, &b)) << static_cast<unsigned>(cp);
}

TEST(Cp1252Table, Utf8ConversionMapsOnlyRealCharacters) {
    const struct {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"\xE2\x82\xAC", "\x80"},         // euro sign
        {"\xC3\xBC\xC3\x9F", "\xFC\xDF"}, // u umlaut, sharp s
        {"\xC2\x81", "?"},                // a C1 control is no character of the code page
        {"\xE4\xB8\xAD", "?"},            // outside the code page
        {"\xC3", "?"},                    // cut sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

} // namespace
