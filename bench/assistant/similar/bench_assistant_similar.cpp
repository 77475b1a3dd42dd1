// Spelling suggestions and similar words, timed and judged side by side with Hunspell.
//
// Suggestions: misspellings are made from held-out corpus words by one or two seeded random
// edits (insert, delete, substitute, swap); both spell checkers get the same list. For each
// we print the mean time per word, its 99th percentile and the longest, and the share of
// words whose intended word comes first, among the first five and among the first ten, then
// the ratios. German, English, French, Italian and Spanish in turn; a language without a
// fortune corpus takes its held-out words from its word list. On the German dictionary the
// same figures for random strings of letters follow, the case where nothing is close.
//
// Similar words: the time of one ComputeSimilarWords per keystroke while a text is typed,
// on the German dictionary and on a generated 300,000-word list.
//
// Options: --words N (misspellings per language, default 400), --misses 1 (list the words whose
// intended word is not among the first ten), --random N (random strings,
// default 1000), --dict PATH and --dict-en PATH (the German and English .dic), --dict-dir DIR
// (the default dictionaries deutsch.dic ... espanol.dic; default: build/release/app/Dict below
// the current or the source folder, else dictionaries generated from the word lists).
#include "tests/assistant/barframe.h"

#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "similar/phonetic.h"
#include "similar/similarwords.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#ifdef TAVRIN_HAVE_HUNSPELL
#include <hunspell.hxx>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// UTF-8 to code page 1252 for the Latin-1 range; false for anything else.
bool Utf8ToCp1252(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < in.size()) {
            const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3Fu);
            if (cp < 0xA0 || cp > 0xFF) return false;
            out.push_back(static_cast<char>(cp));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

std::string Cp1252ToUtf8(const std::string& in) {
    std::string out;
    for (unsigned char c : in) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Lower(std::string s) {
    MakeLowerWord(s);
    return s;
}

bool AllLetters(const std::string& w) {
    return !w.empty() &&
           std::all_of(w.begin(), w.end(), [](char c) { return IsLetter(static_cast<unsigned char>(c)); });
}

// The fortune texts of one folder as a list of entries (code page 1252, unmappable
// characters become blanks).
std::vector<std::string> ReadFortunes(const fs::path& folder, bool recurse) {
    std::vector<std::string> entries;
    if (!fs::is_directory(folder)) return entries;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || e.is_symlink() || name.find('.') != std::string::npos) continue;
        files.push_back(e.path());
    }
    (void)recurse;
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string line, entry;
        while (std::getline(in, line)) {
            if (line == "%") {
                entries.push_back(entry);
                entry.clear();
                continue;
            }
            std::string cp;
            for (std::size_t i = 0; i < line.size();) {
                // Convert character by character so that one odd character does not lose the line.
                std::size_t len = 1;
                const auto c = static_cast<unsigned char>(line[i]);
                if (c >= 0xF0)
                    len = 4;
                else if (c >= 0xE0)
                    len = 3;
                else if (c >= 0xC0)
                    len = 2;
                std::string one;
                cp += Utf8ToCp1252(line.substr(i, len), one) ? one : std::string(" ");
                i += len;
            }
            entry += cp + "\n";
        }
        if (!entry.empty()) entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string cur;
    for (unsigned char c : text) {
        if (IsLetter(c)) {
            cur.push_back(static_cast<char>(c));
        } else if (!cur.empty()) {
            words.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) words.push_back(cur);
    return words;
}

// A word model in memory: display forms with counts in, the lists in dictionary order out.
void FillDoc(CTavrinDoc& doc, const std::vector<std::pair<std::string, std::int32_t>>& entries) {
    std::vector<std::pair<std::string, std::size_t>> order;
    order.reserve(entries.size() + 1);
    for (std::size_t i = 0; i < entries.size(); ++i)
        order.push_back({Lower(entries[i].first), i});
    order.push_back({kEndOfSentenceWord, entries.size()});
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return DictLess(a.first, b.first); });
    order.erase(std::unique(order.begin(), order.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                order.end());
    doc.m_pWords = std::make_unique<CDictWordList>();
    doc.m_pDisplayWords = std::make_unique<CDictWordList>();
    doc.m_pPhoneticKeys = std::make_unique<CDictWordList>();
    doc.m_pWordCounts = std::make_unique<CIntArray>();
    doc.m_pWordCounts->Allocate(static_cast<std::int32_t>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool eos = order[i].second == entries.size();
        std::string key = order[i].first;
        MakePhoneticKey(key);
        doc.m_pWords->m_words.push_back(order[i].first);
        doc.m_pDisplayWords->m_words.push_back(eos ? std::string(kEndOfSentenceWord)
                                                   : entries[order[i].second].first);
        doc.m_pPhoneticKeys->m_words.push_back(key);
        (*doc.m_pWordCounts)[static_cast<std::int32_t>(i)] = eos ? 1 : entries[order[i].second].second;
        if (eos) doc.m_nEndOfSentenceId = static_cast<std::int32_t>(i);
    }
}

struct Language {
    const char* name;
    const char* hunspell; // /usr/share/hunspell/<name>.aff/.dic
    const char* wordList; // /usr/share/dict/...
    fs::path fortunes;    // corpus
    std::string alphabet; // letters used by the random edits (code page 1252)
};

// Training and held-out halves of the corpus: every fifth entry is held out.
struct Corpus {
    std::unordered_map<std::string, std::int32_t> counts; // lower case, training part
    std::vector<std::string> heldOut;                     // words as written
};

// Without a fortune corpus every fifth word of the word list is held out (the dictionary is
// made from the whole list, so they stay known); no word has a count.
Corpus WordListCorpus(const std::string& wordList) {
    Corpus c;
    std::ifstream in(wordList, std::ios::binary);
    std::string line, cp;
    for (std::size_t i = 0; std::getline(in, line); ++i)
        if (i % 5 == 4 && Utf8ToCp1252(line, cp) && !cp.empty()) c.heldOut.push_back(cp);
    return c;
}

Corpus ReadCorpus(const fs::path& folder) {
    Corpus c;
    const auto entries = ReadFortunes(folder, false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (auto& w : SplitWords(entries[i])) {
            if (i % 5 == 4)
                c.heldOut.push_back(w);
            else
                ++c.counts[Lower(w)];
        }
    }
    return c;
}

// The generated dictionary of a language: its word list, plus the corpus words it lacks,
// with corpus counts.
void BuildGeneratedDictionary(CTavrinDoc& doc, const Language& lang, const Corpus& corpus) {
    std::vector<std::pair<std::string, std::int32_t>> entries;
    std::unordered_set<std::string> seen;
    std::ifstream in(lang.wordList, std::ios::binary);
    std::string line, cp;
    while (std::getline(in, line)) {
        if (!Utf8ToCp1252(line, cp) || cp.empty()) continue;
        const std::string lower = Lower(cp);
        if (!seen.insert(lower).second) continue;
        const auto it = corpus.counts.find(lower);
        entries.push_back({cp, it == corpus.counts.end() ? 0 : it->second});
    }
    FillDoc(doc, entries);
}

#ifdef TAVRIN_HAVE_HUNSPELL
class HunspellChecker {
public:
    explicit HunspellChecker(const std::string& name)
        : m_h(("/usr/share/hunspell/" + name + ".aff").c_str(),
              ("/usr/share/hunspell/" + name + ".dic").c_str()) {
        m_utf8 = std::string(m_h.get_dict_encoding()) == "UTF-8";
    }
    bool Spell(const std::string& cp) { return m_h.spell(m_utf8 ? Cp1252ToUtf8(cp) : cp); }
    std::vector<std::string> Suggest(const std::string& cp) {
        std::vector<std::string> out;
        std::string back;
        for (const auto& s : m_h.suggest(m_utf8 ? Cp1252ToUtf8(cp) : cp))
            out.push_back(!m_utf8 ? s : Utf8ToCp1252(s, back) ? back : std::string("?"));
        return out;
    }

private:
    Hunspell m_h;
    bool m_utf8 = true;
};
#endif

std::string Edit(std::mt19937& rng, std::string w, const std::string& alphabet) {
    const std::size_t kind = rng() % 4;
    const char letter = alphabet[rng() % alphabet.size()];
    if (kind == 0) {
        w.insert(w.begin() + static_cast<std::ptrdiff_t>(rng() % (w.size() + 1)), letter);
    } else if (kind == 1 && w.size() > 1) {
        w.erase(rng() % w.size(), 1);
    } else if (kind == 2) {
        w[rng() % w.size()] = letter;
    } else if (w.size() > 1) {
        const std::size_t p = rng() % (w.size() - 1);
        std::swap(w[p], w[p + 1]);
    }
    return w;
}

struct Misspelling {
    std::string intended;
    std::string typed;
    int edits;
};

struct Score {
    double seconds = 0;
    std::vector<double> times;
    int first = 0;
    int top5 = 0;
    int top10 = 0;
    int words = 0;
};

void Judge(Score& s, const std::vector<std::string>& suggestions, const std::string& intended) {
    const std::string want = Lower(intended);
    for (std::size_t i = 0; i < suggestions.size() && i < 10; ++i) {
        if (Lower(suggestions[i]) == want) {
            s.top10 += 1;
            s.top5 += i < 5;
            s.first += i == 0;
            break;
        }
    }
    ++s.words;
}

// The q-th quantile of the times, in microseconds.
double Quantile(std::vector<double> times, double q) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(times.size() - 1) + 0.5);
    return 1e6 * times[std::min(i, times.size() - 1)];
}

void PrintTimes(const char* who, const std::vector<double>& times) {
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("  %-10s mean %8.1f us   p99 %8.1f us   max %8.1f us", who,
                times.empty() ? 0.0 : 1e6 * sum / static_cast<double>(times.size()), Quantile(times, 0.99),
                Quantile(times, 1.0));
}

void PrintScore(const char* who, const Score& s) {
    PrintTimes(who, s.times);
    std::printf("   first %5.1f %%   top 5 %5.1f %%   top 10 %5.1f %%   (%d words)\n",
                100.0 * s.first / std::max(1, s.words), 100.0 * s.top5 / std::max(1, s.words),
                100.0 * s.top10 / std::max(1, s.words), s.words);
}

// With --misses 1 the misspellings whose intended word is not among the first ten are listed.
bool g_bShowMisses = false;

void CompareSuggestions(const Language& lang, CTavrinDoc& doc, const Corpus& corpus, int nWords) {
    std::printf("\n== suggestions, %s: %zu dictionary words, %zu held-out corpus words\n", lang.name,
                doc.m_pWords->size(), corpus.heldOut.size());
#ifdef TAVRIN_HAVE_HUNSPELL
    HunspellChecker hun(lang.hunspell);
#endif
    // Held-out words known to both checkers, drawn by corpus frequency.
    std::mt19937 rng(1214);
    std::vector<Misspelling> list;
    for (int tries = 0;
         static_cast<int>(list.size()) < nWords && tries < nWords * 200 && !corpus.heldOut.empty(); ++tries) {
        const std::string& w = corpus.heldOut[rng() % corpus.heldOut.size()];
        if (w.size() < 3 || !AllLetters(w) ||
            FindDictWord(doc.m_pWords->m_words, Lower(w)) == doc.m_pWords->size())
            continue;
#ifdef TAVRIN_HAVE_HUNSPELL
        if (!hun.Spell(w)) continue;
#endif
        const int edits = 1 + static_cast<int>(list.size() % 2);
        std::string typed = w;
        for (int e = 0; e < edits; ++e)
            typed = Edit(rng, typed, lang.alphabet);
        // A misspelling must be one: no word of either dictionary.
        if (FindDictWord(doc.m_pWords->m_words, Lower(typed)) != doc.m_pWords->size()) continue;
#ifdef TAVRIN_HAVE_HUNSPELL
        if (hun.Spell(typed)) continue;
#endif
        list.push_back({w, typed, edits});
    }

    // The first search builds the buckets; time that apart.
    auto t0 = Clock::now();
    doc.FindSpellingSuggestions("x");
    std::printf("  bucket build: %.1f ms\n", 1e3 * SecondsSince(t0));

    for (int edits = 1; edits <= 2; ++edits) {
        Score ours, theirs;
        for (const auto& m : list) {
            if (m.edits != edits) continue;
            t0 = Clock::now();
            const auto found = doc.FindSpellingSuggestions(m.typed);
            ours.times.push_back(SecondsSince(t0));
            ours.seconds += ours.times.back();
            std::vector<std::string> texts;
            for (const auto& s : found)
                texts.push_back(s.strText);
            const int nFound = ours.top10;
            Judge(ours, texts, m.intended);
            if (g_bShowMisses && ours.top10 == nFound) {
                std::printf("  miss: %s -> %s:", Cp1252ToUtf8(m.typed).c_str(),
                            Cp1252ToUtf8(m.intended).c_str());
                for (const auto& t : texts)
                    std::printf(" %s", Cp1252ToUtf8(t).c_str());
                std::printf("\n");
            }
#ifdef TAVRIN_HAVE_HUNSPELL
            t0 = Clock::now();
            const auto hs = hun.Suggest(m.typed);
            theirs.times.push_back(SecondsSince(t0));
            theirs.seconds += theirs.times.back();
            Judge(theirs, hs, m.intended);
#endif
        }
        std::printf(" %d edit%s:\n", edits, edits == 1 ? "" : "s");
        PrintScore("Tavrin", ours);
#ifdef TAVRIN_HAVE_HUNSPELL
        PrintScore("Hunspell", theirs);
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("  ratios Tavrin/Hunspell: time %.3f   first %.2f   top 5 %.2f\n",
                    ratio(ours.seconds, theirs.seconds), ratio(ours.first, theirs.first),
                    ratio(ours.top5, theirs.top5));
#else
        std::printf("  Hunspell: not built in (libhunspell-dev missing)\n");
#endif
    }
}

// Random strings of the language's letters, 3 to 14 bytes: mostly nothing is close, so the
// searches run to their bounds.
void TimeRandomStrings(const Language& lang, CTavrinDoc& doc, int nStrings) {
    std::mt19937 rng(4000);
    std::vector<std::string> strings;
    for (int i = 0; i < nStrings; ++i) {
        std::string w;
        const std::size_t len = 3 + rng() % 12;
        for (std::size_t k = 0; k < len; ++k)
            w.push_back(lang.alphabet[rng() % lang.alphabet.size()]);
        strings.push_back(w);
    }
    std::printf("\n== suggestions for %d random strings, %s\n", nStrings, lang.name);
    std::vector<double> ours;
    for (const auto& w : strings) {
        const auto t0 = Clock::now();
        doc.FindSpellingSuggestions(w);
        ours.push_back(SecondsSince(t0));
    }
    PrintTimes("Tavrin", ours);
    std::printf("\n");
#ifdef TAVRIN_HAVE_HUNSPELL
    HunspellChecker hun(lang.hunspell);
    std::vector<double> theirs;
    for (const auto& w : strings) {
        const auto t0 = Clock::now();
        hun.Suggest(w);
        theirs.push_back(SecondsSince(t0));
    }
    PrintTimes("Hunspell", theirs);
    std::printf("\n");
#endif
}

void TimeSimilarWords(const char* what, CTavrinDoc& doc, const std::vector<std::string>& text) {
    CCorrelationList bar(&doc);
    BarFrame frame;
    frame.bars[WORDBAR_SIMILAR] = &bar;
    SetAssistantFrame(&frame);
    doc.m_strLastSimilarKey.clear();
    doc.ComputeSimilarWords("x", 0); // builds the buckets
    // Type the text byte by byte; every keystroke asks for the similar words at the caret.
    std::string typed;
    std::vector<double> times;
    std::size_t rows = 0;
    for (const auto& w : text) {
        for (char c : w + " ") {
            typed.push_back(c);
            const auto t0 = Clock::now();
            doc.ComputeSimilarWords(typed.c_str(), static_cast<int>(typed.size()));
            times.push_back(SecondsSince(t0));
            rows += static_cast<std::size_t>(bar.GetItemCount());
        }
    }
    SetAssistantFrame(nullptr);
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf(
        "  %-34s %zu words: %7.1f us/keystroke mean, median %.1f, max %.1f (%zu keystrokes, %.1f rows)\n",
        what, doc.m_pWords->size(), 1e6 * sum / static_cast<double>(times.size()),
        1e6 * times[times.size() / 2], 1e6 * times.back(), times.size(),
        static_cast<double>(rows) / static_cast<double>(times.size()));
}

// 300,000 pronounceable words with Zipf-like counts.
void BuildGeneratedList(CTavrinDoc& doc, std::size_t n) {
    static const char* const onsets[] = {"b", "br", "d", "f",   "g",  "gr", "h",  "k", "kl", "l", "m",  "n",
                                         "p", "r",  "s", "sch", "st", "t",  "tr", "w", "z",  "v", "sp", "ch"};
    static const char* const vowels[] = {"a",    "e",    "i",  "o",  "u",  "\xE4",
                                         "\xF6", "\xFC", "ei", "au", "ie", "ee"};
    static const char* const codas[] = {"", "n", "r", "s", "t", "l", "ng", "ck", "nd", "ch", "\xDF", "m"};
    std::mt19937 rng(300000);
    std::unordered_set<std::string> seen;
    std::vector<std::pair<std::string, std::int32_t>> entries;
    while (entries.size() < n) {
        std::string w;
        const int syllables = 1 + static_cast<int>(rng() % 4);
        for (int s = 0; s < syllables; ++s) {
            w += onsets[rng() % std::size(onsets)];
            w += vowels[rng() % std::size(vowels)];
            w += codas[rng() % std::size(codas)];
        }
        if (!seen.insert(w).second) continue;
        const auto rank = static_cast<double>(entries.size() + 1);
        entries.push_back({w, static_cast<std::int32_t>(1e7 / rank)});
    }
    FillDoc(doc, entries);
}

// The default dictionary whose file name begins with one of the given names, from the
// build/release/app/Dict folder below the current or the source folder.
std::string FindDefaultDictionary(std::initializer_list<const char*> names) {
    std::vector<fs::path> roots = {fs::current_path()};
#ifdef TAVRIN_SOURCE_DIR
    roots.push_back(TAVRIN_SOURCE_DIR);
#endif
    for (const auto& root : roots) {
        const fs::path dir = root / "build" / "release" / "app" / "Dict";
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> dics;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".dic") dics.push_back(e.path());
        std::sort(dics.begin(), dics.end());
        for (const auto& d : dics) {
            std::string name = d.filename().string();
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            for (const char* n : names)
                if (name.rfind(n, 0) == 0) return d.string();
        }
    }
    return std::string();
}

// The default dictionary when there is one, else one generated from the language's word
// list with counts from the training part of its corpus.
void LoadOrGenerate(CTavrinDoc& doc, const std::string& path, const Language& lang, const Corpus& corpus) {
    if (!path.empty()) {
        const auto t0 = Clock::now();
        const bool loaded = doc.LoadDictionary(path);
        std::printf("%s default dictionary %s: %s (%.0f ms)\n", lang.name, path.c_str(),
                    loaded ? "loaded" : "NOT loaded", 1e3 * SecondsSince(t0));
        if (loaded) return;
    }
    BuildGeneratedDictionary(doc, lang, corpus);
    std::printf("%s dictionary generated from %s with counts from %s\n", lang.name, lang.wordList,
                lang.fortunes.c_str());
}

} // namespace

int main(int argc, char** argv) {
    int nWords = 400;
    int nRandom = 1000;
    std::string dictPath, englishPath, dictDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--words"))
            nWords = std::max(2, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--random"))
            nRandom = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--dict"))
            dictPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--dict-en"))
            englishPath = argv[i + 1];
        else if (!std::strcmp(argv[i], "--dict-dir"))
            dictDir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--misses"))
            g_bShowMisses = std::atoi(argv[i + 1]) != 0;
    }
    // The default dictionary of a language: from --dict-dir when given, else looked for.
    auto defaultDictionary = [&](std::initializer_list<const char*> names) {
        if (dictDir.empty()) return FindDefaultDictionary(names);
        for (const char* n : names) {
            const fs::path p = fs::path(dictDir) / (std::string(n) + ".dic");
            if (fs::exists(p)) return p.string();
        }
        return std::string();
    };
    if (dictPath.empty()) dictPath = defaultDictionary({"deutsch", "german", "de"});
    if (englishPath.empty()) englishPath = defaultDictionary({"english", "en"});

    const Language german{"de_DE", "de_DE", "/usr/share/dict/ngerman", "/usr/share/games/fortunes/de",
                          "abcdefghijklmnopqrstuvwxyz\xE4\xF6\xFC\xDF"};
    const Language english{"en_US", "en_US", "/usr/share/dict/american-english", "/usr/share/games/fortunes",
                           "abcdefghijklmnopqrstuvwxyz"};
    const Language others[] = {
        {"fr_FR", "fr_FR", "/usr/share/dict/french", "",
         "abcdefghijklmnopqrstuvwxyz\xE0\xE2\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF4\xF9\xFB\xFC"},
        {"it_IT", "it_IT", "/usr/share/dict/italian", "/usr/share/games/fortunes/it",
         "abcdefghijklmnopqrstuvwxyz\xE0\xE8\xE9\xEC\xF2\xF9"},
        {"es_ES", "es_ES", "/usr/share/dict/spanish", "/usr/share/games/fortunes/es",
         "abcdefghijklmnopqrstuvwxyz\xE1\xE9\xED\xF1\xF3\xFA\xFC"},
    };
    const char* otherNames[][2] = {{"francais", "french"}, {"italiano", "italian"}, {"espanol", "spanish"}};

    std::vector<std::string> sentence;
    {
        CTavrinDoc doc;
        const Corpus corpus = ReadCorpus(german.fortunes);
        LoadOrGenerate(doc, dictPath, german, corpus);
        CompareSuggestions(german, doc, corpus, nWords);
        TimeRandomStrings(german, doc, nRandom);
        // A text to type: the first held-out words.
        for (std::size_t i = 0; i < corpus.heldOut.size() && sentence.size() < 400; ++i)
            sentence.push_back(corpus.heldOut[i]);
        std::printf("\n== similar words per keystroke\n");
        TimeSimilarWords("German dictionary", doc, sentence);
    }
    {
        CTavrinDoc doc;
        BuildGeneratedList(doc, 300000);
        TimeSimilarWords("generated list", doc, sentence);
    }
    {
        CTavrinDoc doc;
        const Corpus corpus = ReadCorpus(english.fortunes);
        std::printf("\n");
        LoadOrGenerate(doc, englishPath, english, corpus);
        CompareSuggestions(english, doc, corpus, nWords);
    }
    for (std::size_t l = 0; l < std::size(others); ++l) {
        const Language& lang = others[l];
        CTavrinDoc doc;
        Corpus corpus = ReadCorpus(lang.fortunes);
        if (corpus.heldOut.empty()) corpus = WordListCorpus(lang.wordList);
        std::printf("\n");
        LoadOrGenerate(doc, defaultDictionary({otherNames[l][0], otherNames[l][1]}), lang, corpus);
        CompareSuggestions(lang, doc, corpus, nWords);
    }
    return 0;
}
