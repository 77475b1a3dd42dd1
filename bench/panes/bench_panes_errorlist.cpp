// The correction list's rebuild on the user-interface thread: the error scan of the whole text
// and the list filled from it, on documents of 10,000, 100,000 and 1,000,000 characters in
// which one word in a hundred is misspelled. Words come from the German default dictionary
// when it has been built (build/release/app/Dict/deutsch.dic, or the folder given as the first
// argument); otherwise from a generated dictionary of 20,000 words.
//
// Printed per size: the median time of the scan alone, of RebuildList, and of RebuildList with
// the events that follow it (layout and painting of the list), beside the target of 50 ms for
// 100,000 characters.
#include "assistant/dictionary/dictwriter.h"
#include "engine/terapi.h"
#include "enginehost/terview.h"
#include "errorscan.h"
#include "errorview.h"
#include "platform/profile.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kTargetMs = 50.0; // for 100,000 characters
constexpr int kSizes[] = {10000, 100000, 1000000};

QString FindDictFolder(int argc, char** argv) {
    if (argc > 1) return QString::fromLocal8Bit(argv[1]);
    for (const char* rel :
         {"../app/Dict", "../../release/app/Dict", "../../../release/app/Dict", "app/Dict"}) {
        const QString f = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(rel));
        if (QFileInfo(QDir(f).filePath(QStringLiteral("deutsch.dic"))).isFile())
            return QDir(f).canonicalPath();
    }
    return QString();
}

// A dictionary of made-up German-looking words, for machines without the default ones.
std::string WriteGeneratedDict(const QTemporaryDir& dir) {
    std::mt19937 rng(7);
    const char* syllables[] = {"ba",  "ter", "hau", "sen", "mo", "ri",  "ka", "lin", "ge",  "wal",
                               "dor", "fen", "sto", "mar", "ul", "zei", "ch", "nes", "pra", "gu"};
    std::vector<std::string> words;
    while (words.size() < 20000) {
        std::string w;
        const int n = 2 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i)
            w += syllables[rng() % 20];
        words.push_back(w);
    }
    CDictWriter writer;
    writer.m_strTitle = "Bench";
    writer.m_strVersion = "1.0";
    writer.SetWords(words);
    writer.AddCorpusLines({"ba ter hau sen."});
    const std::string path = dir.filePath(QStringLiteral("bench.dic")).toStdString();
    std::string err;
    if (!writer.WriteFile(path, err))
        std::printf("the generated dictionary could not be written: %s\n", err.c_str());
    return path;
}

bool IsPlainWord(const std::string& w) {
    if (w.size() < 3 || w.size() > 14) return false;
    return std::all_of(w.begin(), w.end(), [](char c) { return IsLetter(static_cast<unsigned char>(c)); });
}

struct BenchText {
    std::string bytes;
    int nMisspelled = 0;
};

// Paragraphs of about 80 words; every hundredth word has a letter changed so that the word
// list no longer knows it.
BenchText MakeText(const CTavrinDoc& doc, const std::vector<std::string>& pool, int nChars,
                   std::mt19937& rng) {
    BenchText t;
    t.bytes.reserve(static_cast<std::size_t>(nChars) + 64);
    int nWords = 0;
    while (static_cast<int>(t.bytes.size()) < nChars) {
        std::string w = pool[rng() % pool.size()];
        if (++nWords % 100 == 0) {
            for (int attempt = 0; attempt < 20; ++attempt) {
                std::string bad = w;
                bad[bad.size() / 2] = static_cast<char>('q' + attempt % 8);
                std::string lower = bad;
                MakeLowerWord(lower);
                if (FindDictWord(doc.m_pWords->m_words, lower) == doc.m_pWords->m_words.size()) {
                    w = bad;
                    ++t.nMisspelled;
                    break;
                }
            }
        }
        t.bytes += w;
        t.bytes += nWords % 80 == 0 ? "\n" : (nWords % 12 == 0 ? ". " : " ");
    }
    return t;
}

template <class F> double MedianMs(int nRuns, F run) {
    std::vector<double> ms;
    for (int i = 0; i < nRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Profile::setFileName(dir.filePath(QStringLiteral("profile.ini")));

    const QString folder = FindDictFolder(argc, argv);
    const QString german = QDir(folder).filePath(QStringLiteral("deutsch.dic"));
    const bool bGerman = !folder.isEmpty() && QFileInfo(german).isFile();
    const std::string dictPath = bGerman ? german.toStdString() : WriteGeneratedDict(dir);
    CTavrinDoc doc;
    if (!doc.LoadDictionary(dictPath)) {
        std::printf("%s could not be loaded: nothing measured\n", dictPath.c_str());
        return 0;
    }
    std::vector<std::string> pool;
    for (const std::string& w : doc.m_pDisplayWords->m_words)
        if (IsPlainWord(w)) pool.push_back(w);
    std::printf("dictionary: %s (%zu words, %zu plain words used for the texts)\n",
                bGerman ? "German default" : "generated", doc.m_pWords->size(), pool.size());
    if (pool.empty()) return 0;

    QWidget host;
    host.resize(1000, 700);
    CTerView* view = CTerView::CreateView<CTerView>(&host);
    view->setGeometry(0, 0, 600, 700);
    CErrorView list(&host);
    list.setGeometry(600, 0, 400, 700);
    list.SetDocument(&doc);
    host.show();
    QApplication::processEvents();

    std::printf("%10s %8s %8s %8s %10s %12s %18s %8s %8s\n", "chars", "lines", "planted", "rows", "scan ms",
                "rebuild ms", "rebuild+events ms", "target", "ratio");
    std::mt19937 rng(12345);
    double rebuild100k = 0.0;
    for (const int nChars : kSizes) {
        const BenchText text = MakeText(doc, pool, nChars, rng);
        TerSetDocumentBuffer(view->GetEngineWindow(), QByteArray::fromStdString(text.bytes), "", 1);
        TerStateRecord st;
        TerGetState(view->GetEngineWindow(), st);
        const int nRuns = nChars >= 1000000 ? 3 : 11;

        std::size_t nRows = 0;
        const double scan = MedianMs(nRuns, [&] {
            std::vector<CErrorRecord> records;
            FillErrorList(view->GetEngineWindow(), &doc, records);
            nRows = records.size();
        });
        const double rebuild = MedianMs(nRuns, [&] { list.RebuildList(view, true); });
        const double withEvents = MedianMs(nRuns, [&] {
            list.RebuildList(view, true);
            QApplication::processEvents();
        });
        if (nChars == 100000) rebuild100k = withEvents;
        // The target is set for 100,000 characters; the other sizes are held to it in proportion.
        const double target = kTargetMs * nChars / 100000.0;
        std::printf("%10d %8d %8d %8zu %10.2f %12.2f %18.2f %8.1f %8.2f\n",
                    static_cast<int>(text.bytes.size()), st[TER_STATE_LINE_COUNT], text.nMisspelled, nRows,
                    scan, rebuild, withEvents, target, withEvents / target);
    }
    std::printf("100,000 characters: %.2f ms against the target of %.0f ms (%.2f of it)\n", rebuild100k,
                kTargetMs, rebuild100k / kTargetMs);
    return 0;
}
