// Small routines that several parts of the program share: colour arithmetic and colour
// names, rounding and rectangle scaling, the text resources built into the program,
// number formatting, whole-file reading and file-name completion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Changes brightness and saturation around the colour's grey value; what overflows one
// channel is spread over all three.
COLORREF AdjustColor(COLORREF c, double dBrightness, double dSaturation);

// x + 0.5 rounded down; values within 2^-52 of a whole number count as that number.
int RoundHalfUp(double x);

// Each side to the nearest multiple of 10, halves away from zero.
void RoundMarginRect(RECT& r);

// a * b / c in 64 bits, rounded to the nearest value (halves away from zero); -1 when c is
// 0 or the result does not fit in 32 bits.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);
void ScaleRect(RECT& out, const RECT& in, std::int32_t nNumerator, std::int32_t nDenominator);

// A text resource built into the program (the language lists), as a new zero-terminated
// buffer that the caller owns; null for an id of 0 or less, an unknown id or an empty one.
std::unique_ptr<char[]> LoadTextDocumentResource(int nId);

// The name (code page 1252) of the nearest of the sixteen standard colours.
std::string GetColorName(COLORREF c);

// The digits of n (not negative) with a '.' before every group of three: 1234567 -> "1.234.567".
std::string FormatThousands(long n);

// x rounded to nDecimals decimals (halves away from zero) in the program's German number
// format: ',' before the decimals, '.' between groups of three digits when bGrouping.
std::string FormatNumber(double x, int nDecimals, bool bGrouping);

// Reads a regular file whole; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& strPath, std::string& strData);

// Converts UTF-8 (a file name) to code page 1252 for texts shown by the word model; a
// character without a code page 1252 byte becomes '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// Converts code page 1252 to UTF-8, every byte to its character (for tools that hand words to
// libraries speaking UTF-8).
std::string Cp1252ToUtf8(std::string_view cp1252);

// Receives the text of each error of a CDiskObject.
class IFeedbackWindow {
public:
    virtual ~IFeedbackWindow() = default;
    virtual void SetWindowText(const std::string& strText) = 0;
};

class CDiskObject {
public:
    CDiskObject() = default;

    // True when the path, completed by MakeAbsolutePath, names an existing regular file
    // that can be opened for reading.
    bool FileExists(const std::string& strPath);
    // Completes a relative path against the current directory. Backslashes become '/'
    // (paths written by older settings use them); an absolute path stays as it is;
    // leading "../" parts go up from the current directory, never above the root.
    void MakeAbsolutePath(std::string& strPath);

    std::string m_strError;
    IFeedbackWindow* m_pFeedbackWindow = nullptr;
};
