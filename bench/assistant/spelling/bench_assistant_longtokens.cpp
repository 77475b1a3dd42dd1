// Long tokens through the spelling check, the suggestions and hyphenation: the rows of the
// long-token test table (elision chains, slash and hyphen chains, runs of letters and digits)
// at growing sizes. Printed per row and size: the milliseconds of one SpellWord, one
// FindSpellingSuggestions and one HyphenateNative (the least of three runs), and each time
// against the row's time at the smallest size times the size ratio: near 1 the cost grows with
// the length, far above 1 faster than that.
//
// The dictionaries are the system word lists (/usr/share/dict: ngerman, french, italian) with
// the table's words, or the default dictionaries with --dict-dir DIR. Options: --sizes
// 1024,8192,... (bytes; default 1024,8192,32768,102400,307200), --parts check,suggest,hyphen
// (default all three).
#include "tests/assistant/fakeframe.h"
#include "tests/assistant/longtokens.h"

#include "dictionary/dictwriter.h"
#include "hyphenation/hyphenexports.h"
#include "spelling/spellcallbacks.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class CDocFrame : public CFakeFrame {
public:
    CTavrinDoc* m_pDoc = nullptr;
    CTavrinDoc* GetDocument() override { return m_pDoc; }
};

struct Language {
    int number;
    const char* file;     // default dictionary
    const char* wordList; // /usr/share/dict, UTF-8 or Latin-1
};

const Language kLanguages[] = {
    {0, "deutsch.dic", "/usr/share/dict/ngerman"},
    {2, "francais.dic", "/usr/share/dict/french"},
    {3, "italiano.dic", "/usr/share/dict/italian"},
};

// UTF-8 to code page 1252 for the Latin-1 range; other lines are left out.
bool Utf8ToLatin1(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < in.size()) {
            out.push_back(
                static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(in[++i]) & 0x3F)));
        } else {
            return false;
        }
    }
    return true;
}

bool LoadLanguage(CTavrinDoc& doc, const Language& lang, const std::string& dictDir,
                  const fs::path& scratch) {
    if (!dictDir.empty() && fs::exists(fs::path(dictDir) / lang.file))
        return doc.LoadDictionary((fs::path(dictDir) / lang.file).string());
    std::vector<std::string> words = LongTokenWords();
    std::ifstream in(lang.wordList);
    std::string line, cp;
    while (std::getline(in, line))
        if (Utf8ToLatin1(line, cp) && !cp.empty()) words.push_back(cp);
    CDictWriter w;
    w.m_strTitle = "Bench";
    w.m_strVersion = "1.0";
    w.m_nLanguage = lang.number;
    w.SetWords(words);
    w.AddCorpusLines({"Das Haus und die T\xFCr."});
    for (const char* p : {"a1b", "u1s", "1t", "e1r", "n1g"})
        w.AddLiangPattern(p);
    const std::string path = (scratch / ("bench" + std::to_string(lang.number) + ".dic")).string();
    std::string err;
    if (!w.WriteFile(path, err)) {
        std::printf("the dictionary could not be written: %s\n", err.c_str());
        return false;
    }
    return doc.LoadDictionary(path);
}

// The least of three runs.
template <typename Fn> double Ms(Fn&& fn) {
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point t0 = Clock::now();
        fn();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (i == 0 || ms < best) best = ms;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes = {1024, 8192, 32768, 102400, 307200};
    std::string dictDir, parts = "check,suggest,hyphen";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--dict-dir")) {
            dictDir = argv[i + 1];
        } else if (!std::strcmp(argv[i], "--parts")) {
            parts = argv[i + 1];
        } else if (!std::strcmp(argv[i], "--sizes")) {
            sizes.clear();
            std::stringstream ss(argv[i + 1]);
            std::string item;
            while (std::getline(ss, item, ','))
                if (std::atol(item.c_str()) > 0)
                    sizes.push_back(static_cast<std::size_t>(std::atol(item.c_str())));
        }
    }
    if (sizes.empty()) return 1;
    const bool bCheck = parts.find("check") != std::string::npos;
    const bool bSuggest = parts.find("suggest") != std::string::npos;
    const bool bHyphen = parts.find("hyphen") != std::string::npos;

    const fs::path scratch =
        fs::temp_directory_path() / ("tavrin-bench-longtokens-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    CTavrinAppState app;
    SetTavrinApp(&app);
    std::map<int, std::unique_ptr<CTavrinDoc>> docs;
    for (const Language& lang : kLanguages) {
        auto doc = std::make_unique<CTavrinDoc>();
        if (!LoadLanguage(*doc, lang, dictDir, scratch)) {
            std::printf("language %d: no dictionary\n", lang.number);
            continue;
        }
        std::printf("language %d: %zu words\n", lang.number, doc->m_pWords->size());
        // The search's indexes are built on the first suggestions, not in the first row.
        doc->FindSpellingSuggestions("hause");
        doc->FindSpellingSuggestions("xause");
        docs[lang.number] = std::move(doc);
    }

    std::printf("%-44s %8s %10s %10s %10s %7s %7s %7s\n", "token", "bytes", "check ms", "suggest ms",
                "hyphen ms", "check/n", "sugg/n", "hyph/n");
    const std::vector<LongToken> first = LongTokens(sizes.front());
    std::vector<double> base(first.size() * 3, 0.0);
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const std::vector<LongToken> rows = LongTokens(sizes[s]);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const LongToken& row = rows[r];
            auto it = docs.find(row.language);
            if (it == docs.end()) continue;
            CDocFrame frame;
            frame.m_pDoc = it->second.get();
            double ms[3] = {-1, -1, -1};
            if (bCheck) {
                // The engine hands the word over as the tokenizer cut it.
                std::vector<unsigned char> word(row.token.begin(), row.token.end());
                word.push_back(0);
                ms[0] = Ms([&] {
                    StrStResult result;
                    SpellWord(word.data(), static_cast<std::uint32_t>(row.token.size()), nullptr, &result);
                });
            }
            if (bSuggest) ms[1] = Ms([&] { it->second->FindSpellingSuggestions(row.token); });
            if (bHyphen) {
                std::vector<DASHES_HP> records(row.token.size() + 1);
                ms[2] = Ms([&] {
                    HyphenateNative(reinterpret_cast<const unsigned char*>(row.token.data()),
                                    static_cast<std::int32_t>(row.token.size()), records.data());
                });
            }
            const double scale =
                static_cast<double>(row.token.size()) / static_cast<double>(first[r].token.size());
            double ratio[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                if (s == 0) base[r * 3 + k] = ms[k];
                const double b = base[r * 3 + k];
                ratio[k] = b > 0 && ms[k] >= 0 ? ms[k] / (b * scale) : 0;
            }
            std::printf("%-44s %8zu %10.3f %10.3f %10.3f %7.2f %7.2f %7.2f\n", row.name, row.token.size(),
                        ms[0], ms[1], ms[2], ratio[0], ratio[1], ratio[2]);
            std::fflush(stdout);
        }
    }
    SetTavrinApp(nullptr);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return 0;
}
