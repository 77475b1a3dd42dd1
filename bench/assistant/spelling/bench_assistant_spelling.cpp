// False alarms of the spelling check on correct text, side by side with Hunspell.
//
// The text is the translated messages of the programs installed on the machine (the message
// catalogues in /usr/share/locale/<language>/LC_MESSAGES; for English their original texts),
// which no default dictionary's corpus uses. Messages with placeholders or markup are left
// out. Every line is cut into words by StParseLine and judged by SpellWord, as the editor
// engine does; Hunspell judges the same words. A word with a digit and a word of one byte are
// not counted (both checkers pass them). Printed per language: the words, the share each
// checker rejects, and the words the program rejects most often. Then the misspellings each
// checker accepts: one seeded typing error after the first letter in each of up to 4,000
// distinct words of the messages (letters a to z after the first).
//
// Options: --dict-dir DIR (the default dictionaries deutsch.dic ... espanol.dic; without it
// or when a file is missing, a dictionary is written from the language's word list in
// /usr/share/dict), --messages N (at most N messages per language, default 20000).
#include "tests/assistant/fakeframe.h"

#include "dictionary/dictwriter.h"
#include "spelling/spellcallbacks.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#ifdef TAVRIN_HAVE_HUNSPELL
#include <hunspell.hxx>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CDocFrame : public CFakeFrame {
public:
    CTavrinDoc* m_pDoc = nullptr;
    CTavrinDoc* GetDocument() override { return m_pDoc; }
};

// Code page 1252 for the code points of 0x80-0x9F.
const std::uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// UTF-8 to code page 1252; false when a character has no byte there.
bool ToCp1252(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        unsigned cp = 0;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < in.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < in.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(in[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(in[i + 2]) & 0x3Fu);
            len = 3;
        } else {
            return false;
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        const auto* it = std::find(std::begin(kHigh), std::end(kHigh), cp);
        if (cp == 0 || it == std::end(kHigh)) return false;
        out.push_back(static_cast<char>(0x80 + (it - std::begin(kHigh))));
    }
    return true;
}

std::string ToUtf8(const std::string& in) {
    std::string out;
    for (const unsigned char c : in) {
        unsigned cp = c;
        if (c >= 0x80 && c < 0xA0) cp = kHigh[c - 0x80];
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// The originals or the translations of a message catalogue (.mo), each message as one string.
std::vector<std::string> ReadCatalogue(const fs::path& path, bool bOriginals) {
    std::vector<std::string> out;
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        if (at + 4 > data.size()) return 0;
        std::uint32_t v;
        std::memcpy(&v, data.data() + at, 4);
        return v;
    };
    if (u32(0) != 0x950412DEu) return out; // only the little-endian form is installed here
    const std::uint32_t n = u32(8);
    const std::uint32_t table = u32(bOriginals ? 12 : 16);
    for (std::uint32_t i = 0; i < n && i < 1000000; ++i) {
        const std::uint32_t len = u32(table + 8u * i), at = u32(table + 8u * i + 4);
        if (static_cast<std::size_t>(at) + len > data.size()) break;
        const std::string s = data.substr(at, len);
        // Plural forms are separated by zero bytes: the first one serves.
        out.push_back(s.substr(0, s.find('\0')));
    }
    return out;
}

// The messages of one language as code page 1252 lines: without placeholders, markup and
// escapes, with the accelerator marks taken out, three words at least; each message once.
std::vector<std::string> ReadMessages(const std::string& language, std::size_t nMax) {
    const bool bEnglish = language == "en";
    const fs::path dir = fs::path("/usr/share/locale") / (bEnglish ? "de" : language) / "LC_MESSAGES";
    std::vector<fs::path> files;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".mo") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::set<std::string> seen;
    std::vector<std::string> lines;
    for (const auto& f : files) {
        const auto messages = ReadCatalogue(f, bEnglish);
        for (std::size_t i = 1; i < messages.size(); ++i) { // the first entry is the header
            std::string m = messages[i];
            if (m.find_first_of("%<>{}\\$=|[]#") != std::string::npos) continue;
            std::string clean;
            for (const char c : m)
                if (c != '_' && c != '&') clean.push_back(c == '\n' || c == '\t' ? ' ' : c);
            std::string cp;
            if (!ToCp1252(clean, cp)) continue;
            if (std::count(cp.begin(), cp.end(), ' ') < 2) continue;
            if (!seen.insert(cp).second) continue;
            lines.push_back(cp);
            if (lines.size() >= nMax) return lines;
        }
    }
    return lines;
}

// A dictionary made from the language's word list alone, written through the project's writer
// (the list's spellings are the display forms) and loaded.
bool LoadFromWordList(CTavrinDoc& doc, const std::string& wordList, int nLanguage, const fs::path& scratch) {
    std::ifstream in(wordList, std::ios::binary);
    std::string line, cp;
    std::vector<std::string> words;
    while (std::getline(in, line))
        if (ToCp1252(line, cp) && !cp.empty()) words.push_back(cp);
    CDictWriter w;
    w.m_strTitle = "Bench";
    w.m_strVersion = "1.0";
    w.m_nLanguage = nLanguage;
    w.SetWords(std::move(words));
    w.AddCorpusLines({});
    std::string err;
    const std::string path = (scratch / ("list" + std::to_string(nLanguage) + ".dic")).string();
    return w.WriteFile(path, err) && doc.LoadDictionary(path);
}

// One seeded typing error after the first letter: a letter left out, doubled, swapped with
// the next or replaced by a neighbour in the alphabet's order.
std::string MakeTypo(const std::string& word, std::mt19937& rng) {
    std::string t = word;
    const std::size_t i = 1 + rng() % (word.size() - 1);
    switch (rng() % 4) {
    case 0:
        t.erase(i, 1);
        break;
    case 1:
        t.insert(i, 1, t[i]);
        break;
    case 2:
        if (i + 1 < t.size())
            std::swap(t[i], t[i + 1]);
        else
            std::swap(t[i - 1], t[i]);
        break;
    default:
        t[i] = static_cast<char>('a' + (t[i] - 'a' + 1 + static_cast<int>(rng() % 25)) % 26);
        break;
    }
    return t;
}

struct Language {
    const char* code;
    int number;
    const char* file;     // default dictionary
    const char* wordList; // /usr/share/dict
    const char* hunspell; // /usr/share/hunspell
};

} // namespace

int main(int argc, char** argv) {
    std::string dictDir;
    std::size_t nMax = 20000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--dict-dir"))
            dictDir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--messages"))
            nMax = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
    }
    const Language languages[] = {
        {"de", 0, "deutsch.dic", "/usr/share/dict/ngerman", "de_DE"},
        {"en", 1, "english.dic", "/usr/share/dict/american-english", "en_US"},
        {"fr", 2, "francais.dic", "/usr/share/dict/french", "fr_FR"},
        {"it", 3, "italiano.dic", "/usr/share/dict/italian", "it_IT"},
        {"es", 4, "espanol.dic", "/usr/share/dict/spanish", "es_ES"},
    };
    const fs::path scratch =
        fs::temp_directory_path() / ("tavrin-bench-spelling-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    CTavrinAppState app;
    SetTavrinApp(&app);
    for (const Language& lang : languages) {
        CTavrinDoc doc;
        CDocFrame frame;
        frame.m_pDoc = &doc;
        const fs::path dictPath = fs::path(dictDir) / lang.file;
        bool bLoaded = !dictDir.empty() && fs::exists(dictPath) && doc.LoadDictionary(dictPath.string());
        if (!bLoaded && !LoadFromWordList(doc, lang.wordList, lang.number, scratch)) {
            std::printf("== %s: no dictionary\n", lang.code);
            continue;
        }
        const std::vector<std::string> lines = ReadMessages(lang.code, nMax);
#ifdef TAVRIN_HAVE_HUNSPELL
        Hunspell hun((std::string("/usr/share/hunspell/") + lang.hunspell + ".aff").c_str(),
                     (std::string("/usr/share/hunspell/") + lang.hunspell + ".dic").c_str());
        const bool bUtf8 = std::string(hun.get_dict_encoding()) == "UTF-8";
#endif
        std::size_t nWords = 0, nOurs = 0, nTheirs = 0;
        std::map<std::string, int> rejected;
        std::set<std::string> typoSources; // words of four plain letters or more, after the first any case
        std::vector<unsigned char> word;
        for (const std::string& line : lines) {
            const auto* pLine = reinterpret_cast<const unsigned char*>(line.data());
            const auto nEnd = static_cast<std::int32_t>(line.size());
            word.assign(line.size() + 1, 0);
            std::int32_t nPos = 0, nStart = 0;
            while (nPos < nEnd) {
                const std::int32_t n = StParseLine(pLine, word.data(), &nStart, &nPos, nEnd);
                if (n == 0) break;
                const std::string w(reinterpret_cast<const char*>(word.data()), static_cast<std::size_t>(n));
                if (w.size() < 2 || ContainsDigit(w)) continue;
                ++nWords;
                if (w.size() >= 4 &&
                    std::all_of(w.begin() + 1, w.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                    typoSources.insert(w);
                StrStResult result;
                if (SpellWord(word.data(), static_cast<std::uint32_t>(n), nullptr, &result) == 0) {
                    ++nOurs;
                    ++rejected[w];
                }
#ifdef TAVRIN_HAVE_HUNSPELL
                if (!hun.spell(bUtf8 ? ToUtf8(w) : w)) ++nTheirs;
#endif
            }
        }
        std::printf("== %s: %s, %zu messages, %zu words\n", lang.code,
                    bLoaded ? dictPath.c_str() : (std::string("word list ") + lang.wordList).c_str(),
                    lines.size(), nWords);
        const double total = static_cast<double>(std::max<std::size_t>(nWords, 1));
        std::printf("  false alarms: Tavrin %5.2f %% (%zu)", 100.0 * static_cast<double>(nOurs) / total,
                    nOurs);
#ifdef TAVRIN_HAVE_HUNSPELL
        std::printf("   Hunspell %5.2f %% (%zu)   ratio %.2f\n", 100.0 * static_cast<double>(nTheirs) / total,
                    nTheirs, nTheirs ? static_cast<double>(nOurs) / static_cast<double>(nTheirs) : 0.0);
#else
        std::printf("   Hunspell: not built in\n");
#endif
        // Misspellings: one typing error in each of the message words, as many as there are
        // up to 4000 (the same seed for every run). Some are words again ("form" for "from"):
        // both checkers accept those.
        std::mt19937 rng(47u + static_cast<unsigned>(lang.number));
        std::vector<std::string> sources(typoSources.begin(), typoSources.end());
        std::shuffle(sources.begin(), sources.end(), rng);
        if (sources.size() > 4000) sources.resize(4000);
        std::size_t nTypos = 0, nTyposOurs = 0, nTyposTheirs = 0;
        std::map<std::string, int> passed;
        for (const std::string& source : sources) {
            const std::string typo = MakeTypo(source, rng);
            if (typo == source) continue;
            ++nTypos;
            StrStResult result;
            if (SpellWord(reinterpret_cast<const unsigned char*>(typo.c_str()),
                          static_cast<std::uint32_t>(typo.size()), nullptr, &result) != 0) {
                ++nTyposOurs;
                ++passed[typo];
            }
#ifdef TAVRIN_HAVE_HUNSPELL
            if (hun.spell(bUtf8 ? ToUtf8(typo) : typo)) ++nTyposTheirs;
#endif
        }
        const double typos = static_cast<double>(std::max<std::size_t>(nTypos, 1));
        std::printf("  misspellings accepted (of %zu): Tavrin %5.2f %% (%zu)   Hunspell %5.2f %% (%zu)\n",
                    nTypos, 100.0 * static_cast<double>(nTyposOurs) / typos, nTyposOurs,
                    100.0 * static_cast<double>(nTyposTheirs) / typos, nTyposTheirs);
        std::printf("  accepted misspellings:");
        std::size_t nShown = 0;
        for (const auto& [typo, count] : passed)
            if (nShown++ < 25) std::printf(" %s", ToUtf8(typo).c_str());
        std::printf("\n");

        // The kinds the spelling rules are about, and the most frequent rejected words.
        std::size_t nSlash = 0, nApostrophe = 0, nDash = 0, nDot = 0;
        for (const auto& [w, count] : rejected) {
            const auto n = static_cast<std::size_t>(count);
            if (w.find('/') != std::string::npos) nSlash += n;
            if (w.find_first_of("'\x92") != std::string::npos) nApostrophe += n;
            if (w.front() == '-' || w.back() == '-') nDash += n;
            if (w.back() == '.') nDot += n;
        }
        std::printf(
            "  rejected with a slash %zu, an apostrophe %zu, a hyphen at an end %zu, a final dot %zu\n",
            nSlash, nApostrophe, nDash, nDot);
        std::vector<std::pair<int, std::string>> top;
        for (const auto& [w, count] : rejected)
            top.push_back({count, w});
        std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        std::printf("  most often:");
        for (std::size_t i = 0; i < top.size() && i < 15; ++i)
            std::printf(" %s(%d)", ToUtf8(top[i].second).c_str(), top[i].first);
        std::printf("\n");
    }
    SetTavrinApp(nullptr);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return 0;
}
