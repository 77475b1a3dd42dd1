/*
 * Checks the shared text helpers through tables of inputs and expected outputs: colour adjustment
 * and naming, rounding and scaled integer arithmetic, and number formatting with grouping. It also
 * covers the built-in text resources, whole-file reading, CDiskObject's existence checks and path
 * resolution, and conversion between UTF-8 and the single-byte code page. File tests work inside a
 * CTestFolder. They change the process's current directory and restore it at the end, so the
 * relative-path cases resolve against a known folder.
 */
#include "text/utilities.h"

#include "assistant/dictfixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Factors of 1.0 and 1.0 leave a colour unchanged, black stays black for the factors tried, and
// every output channel stays within 0 to 255, even with factors of 1.5 on pure red.
TEST(Utilities, AdjustColorTable) {
    const struct {
        COLORREF in;
        double b, s;
        COLORREF out;
    } cases[] = {
        {RGB(255, 255, 255), 0.9, 0.8, RGB(229, 229, 229)},
        {RGB(200, 220, 255), 0.9, 0.8, RGB(182, 198, 226)},
        {RGB(255, 0, 0), 1.5, 1.5, RGB(255, 98, 98)},
        {RGB(0, 0, 0), 0.9, 0.8, RGB(0, 0, 0)},
        {RGB(0, 0, 255), 0.5, 3.0, RGB(0, 0, 213)}, // -212 - 212 + 297 = -127 spread: -42 each
        {RGB(10, 20, 30), 1.0, 1.0, RGB(10, 20, 30)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustColor(c.in, c.b, c.s), c.out) << std::hex << c.in << ' ' << c.b << ' ' << c.s;
}

// RoundHalfUp sends exact halves toward positive infinity: 2.5 gives 3, while -2.5 gives -2 and
// -0.5 gives 0; -0.6 still rounds to -1.
TEST(Utilities, RoundingTable) {
    const struct {
        double x;
        int r;
    } cases[] = {{0.0, 0},   {0.4, 0},   {0.5, 1},   {1.49, 1},  {2.5, 3},  {-0.5, 0},
                 {-0.6, -1}, {-1.5, -1}, {-2.2, -2}, {-2.5, -2}, {-3.0, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfUp(c.x), c.r) << c.x;

    RECT r{1134, 1135, -15, -14};
    // Each edge goes to the nearest multiple of 10: 1134 to 1130 and -14 to -10, while the halves
    // 1135 and -15 go away from zero, to 1140 and -20.
    RoundMarginRect(r);
    EXPECT_EQ(r.left, 1130);
    EXPECT_EQ(r.top, 1140);
    EXPECT_EQ(r.right, -20);
    EXPECT_EQ(r.bottom, -10);
}

// MulDiv rounds a * b / c to nearest with halves away from zero (3/2 gives 2, -3/2 gives -2,
// 7*-1/-2 = 3.5 gives 4). A zero divisor or a result beyond 32 bits gives -1, yet INT32_MAX * 2 /
// 2 returns INT32_MAX, so the product is held wider than 32 bits.
TEST(Utilities, MulDivAndScaleRect) {
    const struct {
        std::int32_t a, b, c, r;
    } cases[] = {
        {10, 2540, 1440, 18},  {1440, 2540, 1440, 2540},     {3, 1, 2, 2},  {-3, 1, 2, -2}, {5, 1, 0, -1},
        {INT32_MAX, 2, 1, -1}, {INT32_MAX, 2, 2, INT32_MAX}, {7, -1, -2, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << '*' << c.b << '/' << c.c;
    RECT out;
    // ScaleRect scales each edge by 2540/1440: 1440 becomes 2540, 720 becomes 1270, and signs are
    // kept.
    ScaleRect(out, RECT{1440, 720, -1440, 0}, 2540, 1440);
    EXPECT_EQ(out.left, 2540);
    EXPECT_EQ(out.top, 1270);
    EXPECT_EQ(out.right, -2540);
    EXPECT_EQ(out.bottom, 0);
}

TEST(Utilities, ColorNames) {
    const struct {
        COLORREF c;
        const char* name;
    } cases[] = {{RGB(250, 250, 250), "Wei\xDF"}, {RGB(128, 128, 64), "Olivgr\xFCn"},
                 {RGB(0, 0, 0), "Schwarz"},       {RGB(192, 192, 192), "Silber"},
                 {RGB(160, 160, 160), "Grau"},    {RGB(0, 200, 0), "Hellgr\xFCn"},
                 {RGB(64, 64, 64), "Schwarz"}}; // 64,64,64: Schwarz (192) ties Grau (192), the earlier wins
    // Most inputs sit between named colours, so each case checks which named colour the function
    // treats as nearest.
    for (const auto& c : cases)
        EXPECT_EQ(GetColorName(c.c), c.name) << std::hex << c.c;
}

// FormatThousands groups with periods. FormatNumber uses a comma as the decimal sign, groups only
// when asked and rounds halves away from zero: 0.5 gives 1, -0.5 gives -1, and 0.125 with two
// decimals gives 0,13.
TEST(Utilities, NumberFormatting) {
    const struct {
        long n;
        const char* s;
    } thousands[] = {{0, "0"}, {999, "999"}, {1000, "1.000"}, {1234567, "1.234.567"}, {100000, "100.000"}};
    for (const auto& c : thousands)
        EXPECT_EQ(FormatThousands(c.n), c.s);

    const struct {
        double x;
        int k;
        bool grouping;
        const char* s;
    } numbers[] = {{1234.5678, 2, true, "1.234,57"},
                   {1234.5678, 2, false, "1234,57"},
                   {0.5, 0, true, "1"},
                   {-0.5, 0, true, "-1"},
                   {-1234.5, 1, true, "-1.234,5"},
                   {0.125, 2, true, "0,13"},
                   {2.0, 3, false, "2,000"},
                   {1e6, 0, true, "1.000.000"}};
    for (const auto& c : numbers)
        EXPECT_EQ(FormatNumber(c.x, c.k, c.grouping), c.s) << c.x << ' ' << c.k;
}

TEST(Utilities, TextResources) {
    // Zero, negatives, a large id and 136 and 147, just outside the ids 137 to 146 used by the
    // language tests, all return null.
    for (int id : {0, -1, 1, 136, 147, 100000})
        EXPECT_EQ(LoadTextDocumentResource(id), nullptr) << id;
    auto p = LoadTextDocumentResource(137);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p.get()), "\"\r\n'\r\n\x84\r\n\x93\r\n\xBB\r\n\xAB\r\nda\xDF\tdass\r\n");
}

// ReadWholeFile keeps embedded NUL bytes and returns false for a missing path, a folder or a pipe;
// after a failure data still holds the previous contents, as the pipe case checks.
TEST(Utilities, FilesAndPaths) {
    CTestFolder folder;
    const std::string file = folder.WriteText("x.txt", std::string("a\0b", 3));
    std::string data;
    EXPECT_TRUE(ReadWholeFile(file, data));
    EXPECT_EQ(data, std::string("a\0b", 3));
    EXPECT_FALSE(ReadWholeFile(folder.Path("missing"), data));
    EXPECT_FALSE(ReadWholeFile(folder.Path(""), data)); // a folder is no file
    // A named pipe with no writer is refused at once; opening it first would wait forever.
    ASSERT_EQ(mkfifo(folder.Path("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(folder.Path("pipe"), data));
    EXPECT_EQ(data, std::string("a\0b", 3));

    // The stub records what CDiskObject sends to its feedback window, so the test can compare it
    // with m_strError.
    struct Feedback : IFeedbackWindow {
        std::string text;
        void SetWindowText(const std::string& s) override { text = s; }
    } feedback;
    CDiskObject disk;
    disk.m_pFeedbackWindow = &feedback;
    // An empty name is reported as an internal error both in m_strError and to the feedback
    // window; the next successful check clears m_strError.
    EXPECT_FALSE(disk.FileExists(""));
    EXPECT_EQ(disk.m_strError, "CDiskObject internal error");
    EXPECT_EQ(feedback.text, "CDiskObject internal error");
    EXPECT_TRUE(disk.FileExists(file));
    EXPECT_TRUE(disk.m_strError.empty());
    EXPECT_FALSE(disk.FileExists(folder.Path("")));

    // MakeAbsolutePath resolves against the current directory, so the test moves into A/B and goes
    // back to the saved directory at the end.
    const auto saved = std::filesystem::current_path();
    std::filesystem::create_directories(folder.Path("A/B"));
    std::filesystem::current_path(folder.Path("A/B"));
    const std::string ab = std::filesystem::current_path().string();
    const std::string a = std::filesystem::path(ab).parent_path().string();
    // Backslashes count as separators and ".." steps up one folder; an absolute path comes back as
    // it was.
    const struct {
        std::string in, out;
    } cases[] = {{"x.txt", ab + "/x.txt"},         {"/y/x.txt", "/y/x.txt"},
                 {"../x.txt", a + "/x.txt"},       {"../C/x.txt", a + "/C/x.txt"},
                 {"..\\C\\x.txt", a + "/C/x.txt"}, {"sub/x.txt", ab + "/sub/x.txt"}};
    for (const auto& c : cases) {
        std::string s = c.in;
        disk.MakeAbsolutePath(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    // Surplus ".." steps stop at the root instead of failing, and resolving never changes the
    // current directory, as the next check confirms.
    std::string deep = "../../../../../../../../../../../../../../x";
    disk.MakeAbsolutePath(deep);
    EXPECT_EQ(deep, "/x");
    EXPECT_EQ(std::filesystem::current_path().string(), ab);
    // FileExists also resolves relative names: from A/B, ../../x.txt is the file written at the
    // folder's top.
    EXPECT_TRUE(disk.FileExists("../../x.txt"));
    std::filesystem::current_path(saved);
}

TEST(Utilities, Utf8ToCp1252) {
    // Characters the code page has become their single byte.
    EXPECT_EQ(Utf8ToCp1252("/home/j\xC3\xBCrgen/\xE2\x82\xAC.dic"), "/home/j\xFCrgen/\x80.dic");
    // A valid three-byte character the code page lacks, a lone 0xFF and a cut-off lead byte each
    // become one '?'.
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD\xFF"
                           "a\xC3"),
              "??a?");
}

TEST(Utilities, Cp1252ToUtf8RoundTripsEveryByte) {
    EXPECT_EQ(Cp1252ToUtf8("Gr\xFC\xDF"
                           "e \x80"),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC");
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // Bytes the code page leaves undefined may come back as the placeholder; the rest exactly.
    const std::string back = Utf8ToCp1252(Cp1252ToUtf8(all));
    // Every byte, defined or not, must come back as exactly one byte, so positions in back and all
    // line up.
    ASSERT_EQ(back.size(), all.size());
    for (int b = 1; b < 256; ++b) {
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) {
            EXPECT_EQ(back[b - 1], all[b - 1]) << b;
        }
    }
}

} // namespace
