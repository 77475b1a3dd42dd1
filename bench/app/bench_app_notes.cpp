// Footnotes in the page view: how long a document with 50, 500 and 5,000 footnotes takes from
// opening until the program is idle again, the longest event meanwhile, and the time per key at
// its start, beside the same text without notes.
//
// The text is the generated prose of the long-document benchmark, a footnote with an automatic
// number at the end of every fourth paragraph, written as RTF by the engine. The documents are
// opened in the page layout through the document template of the real main frame (German default
// dictionary from build/<kind>/app/Dict, or the folder given as first argument); without that
// dictionary they are opened in an engine window of their own, in its page view. Idle means: the
// text is laid out whole and the notes have nothing left to settle, for 50 ms in a row. Every
// event is timed while waiting; keys are sent as the window system delivers them, each followed
// by one pass over the events it caused.
//
// Beside wall time every figure is given in processor time of the program's own thread: on a
// machine busy with other work an event's wall time grows with what the others take.
//
// Options: "--notes N[,N...]" replaces the list of note counts; "--timeout S" gives up waiting
// for idle after S seconds (300 unless given).
#include "app/benchkeys.h"
#include "app/benchprogram.h"
#include "app/mainframe.h"
#include "app/tavrinapp.h"
#include "engine/terapi.h"
#include "engine/terdocumentlayout.h"
#include "engine/tereditor.h"
#include "engine/ternotes.h"
#include "platform/doctemplate.h"
#include "view/tavrinview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace benchkeys;

// Processor time of the calling thread (or of the whole program), in ms.
double CpuMs(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

const char16_t* const kProse[] = {
    u"Am Morgen war die Stadt noch still. Die Stra\u00dfen lagen im Nebel, und der B\u00e4cker an der "
    u"Ecke \u00f6ffnete gerade die T\u00fcr. Ein paar Menschen warteten schon an der Haltestelle.",
    u"Im B\u00fcro begann der Tag mit einer kurzen Besprechung. Die Kollegen sprachen \u00fcber das neue "
    u"Projekt, das in der n\u00e4chsten Woche beginnen sollte, und \u00fcber die Ausstellung im Herbst.",
    u"Am Nachmittag regnete es. Die Kinder kamen aus der Schule und liefen mit ihren Taschen \u00fcber "
    u"den Platz vor der Kirche, w\u00e4hrend eine Frau mit einem Hund unter dem Dach wartete.",
    u"Gegen Abend wurde das Wetter besser. Die Sonne schien noch einmal zwischen den Wolken hervor, und "
    u"auf den B\u00e4nken am Ufer sa\u00dfen die ersten Spazierg\u00e4nger mit ihren Zeitungen.",
};

QString GeneratedText(int paragraphs) {
    QString text;
    for (int i = 0; i < paragraphs; ++i) {
        text += QString::fromUtf16(kProse[i % std::size(kProse)]) + u' ' +
                QString::fromUtf16(kProse[(i + 1) % std::size(kProse)]);
        text += u'\n';
    }
    return text;
}

// The text as RTF; with notes, one at the end of every fourth paragraph.
QByteArray GeneratedRtf(int paragraphs, bool notes) {
    TerEditor writer;
    if (!TerSetDocumentBuffer(&writer, GeneratedText(paragraphs).toUtf8(), "", 1)) return {};
    TerSetSaveFormat(&writer, TER_FORMAT_RTF);
    std::optional<QByteArray> bytes = TerGetDocumentBuffer(&writer);
    if (!bytes) return {};
    if (!notes) return *bytes;
    const QByteArray note = "{\\super\\chftn}{\\footnote \\pard{\\super\\chftn} Eine Anmerkung zu "
                            "diesem Absatz, die eine Zeile lang ist.\\par}";
    QByteArray out;
    int paragraph = 0;
    qsizetype from = 0;
    for (qsizetype at = bytes->indexOf("\\par", from); at >= 0; at = bytes->indexOf("\\par", from)) {
        const char next = at + 4 < bytes->size() ? bytes->at(at + 4) : ' ';
        out += bytes->mid(from, at - from);
        if (!std::isalpha(static_cast<unsigned char>(next)) && ++paragraph % 4 == 0) out += note;
        out += "\\par";
        from = at + 4;
    }
    out += bytes->mid(from);
    return out;
}

// Every event timed while recording: the longest one tells how long the window was held.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (!recording || depth > 0) return QApplication::notify(receiver, event);
        ++depth;
        QElapsedTimer t;
        t.start();
        const double cpu = CpuMs();
        const bool result = QApplication::notify(receiver, event);
        --depth;
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        longestCpu = std::max(longestCpu, CpuMs() - cpu);
        if (ms > longest) {
            longest = ms;
            longestWhat = QString::fromLatin1(receiver->metaObject()->className());
            if (!receiver->objectName().isEmpty()) longestWhat += u'"' + receiver->objectName() + u'"';
            if (receiver->parent())
                longestWhat += QStringLiteral(" in ") + receiver->parent()->metaObject()->className();
            longestWhat += QStringLiteral(", event %1").arg(event->type());
        }
        return result;
    }
    bool recording = false;
    int depth = 0;
    double longest = 0, longestCpu = 0;
    QString longestWhat;
};

// The notes have nothing left to settle: their settling runs on a zero timer of theirs.
bool NotesIdle(TerEditor* h) {
    const TerNotes* notes = TerNotes::of(h->bodyDocument());
    if (!notes) return true;
    const auto timers = notes->findChildren<QTimer*>();
    return std::none_of(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); });
}

bool LaidOut(TerEditor* h) {
    const auto* layout = dynamic_cast<const TerDocumentLayout*>(h->document()->documentLayout());
    return !layout || layout->complete();
}

struct Result {
    bool opened = false;
    bool timedOut = false;
    double openMs = 0, idleMs = 0, longestMs = 0;
    double idleCpuMs = 0, longestCpuMs = 0;
    QString longestWhat;
    int pages = 0, notes = 0;
    Figures keys, keysCpu;
};

class Host {
public:
    virtual ~Host() = default;
    virtual bool open(const QString& path) = 0;
    virtual TerEditor* editor() = 0;
    virtual void discard() = 0;
};

class ProgramHost : public Host {
public:
    explicit ProgramHost(BenchProgram* p) : m_program(p) {}
    bool open(const QString& path) override {
        return m_program->app->m_pDocTemplate && m_program->app->m_pDocTemplate->OpenDocumentFile(path);
    }
    TerEditor* editor() override { return m_program->frame->m_pEditorView->GetEngineWindow(); }
    void discard() override {
        m_program->frame->m_pEditorView->SetModify(false);
        m_program->doc->SetModifiedFlag(false);
    }

private:
    BenchProgram* m_program;
};

class EditorHost : public Host {
public:
    EditorHost() {
        m_editor.resize(1100, 850);
        m_editor.setPageMode(true);
        m_editor.show();
    }
    bool open(const QString& path) override {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) && TerSetDocumentBuffer(&m_editor, f.readAll(), "", 1);
    }
    TerEditor* editor() override { return &m_editor; }
    void discard() override {}

private:
    TerEditor m_editor{0x004F};
};

Result Measure(TimedApplication& app, Host& host, const QString& path, int timeoutMs) {
    Result r;
    QElapsedTimer clock;
    clock.start();
    app.longest = app.longestCpu = 0;
    app.longestWhat.clear();
    app.recording = true;
    const double cpuStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    double cpuIdle = cpuStart;
    r.opened = host.open(path);
    r.openMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    TerEditor* h = host.editor();
    // Idle for 50 ms in a row.
    qint64 idleSince = -1;
    while (r.opened) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = clock.elapsed();
        if (LaidOut(h) && NotesIdle(h)) {
            if (idleSince < 0) {
                idleSince = now;
                cpuIdle = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
            }
            if (now - idleSince >= 50) break;
        } else {
            idleSince = -1;
        }
        if (now > timeoutMs) {
            r.timedOut = true;
            break;
        }
    }
    r.idleMs = idleSince >= 0 ? static_cast<double>(idleSince) : static_cast<double>(clock.elapsed());
    r.idleCpuMs = (idleSince >= 0 ? cpuIdle : CpuMs(CLOCK_PROCESS_CPUTIME_ID)) - cpuStart;
    app.recording = false;
    r.longestMs = app.longest;
    r.longestCpuMs = app.longestCpu;
    r.longestWhat = app.longestWhat;
    if (!r.opened || r.timedOut) return r;
    int current = 0;
    TerGetPageNumbers(h, &r.pages, &current);
    r.notes = TerGetNoteCount(h, false);
    // Keys at the start of the text.
    TerSetCaretPos(h, 0, -1, true);
    QCoreApplication::processEvents();
    std::vector<double> ms, cpu;
    const QString typed = QStringLiteral("Der Brief kam am Montag und alle lasen ihn sofort danach.");
    app.longest = app.longestCpu = 0;
    app.recording = true;
    for (const QChar c : typed) {
        const double before = CpuMs();
        ms.push_back(Press(h, c));
        cpu.push_back(CpuMs() - before);
        Release(h, c);
    }
    QCoreApplication::processEvents();
    app.recording = false;
    r.keys = Summarize(ms);
    r.keysCpu = Summarize(cpu);
    r.longestCpuMs = std::max(r.longestCpuMs, app.longestCpu);
    if (app.longest > r.longestMs) {
        r.longestMs = app.longest;
        r.longestWhat = app.longestWhat + QStringLiteral(" (typing)");
    }
    host.discard();
    return r;
}

void PrintResult(const char* label, int notes, double bytes, const Result& r) {
    if (!r.opened) {
        std::printf("%6d %-9s could not be opened\n", notes, label);
        return;
    }
    if (r.timedOut) {
        std::printf(
            "%6d %-9s %5.1f MB  not idle after %.0f ms (timed out); longest event %.0f ms, cpu %.0f ms\n",
            notes, label, bytes / 1e6, r.idleMs, r.longestMs, r.longestCpuMs);
        return;
    }
    std::printf("%6d %-9s %5.1f MB %5d %5d %7.0f %7.0f %6.0f %7.1f %6.1f %6.2f %6.2f %6.2f %6.2f  %s\n",
                notes, label, bytes / 1e6, r.pages, r.notes, r.openMs, r.idleMs, r.idleCpuMs, r.longestMs,
                r.longestCpuMs, r.keys.p50, r.keys.p95, r.keysCpu.p95, r.keys.max, qPrintable(r.longestWhat));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TimedApplication qtApp(argc, argv);
    DropPlatformNotices();
    std::vector<int> counts{50, 500, 5000};
    int timeoutMs = 300000;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--notes") == 0 && i + 1 < argc) {
            counts.clear();
            for (const QString& n : QString::fromLatin1(argv[++i]).split(u',', Qt::SkipEmptyParts))
                counts.push_back(std::max(1, n.toInt()));
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeoutMs = std::max(1, std::atoi(argv[++i])) * 1000;
        } else {
            rest.push_back(argv[i]);
        }
    }
    // The real program when its dictionary is there, an engine window of its own otherwise.
    std::unique_ptr<BenchProgram> program;
    std::unique_ptr<Host> host;
    if (!FindDictFolder(static_cast<int>(rest.size()), rest.data()).isEmpty()) {
        program = std::make_unique<BenchProgram>();
        if (program->start(static_cast<int>(rest.size()), rest.data())) {
            program->frame->resize(1280, 900);
            Settle(200);
            program->frame->m_pEditorView->OnViewPageLayout();
            FocusEngine(program->frame, program->frame->m_pEditorView->GetEngineWindow());
            host = std::make_unique<ProgramHost>(program.get());
        }
    }
    const bool wholeProgram = host != nullptr;
    if (!host) host = std::make_unique<EditorHost>();
    std::printf("Footnotes in the page view: %s. Times in ms; idle = laid out whole, notes settled.\n",
                wholeProgram ? "main frame with the German default dictionary, page layout"
                             : "engine window 1100x850 in its page view (no dictionary found)");
    std::printf("%6s %-9s %8s %5s %5s %7s %7s %6s %7s %6s %6s %6s %6s %6s  %s\n", "notes", "text", "size",
                "pages", "found", "open", "to idle", "cpu", "longest", "cpu", "key50", "key95", "cpu95",
                "keymax", "longest event (wall)");
    QTemporaryDir files;
    for (int notes : counts) {
        double idle[2] = {0, 0}, idleCpu[2] = {0, 0};
        for (bool withNotes : {false, true}) {
            const QString path = files.filePath(QStringLiteral("noten-%1-%2.rtf").arg(notes).arg(withNotes));
            {
                QFile f(path);
                if (!f.open(QIODevice::WriteOnly) || f.write(GeneratedRtf(notes * 4, withNotes)) < 0)
                    return 0;
            }
            const Result r = Measure(qtApp, *host, path, timeoutMs);
            PrintResult(withNotes ? "notes" : "no notes", notes, static_cast<double>(QFileInfo(path).size()),
                        r);
            idle[withNotes] = r.timedOut ? -1 : r.idleMs;
            idleCpu[withNotes] = r.idleCpuMs;
            std::fflush(stdout);
        }
        if (idle[0] > 0 && idle[1] >= 0)
            std::printf(
                "%6d open to idle with notes / without: %.2f wall, %.2f processor time (target < 2)\n", notes,
                idle[1] / std::max(1.0, idle[0]), idleCpu[1] / std::max(1.0, idleCpu[0]));
        else
            std::printf("%6d open to idle with notes / without: not measured (timed out)\n", notes);
    }
    std::printf("(target: longest event < 100 ms, key p95 < 16 ms)\n");
    if (program) program->frame->close();
    QCoreApplication::processEvents();
    return 0;
}
