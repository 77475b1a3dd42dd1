// Loading a large dictionary: 300,000 words and 10 million corpus ids. Prints the load
// time, the peak memory of the load and the ratio to a baseline that only reads the file
// into memory and sums its ids once.
#include "benchmemory.h"
#include "dictionary/dictwriter.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/utilities.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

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

} // namespace

int main() {
    CTavrinAppState app; // no user dictionary
    SetTavrinApp(&app);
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
