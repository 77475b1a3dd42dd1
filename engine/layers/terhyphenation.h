// Automatic hyphenation of the engine window's display. The document's text never changes: after
// Qt has laid out a paragraph, its lines are laid out again inside the same line boxes, breaking
// words at the points the program's hyphenation callbacks allow, and a hyphen is painted after
// every line that ends inside a word. Caret, selection, hit tests and cursor movement all follow
// the paragraph's lines, so they agree with what is shown.
//
// Each line keeps the position, width and height of Qt's line box; a paragraph whose text now
// needs fewer lines ends earlier, and Qt moves the paragraphs below it (it does so whenever it
// lays out a paragraph after it, keeping the lines of the others). In the page view, in table
// cells, in the last paragraph and in the paragraph laid out to move the others, a paragraph keeps
// its number of lines: hyphens that would cost it a line are given back, from the last one on.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

class QPainter;
class QRectF;
class QTextBlock;
class QTextLayout;
class TerEditor;

class TerHyphenation : public QObject {
    Q_OBJECT
public:
    // The hyphenation state of a window, made on first use and owned by the window.
    static TerHyphenation* of(TerEditor* editor);
    // The state if it was ever made, else null (painting asks without making one).
    static TerHyphenation* find(const TerEditor* editor);

    void setLanguage(int language);
    int language() const { return m_language; }

    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }

    // Lays out again every paragraph whose lines Qt has laid out since the last pass; returns how
    // many paragraphs were hyphenated anew. Looks at every paragraph of the document.
    int refresh();
    // Positions [from, to] whose paragraphs Qt is about to lay out again. A layout change with
    // such a range told is followed by a pass over those paragraphs and the visible ones only;
    // any other one (a new width, Qt's own lazy layout, the page view) by passes over the whole
    // document in slices between events.
    void noteRelayout(int from, int to);
    // True while the passes over the whole document have not reached its end.
    bool sweeping() const { return m_sweepBlock >= 0 || m_timer.isActive() || m_sweepTimer.isActive(); }
    // The positions (relative to the paragraph) after which a line of the paragraph ends with a
    // painted hyphen; empty while the paragraph shows Qt's own lines.
    std::vector<int> hyphenatedLineEnds(const QTextBlock& block) const;
    // Paints the hyphens of the paragraphs inside rect (scene coordinates).
    void paint(QPainter* painter, const QRectF& sceneRect) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TerHyphenation(TerEditor* editor);

    struct LineSig {
        int start, length;
        double x, width, natural;
        bool operator==(const LineSig&) const = default;
    };
    // A line box as Qt laid it out.
    struct Box {
        double x, y, width, height;
        bool leading;
    };
    struct Stamp {
        quint64 generation = 0;
        int revision = -1;
        int length = -1;
        bool givenUp = false; // Qt's lines could not be laid out again here: left to Qt
        std::vector<Box> boxes;
        std::vector<LineSig> lines;
        std::vector<int> hyphenLines; // indexes of lines that end with a painted hyphen
    };
    static std::vector<LineSig> signature(const QTextLayout* layout);
    // The layout's lines are the ones of the signature (compared in place: this runs for every
    // paragraph on every pass and every paint).
    static bool sameLines(const std::vector<LineSig>& lines, const QTextLayout* layout);
    bool upToDate(const QTextBlock& block) const;
    // The stamp describes the lines the paragraph shows now.
    bool shows(const QTextBlock& block, QHash<const QTextLayout*, Stamp>::const_iterator it) const;
    // Lays the paragraph out again with hyphens; true when it now has another number of lines.
    bool hyphenateBlock(const QTextBlock& block, bool keepLineCount);
    // Break points (line ends, relative to the paragraph) the callbacks allow inside its words.
    std::vector<int> breakPoints(const QTextBlock& block);
    const std::vector<int>& wordBreaks(const QString& word);
    void scheduleRefresh();
    void relayoutAll();
    void onLayoutUpdate();
    void onContentsChange(int from, int removed, int added);
    // One pass over the told range and the visible paragraphs, after a layout change.
    int refreshChanged();
    // Continues the passes over the whole document for about budgetMs.
    void sweepSlice(qint64 budgetMs);
    void requestSweep();
    // The passes go on from the first paragraph they met before Qt had laid it out.
    void takeUpUnlaid();
    // Hyphenates the listed paragraphs where Qt laid them out anew (both rounds of refresh).
    // With deferMove, a paragraph that changed its height does not move the ones below it at
    // once: the passes over the whole document move them once, when they end or when the
    // change lies in or above the shown part.
    int refreshBlocks(const std::vector<QTextBlock>& blocks, bool deferMove = false);
    void applyDeferredMove();
    // The top and bottom of the shown part in layout coordinates.
    double shownTop() const;
    double shownBottom() const;

    TerEditor* m_editor;
    int m_language = 0;
    bool m_enabled = false;
    // Counts language and switch changes: stamps of an older generation are laid out anew.
    quint64 m_generation = 1;
    QTimer m_timer;
    // The told range [first, last] (positions) since the last pass; first -1 for none.
    int m_notedFirst = -1;
    int m_notedLast = -1;
    // A range was told since the last layout update.
    bool m_notedForUpdate = false;
    // Next paragraph (number) of the passes over the whole document; -1 when none is going on.
    int m_sweepBlock = -1;
    // First position of the paragraph after the first one whose height the passes changed; -1.
    int m_deferredMove = -1;
    // The first paragraph a pass met before Qt had laid it out (-1 none): Qt lays text out lazily,
    // and its next update takes the passes back there.
    int m_firstUnlaid = -1;
    QTimer m_sweepTimer;
    QHash<const QTextLayout*, Stamp> m_stamps;
    // Allowed breaks (after character i of the word) per word, for the current language.
    QHash<QString, std::vector<int>> m_words;
};
