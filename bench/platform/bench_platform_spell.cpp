// Words checked per second: the engine's spelling callback on a German dictionary against
// Hunspell's spell on de_DE, both on the same stream of corpus tokens with misspellings.
//
//   bench_platform_spell [tokens] [misspelled percent]
//
// The dictionary is the German default dictionary when it has been built (the "Dict"
// folder next to the program of build/release), else one written here through the
// dictionary writer from the system's German word list (wngerman). The token stream comes
// from the German fortunes.
#include "assistanthooks.h"
#include "dictionary/dictwriter.h"
#include "platform/codepage.h"
#include "platform/hunspellchecker.h"
#include "spelling/spellcallbacks.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"
#include "text/cp1252table.h"

#include <hunspell.hxx>

#include <QByteArray>
#include <QString>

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

// Source of the fallback dictionary's words, read as UTF-8 with one word per line; it is read only
// when no built German dictionary loads.
const char* const kWordList = "/usr/share/dict/ngerman";
// Every file here except symlinks and .dat and .u8 files is read as UTF-8 and split into the token
// corpus.
const char* const kCorpusFolder = "/usr/share/games/fortunes/de";

// Editor hooks whose only work is handing out m_pDoc; the dictionary-change and recheck
// notifications do nothing here.
class BenchView : public IEditorHooks {
public:
    CTavrinDoc* m_pDoc = nullptr;
    CTavrinDoc* GetDocument() override { return m_pDoc; }
    void ResetContextAfterDictionaryChange() override {}
    void RecheckSpelling() override {}
};

// Frame whose editor view is the BenchView; it has no status bar, word bars or wait cursor, so
// those calls return null or do nothing.
class BenchFrame : public IAssistantFrame {
public:
    IEditorHooks* m_pView = nullptr;
    IProgressSink* GetStatusBar() override { return nullptr; }
    CCorrelationList* GetWordBar(WordBarId) override { return nullptr; }
    IEditorHooks* GetEditorView() override { return m_pView; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

// A file that cannot be opened gives an empty string, which the callers below treat as no data.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// UTF-8 text to code page 1252; characters outside it become a byte no word holds.
std::string ToCp1252(const std::string& utf8) {
    // Each UTF-16 unit gives exactly one byte, so the output is text.size() bytes long and the
    // reserve below allocates it once.
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        unsigned char b = 0x1A;
        Cp1252Table::FromUnicode(c.unicode(), &b);
        out.push_back(static_cast<char>(b));
    }
    return out;
}

// Hunspell gets the same tokens as the engine, but in UTF-8.
std::string ToUtf8(const std::string& cp1252) {
    return QStringFromCp1252(cp1252).toUtf8().toStdString();
}

// Drops a trailing carriage return and skips empty lines, so CRLF files and blank lines add no
// empty words.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Tokens as the engine sees them: the lines split by the word parser.
std::vector<std::string> CorpusTokens() {
    std::vector<std::string> tokens;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // An absent folder sets ec and yields no entries, so the corpus comes back empty and main
    // reports the missing package.
    for (const auto& entry : std::filesystem::directory_iterator(kCorpusFolder, ec)) {
        const auto& path = entry.path();
        if (entry.is_symlink() || path.extension() == ".dat" || path.extension() == ".u8") continue;
        files.push_back(path);
    }
    // Sorting fixes the file order and with it the token order, so every run builds the same
    // stream.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string text = ToCp1252(ReadFile(path));
        // One byte longer than the whole text, so even a token spanning the entire file fits.
        std::vector<unsigned char> word(text.size() + 1);
        std::int32_t nPos = 0;
        const auto nEnd = static_cast<std::int32_t>(text.size());
        for (;;) {
            std::int32_t nStart = 0;
            // StParseLine writes the next word into word, advances nPos and returns the word's
            // length; 0 ends the file.
            const std::int32_t n = StParseLine(reinterpret_cast<const unsigned char*>(text.data()),
                                               word.data(), &nStart, &nPos, nEnd);
            if (n == 0) break;
            tokens.emplace_back(reinterpret_cast<const char*>(word.data()), static_cast<std::size_t>(n));
        }
    }
    return tokens;
}

// The built German default dictionary, if there is one.
bool LoadDefaultGermanDictionary(CTavrinDoc& doc, const std::filesystem::path& exeFolder,
                                 std::string& strPath) {
    // Looks beside the program first, then relative to the current folder.
    const std::filesystem::path folders[] = {exeFolder / ".." / "app" / "Dict", "build/release/app/Dict"};
    for (const auto& folder : folders) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().extension() == ".dic") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // The first .dic in name order that loads with language 0, the value the writer below
            // sets for German, wins; any other is passed over.
            if (doc.LoadDictionary(file.string()) && doc.m_nLanguage == 0) {
                strPath = file.string();
                return true;
            }
        }
    }
    return false;
}

// A large German dictionary written through the dictionary writer.
// Only the word list matters for the spelling check, so it has no corpus.
bool WriteAndLoadGermanDictionary(CTavrinDoc& doc, std::string& strPath) {
    CDictWriter writer;
    writer.m_strTitle = "Benchmark";
    writer.m_strVersion = "1";
    writer.m_nLanguage = 0;
    // The word list becomes the writer's words in code page 1252; a missing list leaves no words
    // and the function gives up.
    writer.SetWords(Lines(ToCp1252(ReadFile(kWordList))));
    if (writer.m_words.empty()) return false;
    strPath = (std::filesystem::temp_directory_path() / "tavrin-bench-spell-de.dic").string();
    std::string strError;
    if (!writer.WriteFile(strPath, strError)) {
        std::printf("cannot write %s: %s\n", strPath.c_str(), strError.c_str());
        return false;
    }
    // The file is removed right after loading, whether or not the load succeeded.
    const bool bLoaded = doc.LoadDictionary(strPath);
    std::filesystem::remove(strPath);
    return bLoaded;
}

// Replaces one letter of a word with another, the usual slip of a finger.
void Misspell(std::string& word, std::mt19937& rng) {
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz\xE4\xF6\xFC";
    // Only letter positions are changed; a token with no letters gets a q appended instead, so
    // every chosen token differs from its source.
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (IsLetter(static_cast<unsigned char>(word[i]))) positions.push_back(i);
    }
    if (positions.empty()) {
        word += 'q';
        return;
    }
    const std::size_t at = positions[rng() % positions.size()];
    char replacement;
    // Draws until the replacement differs from the old byte, so the word always changes; it can
    // still become another dictionary word, so accepted counts need not equal the number of
    // untouched tokens.
    do {
        replacement = letters[rng() % letters.size()];
    } while (replacement == word[at]);
    word[at] = replacement;
}

// Keeps the shortest wall time of the runs, the run least disturbed by the rest of the system; the
// start value 1e100 loses to any real run.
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
    // Defaults are 1,000,000 tokens and 5 percent misspelled; the percent is divided by 100, so an
    // argument of 12.5 gives a share of 0.125.
    const std::size_t nTokens = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const double misspelledShare = (argc > 2 ? std::strtod(argv[2], nullptr) : 5.0) / 100.0;

    const std::string dictionaryFolder = HunspellChecker::defaultDictionaryFolder();
    // Without Hunspell's de_DE there is nothing to compare, so the program ends with status 0, as
    // it does for the other missing packages below.
    if (!HunspellChecker(dictionaryFolder).hasDictionary("de_DE")) {
        std::printf("de_DE is missing (package hunspell-de-de): nothing to compare against\n");
        return 0;
    }

    // doc holds the dictionary and the view and frame chain to it; both globals are registered
    // before any dictionary loads and cleared before these locals go out of scope.
    CTavrinDoc doc;
    BenchView view;
    view.m_pDoc = &doc;
    BenchFrame frame;
    frame.m_pView = &view;
    SetAssistantFrame(&frame);
    CTavrinAppState app;
    SetTavrinApp(&app);

    const std::vector<std::string> corpus = CorpusTokens();
    if (corpus.empty()) {
        std::printf("%s is missing (package fortunes-de)\n", kCorpusFolder);
        return 0;
    }
    std::string strDictionary;
    const std::filesystem::path exeFolder = std::filesystem::absolute(argv[0]).parent_path();
    const bool bDefault = LoadDefaultGermanDictionary(doc, exeFolder, strDictionary);
    if (!bDefault && !WriteAndLoadGermanDictionary(doc, strDictionary)) {
        std::printf("no German dictionary: %s is missing (package wngerman)\n", kWordList);
        return 0;
    }

    // A fixed seed keeps the stream, and so the choice of misspelled tokens, the same from run to
    // run.
    std::mt19937 rng(20261214);
    std::bernoulli_distribution misspell(misspelledShare);
    std::vector<std::string> stream;
    stream.reserve(nTokens);
    std::size_t nMisspelled = 0;
    for (std::size_t i = 0; i < nTokens; ++i) {
        // The corpus is cycled: with 40,000 corpus tokens, a stream of 1,000,000 repeats each
        // exactly 25 times.
        std::string token = corpus[i % corpus.size()];
        if (misspell(rng)) {
            Misspell(token, rng);
            ++nMisspelled;
        }
        stream.push_back(std::move(token));
    }
    // Conversion to UTF-8 happens before timing, so each timed loop measures only the check
    // itself.
    std::vector<std::string> streamUtf8;
    streamUtf8.reserve(stream.size());
    for (const auto& token : stream)
        streamUtf8.push_back(ToUtf8(token));

    Hunspell hunspell((dictionaryFolder + "/de_DE.aff").c_str(), (dictionaryFolder + "/de_DE.dic").c_str());

    std::size_t nAcceptedOwn = 0;
    // Five runs for SpellWord and two for Hunspell; every run checks the same tokens, so the count
    // stored by the last run stands for all.
    const double ownSeconds = BestSeconds(5, [&] {
        StrStResult result;
        std::size_t accepted = 0;
        for (const auto& token : stream) {
            // SpellWord's return value is summed as the number of accepted words; result is reused
            // across calls.
            accepted += static_cast<std::size_t>(
                SpellWord(reinterpret_cast<const unsigned char*>(token.c_str()),
                          static_cast<std::uint32_t>(token.size()), nullptr, &result));
        }
        nAcceptedOwn = accepted;
    });
    std::size_t nAcceptedHunspell = 0;
    const double hunspellSeconds = BestSeconds(2, [&] {
        std::size_t accepted = 0;
        for (const auto& token : streamUtf8)
            accepted += hunspell.spell(token) ? 1 : 0;
        nAcceptedHunspell = accepted;
    });

    const double n = static_cast<double>(stream.size());
    std::printf("dictionary: %zu words, %s (%s)\n", doc.m_pWords->size(),
                bDefault ? "the German default dictionary" : "written from the German word list",
                strDictionary.c_str());
    std::printf("corpus: %zu tokens from %s\n", corpus.size(), kCorpusFolder);
    std::printf("stream: %zu tokens, %zu misspelled (%.1f %%)\n", stream.size(), nMisspelled,
                100.0 * static_cast<double>(nMisspelled) / n);
    std::printf("SpellWord        : %12.0f words/s  (%.3f s, %zu accepted)\n", n / ownSeconds, ownSeconds,
                nAcceptedOwn);
    std::printf("Hunspell de_DE   : %12.0f words/s  (%.3f s, %zu accepted)\n", n / hunspellSeconds,
                hunspellSeconds, nAcceptedHunspell);
    // The ratio of times equals SpellWord's speed over Hunspell's: 1.5 s for Hunspell against 0.2
    // s prints 7.5x.
    std::printf("ratio SpellWord / Hunspell: %.1fx (target at least 5x)\n", hunspellSeconds / ownSeconds);

    // Cleared before doc, view and frame are destroyed at the end of main, so no global pointer
    // outlives them.
    SetAssistantFrame(nullptr);
    SetTavrinApp(nullptr);
    return 0;
}
