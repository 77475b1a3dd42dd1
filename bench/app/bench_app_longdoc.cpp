// Working in a long document with the real main frame: the time per key at the start, in the
// middle and at the end of a generated document of about 1,500 pages, beside the same keys at the
// start of a one-page document, and how long the spelling pass after opening it (the engine's
// underlines and the correction list) holds the event loop at most.
//
// The main frame runs offscreen with the German default dictionary (build/<kind>/app/Dict, or
// the folder given as first argument), the three word bars and the correction list open. The
// documents are opened through the document template as the program opens a file. Keys go to
// the engine window as the window system delivers them, every event they caused is processed
// after each (one event pass per key), and the press is timed. While the spelling pass runs a
// zero timer measures every gap of the event loop, and a key is typed at the start of the text
// every 100 ms for the first 20 seconds, as a writer who goes on typing would; then the pass is
// left to finish. Beside it a timer that asks to fire every 5 ms tells how late any event came,
// every event that took 16 ms or more is listed by receiver and event type (the pass's own timers
// carry names), and the correction list is looked at every 50 ms to see it grow.
//
// Options: "--rtf" opens the long document as RTF (written by the engine from the text);
// "--pages N" changes its length; "--quiet-pass" types nothing during the pass; "--footnotes N"
// (with "--rtf") gives every Nth paragraph a footnote, so that the pages keep room for them;
// "--window W H" sizes the main frame (1280 x 900 unless given); "--page-view" shows the
// documents in the page layout instead of the view the program starts with.
//
// After the long document, the caret jumps to places in its middle as a click on the scroll bar
// and a click into the text would take it there: the jump and the first key after it are timed.
// Two more documents follow: one paragraph of alternating tracked deletions and insertions
// ("--alternations N" of each, 50,000 unless given; 0 leaves it out), timed from opening to the
// first key; and a page with a table of "--header-rows N" rows (200 unless given; 0 leaves it
// out) in its header, whose body keys in the page view are set beside those of the same page
// without a header.
#include "app/benchkeys.h"
#include "app/benchprogram.h"
#include "app/mainframe.h"
#include "app/tavrinapp.h"
#include "app/tavrindocument.h"
#include "engine/layers/terhyphenation.h"
#include "engine/layers/terspell.h"
#include "engine/terapi.h"
#include "engine/terdocumentlayout.h"
#include "engine/tereditor.h"
#include "panes/errorlistmodel.h"
#include "panes/errorview.h"
#include "platform/doctemplate.h"
#include "platform/profile.h"
#include "view/tavrinview.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace benchkeys;

// German prose; each sentence pair becomes a paragraph of the generated documents.
const char16_t* const kProse[] = {
    u"Am Morgen war die Stadt noch still. Die Stra\u00dfen lagen im Nebel, und der B\u00e4cker an der "
    u"Ecke \u00f6ffnete gerade die T\u00fcr. Ein paar Menschen warteten schon an der Haltestelle, die "
    u"meisten mit einem Becher Kaffee in der Hand. Der Bus kam wie immer etwas zu sp\u00e4t, und die "
    u"Fahrerin gr\u00fc\u00dfte jeden, der einstieg.",
    u"Im B\u00fcro begann der Tag mit einer kurzen Besprechung. Die Kollegen sprachen \u00fcber das neue "
    u"Projekt, das in der n\u00e4chsten Woche beginnen sollte. Es ging um die Planung einer Ausstellung, "
    u"die im Herbst im Museum der Stadt gezeigt werden sollte.",
    u"Am Nachmittag regnete es. Die Kinder kamen aus der Schule und liefen mit ihren Taschen \u00fcber "
    u"den Platz vor der Kirche. Eine Frau mit einem Hund blieb unter dem Dach des Rathauses stehen und "
    u"wartete, bis der Regen nachlie\u00df.",
    u"Gegen Abend wurde das Wetter besser. Die Sonne schien noch einmal zwischen den Wolken hervor, und "
    u"auf den B\u00e4nken am Ufer sa\u00dfen die ersten Spazierg\u00e4nger. Ein alter Mann f\u00fctterte "
    u"die Enten, w\u00e4hrend zwei M\u00e4dchen mit dem Fahrrad vorbeifuhren.",
    u"Zu Hause kochte sie eine Suppe und dachte \u00fcber den Tag nach. Vieles war anders gekommen, als "
    u"sie es geplant hatte, aber das st\u00f6rte sie nicht. Sie rief ihre Schwester an, die seit dem "
    u"Sommer in einer anderen Stadt lebt und dort an der Universit\u00e4t arbeitet.",
    u"Die Planung einer Ausstellung ist eine Arbeit, die viel Geduld verlangt. Man muss die Werke "
    u"ausw\u00e4hlen, die R\u00e4ume vermessen und mit den Leihgebern sprechen, die ihre Bilder nicht "
    u"gern aus der Hand geben.",
};

// Words no German dictionary knows, so that the correction list has rows all through the text.
const char* const kTypos[] = {"Schreibfeler", "Ausstelung", "Nachmitag", "Kolegen", "Spaziergenger"};

std::vector<QString> Sentences() {
    std::vector<QString> out;
    for (const char16_t* p : kProse)
        for (const QString& s : QString::fromUtf16(p).split(QStringLiteral(". "), Qt::SkipEmptyParts))
            out.push_back(s.endsWith(u'.') ? s : s + u'.');
    return out;
}

// About 2,860 characters make one A4 page in the editor's default font. Paragraphs are sentence
// pairs; every 23rd holds a misspelled word.
QString GeneratedText(int pages) {
    const std::vector<QString> sentences = Sentences();
    const qsizetype target = static_cast<qsizetype>(pages) * 2860;
    QString text;
    text.reserve(target + 1000);
    for (std::size_t i = 0; text.size() < target; ++i) {
        text += sentences[(2 * i) % sentences.size()] + u' ' + sentences[(2 * i + 1) % sentences.size()];
        if (i % 23 == 7) text += u' ' + QString::fromLatin1(kTypos[(i / 23) % std::size(kTypos)]) + u'.';
        text += u'\n';
    }
    return text;
}

// The keys typed at each place: two sentences of new text, a paragraph end between them.
QString TypedText() {
    return QStringLiteral("Der Brief kam am Montag und alle lasen ihn sofort. "
                          "Danach sprachen wir lange \u00fcber die Reise im Sommer.");
}

// Every gap of the event loop while it runs: a zero timer fires whenever the loop is free.
class LoopProbe : public QObject {
public:
    // Runs the loop until done() holds, at most timeoutMs; work runs at each firing, its own
    // time not counted as a gap.
    void run(const std::function<bool()>& done, const std::function<void(qint64 ms)>& work, int timeoutMs) {
        QEventLoop loop;
        QTimer timer;
        timer.setObjectName(QStringLiteral("probe"));
        timer.setInterval(0);
        QElapsedTimer clock;
        clock.start();
        qint64 lastEnd = -1;
        connect(&timer, &QTimer::timeout, &loop, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (lastEnd >= 0) {
                // The loop is free hundreds of thousands of times a second: short gaps are only
                // counted, or the probe's own list, copied as it grows, would hold the loop.
                const double gap = static_cast<double>(now - lastEnd) / 1e6;
                if (gap < kKeptGapMs)
                    ++shortGaps;
                else
                    gaps.push_back(gap);
            }
            if (done() || clock.elapsed() > timeoutMs) {
                timedOut = !done();
                loop.quit();
                return;
            }
            if (work) work(clock.elapsed());
            lastEnd = clock.nsecsElapsed();
        });
        timer.start();
        loop.exec();
        elapsedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    static constexpr double kKeptGapMs = 1;
    std::vector<double> gaps; // the gaps of kKeptGapMs or more
    long shortGaps = 0;
    double elapsedMs = 0;
    bool timedOut = false;

    double longest() const { return gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end()); }
    long over(double ms) const {
        return std::count_if(gaps.begin(), gaps.end(), [&](double g) { return g > ms; });
    }
};

// Every event the loop delivers, timed while recording: the long ones say what held the loop.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!recording || depth > 0) return QApplication::notify(receiver, event);
        ++depth;
        QElapsedTimer t;
        t.start();
        const bool result = QApplication::notify(receiver, event);
        --depth;
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        if (ms >= kLongMs) {
            // A timer of a class's own is named after the object it belongs to.
            QString who = QString::fromLatin1(receiver->metaObject()->className());
            if (!receiver->objectName().isEmpty()) who += u'"' + receiver->objectName() + u'"';
            if (receiver->parent())
                who += QStringLiteral(" in ") + receiver->parent()->metaObject()->className();
            Long& l = longs[QStringLiteral("%1, event %2").arg(who).arg(event->type()).toStdString()];
            ++l.count;
            l.max = std::max(l.max, ms);
            l.total += ms;
        }
        return result;
    }
    static constexpr double kLongMs = 16;
    struct Long {
        long count = 0;
        double max = 0, total = 0;
    };
    std::map<std::string, Long> longs;
    bool recording = false;
    int depth = 0;

    void printLongs() const {
        std::vector<std::pair<std::string, Long>> rows(longs.begin(), longs.end());
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.second.max > b.second.max; });
        for (const auto& [what, l] : rows)
            std::printf("    %-70s %5ld x, max %7.1f ms, total %8.0f ms\n", what.c_str(), l.count, l.max,
                        l.total);
    }
};

// How late a timer that asks to fire every 5 ms fires: what any event waits for at most.
class Lateness : public QObject {
public:
    void start() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kPeriodMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                late.push_back(std::max(0.0, static_cast<double>(now - m_last) / 1e6 - kPeriodMs));
            m_last = now;
        });
        m_clock.start();
        m_last = -1;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    static constexpr int kPeriodMs = 5;
    std::vector<double> late;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
};

// How many values fall into each of the steps of an event loop's holds.
void PrintHistogram(const char* label, const std::vector<double>& ms, long shortOnes = 0) {
    const double bounds[] = {4, 8, 16, 33, 50, 100, 200};
    long counts[std::size(bounds) + 1] = {shortOnes};
    for (double v : ms)
        ++counts[std::upper_bound(std::begin(bounds), std::end(bounds), v) - std::begin(bounds)];
    std::printf("  %s:", label);
    double low = 0;
    for (std::size_t i = 0; i <= std::size(bounds); ++i) {
        if (i < std::size(bounds))
            std::printf(" %.0f-%.0f: %ld,", low, bounds[i], counts[i]);
        else
            std::printf(" over %.0f: %ld\n", low, counts[i]);
        if (i < std::size(bounds)) low = bounds[i];
    }
}

// The spelling pass is over when the engine checked every paragraph, the correction list has no
// refresh waiting and none going on; the hyphenation's passes over the text after opening it are
// waited for as well, so that the keys after it find nothing left over.
bool SpellingIdle(CTavrinView* view, CMainFrame* frame) {
    TerEditor* h = view->GetEngineWindow();
    if (h->spell()->pending()) return false;
    if (const TerHyphenation* hy = TerHyphenation::find(h); hy && hy->sweeping()) return false;
    if (view->IsErrorListRefreshPending()) return false;
    return !frame->m_pErrorView || !frame->m_pErrorView->IsScanning();
}

int ErrorRows(CMainFrame* frame) {
    return frame->m_pErrorView ? static_cast<int>(frame->m_pErrorView->GetModel()->GetRecords().size()) : 0;
}

// Types the text at a position; a paragraph end goes in through the engine, untimed.
std::vector<double> TypeAt(TerEditor* h, CTavrinView* view, int position, const QString& text) {
    std::vector<double> ms;
    TerSetCaretPos(h, position, -1, true);
    QCoreApplication::processEvents();
    for (const QChar c : text) {
        if (c == u'\n') {
            view->HideTip();
            TerInsertTextAt(h, "\r", -1, -1, true);
            QCoreApplication::processEvents();
            continue;
        }
        ms.push_back(Press(h, c));
        Release(h, c);
    }
    return ms;
}

bool OpenFile(CTavrinApp& app, const QString& path) {
    return app.m_pDocTemplate && app.m_pDocTemplate->OpenDocumentFile(path) != nullptr;
}

void PrintRow(const char* label, const std::vector<double>& ms, double controlP95) {
    const Figures f = Summarize(ms);
    std::printf("%-34s %5zu %8.2f %8.2f %8.2f | %6.1f | %s\n", label, ms.size(), f.p50, f.p95, f.max,
                controlP95 > 0 ? f.p95 / controlP95 : 0.0, f.p50 < 8 && f.p95 < 16 ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TimedApplication qtApp(argc, argv);
    DropPlatformNotices();
    bool rtf = false;
    bool quietPass = false;
    int pages = 1500;
    int footnoteEvery = 0;
    int windowWidth = 1280, windowHeight = 900;
    bool pageView = false;
    int alternations = 50000;
    int headerRows = 200;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rtf") == 0)
            rtf = true;
        else if (std::strcmp(argv[i], "--quiet-pass") == 0)
            quietPass = true;
        else if (std::strcmp(argv[i], "--page-view") == 0)
            pageView = true;
        else if (std::strcmp(argv[i], "--pages") == 0 && i + 1 < argc)
            pages = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--window") == 0 && i + 2 < argc) {
            windowWidth = std::max(200, std::atoi(argv[++i]));
            windowHeight = std::max(200, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--alternations") == 0 && i + 1 < argc)
            alternations = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--header-rows") == 0 && i + 1 < argc)
            headerRows = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--footnotes") == 0 && i + 1 < argc)
            footnoteEvery = std::max(0, std::atoi(argv[++i]));
        else
            rest.push_back(argv[i]);
    }
    BenchProgram program;
    if (!program.start(static_cast<int>(rest.size()), rest.data())) return 0;
    CMainFrame* frame = program.frame;
    CTavrinDocument* doc = program.doc;
    const QString& dictPath = program.dictPath;
    CTavrinApp& app = *program.app;
    for (int id :
         {ID_PANE_PRECEDING_WORDS, ID_PANE_FOLLOWING_WORDS, ID_PANE_SIMILAR_WORDS, ID_PANE_CORRECTION})
        frame->GetPane(id)->show();
    // A window as a writer has it on a desktop: offscreen the frame starts so small that, with the
    // bars and the list docked, the text would be a column of a few words.
    frame->resize(windowWidth, windowHeight);
    Settle(200);
    CTavrinView* view = frame->m_pEditorView;
    TerEditor* h = view->GetEngineWindow();
    if (pageView) view->OnViewPageLayout();
    if (!frame->m_pErrorView || frame->IsPaneClosed(ID_PANE_CORRECTION)) {
        std::printf("the correction list could not be opened: nothing measured\n");
        return 0;
    }

    // The documents, written as files.
    QTemporaryDir files;
    const QString onePagePath = files.filePath("eine-seite.txt");
    QString longPath = files.filePath("lang.txt");
    {
        QFile f(onePagePath);
        if (!f.open(QIODevice::WriteOnly) || f.write(GeneratedText(1).toUtf8()) < 0) return 0;
    }
    {
        QFile f(longPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(GeneratedText(pages).toUtf8()) < 0) return 0;
    }
    if (rtf) {
        // The engine writes the text as RTF in a window of its own.
        TerEditor writer;
        QFile in(longPath);
        if (!in.open(QIODevice::ReadOnly) || !TerSetDocumentBuffer(&writer, in.readAll(), "", 1)) return 0;
        TerSetSaveFormat(&writer, TER_FORMAT_RTF);
        std::optional<QByteArray> bytes = TerGetDocumentBuffer(&writer);
        if (bytes && footnoteEvery > 0) {
            // A note with an automatic number at the end of every Nth paragraph.
            const QByteArray note = "{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Eine Anmerkung zu "
                                    "diesem Absatz, die eine Zeile lang ist.\\par}";
            QByteArray withNotes;
            int paragraph = 0;
            qsizetype from = 0;
            for (qsizetype at = bytes->indexOf("\\par", from); at >= 0; at = bytes->indexOf("\\par", from)) {
                const char next = at + 4 < bytes->size() ? bytes->at(at + 4) : ' ';
                withNotes += bytes->mid(from, at - from);
                if (!std::isalpha(static_cast<unsigned char>(next)) && ++paragraph % footnoteEvery == 0)
                    withNotes += note;
                withNotes += "\\par";
                from = at + 4;
            }
            withNotes += bytes->mid(from);
            bytes = withNotes;
        }
        longPath = files.filePath("lang.rtf");
        QFile out(longPath);
        if (!bytes || !out.open(QIODevice::WriteOnly) || out.write(*bytes) < 0) return 0;
    }
    const double longBytes = static_cast<double>(QFileInfo(longPath).size());

    const QString typed = TypedText();
    FocusEngine(frame, h);

    // The control: one page, typed at its start once its spelling pass is over.
    if (!OpenFile(app, onePagePath)) {
        std::printf("the one-page document could not be opened\n");
        return 0;
    }
    WaitFor([&] { return SpellingIdle(view, frame); }, 60000);
    Settle(100);
    const std::vector<double> control = TypeAt(h, view, 0, typed);
    view->SetModify(false);
    doc->SetModifiedFlag(false);
    WaitFor([&] { return SpellingIdle(view, frame); }, 60000);

    // The long document: opening, then the spelling pass with a key at the start every 100 ms.
    QElapsedTimer openClock;
    openClock.start();
    if (!OpenFile(app, longPath)) {
        std::printf("%s could not be opened\n", qPrintable(longPath));
        return 0;
    }
    const double openMs = static_cast<double>(openClock.nsecsElapsed()) / 1e6;
    int pageCount = 0, currentPage = 0;
    TerGetPageNumbers(h, &pageCount, &currentPage);
    const int paragraphs = h->document()->blockCount();
    const int characters = h->document()->characterCount();
    TerSetCaretPos(h, 0, -1, true);
    std::vector<double> duringPass;
    std::vector<int> rowsSeen;
    qint64 nextKey = 100;
    long typedDuring = 0;
    // The correction list as the pass fills it, looked at every 50 ms.
    qint64 nextSample = 0, firstRowsMs = -1;
    int lastRows = ErrorRows(frame);
    long rowSteps = 0;
    // When the text is laid out whole: it is laid out in slices between events after opening.
    const auto* layout = dynamic_cast<const TerDocumentLayout*>(h->document()->documentLayout());
    qint64 laidOutMs = layout && layout->complete() ? 0 : -1;
    LoopProbe pass;
    Lateness passLateness;
    passLateness.start();
    qtApp.recording = true;
    pass.run([&] { return SpellingIdle(view, frame); },
             [&](qint64 now) {
                 if (laidOutMs < 0 && layout && layout->complete()) laidOutMs = now;
                 if (now >= nextSample) {
                     nextSample = now + 50;
                     const int rows = ErrorRows(frame);
                     if (rows > lastRows) {
                         ++rowSteps;
                         if (firstRowsMs < 0) firstRowsMs = now;
                     }
                     lastRows = rows;
                 }
                 if (quietPass || now < nextKey || now > 20000) return;
                 nextKey = now + 100;
                 const QChar c = typed.at(static_cast<qsizetype>(typedDuring++ % typed.size()));
                 if (c == u'\n') return;
                 QKeyEvent over = MakeKeyEvent(QEvent::ShortcutOverride, c);
                 over.ignore();
                 QKeyEvent press = MakeKeyEvent(QEvent::KeyPress, c);
                 QKeyEvent release = MakeKeyEvent(QEvent::KeyRelease, c);
                 QElapsedTimer t;
                 t.start();
                 QCoreApplication::sendEvent(h, &over);
                 QCoreApplication::sendEvent(h, &press);
                 duringPass.push_back(Milliseconds(t));
                 QCoreApplication::sendEvent(h, &release);
                 rowsSeen.push_back(ErrorRows(frame));
             },
             600000);
    qtApp.recording = false;
    passLateness.stop();
    const int rowsAfterPass = ErrorRows(frame);
    const long risingSteps = [&] {
        long n = 0;
        for (std::size_t i = 1; i < rowsSeen.size(); ++i)
            if (rowsSeen[i] > rowsSeen[i - 1]) ++n;
        return n;
    }();

    // Per key at the start, in the middle and at the end, the pass over.
    Settle(100);
    const std::vector<double> atStart = TypeAt(h, view, 0, typed);
    const QTextBlock middleBlock = h->document()->findBlockByNumber(h->document()->blockCount() / 2);
    const std::vector<double> inMiddle = TypeAt(h, view, middleBlock.position(), typed);
    const std::vector<double> atEnd =
        TypeAt(h, view, std::max(h->document()->characterCount() - 1, 0), typed);

    // Jumps into the middle: the caret is put there and shown, then a few keys are typed.
    std::vector<double> jumps, firstAfterJump, afterJump;
    // For a profiler attached to the running benchmark: where the jumps begin and end.
    std::fprintf(stderr, "jumps begin\n");
    for (const double at : {0.5, 0.35, 0.65, 0.45, 0.55, 0.3, 0.7, 0.4, 0.6, 0.5}) {
        const QTextBlock b =
            h->document()->findBlockByNumber(static_cast<int>(h->document()->blockCount() * at));
        Settle(50);
        QElapsedTimer jump;
        jump.start();
        TerSetCaretPos(h, b.position() + 3, -1, true);
        QCoreApplication::processEvents();
        jumps.push_back(Milliseconds(jump));
        for (int i = 0; i < 5; ++i) {
            const QChar c = typed.at(i);
            (i == 0 ? firstAfterJump : afterJump).push_back(Press(h, c));
            Release(h, c);
        }
    }
    std::fprintf(stderr, "jumps end\n");

    // After a pause in typing the correction list follows the text again.
    LoopProbe refresh;
    refresh.run([&] { return SpellingIdle(view, frame); }, {}, 600000);

    std::printf("Typing in a long document: key press until every event it caused is processed; wall\n");
    std::printf(
        "time in ms. Main frame offscreen at %dx%d (text window %dx%d), word bars and correction list\n",
        frame->width(), frame->height(), h->width(), h->height());
    std::printf("open, %s, dictionary %s.\n", h->pageMode() ? "page view" : "draft view",
                qPrintable(dictPath));
    std::printf("Long document: %s, %.1f MB, %d paragraphs, %d characters, %d pages; opened in %.0f ms.\n",
                rtf ? "RTF" : "text", longBytes / 1e6, paragraphs, characters, pageCount, openMs);
    if (footnoteEvery > 0) std::printf("A footnote in every %d. paragraph.\n", footnoteEvery);
    std::printf("\n");
    std::printf("%-34s %5s %8s %8s %8s | %6s | target p50 < 8, p95 < 16\n", "where", "keys", "p50", "p95",
                "max", "ratio");
    const double controlP95 = Summarize(control).p95;
    PrintRow("one page, at its start (control)", control, 0);
    PrintRow("long document, at its start", atStart, controlP95);
    PrintRow("long document, in the middle", inMiddle, controlP95);
    PrintRow("long document, at the end", atEnd, controlP95);
    PrintRow("at its start during the pass", duringPass, controlP95);
    PrintRow("jump into the middle (caret shown)", jumps, controlP95);
    PrintRow("first key after a jump", firstAfterJump, controlP95);
    PrintRow("further keys after a jump", afterJump, controlP95);
    std::printf("(ratio = p95 / p95 of the control)\n\n");
    std::printf("Laid out whole %lld ms after opening%s.\n", static_cast<long long>(laidOutMs),
                laidOutMs < 0 ? " (not during the spelling pass)" : "");
    std::printf("Spelling pass after opening: %.0f ms%s, %ld keys typed meanwhile; the loop was held\n",
                pass.elapsedMs, pass.timedOut ? " (not finished: timed out)" : "", typedDuring);
    std::printf("  at most %.1f ms (target < 50), %ld times over 16 ms, %ld times over 50 ms;\n",
                pass.longest(), pass.over(16), pass.over(50));
    std::printf("  correction list: %d rows at the end, growing at %ld of the keys typed meanwhile.\n",
                rowsAfterPass, risingSteps);
    std::printf("  correction list looked at every 50 ms: first rows after %lld ms, grew %ld times.\n",
                static_cast<long long>(firstRowsMs), rowSteps);
    std::printf("  a timer asking every %d ms came at most %.1f ms late, %ld times over 50 ms late.\n",
                Lateness::kPeriodMs,
                passLateness.late.empty()
                    ? 0.0
                    : *std::max_element(passLateness.late.begin(), passLateness.late.end()),
                static_cast<long>(std::count_if(passLateness.late.begin(), passLateness.late.end(),
                                                [](double v) { return v > 50; })));
    PrintHistogram("holds (ms)", pass.gaps, pass.shortGaps);
    PrintHistogram("lateness (ms)", passLateness.late);
    std::printf("  events that took %.0f ms or more, by receiver and event type:\n",
                TimedApplication::kLongMs);
    qtApp.printLongs();
    std::printf("Correction list after typing: %.0f ms, loop held at most %.1f ms, %ld times over 50 ms.\n",
                refresh.elapsedMs, refresh.longest(), refresh.over(50));

    if (alternations > 0) {
        // One paragraph of tracked changes, a deletion and an insertion in turn.
        QByteArray rtfText =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\*\\revtbl{Unknown;}{Anna;}}\\pard ";
        for (int i = 0; i < alternations; ++i)
            rtfText += "{\\deleted\\revauthdel1 alt}{\\revised\\revauth1 neu}";
        rtfText += "\\par}";
        const QString path = files.filePath("wechsel.rtf");
        QFile out(path);
        if (out.open(QIODevice::WriteOnly) && out.write(rtfText) == rtfText.size()) {
            out.close();
            view->SetModify(false);
            doc->SetModifiedFlag(false);
            QElapsedTimer clock;
            clock.start();
            if (OpenFile(app, path)) {
                const double opened = Milliseconds(clock);
                QCoreApplication::processEvents();
                const double shown = Milliseconds(clock);
                TerSetCaretPos(h, 0, -1, true);
                const double first = Press(h, u'x');
                Release(h, u'x');
                const double total = Milliseconds(clock);
                std::vector<double> more;
                for (int i = 0; i < 10; ++i) {
                    more.push_back(Press(h, u'y'));
                    Release(h, u'y');
                }
                const Figures f = Summarize(more);
                std::printf(
                    "\nOne paragraph of %d tracked deletions and %d insertions in turn (%.0f KB RTF):\n",
                    alternations, alternations, static_cast<double>(rtfText.size()) / 1024);
                std::printf(
                    "  opened %.0f ms, shown %.0f ms, first key %.1f ms: %.0f ms in all; further keys "
                    "p50 %.1f, max %.1f ms.\n",
                    opened, shown - opened, first, total, f.p50, f.max);
            }
        }
    }

    if (headerRows > 0) {
        // Body keys in the page view beneath a header that holds a long table, and without it.
        if (!h->pageMode()) view->OnViewPageLayout();
        QByteArray body = "\\pard ";
        for (int i = 0; i < 12; ++i)
            body += "Sehr geehrte Damen und Herren, wir danken Ihnen f\\'fcr Ihr Schreiben.\\par ";
        QByteArray table;
        for (int r = 0; r < headerRows; ++r)
            table += "\\trowd\\cellx3000\\cellx6000\\intbl Zeile " + QByteArray::number(r) +
                     "\\cell Wert\\cell\\row ";
        const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}";
        const QByteArray with = head + "{\\header " + table + "\\pard\\par}" + body + "}";
        const QByteArray without = head + body + "}";
        std::vector<double> keys[2];
        for (int k = 0; k < 2; ++k) {
            const QString path = files.filePath(k == 0 ? "ohne-kopf.rtf" : "mit-kopf.rtf");
            QFile out(path);
            const QByteArray& bytes = k == 0 ? without : with;
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) break;
            out.close();
            view->SetModify(false);
            doc->SetModifiedFlag(false);
            if (!OpenFile(app, path)) break;
            WaitFor([&] { return SpellingIdle(view, frame); }, 60000);
            Settle(100);
            keys[k] = TypeAt(h, view, 0, typed);
        }
        std::printf("\nPage view, one page of text, body keys at its start:\n");
        std::printf("%-34s %5s %8s %8s %8s | %6s\n", "where", "keys", "p50", "p95", "max", "ratio");
        const double plainP95 = Summarize(keys[0]).p95;
        PrintRow("without a header", keys[0], 0);
        const std::string label = "a table of " + std::to_string(headerRows) + " rows in the header";
        PrintRow(label.c_str(), keys[1], plainP95);
        std::printf("(ratio = p95 / p95 of the page without a header)\n");
    }

    view->SetModify(false);
    doc->SetModifiedFlag(false);
    frame->close();
    QCoreApplication::processEvents();
    return 0;
}
