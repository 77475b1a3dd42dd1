// Keystroke savings of the following-words bar against a plain frequency completion and the
// 3-gram prediction library Presage, and the words the dictionaries flag in correct text
// against Hunspell.
//
// For each default dictionary (build/release/app/Dict, or the folder given as the first
// argument) three texts are typed:
// - corpus: every 97th sentence of the dictionary's corpus is held out (with its copies), the
//   word model is built from the other sentences (same word list, written and loaded as a
//   dictionary file). 300 of the held-out sentences, taken evenly from all of them and so from
//   all sources, are typed. When the benchmark was built with Presage (libpresage-dev, and
//   text2ngram of the package presage on the path), the library is trained on the same
//   sentences (1-, 2- and 3-grams, lower case, its smoothed n-gram predictor alone, no learning
//   while typing; the three orders are counted side by side and joined with sqlite3) and asked
//   at every keystroke too, with the same text before the caret;
// - everyday: the sentences the corpus script held out of the everyday sources (letters,
//   conversation, stories), which no dictionary was trained on, typed with the dictionary
//   itself. They are read from dict-data/corpus-<language>/heldout/everyday.txt beside the
//   program's folder (or below the folder given as the second argument);
// - manuals: the sentences held out of the manuals in the same way (heldout/manuals.txt).
// The sentences are typed letter by letter. Before each letter of a word the proposals are
// read: the best n rows of the following-words bar (by score, as the tip and the completion
// list take them) and the n most frequent words that begin with the typed letters (by corpus
// count of the same model). Once the word is among the proposals it is taken with one
// keystroke; the letters not typed, less that keystroke, are saved. A word the dictionary does
// not hold is typed in full. Printed: the share of letters saved with 1, 5 and 15 proposals,
// side by side, and how far the bar is ahead of the library (points).
// False alarms: the words of the held-out everyday and manual sentences (held-out/manuals.txt,
// also never trained on) that the dictionary's spelling check would flag (a word of two letters
// or more without digits that its own rules reject: not in the word list or the abbreviations,
// and no compound, elision or slash pair of known words), and the words Hunspell flags, as
// shares of all words.
// TAVRIN_BENCH_SENTENCES sets the held-out sentences per language and text (300 of the
// corpus, all of the other texts by default), TAVRIN_BENCH_WORKERS sets the processes that type in parallel
// (default 3). TAVRIN_BENCH_TRACE names a UTF-8 text (a letter, say) that is typed with the dictionary of
// TAVRIN_BENCH_LANGUAGE instead of the measurements: for each word its place among the bar's
// proposals (1 = the tip) before its first letter and after one and two letters, "-" when it is
// not among the first 15, "?" when the dictionary lacks it.
// TAVRIN_BENCH_FLAGGED names a folder into which the words the dictionary flags are written,
// one file per language and text (flagged-de-everyday.txt): word (code page 1252), how often
// it occurs, and "hunspell-knows" or "hunspell-flags", most frequent first.
#include "tests/assistant/barframe.h"

#include "assistanthooks.h"
#include "dictionary/dictwriter.h"
#include "prediction/correlationlist.h"
#include "spelling/wordcheck.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"
#include "text/tokenscanner.h"
#include "text/utilities.h"

#if TAVRIN_HAVE_HUNSPELL
#include "hunspellchecker.h"
#endif
#if TAVRIN_HAVE_PRESAGE
#include <memory>
#include <presage.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kHoldOutEvery = 97;
constexpr int kProposals[] = {1, 5, 15};
constexpr int kMaxProposals = 15;
// Held-out corpus sentences typed per language, taken evenly from all of them.
constexpr std::size_t kCorpusSentences = 300;

// Letters typed and saved per number of proposals, for both methods.
struct Tally {
    long long nLetters = 0;
    long long nSavedBar[3] = {0, 0, 0};
    long long nSavedFrequency[3] = {0, 0, 0};
    long long nSavedLibrary[3] = {0, 0, 0};
    long long nWords = 0;

    void Add(const Tally& t) {
        nLetters += t.nLetters;
        nWords += t.nWords;
        for (int i = 0; i < 3; ++i) {
            nSavedBar[i] += t.nSavedBar[i];
            nSavedFrequency[i] += t.nSavedFrequency[i];
            nSavedLibrary[i] += t.nSavedLibrary[i];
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

// The 3-gram prediction library Presage, trained with its text2ngram on the same sentences as
// the word model and asked with the same text before the caret. Its words come lower case.
class LibraryPredictor {
public:
#if TAVRIN_HAVE_PRESAGE
    explicit LibraryPredictor(const std::string& strConfig) : m_presage(&m_callback, strConfig) {}

    // The place of the word (lower case, code page 1252) among the library's proposals for the
    // text (code page 1252); kMaxProposals when it is not among them.
    int Place(const std::string& strText, const std::string& strLowerWord) {
        m_callback.strPast = Cp1252ToUtf8(strText);
        std::vector<std::string> proposals;
        try {
            proposals = m_presage.predict();
        } catch (...) {
            return kMaxProposals;
        }
        for (std::size_t k = 0; k < proposals.size() && k < static_cast<std::size_t>(kMaxProposals); ++k) {
            std::string w = Utf8ToCp1252(proposals[k]);
            MakeLowerWord(w);
            if (w == strLowerWord) return static_cast<int>(k);
        }
        return kMaxProposals;
    }

private:
    struct Callback : PresageCallback {
        std::string strPast;
        std::string get_past_stream() const override { return strPast; }
        std::string get_future_stream() const override { return std::string(); }
    };
    Callback m_callback;
    Presage m_presage;
#else
    explicit LibraryPredictor(const std::string&) {}
    int Place(const std::string&, const std::string&) {
        return kMaxProposals;
    }
#endif
};

// A word of a held-out sentence: its id in the model (-1 when the model lacks it) and the
// text it has there.
struct TypedWord {
    std::int32_t nId;
    std::string strText;
};
using Sentence = std::vector<TypedWord>;

void TypeSentence(CTavrinDoc& doc, CCorrelationList& bar, const Sentence& sentence,
                  const std::vector<std::int32_t>& topOverall, LibraryPredictor* pLibrary, Tally& t) {
    std::string text;
    std::vector<char> buffer;
    for (const TypedWord& word : sentence) {
        const std::string& shown = word.strText;
        const std::int32_t id = word.nId;
        if (IsPunctuationWord(shown)) {
            text += shown;
            continue;
        }
        if (!text.empty()) text += ' ';
        const auto nLength = static_cast<int>(shown.size());
        int foundBar[3] = {-1, -1, -1}, foundFrequency[3] = {-1, -1, -1}, foundLibrary[3] = {-1, -1, -1};
        if (!pLibrary)
            for (int& f : foundLibrary)
                f = nLength; // not asked: nothing saved
        std::string lowerWord = shown;
        MakeLowerWord(lowerWord);
        for (int p = 0; id >= 0 && p < nLength; ++p) {
            const std::string typed = text + shown.substr(0, static_cast<std::size_t>(p));
            buffer.assign(typed.begin(), typed.end());
            buffer.push_back(0);
            doc.ComputeContextWords(buffer.data(), static_cast<int>(typed.size()), 1, nullptr);
            const int nBarPlace = PlaceInBar(bar, id);
            std::string prefix = shown.substr(0, static_cast<std::size_t>(p));
            MakeLowerWord(prefix);
            const int nFrequencyPlace = PlaceByFrequency(doc, prefix, id, topOverall);
            const int nLibraryPlace =
                pLibrary && foundLibrary[0] < 0 ? pLibrary->Place(typed, lowerWord) : kMaxProposals;
            bool bAllFound = true;
            for (int i = 0; i < 3; ++i) {
                if (foundBar[i] < 0 && nBarPlace < kProposals[i]) foundBar[i] = p;
                if (foundFrequency[i] < 0 && nFrequencyPlace < kProposals[i]) foundFrequency[i] = p;
                if (foundLibrary[i] < 0 && nLibraryPlace < kProposals[i]) foundLibrary[i] = p;
                bAllFound = bAllFound && foundBar[i] >= 0 && foundFrequency[i] >= 0 && foundLibrary[i] >= 0;
            }
            if (bAllFound) break;
        }
        t.nLetters += nLength;
        ++t.nWords;
        for (int i = 0; i < 3; ++i) {
            // Found after p letters: p letters and one keystroke to take it.
            if (foundBar[i] >= 0) t.nSavedBar[i] += std::max(0, nLength - foundBar[i] - 1);
            if (foundFrequency[i] >= 0) t.nSavedFrequency[i] += std::max(0, nLength - foundFrequency[i] - 1);
            if (foundLibrary[i] >= 0) t.nSavedLibrary[i] += std::max(0, nLength - foundLibrary[i] - 1);
        }
        text += shown;
    }
}

Sentence ToSentence(const CTavrinDoc& doc, const std::string& line);

// Types the text of a UTF-8 file as one piece and prints each word's place in the bar before
// and after its first letters.
void TraceText(CTavrinDoc& doc, const std::filesystem::path& file) {
    std::string data;
    if (!ReadWholeFile(file.string(), data)) {
        std::printf("%s could not be read\n", file.string().c_str());
        return;
    }
    std::string line = Utf8ToCp1252(data);
    std::replace(line.begin(), line.end(), '\n', ' ');
    BarFrame frame;
    CCorrelationList following(&doc), preceding(&doc);
    frame.bars[WORDBAR_FOLLOWING] = &following;
    frame.bars[WORDBAR_PRECEDING] = &preceding;
    SetAssistantFrame(&frame);
    std::string text;
    std::vector<char> buffer;
    std::printf("word: place in the bar before the word, after 1 letter, after 2 letters\n");
    for (const TypedWord& word : ToSentence(doc, line)) {
        if (IsPunctuationWord(word.strText)) {
            text += word.strText;
            continue;
        }
        if (!text.empty()) text += ' ';
        std::string places;
        for (std::size_t p = 0; p <= 2 && p < word.strText.size(); ++p) {
            if (word.nId < 0) {
                places += " ?";
                continue;
            }
            const std::string typed = text + word.strText.substr(0, p);
            buffer.assign(typed.begin(), typed.end());
            buffer.push_back(0);
            doc.ComputeContextWords(buffer.data(), static_cast<int>(typed.size()), 1, nullptr);
            const int nPlace = PlaceInBar(following, word.nId);
            places += nPlace < kMaxProposals ? " " + std::to_string(nPlace + 1) : std::string(" -");
        }
        std::printf("%s:%s\n", Cp1252ToUtf8(word.strText).c_str(), places.c_str());
        text += word.strText;
    }
    SetAssistantFrame(nullptr);
}

// Types the held-out sentences whose number modulo nWorkers is nWorker.
Tally TypeShare(CTavrinDoc& doc, const std::vector<Sentence>& heldOut, int nWorker, int nWorkers,
                const std::string& strLibraryConfig) {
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
    // Each process opens the library's database itself.
    std::unique_ptr<LibraryPredictor> pLibrary;
    if (!strLibraryConfig.empty()) pLibrary = std::make_unique<LibraryPredictor>(strLibraryConfig);
    Tally t;
    for (std::size_t s = static_cast<std::size_t>(nWorker); s < heldOut.size();
         s += static_cast<std::size_t>(nWorkers))
        TypeSentence(doc, following, heldOut[s], topOverall, pLibrary.get(), t);
    SetAssistantFrame(nullptr);
    return t;
}

// Types the sentences with the model, spread over a few processes, each with its copy of the
// loaded model, and prints the savings.
void TypeAndPrint(CTavrinDoc& doc, const std::vector<Sentence>& sentences, const char* language,
                  const char* what, const std::string& strLibraryConfig = std::string()) {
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
            const Tally t = TypeShare(doc, sentences, w, nWorkers, strLibraryConfig);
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
    total.Add(TypeShare(doc, sentences, 0, nShares, strLibraryConfig));
    for (const auto& [pid, fd] : children) {
        Tally t;
        if (read(fd, &t, sizeof t) == static_cast<ssize_t>(sizeof t)) total.Add(t);
        close(fd);
        waitpid(pid, nullptr, 0);
    }

    std::printf(
        "%s, %s: %zu held-out sentences, %lld words, %lld letters; model of %zu words, %d corpus ids\n",
        language, what, sentences.size(), total.nWords, total.nLetters, doc.m_pWords->size(),
        doc.m_pCorpus->size());
    const bool bLibrary = !strLibraryConfig.empty();
    std::printf("  %-12s %22s %22s", "proposals", "following-words bar", "frequency completion");
    if (bLibrary) std::printf(" %22s %10s", "Presage (3-gram)", "bar-lib");
    std::printf("\n");
    const double nLetters = total.nLetters > 0 ? static_cast<double>(total.nLetters) : 1.0;
    for (int i = 0; i < 3; ++i) {
        const double bar = 100.0 * static_cast<double>(total.nSavedBar[i]) / nLetters;
        const double library = 100.0 * static_cast<double>(total.nSavedLibrary[i]) / nLetters;
        std::printf("  %-12d %21.1f%% %21.1f%%", kProposals[i], bar,
                    100.0 * static_cast<double>(total.nSavedFrequency[i]) / nLetters);
        if (bLibrary) std::printf(" %21.1f%% %+10.1f", library, bar - library);
        std::printf("\n");
    }
}

// At most TAVRIN_BENCH_SENTENCES sentences, taken evenly from all of them (the sources follow
// one another).
void LimitSentences(std::vector<Sentence>& sentences, std::size_t nDefault = 0) {
    const char* limit = std::getenv("TAVRIN_BENCH_SENTENCES");
    const std::size_t n =
        limit && std::atoi(limit) > 0 ? static_cast<std::size_t>(std::atoi(limit)) : nDefault;
    if (n == 0 || n >= sentences.size()) return;
    std::vector<Sentence> kept;
    for (std::size_t i = 0; i < n; ++i)
        kept.push_back(std::move(sentences[i * sentences.size() / n]));
    sentences = std::move(kept);
}

// Trains the library on the sentences of the writer's corpus (one line each, as the word model
// has them between its boundaries nEos) with text2ngram into 1-, 2- and 3-gram tables, and writes its
// configuration: that database alone, no learning while typing, 15 proposals that may repeat from key to key.
// Returns the configuration's path, empty when the library is missing or training failed.
std::string TrainLibrary(const CDictWriter& writer, std::int32_t nEos, const char* language) {
#if TAVRIN_HAVE_PRESAGE
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavrin-presage-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path text = folder / "training.txt", db = folder / "ngrams.db",
                                config = folder / "presage.xml";
    {
        std::FILE* f = std::fopen(text.string().c_str(), "wb");
        if (!f) {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
            return std::string();
        }
        std::string line;
        for (const std::int32_t id : writer.m_corpus) {
            if (id == nEos) {
                line += '\n';
                std::fputs(Cp1252ToUtf8(line).c_str(), f);
                line.clear();
                continue;
            }
            const std::string& w = writer.m_words[static_cast<std::size_t>(id)];
            if (!line.empty() && !IsPunctuationWord(w)) line += ' ';
            line += w;
        }
        line += '\n';
        std::fputs(Cp1252ToUtf8(line).c_str(), f);
        std::fclose(f);
    }
    // text2ngram takes minutes per order on a default dictionary's corpus: the three orders are
    // counted side by side into files of their own, whose tables are then copied into one.
    std::string cmd;
    for (int n = 1; n <= 3; ++n)
        cmd += "text2ngram -n " + std::to_string(n) + " -l -f sqlite -o '" +
               (folder / ("n" + std::to_string(n) + ".db")).string() + "' '" + text.string() +
               "' >/dev/null 2>&1 & ";
    cmd += "wait";
    for (int n = 1; n <= 3; ++n)
        cmd += " && test -s '" + (folder / ("n" + std::to_string(n) + ".db")).string() + "' && sqlite3 '" +
               (folder / ("n" + std::to_string(n) + ".db")).string() + "' '.dump _" + std::to_string(n) +
               "_gram' | sqlite3 '" + db.string() + "'";
    if (std::system(("(" + cmd + ") >/dev/null 2>&1").c_str()) != 0) {
        std::printf("%s: text2ngram or sqlite3 failed; the library is left out\n", language);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        return std::string();
    }
    std::FILE* f = std::fopen(config.string().c_str(), "wb");
    if (!f) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        return std::string();
    }
    std::fprintf(
        f,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<Presage>\n"
        "<PredictorRegistry><LOGGER>ERROR</LOGGER>"
        "<PREDICTORS>DefaultSmoothedNgramPredictor</PREDICTORS></PredictorRegistry>\n"
        "<ContextTracker><LOGGER>ERROR</LOGGER><SLIDING_WINDOW_SIZE>80</SLIDING_WINDOW_SIZE>"
        "<LOWERCASE_MODE>yes</LOWERCASE_MODE><ONLINE_LEARNING>no</ONLINE_LEARNING></ContextTracker>\n"
        "<Selector><LOGGER>ERROR</LOGGER><SUGGESTIONS>%d</SUGGESTIONS>"
        "<REPEAT_SUGGESTIONS>yes</REPEAT_SUGGESTIONS>"
        "<GREEDY_SUGGESTION_THRESHOLD>0</GREEDY_SUGGESTION_THRESHOLD></Selector>\n"
        "<PredictorActivator><LOGGER>ERROR</LOGGER><PREDICT_TIME>10000</PREDICT_TIME>"
        "<MAX_PARTIAL_PREDICTION_SIZE>60</MAX_PARTIAL_PREDICTION_SIZE>"
        "<COMBINATION_POLICY>Meritocracy</COMBINATION_POLICY></PredictorActivator>\n"
        "<ProfileManager><LOGGER>ERROR</LOGGER><AUTOPERSIST>false</AUTOPERSIST></ProfileManager>\n"
        "<Predictors><DefaultSmoothedNgramPredictor><PREDICTOR>SmoothedNgramPredictor</PREDICTOR>"
        "<LOGGER>ERROR</LOGGER><DBFILENAME>%s</DBFILENAME><DELTAS>0.01 0.1 0.89</DELTAS>"
        "<LEARN>false</LEARN><DatabaseConnector><LOGGER>ERROR</LOGGER></DatabaseConnector>"
        "</DefaultSmoothedNgramPredictor></Predictors>\n</Presage>\n",
        kMaxProposals, db.string().c_str());
    std::fclose(f);
    return config.string();
#else
    (void)writer;
    (void)nEos;
    (void)language;
    return std::string();
#endif
}

// The corpus figure: every 97th corpus sentence held out, the model built from the rest.
void MeasureCorpus(const std::filesystem::path& path, const char* language) {
    std::vector<Sentence> sentences;
    CDictWriter writer;
    std::int32_t nBoundary = 0;
    {
        CTavrinDoc full;
        if (!full.LoadDictionary(path.string())) {
            std::printf("%s: %s could not be loaded\n", language, path.string().c_str());
            return;
        }
        writer.m_strTitle = full.m_strDictionaryTitle;
        writer.m_strVersion = full.m_strVersion;
        writer.m_nLanguage = full.m_nLanguage;
        writer.m_timeCreated = full.m_timeCreated;
        writer.m_words = full.m_pDisplayWords->m_words;
        const auto& display = full.m_pDisplayWords->m_words;
        std::vector<std::vector<std::int32_t>> all;
        std::vector<std::int32_t> current;
        for (std::int32_t j = 0; j < full.m_nDictionaryCorpusLength; ++j) {
            const std::int32_t id = (*full.m_pCorpus)[j];
            if (id == full.m_nEndOfSentenceId) {
                if (!current.empty()) all.push_back(std::move(current));
                current.clear();
            } else {
                current.push_back(id);
            }
        }
        if (!current.empty()) all.push_back(std::move(current));
        const std::int32_t nEos = full.m_nEndOfSentenceId;
        nBoundary = nEos;
        // Everyday sentences stand in the corpus several times over: a held-out sentence is
        // held out with all its copies, or the model would have seen it.
        std::set<std::vector<std::int32_t>> heldOut;
        for (std::size_t s = 0; s < all.size(); ++s)
            if ((s + 1) % kHoldOutEvery == 0) heldOut.insert(all[s]);
        std::set<std::vector<std::int32_t>> typed;
        for (std::size_t s = 0; s < all.size(); ++s) {
            if (heldOut.count(all[s])) {
                if (!typed.insert(all[s]).second) continue;
                Sentence sentence;
                for (const std::int32_t id : all[s])
                    sentence.push_back(TypedWord{id, display[static_cast<std::size_t>(id)]});
                sentences.push_back(std::move(sentence));
                continue;
            }
            if (!writer.m_corpus.empty()) writer.m_corpus.push_back(nEos);
            writer.m_corpus.insert(writer.m_corpus.end(), all[s].begin(), all[s].end());
        }
    }
    LimitSentences(sentences, kCorpusSentences);

    const std::filesystem::path model =
        std::filesystem::temp_directory_path() / ("tavrin-keystrokes-" + std::to_string(getpid()) + ".dic");
    const std::string strLibraryConfig = TrainLibrary(writer, nBoundary, language);
    std::string error;
    if (!writer.WriteFile(model.string(), error)) {
        std::printf("%s: the held-out model could not be written: %s\n", language, error.c_str());
        return;
    }
    CTavrinDoc doc;
    const bool bLoaded = doc.LoadDictionary(model.string());
    std::filesystem::remove(model);
    if (!bLoaded) {
        std::printf("%s: the held-out model could not be loaded\n", language);
        return;
    }
    TypeAndPrint(doc, sentences, language, "corpus", strLibraryConfig);
    if (!strLibraryConfig.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(strLibraryConfig).parent_path(), ec);
    }
}

// The lines of a code page 1252 text file, empty when it cannot be read.
std::vector<std::string> ReadTextLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::string data;
    if (!ReadWholeFile(path.string(), data)) return lines;
    std::size_t p = 0;
    while (p < data.size()) {
        std::size_t e = data.find('\n', p);
        if (e == std::string::npos) e = data.size();
        if (e > p) lines.emplace_back(data, p, e - p);
        p = e + 1;
    }
    return lines;
}

// The words of a line as the dictionary's merge splits them, with their ids in doc.
Sentence ToSentence(const CTavrinDoc& doc, const std::string& line) {
    Sentence sentence;
    CTokenScanner scanner(line.c_str(), *doc.m_pAbbreviations, *doc.m_pSubstitutions);
    std::string token, lower;
    bool bLineBreak;
    while (scanner.Next(token, lower, bLineBreak)) {
        if (token.empty()) continue; // a quote, substituted away
        const std::size_t id = FindDictWord(doc.m_pWords->m_words, lower);
        sentence.push_back(TypedWord{
            id < doc.m_pWords->size() && !IsPunctuationWord(token) ? static_cast<std::int32_t>(id) : -1,
            token});
    }
    return sentence;
}

void MeasureHeldOut(const std::filesystem::path& path, const std::filesystem::path& heldOutFile,
                    const char* language, const char* what) {
    const std::vector<std::string> lines = ReadTextLines(heldOutFile);
    if (lines.empty()) {
        std::printf("%s, %s: %s not found (build the default dictionaries first)\n", language, what,
                    heldOutFile.string().c_str());
        return;
    }
    CTavrinDoc doc;
    if (!doc.LoadDictionary(path.string())) {
        std::printf("%s: %s could not be loaded\n", language, path.string().c_str());
        return;
    }
    std::vector<Sentence> sentences;
    for (const std::string& line : lines)
        sentences.push_back(ToSentence(doc, line));
    LimitSentences(sentences);
    TypeAndPrint(doc, sentences, language, what);
}

// The words of correct held-out text that the dictionary's spelling check and Hunspell flag.
void MeasureFalseAlarms(const std::filesystem::path& path, const std::filesystem::path& heldOutFolder,
                        const char* language, const char* code, const char* hunspell) {
    CTavrinDoc doc;
    if (!doc.LoadDictionary(path.string())) return;
#if TAVRIN_HAVE_HUNSPELL
    CHunspellChecker checker;
    std::string error;
    const bool bHunspell = checker.Open(std::string("/usr/share/hunspell/") + hunspell, error);
#else
    (void)hunspell;
    const bool bHunspell = false;
#endif
    const char* flaggedFolder = std::getenv("TAVRIN_BENCH_FLAGGED");
    for (const char* kind : {"everyday", "manuals"}) {
        const std::vector<std::string> lines = ReadTextLines(heldOutFolder / (std::string(kind) + ".txt"));
        long long nWords = 0, nOurs = 0, nTheirs = 0;
        std::map<std::string, std::pair<long long, bool>> flagged; // word -> count, Hunspell knows it
        for (const std::string& line : lines) {
            // Words as the spelling check splits them: word characters, joined by apostrophes
            // and hyphens between them.
            std::size_t p = 0;
            while (p < line.size()) {
                while (p < line.size() && !IsWordChar(static_cast<unsigned char>(line[p])))
                    ++p;
                std::string word;
                while (p < line.size()) {
                    const auto b = static_cast<unsigned char>(line[p]);
                    if (IsWordChar(b) || (IsWordJoinChar(b) && p + 1 < line.size() &&
                                          IsWordChar(static_cast<unsigned char>(line[p + 1])))) {
                        word.push_back(line[p++]);
                    } else {
                        break;
                    }
                }
                if (word.size() <= 1 || ContainsDigit(word)) continue;
                ++nWords;
                std::string lower = word;
                MakeLowerWord(lower);
                const bool bOurs = !IsKnownWordAsWritten(doc, lower, word) && !IsMadeOfKnownWords(doc, lower);
                bool bTheirs = false;
#if TAVRIN_HAVE_HUNSPELL
                bTheirs = bHunspell && !checker.IsKnown(word);
#endif
                if (bOurs) {
                    ++nOurs;
                    auto& entry = flagged[word];
                    ++entry.first;
                    entry.second = !bTheirs;
                }
                if (bTheirs) ++nTheirs;
            }
        }
        if (nWords == 0) continue;
        if (flaggedFolder && *flaggedFolder) {
            std::vector<std::pair<std::string, std::pair<long long, bool>>> list(flagged.begin(),
                                                                                 flagged.end());
            std::stable_sort(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
            const std::filesystem::path file =
                std::filesystem::path(flaggedFolder) / ("flagged-" + std::string(code) + "-" + kind + ".txt");
            if (std::FILE* f = std::fopen(file.string().c_str(), "wb")) {
                for (const auto& [word, entry] : list)
                    std::fprintf(f, "%s\t%lld\t%s\n", word.c_str(), entry.first,
                                 entry.second ? "hunspell-knows" : "hunspell-flags");
                std::fclose(f);
            }
        }
        std::printf("%s, false alarms on held-out %s text (%lld words): dictionary %.1f%%", language, kind,
                    nWords, 100.0 * static_cast<double>(nOurs) / static_cast<double>(nWords));
        if (bHunspell)
            std::printf(", Hunspell %.1f%%",
                        100.0 * static_cast<double>(nTheirs) / static_cast<double>(nWords));
        std::printf("\n");
    }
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
    // The corpus script's held-out texts: build/release/dict-data beside build/release/app/Dict.
    const std::filesystem::path data =
        argc > 2 ? std::filesystem::path(argv[2]) : folder.parent_path().parent_path() / "dict-data";
    struct Language {
        const char* file;
        const char* name;
        const char* code;
        const char* hunspell;
    };
    const Language languages[] = {{"deutsch.dic", "German", "de", "de_DE"},
                                  {"english.dic", "English", "en", "en_US"},
                                  {"francais.dic", "French", "fr", "fr_FR"},
                                  {"italiano.dic", "Italian", "it", "it_IT"},
                                  {"espanol.dic", "Spanish", "es", "es_ES"}};
    const char* only = std::getenv("TAVRIN_BENCH_LANGUAGE"); // "de" measures German only
    const char* trace = std::getenv("TAVRIN_BENCH_TRACE");
    CTavrinAppState app; // no user dictionary takes part
    SetTavrinApp(&app);
    for (const Language& l : languages) {
        if (only && *only && std::string_view(only) != l.code) continue;
        const std::filesystem::path path = folder / l.file;
        if (folder.empty() || !std::filesystem::exists(path)) {
            std::printf("%s: %s not found (build the default dictionaries first)\n", l.name, l.file);
            continue;
        }
        if (trace && *trace) {
            CTavrinDoc doc;
            if (doc.LoadDictionary(path.string())) TraceText(doc, trace);
            continue;
        }
        const std::filesystem::path heldOut = data / ("corpus-" + std::string(l.code)) / "heldout";
        MeasureCorpus(path, l.name);
        MeasureHeldOut(path, heldOut / "everyday.txt", l.name, "everyday");
        MeasureHeldOut(path, heldOut / "manuals.txt", l.name, "manuals");
        MeasureFalseAlarms(path, heldOut, l.name, l.code, l.hunspell);
    }
    SetTavrinApp(nullptr);
    return 0;
}
