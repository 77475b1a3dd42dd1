// Per-keystroke latency of the typing assistance as the user feels it: from the key event until
// every event it caused is processed, so the word bars are recomputed and painted and the
// completion tip is shown. The real main frame runs offscreen with the German default dictionary
// (build/<kind>/app/Dict, or the folder given as first argument) and all three word bars open;
// the keys go to the editor's engine window as the window system delivers them (shortcut
// override, press, release), and the events are processed after each of them.
//
// Typed: the first words of new documents, a few paragraphs of German prose letter by letter
// (blanks and punctuation included, completions accepted by a blank whenever the tip offers
// one), and two paragraphs at the end of a 200-page document. The same keys go into a plain
// engine window with the editor's settings and no assistant, the peer of the ratios. Prints the
// median, 95th percentile and maximum of wall time per key class with the target beside it.
#include "app/benchkeys.h"
#include "app/benchprogram.h"
#include "app/mainframe.h"
#include "app/tavrinapp.h"
#include "app/tavrindocument.h"
#include "engine/terapi.h"
#include "engine/tereditor.h"
#include "panes/correlationview.h"
#include "platform/profile.h"
#include "view/tavrinview.h"
#include "view/tipwnd.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace benchkeys;

// Plain German prose; frequent words ("der", "die", "das", "und") come up in almost every sentence.
const char16_t* const kProse[] = {
    u"Am Morgen war die Stadt noch still. Die Stra\u00dfen lagen im Nebel, und der B\u00e4cker an der "
    u"Ecke \u00f6ffnete gerade die T\u00fcr. Ein paar Menschen warteten schon an der Haltestelle, die "
    u"meisten mit einem Becher Kaffee in der Hand. Der Bus kam wie immer etwas zu sp\u00e4t, und die "
    u"Fahrerin gr\u00fc\u00dfte jeden, der einstieg. Auf der Fahrt durch die Altstadt sah man die ersten "
    u"Lichter in den Fenstern, und \u00fcber dem Fluss hing noch der Dunst der Nacht.",
    u"Im B\u00fcro begann der Tag mit einer kurzen Besprechung. Die Kollegen sprachen \u00fcber das neue "
    u"Projekt, das in der n\u00e4chsten Woche beginnen sollte. Es ging um die Planung einer Ausstellung, "
    u"die im Herbst im Museum der Stadt gezeigt werden sollte. Der Leiter des Teams erkl\u00e4rte die "
    u"Aufgaben, und jeder schrieb sich auf, was bis zum Freitag zu tun war. Danach verteilten sich alle "
    u"an ihre Pl\u00e4tze, und es wurde ruhig im Raum.",
    u"Am Nachmittag regnete es. Die Kinder kamen aus der Schule und liefen mit ihren Taschen \u00fcber "
    u"den Platz vor der Kirche. Eine Frau mit einem Hund blieb unter dem Dach des Rathauses stehen und "
    u"wartete, bis der Regen nachlie\u00df. In den Gesch\u00e4ften war es voll, denn viele Leute wollten "
    u"noch schnell etwas f\u00fcr das Wochenende einkaufen. Der Verk\u00e4ufer im Buchladen empfahl "
    u"einen Roman, der in einem kleinen Dorf an der K\u00fcste spielt und von einer Familie "
    u"erz\u00e4hlt, die nach vielen Jahren wieder zusammenfindet.",
    u"Gegen Abend wurde das Wetter besser. Die Sonne schien noch einmal zwischen den Wolken hervor, und "
    u"auf den B\u00e4nken am Ufer sa\u00dfen die ersten Spazierg\u00e4nger. Ein alter Mann f\u00fctterte "
    u"die Enten, w\u00e4hrend zwei M\u00e4dchen mit dem Fahrrad vorbeifuhren. Aus einem offenen Fenster "
    u"h\u00f6rte man Musik, und irgendwo lachte jemand laut. Die Luft roch nach nassem Gras und nach dem "
    u"Holz der frisch gestrichenen Z\u00e4une.",
    u"Zu Hause kochte sie eine Suppe und dachte \u00fcber den Tag nach. Vieles war anders gekommen, als "
    u"sie es geplant hatte, aber das st\u00f6rte sie nicht. Sie rief ihre Schwester an, die seit dem "
    u"Sommer in einer anderen Stadt lebt und dort an der Universit\u00e4t arbeitet. Die beiden sprachen "
    u"lange \u00fcber die Familie, \u00fcber alte Freunde und \u00fcber die Reise, die sie im "
    u"n\u00e4chsten Jahr gemeinsam machen wollten. Als das Gespr\u00e4ch zu Ende war, war es "
    u"drau\u00dfen schon dunkel.",
    u"Sp\u00e4ter las sie noch ein paar Seiten in dem Buch, das ihr der Verk\u00e4ufer empfohlen hatte. "
    u"Die Geschichte begann mit einem Brief, der nach vielen Jahren endlich ankam und das Leben der "
    u"ganzen Familie ver\u00e4nderte. Sie las, bis ihr die Augen zufielen, und legte das Buch dann auf "
    u"den Tisch neben dem Bett. Morgen w\u00fcrde sie fr\u00fch aufstehen m\u00fcssen, denn am Vormittag "
    u"hatte sie einen Termin beim Arzt und danach wollte sie mit den Kollegen die ersten Entw\u00fcrfe "
    u"f\u00fcr die Ausstellung besprechen.",
    u"Die Planung einer Ausstellung ist eine Arbeit, die viel Geduld verlangt. Man muss die Werke "
    u"ausw\u00e4hlen, die R\u00e4ume vermessen und mit den Leihgebern sprechen, die ihre Bilder nicht "
    u"gern aus der Hand geben. Dazu kommen die Texte f\u00fcr die Tafeln und den Katalog, die "
    u"Beleuchtung und die Sicherheit. Wenn alles gut geht, sieht der Besucher am Ende nur die Bilder und "
    u"ahnt nicht, wie viel M\u00fche in jedem Raum steckt. Genau das ist aber das Ziel der ganzen "
    u"Arbeit.",
    u"Im Winter wird die Ausstellung dann in einer anderen Stadt gezeigt. Die Bilder werden "
    u"sorgf\u00e4ltig verpackt und mit einem Lastwagen \u00fcber die Autobahn gebracht. Der Fahrer kennt "
    u"die Strecke gut, denn er f\u00e4hrt seit vielen Jahren f\u00fcr das Museum und hat schon manches "
    u"wertvolle St\u00fcck sicher ans Ziel gebracht. Wenn er ankommt, warten die Kollegen vor Ort schon "
    u"auf ihn, und gemeinsam tragen sie die Kisten in das Haus.",
};

// The words after which the following-words bar has the most to sort through.
bool IsFrequentWord(const QString& w) {
    const QString l = w.toLower();
    return l == QLatin1String("der") || l == QLatin1String("die") || l == QLatin1String("das") ||
           l == QLatin1String("und");
}

enum KeyClass {
    FirstWord,
    LetterInWord,
    FirstLetterOfWord,
    LetterAfterFrequent,
    BlankAfterWord,
    OtherKey,
    LongLetter,
    LongBlank,
    LongOther,
    ClassCount
};

struct ClassInfo {
    const char* label;
    double target; // p95 in ms; 0 for none
};

const std::array<ClassInfo, ClassCount> kClasses = {{
    {"first word of a document", 8},
    {"letter inside a word", 8},
    {"first letter of a word", 8},
    {"letter after der/die/das/und", 8},
    {"blank after a word", 16},
    {"other (punctuation, blank after it)", 16},
    {"200 pages: letter", 8},
    {"200 pages: blank after a word", 16},
    {"200 pages: other", 16},
}};

// One key of the script and the class its time goes to.
struct ScriptKey {
    QChar ch;
    KeyClass cls;
};

// The prose as keys; a paragraph end is marked by a null character.
std::vector<ScriptKey> ScriptOf(const std::vector<QString>& paragraphs, bool longDocument) {
    std::vector<ScriptKey> keys;
    for (const QString& p : paragraphs) {
        QString previousWord;
        for (qsizetype i = 0; i < p.size(); ++i) {
            const QChar c = p.at(i);
            const QChar before = i > 0 ? p.at(i - 1) : QChar(u' ');
            KeyClass cls = OtherKey;
            if (c.isLetter()) {
                if (before.isLetter())
                    cls = LetterInWord;
                else if (before == u' ' && IsFrequentWord(previousWord))
                    cls = LetterAfterFrequent;
                else
                    cls = FirstLetterOfWord;
            } else if (c == u' ' && before.isLetter()) {
                cls = BlankAfterWord;
            }
            if (longDocument)
                cls = cls == BlankAfterWord ? LongBlank : (c.isLetter() ? LongLetter : LongOther);
            keys.push_back({c, cls});
            if (c.isLetter()) {
                if (!before.isLetter()) previousWord.clear();
                previousWord += c;
            }
        }
        keys.push_back({QChar(), OtherKey});
    }
    return keys;
}

std::vector<QString> Paragraphs() {
    std::vector<QString> out;
    for (const char16_t* p : kProse)
        out.push_back(QString::fromUtf16(p));
    return out;
}

// The first word of every sentence of the prose.
std::vector<QString> SentenceStarts() {
    std::vector<QString> out;
    for (const QString& p : Paragraphs()) {
        bool start = true;
        QString word;
        for (const QChar c : p) {
            if (start && c.isLetter()) {
                word += c;
            } else if (start && !word.isEmpty()) {
                out.push_back(word);
                word.clear();
                start = false;
            }
            if (c == u'.') start = true;
        }
    }
    return out;
}

// About 620,000 characters make 200 A4 pages in the editor's default font; the paragraphs are
// sentence pairs of the prose, so that the text around the caret is ordinary German.
QByteArray TwoHundredPages() {
    std::vector<QString> sentences;
    for (const QString& p : Paragraphs())
        for (const QString& s : p.split(QStringLiteral(". "), Qt::SkipEmptyParts))
            sentences.push_back(s.endsWith(u'.') ? s : s + u'.');
    QString text;
    text.reserve(650000);
    for (std::size_t i = 0; text.size() < 620000; i += 2)
        text += sentences[i % sentences.size()] + u' ' + sentences[(i + 1) % sentences.size()] + u'\n';
    return text.toUtf8();
}

// Counts the paint events of the windows the user watches while typing.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, e);
    }
    long paints = 0;
};

struct Samples {
    std::array<std::vector<double>, ClassCount> press;
    std::vector<double> release;
};

// Typing into one engine window, with or without the assistant above it.
class Typist {
public:
    Typist(TerEditor* h, CTavrinView* view) : m_h(h), m_view(view) {}

    // A paragraph end goes in through the engine, untimed: Return would accept a shown tip.
    void Type(const std::vector<ScriptKey>& keys, Samples& out) {
        for (const ScriptKey& k : keys) {
            if (k.ch.isNull()) {
                if (m_view) m_view->HideTip();
                TerInsertTextAt(m_h, "\r", -1, -1, true);
                QCoreApplication::processEvents();
                continue;
            }
            TypeKey(k.ch, k.cls, out);
        }
    }

    void TypeKey(QChar c, KeyClass cls, Samples& out) {
        const int length = m_h->document()->characterCount();
        const int recomputes = m_view ? m_view->GetContextRecomputeCount() : 0;
        out.press[cls].push_back(Press(m_h, c));
        if (m_view) {
            ++keys;
            if (m_h->document()->characterCount() != length + 1) ++accepted[cls];
            recomputed += m_view->GetContextRecomputeCount() - recomputes;
            if (m_view->IsTipVisible()) ++tipShown;
        }
        out.release.push_back(Release(m_h, c));
    }

    TerEditor* m_h;
    CTavrinView* m_view;
    long keys = 0, recomputed = 0, tipShown = 0;
    std::array<long, ClassCount> accepted{};
};

// A plain engine view: the same window style as the editor's, nothing above it.
class PlainEngineView : public CTerView {
public:
    using CTerView::CTerView;
    unsigned short GetEditorStyle() const override { return s_style; }
    static inline unsigned short s_style = 0x044D;
};

// The engine settings the editor view applies, without any of the assistant.
void ConfigureLikeEditor(TerEditor* h, CMainFrame* frame) {
    QString face = QStringLiteral("Arial");
    int tenths = 110;
    unsigned style = 0, color = 0;
    frame->GetEditorFont(&face, &tenths, &style, &color);
    TerSetDefaultFont(h, face, std::max(1, tenths / 10), style, color & 0xFFFFFF, true);
    TerSetFlags(h, true, 0x82);
    TerSetFlags2(h, true, 0x200);
    TerSetFlags3(h, true, 0x120);
    TerSetFlags4(h, true, 0x100);
    TerSetParam(h, 567, 0);
    TerSetHyphenation(h, 0, 0, 2, true, false);
    TerShowRuler(h, true);
    TerSetLanguage(h, 0x407);
    TerSetModified(h, false);
}

void MoveCaretToEnd(TerEditor* h) {
    TerSetCaretPos(h, std::max(h->document()->characterCount() - 1, 0), -1, true);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication qtApp(argc, argv);
    DropPlatformNotices();
    BenchProgram program;
    if (!program.start(argc, argv)) return 0;
    CMainFrame* frame = program.frame;
    CTavrinDocument* doc = program.doc;
    const QString& dictPath = program.dictPath;
    for (int id : {ID_PANE_PRECEDING_WORDS, ID_PANE_FOLLOWING_WORDS, ID_PANE_SIMILAR_WORDS})
        frame->GetPane(id)->show();
    Settle(200);
    CTavrinView* view = frame->m_pEditorView;
    TerEditor* h = view->GetEngineWindow();
    PaintCounter barPaints, tipPaints;
    for (CCorrelationView* bar :
         {frame->m_pPrecedingWordsView, frame->m_pFollowingWordsView, frame->m_pSimilarWordsView}) {
        if (!bar || frame->IsPaneClosed(ID_PANE_PRECEDING_WORDS) ||
            frame->IsPaneClosed(ID_PANE_FOLLOWING_WORDS) || frame->IsPaneClosed(ID_PANE_SIMILAR_WORDS)) {
            std::printf("the word bars could not be opened: nothing measured\n");
            return 0;
        }
        bar->viewport()->installEventFilter(&barPaints);
    }
    view->GetTipWnd()->installEventFilter(&tipPaints);

    // The peer: a plain engine view of the editor's size and settings in its own window.
    QWidget peerHost;
    PlainEngineView::s_style = view->GetEditorStyle();
    PlainEngineView* peer = CTerView::CreateView<PlainEngineView>(&peerHost);
    if (!peer) {
        std::printf("the plain engine window could not be created\n");
        return 0;
    }
    TerEditor* ph = peer->GetEngineWindow();
    peerHost.resize(view->size());
    peer->resize(view->size());
    ConfigureLikeEditor(ph, frame);
    peerHost.show();

    Samples assistant, engine;
    Typist typist(h, view), plain(ph, nullptr);

    // First words of new documents. The very first key after the dictionary was loaded builds
    // what the prediction keeps per dictionary; it is shown apart.
    const std::vector<QString> starts = SentenceStarts();
    FocusEngine(frame, h);
    double firstKey = -1;
    for (const QString& w : starts) {
        view->NewDocument();
        Settle(5);
        for (const QChar c : w) {
            typist.TypeKey(c, FirstWord, assistant);
            if (firstKey < 0) {
                firstKey = assistant.press[FirstWord].back();
                assistant.press[FirstWord].pop_back();
            }
        }
    }
    FocusEngine(&peerHost, ph);
    for (const QString& w : starts) {
        peer->NewDocument();
        Settle(5);
        for (const QChar c : w)
            plain.TypeKey(c, FirstWord, engine);
    }

    // The prose into a new document.
    const std::vector<ScriptKey> prose = ScriptOf(Paragraphs(), false);
    FocusEngine(frame, h);
    view->NewDocument();
    Settle(20);
    typist.Type(prose, assistant);
    FocusEngine(&peerHost, ph);
    peer->NewDocument();
    Settle(20);
    plain.Type(prose, engine);

    // Two paragraphs at the end of 200 pages.
    const QByteArray pages = TwoHundredPages();
    const std::vector<QString> paragraphs = Paragraphs();
    std::vector<ScriptKey> tail = ScriptOf({paragraphs[2], paragraphs[6]}, true);
    tail.insert(tail.begin(), ScriptKey{QChar(), OtherKey});
    FocusEngine(frame, h);
    TerSetDocumentBuffer(h, pages, "", 1);
    view->UpdateContext(false);
    MoveCaretToEnd(h);
    int pageCount = 0, currentPage = 0;
    TerGetPageNumbers(h, &pageCount, &currentPage);
    Settle(100);
    typist.Type(tail, assistant);
    FocusEngine(&peerHost, ph);
    TerSetDocumentBuffer(ph, pages, "", 1);
    MoveCaretToEnd(ph);
    Settle(100);
    plain.Type(tail, engine);

    std::printf("Typing assistance per keystroke: key press until every event it caused is processed\n");
    std::printf("(word bars recomputed and painted, tip shown); wall time in ms.\n");
    std::printf("Dictionary: %s (%zu words); main frame offscreen, all three word bars open.\n",
                qPrintable(dictPath), doc->m_pWords->m_words.size());
    std::printf("Peer: the same keys into a plain engine window with the editor's settings, no assistant;\n");
    std::printf(
        "ratio = assistant p95 / peer p95. 200 pages: %lld characters, %d pages, caret at the end.\n\n",
        static_cast<long long>(h->document()->characterCount()), pageCount);
    std::printf("%-38s %5s %8s %8s %8s | %8s %7s | %10s\n", "class", "keys", "p50", "p95", "max", "peer p95",
                "ratio", "target p95");
    long acceptedTotal = 0;
    for (int c = 0; c < ClassCount; ++c) {
        const Figures a = Summarize(assistant.press[c]);
        const Figures e = Summarize(engine.press[c]);
        acceptedTotal += typist.accepted[c];
        std::printf("%-38s %5zu %8.2f %8.2f %8.2f | %8.3f %7.1f | %7s%3.0f\n", kClasses[c].label,
                    assistant.press[c].size(), a.p50, a.p95, a.max, e.p95, e.p95 > 0 ? a.p95 / e.p95 : 0.0,
                    "<", kClasses[c].target);
    }
    const Figures ar = Summarize(assistant.release);
    const Figures er = Summarize(engine.release);
    std::printf("%-38s %5zu %8.2f %8.2f %8.2f | %8.3f %7.1f |\n", "key release (every key above)",
                assistant.release.size(), ar.p50, ar.p95, ar.max, er.p95, er.p95 > 0 ? ar.p95 / er.p95 : 0.0);
    std::printf("\nfirst key after the dictionary was loaded: %.2f ms\n", firstKey);
    std::printf("completions accepted by the key typed: %ld (blank after a word: %ld, 200 pages: %ld)\n",
                acceptedTotal, typist.accepted[BlankAfterWord], typist.accepted[LongBlank]);
    std::printf("per key: %.2f word-bar recomputations, tip shown after %.0f %% of the keys,\n",
                static_cast<double>(typist.recomputed) / static_cast<double>(typist.keys),
                100.0 * static_cast<double>(typist.tipShown) / static_cast<double>(typist.keys));
    std::printf("  %.2f paints of the three word bars and %.2f of the tip\n",
                static_cast<double>(barPaints.paints) / static_cast<double>(typist.keys),
                static_cast<double>(tipPaints.paints) / static_cast<double>(typist.keys));

    peerHost.hide();
    view->SetModify(false);
    doc->SetModifiedFlag(false);
    frame->close();
    QCoreApplication::processEvents();
    return 0;
}
