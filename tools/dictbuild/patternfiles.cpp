/*
 * Reads Liang hyphenation patterns from a file and re-encodes them to code page 1252 into the
 * caller's LiangPatternFile. ReadLiangPatternFile picks the format from the file name and first
 * line, then passes each pattern to Utf8ToCp1252 or latin1ToCp1252. A pattern that fails
 * conversion or carries a '/' rule is counted in nDropped instead of being stored. Patterns are
 * appended, so a set passed in keeps what it already held.
 */
#include "patternfiles.h"

#include "text/cp1252table.h"

#include <fstream>
#include <sstream>

namespace {

bool codePointToCp1252(char32_t cp, unsigned char& b) {
    return Cp1252Table::FromUnicode(cp, &b, false);
}

// Latin-1 and code page 1252 agree on every byte outside 0x80 to 0x9F, so the other bytes are
// copied unchanged.
bool latin1ToCp1252(std::string_view in, std::string& out) {
    out.clear();
    for (unsigned char c : in) {
        if (c >= 0x80 && c <= 0x9F) return false; // C1 controls have no meaning in a pattern
        out += static_cast<char>(c);
    }
    return true;
}

// Strips space, tab, CR and LF from both ends, so the CR that getline leaves from CRLF line ends
// goes too.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

// Matches by prefix, so a keyword line with its value, such as "LEFTHYPHENMIN 2", is recognised.
bool isKeyword(const std::string& line) {
    static const char* const keywords[] = {
        "LEFTHYPHENMIN",          "RIGHTHYPHENMIN", "COMPOUNDLEFTHYPHENMIN",
        "COMPOUNDRIGHTHYPHENMIN", "NOHYPHEN",       "NEXTLEVEL"};
    for (const char* k : keywords)
        if (line.rfind(k, 0) == 0) return true;
    return false;
}

} // namespace

bool Utf8ToCp1252(std::string_view utf8, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // The lead byte promises extra continuation bytes at i+1 to i+extra; when the text ends
        // sooner, the sequence is cut off and refused.
        if (extra > 0 && i + static_cast<std::size_t>(extra) >= utf8.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A4 gives (0x03 << 6) | 0x24 = 0xE4.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point each length may carry: C0 80 decodes to 0, below 0x80, and is
        // refused.
        static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra]) return false; // overlong forms hide what a byte really is
        i += static_cast<std::size_t>(extra) + 1;
        unsigned char b;
        if (!codePointToCp1252(cp, b)) return false;
        out += static_cast<char>(b);
    }
    return true;
}

bool ReadLiangPatternFile(const std::string& path, LiangPatternFile& set, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open pattern file " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();

    // The size check keeps compare from getting a start position past the end, which would throw.
    const bool hyphUtf8 = path.size() >= 8 && path.compare(path.size() - 8, 8, ".pat.txt") == 0;
    std::string cp;
    if (hyphUtf8) {
        std::istringstream words(text);
        std::string w;
        // Splitting on white space lets several patterns share a line.
        while (words >> w) {
            if (Utf8ToCp1252(w, cp))
                set.patterns.push_back(cp);
            else
                ++set.nDropped;
        }
        return true;
    }

    std::vector<std::string> lines;
    {
        std::istringstream ls(text);
        std::string line;
        while (std::getline(ls, line))
            lines.push_back(trim(line));
    }
    // An empty file gives no patterns and no error.
    if (lines.empty()) return true;

    // libhyphen files name their charset on the first line.
    const std::string& first = lines[0];
    const bool isUtf8 = first == "UTF-8";
    const bool isLatin1 = first.rfind("ISO8859-1", 0) == 0 || first.rfind("ISO-8859-1", 0) == 0;
    // A first line that names no charset makes the whole file, that line included, a plain list; a
    // charset other than UTF-8 or ISO 8859-1 is refused.
    if (!isUtf8 && !isLatin1 && first.rfind("ISO8859", 0) != 0 && first.rfind("KOI8", 0) != 0 &&
        first.rfind("microsoft", 0) != 0) {
        for (const std::string& l : lines) // a plain code page 1252 list
            if (!l.empty() && l[0] != '%' && l[0] != '#') set.patterns.push_back(l);
        return true;
    }
    if (!isUtf8 && !isLatin1) {
        error = "unsupported charset " + first + " in " + path;
        return false;
    }

    // Starts with one level so that patterns before any NEXTLEVEL land in it; each NEXTLEVEL opens
    // the next.
    std::vector<std::vector<std::string>> levels(1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty() || l[0] == '%' || l[0] == '#') continue;
        if (l.rfind("NEXTLEVEL", 0) == 0) {
            levels.emplace_back();
            continue;
        }
        if (isKeyword(l)) continue;
        levels.back().push_back(l);
    }
    std::size_t nonEmpty = 0;
    const std::vector<std::string>* level = nullptr;
    for (const auto& lv : levels) {
        if (!lv.empty()) {
            ++nonEmpty;
            if (!level) level = &lv;
        }
    }
    // Every pattern must sit in one level: with an empty first level and a filled second, level
    // points to the second, which is then used.
    if (nonEmpty > 1) {
        error = "two-level pattern file " + path + " does not fit one level";
        return false;
    }
    if (!level) return true;
    for (const std::string& l : *level) {
        // Non-standard rules ("c1k/k=k,1,2") change letters and cannot be expressed here.
        if (l.find('/') != std::string::npos) {
            ++set.nDropped;
            continue;
        }
        bool ok = isUtf8 ? Utf8ToCp1252(l, cp) : latin1ToCp1252(l, cp);
        if (ok)
            set.patterns.push_back(cp);
        else
            ++set.nDropped;
    }
    return true;
}
