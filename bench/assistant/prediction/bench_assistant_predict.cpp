// Per-keystroke cost of the context prediction: both directions (preceding words, then
// following words) on one text, as the context update asks for them.
//
// Word models: a generated large dictionary (300,000 words, 10 million corpus ids with
// Zipf frequencies, sentences ending in a full stop, the last 100,000 ids as user text),
// and the German default dictionary when it has been built (build/release/app/Dict, or the
// path given as the first argument). Anchors of frequency rank 0, 10, 1000 and a rare one,
// prefixes of 0, 1 and 3 letters, then eight keystrokes typing one word. Prints the first call
// (what the prediction keeps per dictionary is built at the load), median and 99th percentile of
// processor time per call of both directions together, the ratio to the plain reference
// implementation of the tests, and the memory the prediction keeps.
// TAVRIN_BENCH_NO_REFERENCE=1 skips the reference on the generated dictionary,
// TAVRIN_BENCH_REPEATS sets the calls per keystroke, TAVRIN_BENCH_ONLY picks keystrokes.
#include "tests/assistant/barframe.h"
#include "tests/assistant/prediction/prediction_reference.h"

#include "assistanthooks.h"
#include "prediction/correlationlist.h"
#include "prediction/predictioncache.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The machine is shared: the thread's own processor time is what a call costs, whatever
// else runs beside it.
double ThreadMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Labels show the words; the terminal wants UTF-8, the words are code page 1252 (the letters
// used here lie in its Latin-1 part).
std::string Printable(const std::string& cp1252) {
    std::string out;
    for (const char ch : cp1252) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

struct Figures {
    double median = 0, p99 = 0;
};

Figures Summarize(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    Figures f;
    f.median = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99))];
    return f;
}

// One keystroke: the preceding words on one copy of the text, the following words on another.
struct Keystroke {
    std::string label;
    std::string before; // text of the preceding-words call; caret at precedingCaret
    int precedingCaret;
    std::string after; // text of the following-words call; caret at its end
};

double TimeCall(CTavrinDoc& doc, const Keystroke& k, bool reference) {
    std::vector<char> a(k.before.begin(), k.before.end()), b(k.after.begin(), k.after.end());
    a.push_back(0);
    b.push_back(0);
    int found = 0;
    const double t0 = ThreadMilliseconds();
    if (reference) {
        prediction_reference::ComputeContextWords(doc, a.data(), k.precedingCaret, 0, nullptr);
        prediction_reference::ComputeContextWords(doc, b.data(), static_cast<int>(k.after.size()), 1, &found);
    } else {
        doc.ComputeContextWords(a.data(), k.precedingCaret, 0, nullptr);
        doc.ComputeContextWords(b.data(), static_cast<int>(k.after.size()), 1, &found);
    }
    return ThreadMilliseconds() - t0;
}

struct Model {
    std::vector<std::string> words;
    std::vector<std::int32_t> corpus;
    int dictLength = 0;
};

Model GenerateLarge(std::mt19937& rng) {
    Model m;
    std::set<std::string, DictLessCmp> unique;
    unique.insert(kEndOfSentenceWord);
    unique.insert(".");
    unique.insert(",");
    const char letters[] = "abcdefghijklmnopqrstuvwxyz\xE4\xF6\xFC\xDF";
    std::uniform_int_distribution<int> len(2, 12), ch(0, static_cast<int>(sizeof letters) - 2);
    while (unique.size() < 300000) {
        std::string w;
        for (int i = len(rng); i > 0; --i)
            w += letters[ch(rng)];
        unique.insert(w);
    }
    m.words.assign(unique.begin(), unique.end());
    const int W = static_cast<int>(m.words.size());
    const auto eos = static_cast<std::int32_t>(FindDictWord(m.words, kEndOfSentenceWord));
    const auto stop = static_cast<std::int32_t>(FindDictWord(m.words, "."));
    std::vector<std::int32_t> byRank;
    for (std::int32_t i = 0; i < W; ++i)
        if (i != eos && i != stop) byRank.push_back(i);
    std::shuffle(byRank.begin(), byRank.end(), rng);
    std::vector<double> cumulative(byRank.size());
    double sum = 0;
    for (std::size_t r = 0; r < byRank.size(); ++r)
        cumulative[r] = sum += 1.0 / static_cast<double>(r + 1);
    std::uniform_real_distribution<double> u(0.0, sum);
    std::uniform_int_distribution<int> sentence(4, 18);
    m.corpus.reserve(10000000);
    while (m.corpus.size() < 10000000 - 20) {
        for (int i = sentence(rng); i > 0; --i) {
            const auto r = static_cast<std::size_t>(
                std::lower_bound(cumulative.begin(), cumulative.end(), u(rng)) - cumulative.begin());
            m.corpus.push_back(byRank[std::min(r, byRank.size() - 1)]);
        }
        m.corpus.push_back(stop);
        m.corpus.push_back(eos);
    }
    m.dictLength = static_cast<int>(m.corpus.size()) - 100000;
    return m;
}

// Keystrokes around an anchor word: its three predecessors before it in the text for the
// following words, its two successors after it for the preceding words, as at one real
// place of the anchor in the corpus.
std::vector<Keystroke> Scenarios(const CTavrinDoc& doc, const std::string& name, std::int32_t anchor,
                                 std::mt19937& rng) {
    std::vector<Keystroke> out;
    const auto& words = doc.m_pWords->m_words;
    const CIntArray& corpus = *doc.m_pCorpus;
    const std::int32_t count = (*doc.m_pWordCounts)[anchor];
    if (count == 0) return out;
    // A place with ordinary words around it.
    std::int32_t h = -1;
    for (int tries = 0; tries < 200 && h < 0; ++tries) {
        const std::int32_t p =
            doc.m_pIndex
                ->m_pPositions[doc.m_pIndex->m_pOffsets[anchor] + static_cast<std::int32_t>(rng() % count)];
        if (p < 3 || p + 3 >= corpus.size()) continue;
        bool plain = true;
        for (int d = -3; d <= 3; ++d) {
            const std::string& w = words[static_cast<std::size_t>(corpus[p + d])];
            if (d != 0 && (w.empty() || !IsLetter(static_cast<unsigned char>(w[0])))) plain = false;
        }
        if (plain) h = p;
    }
    if (h < 0) h = doc.m_pIndex->m_pPositions[doc.m_pIndex->m_pOffsets[anchor]];
    auto w = [&](std::int32_t p) -> std::string {
        if (p < 0 || p >= corpus.size()) return "";
        return words[static_cast<std::size_t>(corpus[p])];
    };
    const std::string left = w(h - 3) + " " + w(h - 2) + " " + w(h - 1) + " " + w(h) + " ";
    const std::string next = w(h + 1), prev = w(h - 1);
    const std::string right = " " + w(h) + " " + w(h + 1) + " " + w(h + 2);
    for (int n : {0, 1, 3}) {
        const std::string typedNext = next.substr(0, std::min<std::size_t>(n, next.size()));
        // The preceding words complete the word before the anchor, the caret inside it.
        const int caret = std::min(n, static_cast<int>(prev.size()) - 1);
        const std::string before = n == 0 ? right : prev + right;
        out.push_back(
            Keystroke{name + " prefix " + std::to_string(n), before, n == 0 ? 0 : caret, left + typedNext});
    }
    return out;
}

// Eight keystrokes typing one word of at least eight letters after the anchor.
std::vector<Keystroke> Typing(const CTavrinDoc& doc, std::int32_t anchor, std::mt19937& rng) {
    const auto& words = doc.m_pWords->m_words;
    std::string word;
    while (word.size() < 9) {
        word = words[rng() % words.size()];
        if (!IsLetter(static_cast<unsigned char>(word[0]))) word.clear();
    }
    std::vector<Keystroke> out;
    const std::string left = "und dann " + words[static_cast<std::size_t>(anchor)] + " ";
    for (int n = 1; n <= 8; ++n) {
        const std::string typed = word.substr(0, static_cast<std::size_t>(n));
        out.push_back(Keystroke{"typing", word + " " + words[static_cast<std::size_t>(anchor)] + " ende", n,
                                left + typed});
    }
    return out;
}

void Measure(CTavrinDoc& doc, const std::string& title, std::mt19937& rng, bool withReference) {
    std::printf("\n%s: %zu words, %d corpus ids\n", title.c_str(), doc.m_pWords->size(),
                doc.m_pCorpus->size());
    // Anchors by frequency rank.
    std::vector<std::int32_t> byCount;
    for (std::int32_t i = 0; i < doc.m_pWordCounts->size(); ++i)
        if (i != doc.m_nEndOfSentenceId && (*doc.m_pWordCounts)[i] > 0) {
            const std::string& w = (*doc.m_pWords)[static_cast<std::size_t>(i)];
            if (!w.empty() && IsLetter(static_cast<unsigned char>(w[0]))) byCount.push_back(i);
        }
    std::stable_sort(byCount.begin(), byCount.end(), [&](std::int32_t a, std::int32_t b) {
        return (*doc.m_pWordCounts)[a] > (*doc.m_pWordCounts)[b];
    });
    std::vector<std::pair<std::string, std::int32_t>> anchors;
    for (std::size_t rank : {std::size_t{0}, std::size_t{10}, std::size_t{1000}})
        if (rank < byCount.size()) anchors.emplace_back("rank " + std::to_string(rank), byCount[rank]);
    // A rare word: among those seen only a few times.
    for (std::size_t i = byCount.size(); i-- > 0;)
        if ((*doc.m_pWordCounts)[byCount[i]] >= 3) {
            anchors.emplace_back("rare (" + std::to_string((*doc.m_pWordCounts)[byCount[i]]) + "x)",
                                 byCount[i]);
            break;
        }

    std::vector<Keystroke> keys;
    for (const auto& [name, id] : anchors) {
        for (Keystroke& k :
             Scenarios(doc,
                       name + " \"" + Printable((*doc.m_pWords)[static_cast<std::size_t>(id)]) + "\" " +
                           std::to_string((*doc.m_pWordCounts)[id]) + "x",
                       id, rng))
            keys.push_back(std::move(k));
    }
    for (Keystroke& k : Typing(doc, anchors.size() > 1 ? anchors[1].second : anchors[0].second, rng))
        keys.push_back(std::move(k));
    keys.push_back(Keystroke{"text start", "", 0, ""});

    // TAVRIN_BENCH_ONLY=<text> keeps the keystrokes whose label contains the text (for profiling).
    if (const char* only = std::getenv("TAVRIN_BENCH_ONLY"))
        std::erase_if(keys, [&](const Keystroke& k) { return k.label.find(only) == std::string::npos; });
    if (keys.empty()) return;
    const char* repeatsText = std::getenv("TAVRIN_BENCH_REPEATS");
    const int repeats = repeatsText && std::atoi(repeatsText) > 0 ? std::atoi(repeatsText) : 100;

    // The first call of each keystroke is shown apart: the very first one comes straight after
    // the load, and the first one of a text start fills the sentence-start map.
    std::vector<double> first;
    for (const Keystroke& k : keys)
        first.push_back(TimeCall(doc, k, false));
    // The keystrokes take turns, so that whatever else runs on the machine meanwhile spreads
    // over all of them rather than spoiling one.
    std::vector<std::vector<double>> ms(keys.size());
    for (int r = 0; r < repeats; ++r)
        for (std::size_t i = 0; i < keys.size(); ++i)
            ms[i].push_back(TimeCall(doc, keys[i], false));

    std::printf("%-44s %8s %8s %8s %10s %7s\n", "both directions, per call (ms of CPU)", "first", "median",
                "p99", "reference", "ratio");
    std::vector<double> all, typing;
    double typingFirst = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Keystroke& k = keys[i];
        all.insert(all.end(), ms[i].begin(), ms[i].end());
        if (k.label == "typing") {
            typing.insert(typing.end(), ms[i].begin(), ms[i].end());
            typingFirst = std::max(typingFirst, first[i]);
            continue;
        }
        const Figures f = Summarize(ms[i]);
        if (withReference) {
            std::vector<double> ref;
            for (int r = 0; r < 3; ++r)
                ref.push_back(TimeCall(doc, k, true));
            const Figures g = Summarize(ref);
            std::printf("%-44s %8.3f %8.3f %8.3f %10.2f %6.0fx\n", k.label.c_str(), first[i], f.median, f.p99,
                        g.median, g.median / f.median);
        } else {
            std::printf("%-44s %8.3f %8.3f %8.3f\n", k.label.c_str(), first[i], f.median, f.p99);
        }
    }
    if (!typing.empty()) {
        const Figures f = Summarize(typing);
        std::printf("%-44s %8.3f %8.3f %8.3f\n", "typing 8 keystrokes in one word", typingFirst, f.median,
                    f.p99);
    }
    const Figures f = Summarize(all);
    std::printf("%-44s %8s %8.3f %8.3f\n", "all of the above", "", f.median, f.p99);
    // The load builds what the prediction keeps, so the very first call is an ordinary one.
    std::printf("first keystroke after the load: %.3f ms (p99 of all keystrokes: %.3f ms)\n", first[0],
                f.p99);
    if (doc.m_pPredictionCache)
        std::printf(
            "memory kept by the prediction for this dictionary: %.1f MB (corpus and index: %.1f MB)\n",
            static_cast<double>(doc.m_pPredictionCache->Bytes()) / 1048576.0,
            8.0 * doc.m_pCorpus->size() / 1048576.0);
}

} // namespace

int main(int argc, char** argv) {
    BarFrame frame;
    SetAssistantFrame(&frame);
    std::mt19937 rng(1234);
    {
        CTavrinDoc doc;
        CCorrelationList following(&doc), preceding(&doc);
        frame.bars[WORDBAR_FOLLOWING] = &following;
        frame.bars[WORDBAR_PRECEDING] = &preceding;
        const auto t0 = Clock::now();
        const Model m = GenerateLarge(rng);
        prediction_reference::BuildWordModelFromIds(doc, m.words, m.corpus, m.dictLength);
        PreparePrediction(doc); // as the loader does
        std::printf("generated model in %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());
        Measure(doc, "generated large dictionary", rng, !std::getenv("TAVRIN_BENCH_NO_REFERENCE"));
    }
    std::filesystem::path dict;
    if (argc > 1) {
        dict = argv[1];
    } else {
        for (const std::filesystem::path& base :
             {std::filesystem::current_path(), std::filesystem::path(__FILE__).parent_path().parent_path()}) {
            const auto p = base / "build" / "release" / "app" / "Dict" / "deutsch.dic";
            if (std::filesystem::exists(p)) {
                dict = p;
                break;
            }
        }
    }
    if (dict.empty() || !std::filesystem::exists(dict)) {
        std::printf("\nGerman default dictionary not found (build/release/app/Dict/deutsch.dic): skipped\n");
    } else {
        CTavrinDoc doc;
        CCorrelationList following(&doc), preceding(&doc);
        frame.bars[WORDBAR_FOLLOWING] = &following;
        frame.bars[WORDBAR_PRECEDING] = &preceding;
        if (!doc.LoadDictionary(dict.string())) {
            std::printf("\n%s could not be loaded\n", dict.string().c_str());
        } else {
            Measure(doc, dict.filename().string(), rng, true);
        }
    }
    SetAssistantFrame(nullptr);
    return 0;
}
