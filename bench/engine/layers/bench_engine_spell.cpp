// The automatic spelling check on a 200-page document: one typed character until the marks are
// current, with the check on and off, and a check of the whole document after a dictionary change.
// The parser and checker stand in for the program's: words are letter runs, looked up by binary
// search in a sorted word list, with one unknown word in every paragraph.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/benchdocument.h"
#include "layers/terspell.h"
#include "terapi.h"
#include "termodel.h"

namespace {

TerEditor* g_editor = nullptr;
int g_caretLine = 0;
std::vector<std::string> g_known;
long long g_words = 0;

bool isLetter(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0xC0;
}

std::int32_t parseLine(const unsigned char* line, unsigned char* word, std::int32_t* start, std::int32_t* pos,
                       std::int32_t end) {
    std::int32_t p = *pos;
    while (p < end && !isLetter(line[p]))
        ++p;
    *start = p;
    std::int32_t n = 0;
    while (p < end && isLetter(line[p]))
        word[n++] = line[p++];
    word[n] = 0;
    *pos = p;
    return n;
}

std::int32_t spellWord(const unsigned char* word, std::uint32_t, void*, StrStResult* result) {
    ++g_words;
    result->srStatus = 0;
    std::string w(reinterpret_cast<const char*>(word));
    std::transform(w.begin(), w.end(), w.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return std::binary_search(g_known.begin(), g_known.end(), w) ? 1 : 0;
}

void buildDocument() {
    const std::string text = TwoHundredPagesOf(kBenchParagraph);
    g_known = {"der",  "assistent", "schlaegt", "beim",    "schreiben", "das",    "wort",
               "vor",  "und",       "zeigt",    "woerter", "die",       "oft",    "folgen",
               "oder", "dem",       "am",       "cursor",  "aehneln",   "absatz", "vorangehen"};
    std::sort(g_known.begin(), g_known.end());
    TerSetSpellCallbacks(parseLine, nullptr, nullptr, spellWord, nullptr, nullptr, nullptr);
    g_editor = new TerEditor(0x004F);
    g_editor->resize(900, 700);
    TerSetDocumentBuffer(g_editor, QByteArray::fromStdString(text), "", 1);
    g_editor->spell()->flush();
    g_caretLine = 3400;
    TerSetCaretPos(g_editor, g_caretLine, 40, false);
}

// One typed character, until the marks of the document are current again.
void typeOne() {
    TerInsertTextAt(g_editor, "a", -1, -1, false);
    if (g_editor->spell()->pending()) g_editor->spell()->flush();
}
void untype() {
    const int pos = g_editor->textCursor().position();
    TerReplaceRange(g_editor, "", 0, pos - 1, pos - 1, false);
    if (g_editor->spell()->pending()) g_editor->spell()->flush();
}

void setCheck(bool on) {
    TerSetFlags3(g_editor, on, 0x100);
    g_editor->spell()->flush();
}

void BM_TypeCharacter(benchmark::State& state) {
    setCheck(state.range(0) != 0);
    for (auto _ : state) {
        typeOne();
        state.PauseTiming();
        untype();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) ? "check on" : "check off");
}

void BM_RecheckDocument(benchmark::State& state) {
    setCheck(true);
    for (auto _ : state) {
        TerRecheckSpelling(g_editor);
        g_editor->spell()->flush();
    }
}

// Mean time of one typed character over many, in microseconds.
double meanTypeMicros(bool check, int n) {
    setCheck(check);
    QElapsedTimer t;
    qint64 total = 0;
    for (int i = 0; i < n; ++i) {
        t.start();
        typeOne();
        total += t.nsecsElapsed();
        untype();
    }
    return total / 1000.0 / n;
}

} // namespace

BENCHMARK(BM_TypeCharacter)->Arg(0)->Arg(1);
BENCHMARK(BM_RecheckDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    buildDocument();
    std::printf("document: %d lines, %d positions\n", g_editor->model()->lineCount(),
                g_editor->model()->endPosition());

    QElapsedTimer t;
    t.start();
    g_words = 0;
    setCheck(true);
    std::printf("first check of the whole document: %lld ms, %lld words checked\n",
                static_cast<long long>(t.elapsed()), g_words);
    const double off = meanTypeMicros(false, 2000);
    const double on = meanTypeMicros(true, 2000);
    std::printf("typed character until the marks are current: check off %.1f us, check on %.1f us, "
                "ratio %.2f\n",
                off, on, off > 0 ? on / off : 0.0);
    g_words = 0;
    t.start();
    TerRecheckSpelling(g_editor);
    g_editor->spell()->flush();
    std::printf("recheck of the whole document: %lld ms, %lld words checked\n",
                static_cast<long long>(t.elapsed()), g_words);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_editor;
    return 0;
}
