// tavrin-dictbuild: builds a dictionary file from word lists, sentence corpora and
// hyphenation patterns, or prints what a dictionary file holds.
//
//   tavrin-dictbuild --title T --version V --language N --date YYYY-MM-DD
//                    --words FILE [--words FILE ...] --corpus FILE [--corpus FILE ...]
//                    [--patterns FILE] [--hunspell PREFIX [--unknown-words LIST] [--forms FILE ...]]
//                    --output OUT.dic
//   tavrin-dictbuild --info FILE.dic
//
// Input files are code page 1252 text: a word list holds one display form per line, a
// corpus one paragraph or sentence per line. Patterns come as a hyph-utf8 list
// (hyph-<lang>.pat.txt), a libhyphen file (hyph_<lang>.dic) or one cp1252 pattern a line.
// With --hunspell (the Hunspell dictionary without its extension, /usr/share/hunspell/de_DE)
// a corpus word that neither the word lists nor Hunspell know enters only when it is frequent
// across the corpus files and no typing slip of a far more frequent word (see corpusfilter.h);
// a sentence is cut at the other such words and its rest after them enters. Only sentences
// that end with ".", "!" or "?" enter (see CCorpusFilter::Sentences). How many sentences each
// corpus file gave and left out is printed, and where the written corpus's sentence
// boundaries stand (boundarycheck.h), which --info prints too; --unknown-words writes the
// unknown words with their counts and verdicts to LIST.
#include "assistanthooks.h"
#include "boundarycheck.h"
#include "corpusfilter.h"
#include "dictionary/dictwriter.h"
#include "displayforms.h"
#include "hunspellchecker.h"
#include "hyphenation/hyphenpatterns.h"
#include "patternfiles.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"
#include "text/utilities.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: tavrin-dictbuild --title T --version V --language N --date YYYY-MM-DD\n"
                 "                        --words FILE [--words FILE ...] --corpus FILE [--corpus FILE ...]\n"
                 "                        [--patterns FILE] [--hunspell PREFIX [--unknown-words LIST]\n"
                 "                        [--forms FILE ...]]\n"
                 "                        --output OUT.dic\n"
                 "       tavrin-dictbuild --info FILE.dic\n");
    return 2;
}

bool IsValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80             ? 1
                        : (c & 0xE0) == 0xC0 ? 2
                        : (c & 0xF0) == 0xE0 ? 3
                        : (c & 0xF8) == 0xF0 ? 4
                                             : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Command-line texts arrive in UTF-8; the file stores code page 1252.
std::string ArgToCp1252(const std::string& s) {
    return IsValidUtf8(s) ? Utf8ToCp1252(s) : s;
}

// The lines of a text file without their line ends and surrounding blanks; empty lines dropped.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::string data;
    if (!ReadWholeFile(path, data)) {
        std::fprintf(stderr, "tavrin-dictbuild: cannot read %s\n", path.c_str());
        return false;
    }
    std::size_t p = 0;
    while (p < data.size()) {
        std::size_t e = data.find('\n', p);
        if (e == std::string::npos) e = data.size();
        std::size_t b = p, t = e;
        while (b < t && (data[b] == ' ' || data[b] == '\t' || data[b] == '\r'))
            ++b;
        while (t > b && (data[t - 1] == ' ' || data[t - 1] == '\t' || data[t - 1] == '\r'))
            --t;
        if (t > b) lines.emplace_back(data, b, t - b);
        p = e + 1;
    }
    return true;
}

bool ParseDate(const std::string& s, SYSTEMTIME& t) {
    int y, m, d;
    char rest;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3) return false;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1601 || y > 30827 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap) return false;
    // Day of the week, 0 = Sunday (Sakamoto's method).
    static const int offs[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    const int yy = m < 3 ? y - 1 : y;
    t = SYSTEMTIME{};
    t.wYear = static_cast<std::uint16_t>(y);
    t.wMonth = static_cast<std::uint16_t>(m);
    t.wDay = static_cast<std::uint16_t>(d);
    t.wDayOfWeek = static_cast<std::uint16_t>((yy + yy / 4 - yy / 100 + yy / 400 + offs[m - 1] + d) % 7);
    return true;
}

// Outside German the program takes a display form with a capital first letter for a name or
// an acronym, correct only with its capital ("Herat", "LSAT"). A word the lists also hold with
// a lower-case first letter ("parliament" beside "Parliament") is correct in lower case too and
// keeps that form, however often running text writes it with a capital.
std::string KeepLowerCaseFirstLetter(const std::string& strChosen,
                                     const std::vector<std::string>& listForms) {
    if (strChosen.empty() || !IsUpperChar(static_cast<unsigned char>(strChosen[0]))) return strChosen;
    for (const std::string& form : listForms)
        if (!form.empty() && IsLetter(static_cast<unsigned char>(form[0])) &&
            !IsUpperChar(static_cast<unsigned char>(form[0])))
            return form;
    return strChosen;
}

// Prints the progress of long steps in tenths.
class ConsoleProgress : public IProgressSink {
public:
    explicit ConsoleProgress(const char* what) : m_what(what) {}
    void BeginProgress(int lo, int hi) override {
        m_lo = lo;
        m_hi = hi > lo ? hi : lo + 1;
        m_last = -1;
    }
    void SetProgressText(const std::string&) override {}
    void SetProgressPos(int n) override {
        const int tenth = (n - m_lo) * 10 / (m_hi - m_lo);
        if (tenth == m_last) return;
        m_last = tenth;
        std::fprintf(stderr, "%s: %d%%\n", m_what, tenth * 10);
    }
    void EndProgress() override {}

private:
    const char* m_what;
    int m_lo = 0, m_hi = 1, m_last = -1;
};

int Info(const std::string& path) {
    CTavrinDoc doc;
    if (!doc.LoadDictionary(path)) {
        std::fprintf(stderr, "tavrin-dictbuild: %s is not a readable dictionary file\n", path.c_str());
        return 1;
    }
    std::printf("title: %s\n", Cp1252ToUtf8(doc.m_strDictionaryTitle).c_str());
    std::printf("language: %d\n", doc.m_nLanguage);
    std::printf("words: %zu\n", doc.m_pWords->size());
    std::printf("corpus: %d\n", doc.m_nDictionaryCorpusLength);
    const BoundaryCounts counts =
        CountBoundaries(doc.m_pWords->m_words, doc.m_pCorpus->data(),
                        static_cast<std::size_t>(doc.m_nDictionaryCorpusLength), doc.m_nEndOfSentenceId);
    std::printf("%s\n", DescribeBoundaries(counts).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--info") return Info(args[1]);

    std::string title, version, language, date, output, patterns, hunspell, unknownWords;
    bool bTitle = false, bVersion = false;
    std::vector<std::string> wordFiles, corpusFiles, formFiles;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) return Usage();
        const std::string& v = args[++i];
        if (a == "--title") {
            title = v;
            bTitle = true;
        } else if (a == "--version") {
            version = v;
            bVersion = true;
        } else if (a == "--language") {
            language = v;
        } else if (a == "--date") {
            date = v;
        } else if (a == "--words") {
            wordFiles.push_back(v);
        } else if (a == "--corpus") {
            corpusFiles.push_back(v);
        } else if (a == "--patterns") {
            if (!patterns.empty()) return Usage();
            patterns = v;
        } else if (a == "--hunspell") {
            if (!hunspell.empty()) return Usage();
            hunspell = v;
        } else if (a == "--forms") {
            formFiles.push_back(v);
        } else if (a == "--unknown-words") {
            unknownWords = v;
        } else if (a == "--output") {
            output = v;
        } else {
            return Usage();
        }
    }
    if (!bTitle || !bVersion || language.empty() || date.empty() || wordFiles.empty() ||
        corpusFiles.empty() || output.empty() || (!formFiles.empty() && hunspell.empty()))
        return Usage();

    CDictWriter writer;
    writer.m_strTitle = ArgToCp1252(title);
    writer.m_strVersion = ArgToCp1252(version);
    if (language.size() != 1 || language[0] < '0' || language[0] > '4') {
        std::fprintf(stderr, "tavrin-dictbuild: the language must be 0 to 4\n");
        return 2;
    }
    writer.m_nLanguage = language[0] - '0';
    if (!ParseDate(date, writer.m_timeCreated)) {
        std::fprintf(stderr, "tavrin-dictbuild: the date must be a valid YYYY-MM-DD\n");
        return 2;
    }

    std::vector<std::string> words, corpus, patternLines;
    for (const std::string& f : wordFiles)
        if (!ReadLines(f, words)) return 1;
    CHunspellChecker checker;
    if (!hunspell.empty()) {
        std::string error;
        if (!checker.Open(hunspell, error)) {
            std::fprintf(stderr, "tavrin-dictbuild: %s\n", error.c_str());
            return 1;
        }
    }
    if (!formFiles.empty()) {
        // Forms of the word list's own size and more: a form it already holds in any case is
        // not added again, and only Hunspell's own words enter.
        std::unordered_set<std::string> listed;
        listed.reserve(words.size());
        for (std::string w : words) {
            MakeLowerWord(w);
            listed.insert(std::move(w));
        }
        std::size_t nRead = 0, nAdded = 0;
        for (const std::string& f : formFiles) {
            std::vector<std::string> forms;
            if (!ReadLines(f, forms)) return 1;
            nRead += forms.size();
            for (std::string& form : forms) {
                std::string lower = form;
                MakeLowerWord(lower);
                if (listed.count(lower) || !checker.IsKnown(form)) continue;
                listed.insert(std::move(lower));
                words.push_back(std::move(form));
                ++nAdded;
            }
        }
        std::fprintf(stderr, "added %zu of %zu word forms that Hunspell accepts\n", nAdded, nRead);
    }
    CCorpusFilter filter(writer.m_nLanguage, words, checker.IsOpen() ? &checker : nullptr);
    CDisplayForms forms(writer.m_nLanguage);
    if (checker.IsOpen()) {
        // First every word is counted, then the unknown ones are admitted or not.
        for (std::size_t i = 0; i < corpusFiles.size(); ++i) {
            std::vector<std::string> lines;
            if (!ReadLines(corpusFiles[i], lines)) return 1;
            for (const std::string& line : lines)
                filter.Count(line, static_cast<int>(i));
        }
        std::fprintf(stderr, "admitted %zu words that neither the word lists nor Hunspell know\n",
                     filter.Admit());
        if (!unknownWords.empty() && !filter.WriteUnknownWords(unknownWords)) {
            std::fprintf(stderr, "tavrin-dictbuild: cannot write %s\n", unknownWords.c_str());
            return 1;
        }
    }
    for (const std::string& f : corpusFiles) {
        std::vector<std::string> lines;
        if (!ReadLines(f, lines)) return 1;
        SentenceCounts counts;
        std::size_t nParts = 0;
        for (std::string& line : lines) {
            forms.AddLine(line); // before cutting: the cut would look like a sentence start
            std::vector<std::string> parts = filter.Sentences(line, checker.IsOpen(), &counts);
            nParts += parts.size();
            for (std::string& part : parts)
                corpus.push_back(std::move(part));
        }
        std::fprintf(stderr,
                     "corpus %s: %zu lines, %zu sentences, %zu beginnings cut off at words not admitted, "
                     "%zu sentences without . ! ? left out, %zu parts\n",
                     f.c_str(), lines.size(), counts.nSentences, counts.nCutOff, counts.nUnended, nParts);
    }
    if (!patterns.empty()) {
        // hyph-utf8 lists, libhyphen files or a plain code page 1252 list, re-encoded to cp1252.
        LiangPatternFile patternFile;
        std::string error;
        if (!ReadLiangPatternFile(patterns, patternFile, error)) {
            std::fprintf(stderr, "tavrin-dictbuild: %s\n", error.c_str());
            return 1;
        }
        if (patternFile.nDropped)
            std::fprintf(stderr, "dropped %zu patterns outside code page 1252 or with non-standard rules\n",
                         patternFile.nDropped);
        patternLines = std::move(patternFile.patterns);
    }
    std::fprintf(stderr, "read %zu words, %zu corpus lines, %zu patterns\n", words.size(), corpus.size(),
                 patternLines.size());

    // The word list's spellings of each lower-case word, for those it has in several.
    std::unordered_map<std::string, std::vector<std::string>> listForms;
    for (const std::string& w : words) {
        std::string lower = w;
        MakeLowerWord(lower);
        listForms[lower].push_back(w);
    }
    writer.SetWords(std::move(words));
    {
        ConsoleProgress progress("merging the corpus");
        writer.AddCorpusLines(corpus, corpus.size() >= 1000 ? &progress : nullptr);
    }
    // Words that only the corpus supplies take their spelling inside running text.
    std::size_t nUnknown = 0;
    for (std::string& w : writer.m_words) {
        if (w == kEndOfSentenceWord) continue;
        std::string lower = w;
        MakeLowerWord(lower);
        if (filter.InWordList(lower)) {
            w = forms.ChooseListed(lower, w, listForms[lower]);
            if (writer.m_nLanguage != 0) w = KeepLowerCaseFirstLetter(w, listForms[lower]);
            continue;
        }
        if (!(w.size() == 1 && IsPunctuationToken(static_cast<unsigned char>(w[0])))) {
            w = forms.Choose(lower, checker.IsOpen() ? &checker : nullptr);
            if (writer.m_nLanguage != 0) {
                const std::string lowerCase = forms.LowerCaseSpelling(lower);
                if (!lowerCase.empty()) w = KeepLowerCaseFirstLetter(w, {lowerCase});
            }
            if (checker.IsOpen() && !filter.IsKnownWord(lower)) ++nUnknown;
        }
    }
    if (nUnknown) {
        std::fprintf(stderr,
                     "tavrin-dictbuild: %zu words are known neither to the word lists nor to Hunspell\n",
                     nUnknown);
        return 1;
    }
    for (std::size_t i = 0; i < patternLines.size(); ++i) {
        if (!writer.AddLiangPattern(patternLines[i])) {
            std::fprintf(stderr, "tavrin-dictbuild: %s:%zu: not a hyphenation pattern\n", patterns.c_str(),
                         i + 1);
            return 1;
        }
    }

    std::string err;
    if (!writer.WriteFile(output, err)) {
        std::fprintf(stderr, "tavrin-dictbuild: %s\n", err.c_str());
        return 1;
    }

    // Read the file back as the program will and compare it with what was meant to be written.
    CTavrinAppState app; // no user dictionaries take part
    SetTavrinApp(&app);
    CTavrinDoc doc;
    const bool bLoaded = doc.LoadDictionary(output);
    SetTavrinApp(nullptr);
    bool ok = bLoaded && doc.m_pDisplayWords->m_words == writer.m_words &&
              doc.m_pCorpus->size() == static_cast<std::int32_t>(writer.m_corpus.size()) &&
              std::equal(writer.m_corpus.begin(), writer.m_corpus.end(), doc.m_pCorpus->data()) &&
              doc.m_strDictionaryTitle == writer.m_strTitle && doc.m_nLanguage == writer.m_nLanguage &&
              doc.m_pHyphenator && doc.m_pHyphenator->GetCount() == writer.m_patterns.size();
    for (std::size_t i = 0; ok && i < writer.m_patterns.size(); ++i) {
        const DictPattern& p = writer.m_patterns[i];
        const CHyphenPattern* q = doc.m_pHyphenator->Lookup(p.strKey);
        ok = q && std::equal(p.values.begin(), p.values.end(), q->m_pDigits.get());
    }
    if (!ok) {
        std::fprintf(stderr, "tavrin-dictbuild: %s does not read back as written\n", output.c_str());
        std::remove(output.c_str());
        return 1;
    }
    std::fprintf(stderr, "wrote %s: %zu words, %zu corpus ids, %zu patterns\n", output.c_str(),
                 writer.m_words.size(), writer.m_corpus.size(), writer.m_patterns.size());
    const BoundaryCounts counts =
        CountBoundaries(doc.m_pWords->m_words, doc.m_pCorpus->data(),
                        static_cast<std::size_t>(doc.m_pCorpus->size()), doc.m_nEndOfSentenceId);
    std::fprintf(stderr, "%s: %s\n", output.c_str(), DescribeBoundaries(counts).c_str());
    return 0;
}
