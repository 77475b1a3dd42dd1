// Words checked per second: the engine's spelling callback on a German dictionary against
// Hunspell's spell on de_DE, both on the same stream of corpus tokens with misspellings.
//
//   bench_platform_spell [tokens] [misspelled percent]
//
// The word list is the German word list of the system (wngerman), lower-cased and put in
// dictionary order as a loaded dictionary holds it; the corpus is the German fortunes.
#include "assistanthooks.h"
#include "charclass.h"
#include "hunspellchecker.h"
#include "spellcallbacks.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"

#include <hunspell.hxx>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kWordList = "/usr/share/dict/ngerman";
const char* const kCorpusFolder = "/usr/share/games/fortunes/de";

// Stands in for the editor view. It only hands the engine the document; the two dictionary-change
// callbacks do nothing because nothing is shown or rechecked here.
class BenchView : public IEditorHooks {
public:
    CTavrinDoc* m_pDoc = nullptr;
    CTavrinDoc* GetDocument() override { return m_pDoc; }
    void ResetContextAfterDictionaryChange() override {}
    void RecheckSpelling() override {}
};

// Frame whose only non-null answer is the view; the status bar and the word bar are null, so the
// engine gets no progress sink or word bar to report to.
class BenchFrame : public IAssistantFrame {
public:
    IEditorHooks* m_pView = nullptr;
    IProgressSink* GetStatusBar() override { return nullptr; }
    CCorrelationList* GetWordBar(WordBarId) override { return nullptr; }
    IEditorHooks* GetEditorView() override { return m_pView; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

// A file that cannot be opened gives an empty string, which the callers then see as an empty word
// list or a file without tokens.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// UTF-8 text to code page 1252; characters outside it become a byte no word holds.
std::string ToCp1252(const std::string& utf8) {
    // Decoded to UTF-16 units, so a character outside the basic plane becomes two surrogate units,
    // and each of them becomes the fill byte.
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // These code points have the same value as the byte in code page 1252, so they are copied
        // as is; for example U+00E4 becomes byte 0xE4.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char b = '\x1A';
        // Entry i of the table is the character that byte 0x80 + i stands for, so a match at index
        // 3 gives byte 0x83.
        for (int i = 0; i < 32; ++i) {
            if (high[i] == u) b = static_cast<char>(0x80 + i);
        }
        out.push_back(b);
    }
    return out;
}

std::string ToUtf8(const std::string& cp1252) {
    // Built once and reused for every token, since Hunspell is fed UTF-8 while the engine works on
    // the 1252 bytes.
    static QStringDecoder decoder("windows-1252");
    const QString text = decoder.decode(QByteArrayView(cp1252.data(), static_cast<qsizetype>(cp1252.size())));
    return text.toUtf8().toStdString();
}

// Tokens as the engine sees them: the lines split by the word parser.
std::vector<std::string> CorpusTokens() {
    std::vector<std::string> tokens;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error_code overload, a missing folder yields no entries instead of an exception,
    // and main reports the empty corpus.
    for (const auto& entry : std::filesystem::directory_iterator(kCorpusFolder, ec)) {
        const auto& path = entry.path();
        // Links and files ending in .dat or .u8 are skipped, so only the remaining files are
        // tokenized.
        if (entry.is_symlink() || path.extension() == ".dat" || path.extension() == ".u8") continue;
        files.push_back(path);
    }
    // Directory order is unspecified, so sorting keeps the token order, and with it the stream,
    // the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string text = ToCp1252(ReadFile(path));
        // Sized one byte beyond the whole text, so no token the parser copies out can overflow it.
        std::vector<unsigned char> word(text.size() + 1);
        std::int32_t nPos = 0;
        const auto nEnd = static_cast<std::int32_t>(text.size());
        for (;;) {
            std::int32_t nStart = 0;
            // StParseLine advances nPos past each token and returns its length; 0 means the file
            // holds no further token.
            const std::int32_t n = StParseLine(reinterpret_cast<const unsigned char*>(text.data()), word.data(),
                                               &nStart, &nPos, nEnd);
            if (n == 0) break;
            tokens.emplace_back(reinterpret_cast<const char*>(word.data()), static_cast<std::size_t>(n));
        }
    }
    return tokens;
}

std::vector<std::string> GermanWordList() {
    std::vector<std::string> words;
    std::istringstream in(ToCp1252(ReadFile(kWordList)));
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of a CRLF line, so it cannot end up in a word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        MakeLowerWord(line);
        words.push_back(line);
    }
    // Duplicates must sit next to each other for std::unique. Sorting with DictLess puts them
    // there, and lower-casing can create them, for example from a capitalised and a lower-case
    // form of one word.
    std::sort(words.begin(), words.end(), DictLess);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Replaces one letter of a word with another, the usual slip of a finger.
void Misspell(std::string& word, std::mt19937& rng) {
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz\xE4\xF6\xFC";
    std::vector<std::size_t> positions;
    // Only letter positions are collected, so digits and punctuation are never changed.
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (IsLetter(static_cast<unsigned char>(word[i]))) positions.push_back(i);
    }
    if (positions.empty()) {
        // With no letter to replace, a 'q' is appended, so the token still differs from the
        // corpus.
        word += 'q';
        return;
    }
    const std::size_t at = positions[rng() % positions.size()];
    char replacement;
    // Draws again until the new letter differs from the old one; otherwise the "misspelled" token
    // could stay unchanged.
    do {
        replacement = letters[rng() % letters.size()];
    } while (replacement == word[at]);
    word[at] = replacement;
}

// Keeps the fastest of the runs. Times of 1.2, 1.0 and 1.1 s give 1.0; the huge start value is
// always replaced by the first run, but with zero runs it is returned as is.
template <typename Check> double BestSeconds(int runs, Check check) {
    double best = 1e100;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        check();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t nTokens = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    // The percentage is turned into a share: the default 5 becomes 0.05, the chance that each
    // token is misspelled.
    const double misspelledShare = (argc > 2 ? std::strtod(argv[2], nullptr) : 5.0) / 100.0;

    const std::string dictionaryFolder = HunspellChecker::defaultDictionaryFolder();
    // Returns 0 rather than failing, so a machine without the German Hunspell files only prints
    // the reason.
    if (!HunspellChecker(dictionaryFolder).hasDictionary("de_DE")) {
        std::printf("de_DE is missing (package hunspell-de-de): nothing to compare against\n");
        return 0;
    }

    CTavrinDoc doc;
    BenchView view;
    view.m_pDoc = &doc;
    BenchFrame frame;
    frame.m_pView = &view;
    // The engine reaches the document through these global frame and app objects, so they are set
    // before any word list is loaded or any word is checked.
    SetAssistantFrame(&frame);
    CTavrinAppState app;
    SetTavrinApp(&app);

    doc.m_pWords->m_words = GermanWordList();
    if (doc.m_pWords->m_words.empty()) {
        std::printf("%s is missing (package wngerman)\n", kWordList);
        return 0;
    }
    const std::vector<std::string> corpus = CorpusTokens();
    if (corpus.empty()) {
        std::printf("%s is missing (package fortunes-de)\n", kCorpusFolder);
        return 0;
    }

    // A fixed seed gives the same misspellings at the same places on every run, so results can be
    // compared.
    std::mt19937 rng(20261214);
    std::bernoulli_distribution misspell(misspelledShare);
    std::vector<std::string> stream;
    stream.reserve(nTokens);
    std::size_t nMisspelled = 0;
    for (std::size_t i = 0; i < nTokens; ++i) {
        // The corpus is repeated cyclically: with 300,000 corpus tokens and 1,000,000 requested,
        // each token appears three or four times.
        std::string token = corpus[i % corpus.size()];
        if (misspell(rng)) {
            Misspell(token, rng);
            ++nMisspelled;
        }
        stream.push_back(std::move(token));
    }
    std::vector<std::string> streamUtf8;
    streamUtf8.reserve(stream.size());
    // Converted before timing starts, so Hunspell's figure does not include the conversion to
    // UTF-8.
    for (const auto& token : stream) streamUtf8.push_back(ToUtf8(token));

    Hunspell hunspell((dictionaryFolder + "/de_DE.aff").c_str(), (dictionaryFolder + "/de_DE.dic").c_str());

    std::size_t nAcceptedOwn = 0;
    // Five runs for the engine and two for Hunspell. The accepted count is overwritten by each
    // run, and every run checks the same stream.
    const double ownSeconds = BestSeconds(5, [&] {
        // One result record is reused for every call instead of being built per word.
        StrStResult result;
        std::size_t accepted = 0;
        for (const auto& token : stream) {
            // The return value of SpellWord is added to the accepted count.
            accepted += static_cast<std::size_t>(
                SpellWord(reinterpret_cast<const unsigned char*>(token.c_str()),
                          static_cast<std::uint32_t>(token.size()), nullptr, &result));
        }
        nAcceptedOwn = accepted;
    });
    std::size_t nAcceptedHunspell = 0;
    const double hunspellSeconds = BestSeconds(2, [&] {
        std::size_t accepted = 0;
        for (const auto& token : streamUtf8) accepted += hunspell.spell(token) ? 1 : 0;
        nAcceptedHunspell = accepted;
    });

    const double n = static_cast<double>(stream.size());
    std::printf("dictionary: %zu words (%s); corpus: %zu tokens from %s\n", doc.m_pWords->size(), kWordList,
                corpus.size(), kCorpusFolder);
    std::printf("stream: %zu tokens, %zu misspelled (%.1f %%)\n", stream.size(), nMisspelled,
                100.0 * static_cast<double>(nMisspelled) / n);
    std::printf("SpellWord        : %12.0f words/s  (%.3f s, %zu accepted)\n", n / ownSeconds, ownSeconds,
                nAcceptedOwn);
    std::printf("Hunspell de_DE   : %12.0f words/s  (%.3f s, %zu accepted)\n", n / hunspellSeconds, hunspellSeconds,
                nAcceptedHunspell);
    // Ratio of the best times: 2.0 s for Hunspell against 0.25 s for SpellWord prints 8.0x.
    std::printf("ratio SpellWord / Hunspell: %.1fx (target at least 5x)\n", hunspellSeconds / ownSeconds);

    // The globals are cleared before the local frame, view, document and app are destroyed, so no
    // pointer to them outlives them.
    SetAssistantFrame(nullptr);
    SetTavrinApp(nullptr);
    return 0;
}
