// A plain-text file goes back to disk as it came: the engine remembers the encoding and line
// ends of the loaded text, and says when a Windows-1252 file had to be written as UTF-8.
#include <gtest/gtest.h>

#include "terapi.h"

namespace {

TEST(TerTextFile, SavedAsItWasOpened) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"windows-1252, CR LF", QByteArray("Gr\xFC\xDF"
                                           "e\r\nzwei\r\n")},
        {"UTF-8, LF", QByteArray("Gr\xC3\xBC\xC3\x9F"
                                 "e\nzwei\n")},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF"
                                       "eins\r\n")},
        {"UTF-16 LE", QByteArray("\xFF\xFE"
                                 "a\0\n\0",
                                 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerEditor e;
        ASSERT_TRUE(TerSetDocumentBuffer(&e, c.bytes, "x.txt", 0));
        const std::optional<QByteArray> out = TerGetDocumentBuffer(&e);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, c.bytes);
        EXPECT_FALSE(TerTextSavedAsUtf8(&e));
    }
}

TEST(TerTextFile, AWindows1252TextThatGainsForeignLettersIsSavedAsUtf8) {
    TerEditor e;
    ASSERT_TRUE(TerSetDocumentBuffer(&e,
                                     QByteArray("Gr\xFC\xDF"
                                                "e\r\n"),
                                     "x.txt", 0));

    // A Polish L with stroke, which Windows-1252 has not.
    e.textCursor().insertText(QString::fromUtf8("\xC5\x81"));
    const std::optional<QByteArray> out = TerGetDocumentBuffer(&e);
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(TerTextSavedAsUtf8(&e));
    EXPECT_EQ(*out, QByteArray("\xC5\x81Gr\xC3\xBC\xC3\x9F"
                               "e\r\n"));
}

} // namespace
