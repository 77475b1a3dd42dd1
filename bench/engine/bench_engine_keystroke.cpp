// What the writing assistant asks of the engine at every keystroke, on a 200-page document:
// the state record, the lines around the caret with their font ids, the font style of each
// character, position/line conversion and one enable/check pass over every command number.
// Each benchmark makes one call per iteration, so the times printed are per call.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include "benchdocument.h"
#include "terapi.h"
#include "termodel.h"

namespace {

// Shared by every benchmark; built once in main before the benchmarks run and deleted after them.
TerEditor* g_editor = nullptr;
int g_caretLine = 0;

void buildDocument() {
    const std::string text = TwoHundredPagesOf(kBenchParagraph);
    g_editor = new TerEditor(0x004F);
    g_editor->resize(900, 700);
    TerSetDocumentBuffer(g_editor, QByteArray::fromStdString(text), "", 1);
    // Some formatting so that lines have several font ids.
    for (int line = 0; line < 6800; line += 7) {
        const int pos = TerLineColToPos(g_editor, line, 4);
        TerSelectRange(g_editor, pos, -1, pos + 10, -1, false);
        TerSetCharStyle(g_editor, TER_STYLE_BOLD, true, false);
    }
    // A line near the middle of the document, used as the caret line.
    g_caretLine = 3400;
    TerSetCaretPos(g_editor, g_caretLine, 40, false);
}

void typeOne() {
    // Each call makes two edits: the letter goes in, then an empty text replaces the range given
    // by the cursor position less one.
    TerInsertTextAt(g_editor, "a", -1, -1, false);
    TerReplaceRange(g_editor, "", 0, g_editor->textCursor().position() - 1,
                    g_editor->textCursor().position() - 1, false);
}

void BM_GetState(benchmark::State& state) {
    TerStateRecord st;
    for (auto _ : state)
        benchmark::DoNotOptimize(TerGetState(g_editor, st));
}

void BM_LineTextAndFonts(benchmark::State& state) {
    std::string text;
    std::vector<int> ids;
    // Cycles over the line before the caret line, the caret line and the line after it.
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TerGetLineTextAndFonts(g_editor, g_caretLine - 1 + (i++ % 3), &text, &ids));
}

void BM_LineTextAndFontsAfterEdit(benchmark::State& state) {
    std::string text;
    std::vector<int> ids;
    for (auto _ : state) {
        // Only the query is timed; the edit before it runs with the clock paused.
        state.PauseTiming();
        typeOne();
        state.ResumeTiming();
        benchmark::DoNotOptimize(TerGetLineTextAndFonts(g_editor, g_caretLine, &text, &ids));
    }
}

void BM_FontIdAndStyle(benchmark::State& state) {
    int col = 0;
    const int len = TerGetLineText(g_editor, g_caretLine, nullptr);
    for (auto _ : state) {
        unsigned style = 0;
        // The column wraps at the line length: with 60 characters it runs 0 to 59 and starts
        // again.
        const int id = TerGetFontIdAt(g_editor, g_caretLine, col++ % len);
        benchmark::DoNotOptimize(TerGetFontStyle(g_editor, id, 0, 0, &style));
    }
}

void BM_PosToLineCol(benchmark::State& state) {
    const int end = g_editor->model()->endPosition();
    int pos = 0;
    for (auto _ : state) {
        int line = 0, col = 0;
        benchmark::DoNotOptimize(TerPosToLineCol(g_editor, pos, &line, &col));
        // Strides through the positions modulo the end, so queries are spread over the whole
        // document.
        pos = (pos + 7919) % end;
    }
}

void BM_LineColToPos(benchmark::State& state) {
    int line = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TerLineColToPos(g_editor, line, 3));
        // Steps through the lines modulo 6800: 0, 613, 1226 and so on, until 6743 wraps to 556.
        line = (line + 613) % 6800;
    }
}

void BM_CommandPass(benchmark::State& state) {
    for (auto _ : state) {
        int sum = 0;
        for (int cmd : kTerCommandNumbers)
            sum += TerGetCommandEnable(g_editor, cmd) + TerGetCommandCheck(g_editor, cmd);
        // Keeps the enable and check calls from being optimized away.
        benchmark::DoNotOptimize(sum);
    }
    state.counters["commands"] = static_cast<double>(std::size(kTerCommandNumbers));
}

void BM_CommandPassAfterCaretMove(benchmark::State& state) {
    int col = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Columns cycle from 1 to 50, so the caret changes between passes; the move itself is not
        // timed.
        TerSetCaretPos(g_editor, g_caretLine, (col++ % 50) + 1, false);
        state.ResumeTiming();
        int sum = 0;
        for (int cmd : kTerCommandNumbers)
            sum += TerGetCommandEnable(g_editor, cmd) + TerGetCommandCheck(g_editor, cmd);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_TypeCharacter(benchmark::State& state) {
    for (auto _ : state)
        typeOne();
}

// A whole keystroke as the context update sees it: the edit, the state, three lines with fonts,
// the style of every character of the caret line and the command pass.
void BM_Keystroke(benchmark::State& state) {
    std::string text;
    std::vector<int> ids;
    TerStateRecord st;
    for (auto _ : state) {
        typeOne();
        TerGetState(g_editor, st);
        // The caret line is read back from the state record rather than taken from g_caretLine, so
        // the lines queried are the ones around the caret after the edit.
        const int line = st[TER_STATE_CARET_LINE];
        for (int l = line - 1; l <= line + 1; ++l)
            TerGetLineTextAndFonts(g_editor, l, &text, &ids);
        const int len = TerGetLineTextAndFonts(g_editor, line, &text, nullptr);
        for (int col = 0; col < len; ++col) {
            unsigned style = 0;
            TerGetFontStyle(g_editor, TerGetFontIdAt(g_editor, line, col), 0, 0, &style);
        }
        int sum = 0;
        for (int cmd : kTerCommandNumbers)
            sum += TerGetCommandEnable(g_editor, cmd) + TerGetCommandCheck(g_editor, cmd);
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_GetState);
BENCHMARK(BM_LineTextAndFonts);
BENCHMARK(BM_LineTextAndFontsAfterEdit);
BENCHMARK(BM_FontIdAndStyle);
BENCHMARK(BM_PosToLineCol);
BENCHMARK(BM_LineColToPos);
BENCHMARK(BM_CommandPass);
BENCHMARK(BM_CommandPassAfterCaretMove);
BENCHMARK(BM_TypeCharacter);
BENCHMARK(BM_Keystroke);

int main(int argc, char** argv) {
    // Set before QApplication is built, so the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    buildDocument();
    int pages = 0, current = 0;
    QElapsedTimer t;
    // Only the first page count is timed here, before any benchmark runs, and printed with the
    // size of the document.
    t.start();
    TerGetPageNumbers(g_editor, &pages, &current);
    std::printf("document: %d lines, %d positions, %d pages; first page count %lld ms\n",
                g_editor->model()->lineCount(), g_editor->model()->endPosition(), pages,
                static_cast<long long>(t.elapsed()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_editor;
    return 0;
}
