// Loading a dictionary together with a user dictionary of a million lines. Prints the load time
// with and without the user dictionary and the longest stretch in which the load reported no
// progress: the time the window would go without painting.
#include "assistanthooks.h"
#include "dictionary/dictwriter.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/utilities.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Sizes of the generated data: entries in the word list (the last one is the end-of-sentence
// word), ids in the corpus, and lines in the user dictionary.
constexpr std::size_t kWords = 200000;
constexpr std::size_t kCorpus = 4000000;
constexpr std::size_t kUserLines = 1000000;

// sizeof kLetters counts the terminating zero, so RandomWord draws only from the first sizeof - 1
// entries and never appends that zero.
const char kLetters[] = "abcdefghijklmnopqrstuvwxyz\xE4\xF6\xFC\xDF";

std::string RandomWord(std::mt19937& rng) {
    std::string s;
    // rng() % 10 yields 0 to 9, so words are 3 to 12 letters long.
    const int n = 3 + static_cast<int>(rng() % 10);
    for (int i = 0; i < n; ++i)
        s += kLetters[rng() % (sizeof kLetters - 1)];
    return s;
}

std::vector<std::string> MakeDictionary(const std::string& path) {
    // The fixed seeds, 7 here and 11 for the user dictionary, produce the same files on every run,
    // so timings stay comparable.
    std::mt19937 rng(7);
    CDictWriter w;
    w.m_strTitle = "Benchmark";
    std::vector<std::string> words;
    while (words.size() < kWords - 1)
        words.push_back(RandomWord(rng));
    words.push_back(kEndOfSentenceWord);
    w.SetWords(words);
    // n is read from the writer's list after SetWords, because the corpus ids index that list.
    const std::size_t n = w.m_words.size();
    for (std::size_t j = 0; j < kCorpus; ++j)
        w.m_corpus.push_back(static_cast<std::int32_t>(j % 12 == 11 ? n - 1 : rng() % (n - 1)));
    const std::string bytes = w.Serialize(nullptr);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Returns the writer's list, so the user dictionary picks its words from the same list the
    // corpus ids refer to.
    return w.m_words;
}

// A user's own sentences: mostly known words, one in ten new, a line each.
void MakeUserDictionary(const std::string& path, const std::vector<std::string>& words) {
    std::mt19937 rng(11);
    std::string text;
    for (std::size_t i = 0; i < kUserLines; ++i) {
        const int n = 2 + static_cast<int>(rng() % 6);
        for (int k = 0; k < n; ++k) {
            if (k) text += ' ';
            // words.size() - 1 leaves out the last entry, the end-of-sentence word. One word in
            // ten is instead a fresh random word with an x appended.
            text += rng() % 10 == 0 ? RandomWord(rng) + "x" : words[rng() % (words.size() - 1)];
        }
        text += ".\n";
    }
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Records when progress was last reported.
class CTimingFrame : public IAssistantFrame, public IProgressSink {
public:
    // The frame registers itself as the assistant frame for its whole lifetime, so progress calls
    // made during LoadDictionary reach Tick. The destructor unregisters it.
    CTimingFrame() { SetAssistantFrame(this); }
    ~CTimingFrame() override { SetAssistantFrame(nullptr); }
    IProgressSink* GetStatusBar() override { return this; }
    CCorrelationList* GetWordBar(WordBarId) override { return nullptr; }
    IEditorHooks* GetEditorView() override { return nullptr; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void BeginProgress(int, int) override { Tick(); }
    void SetProgressText(const std::string&) override { Tick(); }
    void SetProgressPos(int) override { Tick(); }
    void EndProgress() override { Tick(); }
    // Call Start right before each load: it resets both the reference time and the longest gap.
    void Start() {
        m_last = Clock::now();
        m_longest = 0;
    }
    double m_longest = 0;

private:
    // Keeps the largest interval between consecutive progress calls, the first one measured from
    // Start. The time after the last call until the load returns is not counted.
    void Tick() {
        const auto now = Clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double>(now - m_last).count());
        m_last = now;
    }
    Clock::time_point m_last;
};

double Seconds(Clock::time_point a) {
    return std::chrono::duration<double>(Clock::now() - a).count();
}

} // namespace

int main() {
    // Putting the process id in the file names keeps concurrent runs from writing to the same
    // files.
    const std::string base = "/tmp/bench-assistant-userdict-" + std::to_string(getpid());
    const std::string dic = base + ".dic", user = base + ".txt";
    MakeUserDictionary(user, MakeDictionary(dic));

    CTavrinAppState app;
    SetTavrinApp(&app);
    CTimingFrame frame;
    // The times start high so that std::min keeps the faster of the two rounds. The gaps keep only
    // the last round's value.
    double plain = 1e9, merged = 1e9, plainGap = 0, mergedGap = 0;
    for (int round = 0; round < 2; ++round) {
        for (const bool bUser : {false, true}) {
            // An empty name leaves the user dictionary out, which gives the plain case.
            app.m_strUserWordsFileNameGer = bUser ? user : std::string();
            // A fresh document for each load, so nothing carries over from the previous load.
            CTavrinDoc doc;
            frame.Start();
            const auto t0 = Clock::now();
            if (!doc.LoadDictionary(dic)) {
                std::fprintf(stderr, "the benchmark dictionary did not load\n");
                return 1;
            }
            const double t = Seconds(t0);
            (bUser ? merged : plain) = std::min(bUser ? merged : plain, t);
            (bUser ? mergedGap : plainGap) = frame.m_longest;
        }
    }
    std::remove(dic.c_str());
    std::remove(user.c_str());
    std::printf("dictionary: %zu words, %zu corpus ids; user dictionary: %zu lines\n", kWords, kCorpus,
                kUserLines);
    std::printf("load without user dictionary: %.3f s, longest stretch without progress %.3f s\n", plain,
                plainGap);
    std::printf("load with user dictionary:    %.3f s, longest stretch without progress %.3f s\n", merged,
                mergedGap);
    // For example, loads of 0.8 s without and 2.0 s with the user dictionary print 2.5.
    std::printf("ratio with / without: %.1f\n", merged / plain);
    return 0;
}
