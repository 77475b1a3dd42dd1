// Loading a large dictionary: 300,000 words and 10 million corpus ids. Prints the load
// time, the peak memory of the load and the ratio to a baseline that only reads the file
// into memory and sums its ids once.
//
// Dictionary files given as arguments (for instance the default dictionaries before and
// after a change of their sources) are loaded as they are: the load's wall and processor
// time, and the processor time of the first keystrokes after it (the similar words and both
// directions of the context prediction: the text ends in the most frequent word, at one of
// its places in the corpus, then a text start).
// The machine is shared, so the processor time is the figure to compare.
#include "tests/assistant/barframe.h"

#include "benchmemory.h"
#include "dictionary/dictwriter.h"
#include "prediction/correlationlist.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/utilities.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kWords = 300000;
constexpr std::size_t kCorpus = 10000000;

std::string MakeFile(const std::string& path, std::size_t& corpusOffset) {
    std::mt19937 rng(42);
    CDictWriter w;
    w.m_strTitle = "Benchmark";
    std::vector<std::string> words;
    words.reserve(kWords + kWords / 10);
    const char letters[] = "abcdefghijklmnopqrstuvwxyz\xE4\xF6\xFC\xDF";
    while (words.size() < kWords + kWords / 20) {
        std::string s;
        const int n = 3 + static_cast<int>(rng() % 10);
        for (int i = 0; i < n; ++i)
            s += letters[rng() % (sizeof letters - 1)];
        if (rng() % 3 == 0) s[0] = static_cast<char>(ToUpperByte(static_cast<unsigned char>(s[0])));
        words.push_back(std::move(s));
    }
    words.push_back(kEndOfSentenceWord);
    w.SetWords(std::move(words));
    w.m_words.resize(kWords - 1);
    w.m_words.push_back(kEndOfSentenceWord); // sorts after every word of letters
    // Word frequencies fall off like natural text: low ids (after a shuffle) are common.
    std::vector<std::int32_t> perm(kWords);
    for (std::size_t i = 0; i < kWords; ++i)
        perm[i] = static_cast<std::int32_t>(i);
    std::shuffle(perm.begin(), perm.end(), rng);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    w.m_corpus.reserve(kCorpus);
    for (std::size_t j = 0; j < kCorpus; ++j) {
        const auto rank = static_cast<std::size_t>(std::pow(static_cast<double>(kWords), u(rng))) - 1;
        w.m_corpus.push_back(j % 15 == 14 ? static_cast<std::int32_t>(kWords - 1)
                                          : perm[std::min(rank, kWords - 1)]);
    }
    DictLayout layout;
    const std::string bytes = w.Serialize(&layout);
    corpusOffset = layout.nCorpusCountOffset;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

double Seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One keystroke as the view asks for it: the similar words of the word before the caret's
// space, the preceding words of the text after the caret, the following words of the text
// before it; processor ms.
double Keystroke(CTavrinDoc& doc, const std::string& before, const std::string& after) {
    const std::string whole = before + after;
    std::vector<char> a(after.begin(), after.end()), b(before.begin(), before.end());
    a.push_back(0);
    b.push_back(0);
    const double t0 = ProcessSeconds();
    doc.ComputeSimilarWords(whole.c_str(), static_cast<int>(before.empty() ? 0 : before.size() - 1));
    doc.ComputeContextWords(a.data(), 0, 0, nullptr);
    doc.ComputeContextWords(b.data(), static_cast<int>(before.size()), 1, nullptr);
    return (ProcessSeconds() - t0) * 1e3;
}

// The text around one place of the most frequent word of letters: the three words before it
// and the word itself before the caret, the word and the two after it after the caret.
void FrequentWordText(const CTavrinDoc& doc, std::string& before, std::string& after) {
    std::int32_t best = -1;
    for (std::int32_t id = 0; id < doc.m_pWordCounts->size(); ++id) {
        const std::string& w = (*doc.m_pWords)[static_cast<std::size_t>(id)];
        if (!w.empty() && IsLetter(static_cast<unsigned char>(w[0])) &&
            (best < 0 || (*doc.m_pWordCounts)[id] > (*doc.m_pWordCounts)[best]))
            best = id;
    }
    before.clear();
    after.clear();
    if (best < 0) return;
    const std::int32_t n = (*doc.m_pWordCounts)[best];
    const std::int32_t h = doc.m_pIndex->m_pPositions[doc.m_pIndex->m_pOffsets[best] + n / 2];
    auto word = [&](std::int32_t p) {
        return (*doc.m_pWords)[static_cast<std::size_t>((*doc.m_pCorpus)[p])];
    };
    for (std::int32_t p = std::max(0, h - 3); p <= h; ++p)
        before += word(p) + " ";
    for (std::int32_t p = h; p <= std::min(h + 2, doc.m_pCorpus->size() - 1); ++p)
        after += " " + word(p);
}

void MeasureFile(const std::string& path) {
    BarFrame frame;
    SetAssistantFrame(&frame);
    double wall = 1e9, cpu = 1e9, firstKey = 0, secondKey = 0, startKey = 0;
    double firstWall = 0, firstCpu = 0; // the first load of the process, as at the program's start
    std::string before, after;
    for (int round = 0; round < 3; ++round) {
        CTavrinDoc doc;
        CCorrelationList following(&doc), preceding(&doc), similar(&doc);
        frame.bars[WORDBAR_FOLLOWING] = &following;
        frame.bars[WORDBAR_PRECEDING] = &preceding;
        frame.bars[WORDBAR_SIMILAR] = &similar;
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessSeconds();
        if (!doc.LoadDictionary(path)) {
            std::printf("%s: not loaded: %s\n", path.c_str(), doc.m_strLoadError.c_str());
            SetAssistantFrame(nullptr);
            return;
        }
        const double c = ProcessSeconds() - c0, w = Seconds(t0);
        FrequentWordText(doc, before, after);
        const double k1 = Keystroke(doc, before, after), k2 = Keystroke(doc, before, after),
                     k3 = Keystroke(doc, "", "");
        if (round == 0) {
            firstCpu = c;
            firstWall = w;
        }
        if (c < cpu) {
            cpu = c;
            wall = w;
            firstKey = k1;
            secondKey = k2;
            startKey = k3;
        }
        if (round == 2)
            std::printf("%s: %zu words, %d corpus ids\n", path.c_str(), doc.m_pWords->size(),
                        doc.m_pCorpus->size());
    }
    std::printf("  load: %.3f s of processor time (%.3f s wall), the fastest of 3; the first in the process "
                "%.3f s (%.3f s wall)\n",
                cpu, wall, firstCpu, firstWall);
    std::printf("  first keystroke after the load (\"%s|%s\"): %.3f ms, the same again: %.3f ms, "
                "then a text start: %.3f ms (processor)\n",
                before.c_str(), after.c_str(), firstKey, secondKey, startKey);
    SetAssistantFrame(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    CTavrinAppState app; // no user dictionary
    SetTavrinApp(&app);
    if (argc > 1) {
        for (int i = 1; i < argc; ++i)
            MeasureFile(argv[i]);
        SetTavrinApp(nullptr);
        return 0;
    }
    const std::string path = "/tmp/bench-assistant-load-" + std::to_string(getpid()) + ".dic";
    std::size_t corpusOffset = 0;
    MakeFile(path, corpusOffset);

    double baseline = 1e9, load = 1e9;
    long long sum = 0;
    long baselinePeak = 0, loadPeak = 0;
    for (int round = 0; round < 3; ++round) {
        ResetPeak(false);
        long before = CurrentKb();
        auto t0 = std::chrono::steady_clock::now();
        {
            std::string data;
            ReadWholeFile(path, data);
            const char* p = data.data() + corpusOffset + 4;
            const std::size_t n = (data.size() - corpusOffset - 4) / 4;
            long long s = 0;
            for (std::size_t i = 0; i < n; ++i) {
                std::int32_t v;
                std::memcpy(&v, p + 4 * i, 4);
                s += v;
            }
            sum = s;
        }
        baseline = std::min(baseline, Seconds(t0));
        baselinePeak = std::max(baselinePeak, PeakKb() - before);

        CTavrinDoc doc;
        ResetPeak(false);
        before = CurrentKb();
        t0 = std::chrono::steady_clock::now();
        if (!doc.LoadDictionary(path)) {
            std::fprintf(stderr, "the benchmark dictionary did not load\n");
            return 1;
        }
        load = std::min(load, Seconds(t0));
        loadPeak = std::max(loadPeak, PeakKb() - before);
    }
    std::remove(path.c_str());
    std::printf("dictionary: %zu words, %zu corpus ids (id sum %lld)\n", kWords, kCorpus, sum);
    std::printf("baseline (read file, sum ids): %.3f s, peak +%ld MB\n", baseline, baselinePeak / 1024);
    std::printf("LoadDictionary:                %.3f s, peak +%ld MB (VmHWM %ld MB)\n", load, loadPeak / 1024,
                PeakKb() / 1024);
    std::printf("ratio load / baseline: %.1f\n", load / baseline);
    return 0;
}
