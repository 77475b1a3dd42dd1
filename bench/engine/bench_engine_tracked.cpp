// A key typed and taken back with Backspace, and a character deleted with Backspace, as the
// window gets them, with tracked changes off and on, in a one-page and in a 200-page document.
// The ratio of the large to the small document shows whether a key's work grows with the
// document; the ratio of on to off what tracking adds to a key.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "benchdocument.h"
#include "terapi.h"
#include "termodel.h"
#include "tertrack.h"

namespace {

struct Doc {
    TerEditor* editor = nullptr;
    int caret = 0;
};
Doc g_small, g_large;

Doc make(int paragraphs) {
    Doc d;
    d.editor = new TerEditor(0x004F);
    d.editor->resize(900, 700);
    d.editor->show();
    QApplication::setActiveWindow(d.editor);
    d.editor->setFocus();
    QApplication::processEvents();
    const std::string text = TwoHundredPagesOf(kBenchParagraph, paragraphs);
    TerSetDocumentBuffer(d.editor, QByteArray::fromStdString(text), "", 1);
    const int line = paragraphs / 2;
    d.caret = TerLineColToPos(d.editor, line, 40);
    TerSetCaretPos(d.editor, d.caret, -1, false);
    QApplication::processEvents();
    return d;
}

void key(TerEditor* e, int k, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(e, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(e, &release);
}

void typeAndTakeBack(benchmark::State& state, Doc& d, bool tracked) {
    TerTrack::of(d.editor->model())->setOn(tracked);
    TerSetCaretPos(d.editor, d.caret, -1, false);
    for (auto _ : state) {
        key(d.editor, Qt::Key_A, QStringLiteral("a"));
        key(d.editor, Qt::Key_Backspace);
        QApplication::processEvents();
    }
    TerTrack::of(d.editor->model())->setOn(false);
}

void deleteBackwards(benchmark::State& state, Doc& d, bool tracked) {
    TerTrack::of(d.editor->model())->setOn(tracked);
    int caret = d.caret + 60;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round deletes a character of its own paragraph part, so untracked deleting does
        // not run out of text and tracked deleting never starts beside deleted text.
        TerSetCaretPos(d.editor, caret, -1, false);
        state.ResumeTiming();
        key(d.editor, Qt::Key_Backspace);
        QApplication::processEvents();
        state.PauseTiming();
        if (!tracked) {
            key(d.editor, Qt::Key_X, QStringLiteral("x"));
        }
        caret += 150;
        if (caret >= d.editor->model()->endPosition() - 200) caret = 60;
        state.ResumeTiming();
    }
    TerTrack::of(d.editor->model())->setOn(false);
}

void BM_TypeSmallOff(benchmark::State& s) {
    typeAndTakeBack(s, g_small, false);
}
void BM_TypeSmallOn(benchmark::State& s) {
    typeAndTakeBack(s, g_small, true);
}
void BM_TypeLargeOff(benchmark::State& s) {
    typeAndTakeBack(s, g_large, false);
}
void BM_TypeLargeOn(benchmark::State& s) {
    typeAndTakeBack(s, g_large, true);
}
void BM_DeleteSmallOn(benchmark::State& s) {
    deleteBackwards(s, g_small, true);
}
void BM_DeleteLargeOff(benchmark::State& s) {
    deleteBackwards(s, g_large, false);
}
void BM_DeleteLargeOn(benchmark::State& s) {
    deleteBackwards(s, g_large, true);
}

} // namespace

BENCHMARK(BM_TypeSmallOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeSmallOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeLargeOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeLargeOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteSmallOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteLargeOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteLargeOn)->Unit(benchmark::kMicrosecond);

namespace {

// Prints the ratios the figures above are read by.
class Ratios : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* a, const char* b) {
            const double x = times_[a], y = times_[b];
            std::printf("%s / %s = %.2f\n", a, b, y > 0 ? x / y : 0.0);
        };
        ratio("BM_TypeLargeOff", "BM_TypeSmallOff");
        ratio("BM_TypeLargeOn", "BM_TypeSmallOn");
        ratio("BM_TypeLargeOn", "BM_TypeLargeOff");
        ratio("BM_DeleteLargeOn", "BM_DeleteSmallOn");
        ratio("BM_DeleteLargeOn", "BM_DeleteLargeOff");
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_small = make(30);
    g_large = make(6800);
    std::printf("documents: %d and %d positions\n", g_small.editor->model()->endPosition(),
                g_large.editor->model()->endPosition());
    benchmark::Initialize(&argc, argv);
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    delete g_small.editor;
    delete g_large.editor;
    return 0;
}
