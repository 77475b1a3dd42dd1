// Words hyphenated per second by the project and by libhyphen on the same word list and
// the same patterns, and the time of loading a large pattern block. Prints figures only.
#include "dictionary/dictwriter.h"
#include "hyphenation/hyphenpatterns.h"
#include "tavrindoc.h"
#include "tools/dictbuild/patternfiles.h"

#ifdef TAVRIN_HAVE_LIBHYPHEN
#include <hyphen.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time from a to b in seconds.
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Pattern files tried in order when no path is given on the command line.
const char* kPatternSources[] = {
    "/usr/share/texlive/texmf-dist/tex/generic/hyph-utf8/patterns/txt/hyph-de-1996.pat.txt",
};

// Order: the command-line path as given, then the first existing source above, then a copy under
// HOME's cache, and last an English libhyphen file whose existence is not checked, so if it is
// missing ReadLiangPatternFile fails and main exits with 1.
std::string FindPatterns(const char* argv1) {
    if (argv1) return argv1;
    for (const char* p : kPatternSources)
        if (std::filesystem::exists(p)) return p;
    const char* home = std::getenv("HOME");
    if (home) {
        std::string cached = std::string(home) +
                             "/.cache/tavrin-desk/hyph/x/usr/share/texlive/texmf-dist/tex/generic/hyph-utf8/patterns/"
                             "txt/hyph-de-1996.pat.txt";
        if (std::filesystem::exists(cached)) return cached;
    }
    return "/usr/share/hyphen/hyph_en_US.dic";
}

// libhyphen's state machine finds a pattern only when every prefix path it needs is there;
// its pattern files are prepared by adding every substring of every key with the values
// that all contained patterns give it. Without that step it misses breaks that Liang's
// method finds, so the comparison feeds it the prepared set.
std::vector<std::string> ExpandForLibhyphen(const std::vector<DictPattern>& patterns) {
    // Maps each key to its pattern; with duplicate keys emplace keeps the first.
    std::unordered_map<std::string, const DictPattern*> byKey;
    for (const auto& p : patterns) byKey.emplace(p.strKey, &p);
    std::unordered_map<std::string, std::vector<std::int32_t>> expanded;
    for (const auto& p : patterns) {
        const std::string& k = p.strKey;
        for (std::size_t i = 0; i < k.size(); ++i)
            for (std::size_t j = i + 1; j <= k.size(); ++j) {
                std::string sub = k.substr(i, j - i);
                // Each distinct substring is worked out once, even when it occurs in many keys.
                if (expanded.count(sub)) continue;
                std::vector<std::int32_t> v(sub.size() + 1, 0);
                // Every pattern found inside sub lays its values over v at its offset, keeping the
                // highest value at each gap. Example: patterns a2bc and b1c give the substring abc
                // the values 0,2,1,0, written a2b1c, while the substring ab, which holds no
                // pattern, is written plainly as ab.
                for (std::size_t o = 0; o < sub.size(); ++o)
                    for (std::size_t l = 1; o + l <= sub.size(); ++l) {
                        auto it = byKey.find(sub.substr(o, l));
                        if (it == byKey.end()) continue;
                        for (std::size_t g = 0; g <= l; ++g) v[o + g] = std::max(v[o + g], it->second->values[g]);
                    }
                expanded.emplace(std::move(sub), std::move(v));
            }
    }
    std::vector<std::string> out;
    // Each entry is written in Liang's notation: the value of gap g, when not zero, as a digit
    // before letter g, and the value after the last letter at the end.
    for (const auto& [key, v] : expanded) {
        std::string text;
        for (std::size_t g = 0; g <= key.size(); ++g) {
            if (v[g]) text += static_cast<char>('0' + v[g]);
            if (g < key.size()) text += key[g];
        }
        out.push_back(text);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // With no word list given, patterns whose path contains de-1996 take the German word list and
    // all others the English one.
    const std::string patternPath = FindPatterns(argc > 1 ? argv[1] : nullptr);
    const std::string wordPath = argc > 2 ? argv[2]
                                 : patternPath.find("de-1996") != std::string::npos ? "/usr/share/dict/ngerman"
                                                                                    : "/usr/share/dict/american-english";
    LiangPatternFile file;
    std::string err;
    if (!ReadLiangPatternFile(patternPath, file, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    std::vector<std::string> words, utf8;
    {
        std::ifstream in(wordPath);
        std::string line, cp;
        // At most 75,000 words; lines that fail to convert to code page 1252 or convert to nothing
        // are skipped, and the rest are lowercased.
        while (std::getline(in, line) && words.size() < 75000) {
            if (!Utf8ToCp1252(line, cp) || cp.empty()) continue;
            MakeLowerWord(cp);
            words.push_back(cp);
            std::string lower8;
            for (unsigned char c : cp) { // back to UTF-8 for libhyphen
                if (c < 0x80) {
                    lower8 += static_cast<char>(c);
                } else {
                    lower8 += static_cast<char>(0xC0 | (c >> 6));
                    lower8 += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            utf8.push_back(lower8);
        }
    }
    const auto tmp = std::filesystem::temp_directory_path() / "tavrin-bench-hyph";
    std::filesystem::create_directories(tmp);

    // The same patterns for both: a dictionary block for us, a libhyphen file for libhyphen.
    CDictWriter w;
    // The engine gets the patterns as a dictionary block; its word list holds only haus, since
    // only the patterns are measured.
    w.m_strTitle = "bench";
    w.SetWords({"haus"});
    for (const auto& p : file.patterns) w.AddLiangPattern(p);
    const std::string dic = (tmp / "bench.dic").string();
    if (!w.WriteFile(dic, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    CTavrinDoc doc;
    // The timed load covers reading and parsing the whole written file.
    auto t0 = Clock::now();
    if (!doc.LoadDictionary(dic)) return 1;
    auto t1 = Clock::now();
    std::printf("patterns: %zu from %s\nwords: %zu from %s\n", doc.m_pHyphenator->GetCount(), patternPath.c_str(),
                words.size(), wordPath.c_str());
    std::printf("load of the pattern block: %.2f ms\n", Seconds(t0, t1) * 1e3);

    // A block of 70,000 patterns: the list twice, once with a boundary dot added.
    {
        CDictWriter big;
        big.m_strTitle = "bench";
        big.SetWords({"haus"});
        for (const auto& p : file.patterns) big.AddLiangPattern(p);
        // The second pass appends a dot to each pattern and stops adding once the writer holds
        // 70,000 patterns; the printed count is what the loaded hyphenator reports.
        for (const auto& p : file.patterns)
            if (big.m_patterns.size() < 70000) big.AddLiangPattern(p + ".");
        const std::string bigPath = (tmp / "big.dic").string();
        // If the big block cannot be written, its line is left out and the run goes on.
        if (big.WriteFile(bigPath, err)) {
            CTavrinDoc d2;
            auto a = Clock::now();
            d2.LoadDictionary(bigPath);
            auto b = Clock::now();
            std::printf("load of %zu patterns: %.2f ms\n", d2.m_pHyphenator->GetCount(), Seconds(a, b) * 1e3);
        }
    }

    std::size_t breaks = 0;
    std::vector<int> pos;
    const int rounds = 5;
    t0 = Clock::now();
    // Five rounds over the words, so breaks divided by rounds gives the breaks of one pass; pos is
    // cleared for each word and reused.
    for (int r = 0; r < rounds; ++r)
        for (const auto& word : words) {
            pos.clear();
            doc.m_pHyphenator->Hyphenate(word, pos);
            breaks += pos.size();
        }
    t1 = Clock::now();
    // Words per second over all rounds: 75,000 words times 5 rounds in 1.5 s give 250,000.
    const double ours = static_cast<double>(words.size()) * rounds / Seconds(t0, t1);
    std::printf("ours:      %.0f words/s (%zu breaks)\n", ours, breaks / rounds);

#ifdef TAVRIN_HAVE_LIBHYPHEN
    const std::string hyfile = (tmp / "bench_hyph.dic").string();
    {
        std::ofstream out(hyfile, std::ios::binary);
        // libhyphen is fed the expanded set built from the same writer patterns the engine loaded.
        out << "ISO8859-1\n";
        for (const auto& p : ExpandForLibhyphen(w.m_patterns)) out << p << '\n';
    }
    HyphenDict* dict = hnj_hyphen_load(hyfile.c_str());
    if (dict) {
        // libhyphen keeps at least two letters on each side of a break, set both in the dictionary
        // and in the call below.
        dict->lhmin = 2;
        dict->rhmin = 2;
        std::vector<std::string> latin1 = words;
        std::size_t theirBreaks = 0;
        std::vector<char> hyph(256);
        t0 = Clock::now();
        for (int r = 0; r < rounds; ++r)
            for (const auto& word : latin1) {
                // libhyphen needs the hyphen buffer to hold the word length plus five bytes; it
                // grows only for long words.
                if (word.size() + 5 > hyph.size()) hyph.resize(word.size() + 5);
                char** rep = nullptr;
                int* p = nullptr;
                int* cut = nullptr;
                hnj_hyphen_hyphenate3(dict, word.c_str(), static_cast<int>(word.size()), hyph.data(), nullptr, &rep,
                                      &p, &cut, 2, 2, 2, 2);
                // An odd value in hyph marks a break after that letter.
                for (std::size_t i = 0; i < word.size(); ++i) theirBreaks += hyph[i] & 1;
            }
        t1 = Clock::now();
        const double theirs = static_cast<double>(latin1.size()) * rounds / Seconds(t0, t1);
        std::printf("libhyphen: %.0f words/s (%zu breaks, same patterns with their substrings added)\n", theirs,
                    theirBreaks / rounds);
        // Above 1 means the engine hyphenates more words per second than libhyphen.
        std::printf("ratio ours/libhyphen: %.2f\n", ours / theirs);
        hnj_hyphen_free(dict);
    }
#else
    std::printf("libhyphen: not installed\n");
#endif
    // Removes the dictionary files written for both hyphenators.
    std::filesystem::remove_all(tmp);
    return 0;
}
