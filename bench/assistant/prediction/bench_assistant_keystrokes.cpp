// Keystroke savings of the following-words bar against a plain frequency completion.
//
// For the German and the English default dictionary (build/release/app/Dict, or the folder
// given as the first argument): every 97th sentence of the dictionary's corpus is held out,
// the word model is built from the other sentences (same word list, written and loaded as a
// dictionary file), and the held-out sentences are typed letter by letter. Before each letter
// of a word the proposals are read: the best n rows of the following-words bar (by score, as
// the tip and the completion list take them) and the n most frequent words that begin with the
// typed letters (by corpus count of the same model). Once the word is among the proposals it is
// taken with one keystroke; the letters not typed, less that keystroke, are saved. Printed:
// the share of letters saved with 1, 5 and 15 proposals, side by side.
// TAVRIN_BENCH_SENTENCES limits the held-out sentences per language (for a quick look),
// TAVRIN_BENCH_WORKERS sets the processes that type in parallel (default 3).
#include "tests/assistant/barframe.h"

#include "assistanthooks.h"
#include "dictionary/dictwriter.h"
#include "prediction/correlationlist.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kHoldOutEvery = 97;
constexpr int kProposals[] = {1, 5, 15};
constexpr int kMaxProposals = 15;

// Letters typed and saved per number of proposals, for both methods.
struct Tally {
    long long nLetters = 0;
    long long nSavedBar[3] = {0, 0, 0};
    long long nSavedFrequency[3] = {0, 0, 0};
    long long nWords = 0;

    void Add(const Tally& t) {
        nLetters += t.nLetters;
        nWords += t.nWords;
        for (int i = 0; i < 3; ++i) {
            nSavedBar[i] += t.nSavedBar[i];
            nSavedFrequency[i] += t.nSavedFrequency[i];
        }
    }
};

bool IsPunctuationWord(const std::string& w) {
    return w.size() == 1 && IsPunctuationToken(static_cast<unsigned char>(w[0]));
}

// The place (0-based) of the word among the best rows of the bar: higher score first, on equal
// scores the earlier row; kMaxProposals when it is not among the first kMaxProposals.
int PlaceInBar(const CCorrelationList& bar, std::int32_t nTarget) {
    struct Best {
        double dScore;
        int nRow;
    };
    Best best[kMaxProposals];
    int n = 0;
    for (int i = 0; i < bar.GetItemCount(); ++i) {
        const double s = bar.GetItem(i).dScore;
        if (n == kMaxProposals && !(s > best[n - 1].dScore)) continue;
        int j = n < kMaxProposals ? n++ : n - 1;
        for (; j > 0 && s > best[j - 1].dScore; --j)
            best[j] = best[j - 1];
        best[j] = Best{s, i};
    }
    for (int k = 0; k < n; ++k)
        if (bar.GetItem(best[k].nRow).nWordId == nTarget) return k;
    return kMaxProposals;
}

// The place of the word among the most frequent words that begin with the prefix (higher
// count first, on equal counts the lower id).
int PlaceByFrequency(const CTavrinDoc& doc, const std::string& strLowerPrefix, std::int32_t nTarget,
                     const std::vector<std::int32_t>& topOverall) {
    const auto& words = doc.m_pWords->m_words;
    const std::int32_t* pCounts = doc.m_pWordCounts->data();
    if (strLowerPrefix.empty()) {
        for (std::size_t k = 0; k < topOverall.size(); ++k)
            if (topOverall[k] == nTarget) return static_cast<int>(k);
        return kMaxProposals;
    }
    const auto first = static_cast<std::int32_t>(
        std::lower_bound(words.begin(), words.end(), strLowerPrefix, DictLess) - words.begin());
    const std::int32_t nTargetCount = pCounts[nTarget];
    // Words that rank before the target among those with the prefix.
    int nBefore = 0;
    for (auto id = first; id < static_cast<std::int32_t>(words.size()); ++id) {
        const std::string& w = words[static_cast<std::size_t>(id)];
        if (w.compare(0, strLowerPrefix.size(), strLowerPrefix) != 0) break; // past the prefix's range
        if (id == doc.m_nEndOfSentenceId || id == nTarget) continue;
        if (pCounts[id] > nTargetCount || (pCounts[id] == nTargetCount && id < nTarget))
            if (++nBefore >= kMaxProposals) return kMaxProposals;
    }
    return nBefore;
}

void TypeSentence(CTavrinDoc& doc, CCorrelationList& bar, const std::vector<std::int32_t>& sentence,
                  const std::vector<std::int32_t>& topOverall, Tally& t) {
    const auto& display = doc.m_pDisplayWords->m_words;
    std::string text;
    std::vector<char> buffer;
    for (const std::int32_t id : sentence) {
        const std::string& shown = display[static_cast<std::size_t>(id)];
        if (IsPunctuationWord(shown)) {
            text += shown;
            continue;
        }
        if (!text.empty()) text += ' ';
        const auto nLength = static_cast<int>(shown.size());
        int foundBar[3] = {-1, -1, -1}, foundFrequency[3] = {-1, -1, -1};
        for (int p = 0; p < nLength; ++p) {
            const std::string typed = text + shown.substr(0, static_cast<std::size_t>(p));
            buffer.assign(typed.begin(), typed.end());
            buffer.push_back(0);
            doc.ComputeContextWords(buffer.data(), static_cast<int>(typed.size()), 1, nullptr);
            const int nBarPlace = PlaceInBar(bar, id);
            std::string prefix = shown.substr(0, static_cast<std::size_t>(p));
            MakeLowerWord(prefix);
            const int nFrequencyPlace = PlaceByFrequency(doc, prefix, id, topOverall);
            bool bAllFound = true;
            for (int i = 0; i < 3; ++i) {
                if (foundBar[i] < 0 && nBarPlace < kProposals[i]) foundBar[i] = p;
                if (foundFrequency[i] < 0 && nFrequencyPlace < kProposals[i]) foundFrequency[i] = p;
                bAllFound = bAllFound && foundBar[i] >= 0 && foundFrequency[i] >= 0;
            }
            if (bAllFound) break;
        }
        t.nLetters += nLength;
        ++t.nWords;
        for (int i = 0; i < 3; ++i) {
            // Found after p letters: p letters and one keystroke to take it.
            if (foundBar[i] >= 0) t.nSavedBar[i] += std::max(0, nLength - foundBar[i] - 1);
            if (foundFrequency[i] >= 0) t.nSavedFrequency[i] += std::max(0, nLength - foundFrequency[i] - 1);
        }
        text += shown;
    }
}

// Types the held-out sentences whose number modulo nWorkers is nWorker.
Tally TypeShare(CTavrinDoc& doc, const std::vector<std::vector<std::int32_t>>& heldOut, int nWorker,
                int nWorkers) {
    BarFrame frame;
    CCorrelationList following(&doc), preceding(&doc);
    frame.bars[WORDBAR_FOLLOWING] = &following;
    frame.bars[WORDBAR_PRECEDING] = &preceding;
    SetAssistantFrame(&frame);
    std::vector<std::int32_t> topOverall;
    {
        const std::int32_t nWords = doc.m_pWordCounts->size();
        std::vector<std::int32_t> ids;
        for (std::int32_t id = 0; id < nWords; ++id)
            if (id != doc.m_nEndOfSentenceId) ids.push_back(id);
        const std::size_t n = std::min<std::size_t>(kMaxProposals, ids.size());
        std::partial_sort(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(n), ids.end(),
                          [&](std::int32_t a, std::int32_t b) {
                              const std::int32_t ca = (*doc.m_pWordCounts)[a], cb = (*doc.m_pWordCounts)[b];
                              return ca != cb ? ca > cb : a < b;
                          });
        topOverall.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(n));
    }
    Tally t;
    for (std::size_t s = static_cast<std::size_t>(nWorker); s < heldOut.size();
         s += static_cast<std::size_t>(nWorkers))
        TypeSentence(doc, following, heldOut[s], topOverall, t);
    SetAssistantFrame(nullptr);
    return t;
}

void Measure(const std::filesystem::path& path, const char* language) {
    CTavrinAppState app; // no user dictionary takes part
    SetTavrinApp(&app);
    std::vector<std::vector<std::int32_t>> sentences;
    CDictWriter writer;
    {
        CTavrinDoc full;
        if (!full.LoadDictionary(path.string())) {
            std::printf("%s: %s could not be loaded\n", language, path.string().c_str());
            SetTavrinApp(nullptr);
            return;
        }
        writer.m_strTitle = full.m_strDictionaryTitle;
        writer.m_strVersion = full.m_strVersion;
        writer.m_nLanguage = full.m_nLanguage;
        writer.m_timeCreated = full.m_timeCreated;
        writer.m_words = full.m_pDisplayWords->m_words;
        std::vector<std::int32_t> current;
        for (std::int32_t j = 0; j < full.m_nDictionaryCorpusLength; ++j) {
            const std::int32_t id = (*full.m_pCorpus)[j];
            if (id == full.m_nEndOfSentenceId) {
                if (!current.empty()) sentences.push_back(std::move(current));
                current.clear();
            } else {
                current.push_back(id);
            }
        }
        if (!current.empty()) sentences.push_back(std::move(current));
        const std::int32_t nEos = full.m_nEndOfSentenceId;
        std::vector<std::vector<std::int32_t>> heldOut;
        for (std::size_t s = 0; s < sentences.size(); ++s) {
            if ((s + 1) % kHoldOutEvery == 0) {
                heldOut.push_back(sentences[s]);
                continue;
            }
            if (!writer.m_corpus.empty()) writer.m_corpus.push_back(nEos);
            writer.m_corpus.insert(writer.m_corpus.end(), sentences[s].begin(), sentences[s].end());
        }
        sentences = std::move(heldOut);
    }
    if (const char* limit = std::getenv("TAVRIN_BENCH_SENTENCES"))
        if (std::atoi(limit) > 0 && static_cast<std::size_t>(std::atoi(limit)) < sentences.size())
            sentences.resize(static_cast<std::size_t>(std::atoi(limit)));

    const std::filesystem::path model =
        std::filesystem::temp_directory_path() / ("tavrin-keystrokes-" + std::to_string(getpid()) + ".dic");
    std::string error;
    if (!writer.WriteFile(model.string(), error)) {
        std::printf("%s: the held-out model could not be written: %s\n", language, error.c_str());
        SetTavrinApp(nullptr);
        return;
    }
    CTavrinDoc doc;
    const bool bLoaded = doc.LoadDictionary(model.string());
    std::filesystem::remove(model);
    if (!bLoaded) {
        std::printf("%s: the held-out model could not be loaded\n", language);
        SetTavrinApp(nullptr);
        return;
    }

    // The typing is spread over a few processes, each with its copy of the loaded model.
    const char* workersText = std::getenv("TAVRIN_BENCH_WORKERS");
    const int nWorkers = workersText && std::atoi(workersText) > 0 ? std::atoi(workersText) : 3;
    Tally total;
    std::vector<std::pair<pid_t, int>> children;
    for (int w = 1; w < nWorkers; ++w) {
        int fds[2];
        if (pipe(fds) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const Tally t = TypeShare(doc, sentences, w, nWorkers);
            const ssize_t n = write(fds[1], &t, sizeof t);
            _exit(n == static_cast<ssize_t>(sizeof t) ? 0 : 1);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            break;
        }
        children.emplace_back(pid, fds[0]);
    }
    const int nShares = static_cast<int>(children.size()) + 1;
    total.Add(TypeShare(doc, sentences, 0, nShares));
    for (const auto& [pid, fd] : children) {
        Tally t;
        if (read(fd, &t, sizeof t) == static_cast<ssize_t>(sizeof t)) total.Add(t);
        close(fd);
        waitpid(pid, nullptr, 0);
    }

    std::printf("%s: %zu held-out sentences, %lld words, %lld letters; model of %zu words, %d corpus ids\n",
                language, sentences.size(), total.nWords, total.nLetters, doc.m_pWords->size(),
                doc.m_pCorpus->size());
    std::printf("  %-12s %22s %22s\n", "proposals", "following-words bar", "frequency completion");
    for (int i = 0; i < 3; ++i)
        std::printf("  %-12d %21.1f%% %21.1f%%\n", kProposals[i],
                    100.0 * static_cast<double>(total.nSavedBar[i]) / static_cast<double>(total.nLetters),
                    100.0 * static_cast<double>(total.nSavedFrequency[i]) /
                        static_cast<double>(total.nLetters));
    SetTavrinApp(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        for (const std::filesystem::path& base :
             {std::filesystem::current_path(), std::filesystem::path(__FILE__).parent_path().parent_path()}) {
            const auto p = base / "build" / "release" / "app" / "Dict";
            if (std::filesystem::exists(p)) {
                folder = p;
                break;
            }
        }
    }
    bool bAny = false;
    for (const auto& [file, language] :
         {std::pair{"deutsch.dic", "German"}, std::pair{"english.dic", "English"}}) {
        const std::filesystem::path path = folder / file;
        if (folder.empty() || !std::filesystem::exists(path)) {
            std::printf("%s: %s not found (build the default dictionaries first)\n", language, file);
            continue;
        }
        Measure(path, language);
        bAny = true;
    }
    (void)bAny;
    return 0;
}
