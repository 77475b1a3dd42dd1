// The engine window's display layer over the document: the automatic spelling check with its
// wavy underlines, hidden text shrunk to nothing and fields widened to what they show. The document's own
// formats, its positions, undo history and modified flag never change, and nothing is notified. Hidden text
// changes the lines, so it lives in the paragraphs' layout formats; the underlines change no line and are
// painted over the text, so that marking a word never makes Qt lay a paragraph out again (in a
// long text every such layout change costs a walk over what follows).
//
// The spelling check splits a paragraph into words with the program's StParseLine and asks its
// SpellWord about each word. Only paragraphs that changed are checked again: small edits at once,
// inside the change, larger ones (loading, a recheck of everything) in slices on an idle timer,
// each slice ending at its deadline, the shown paragraphs first.
#pragma once

#include <QObject>
#include <QPoint>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

class QGraphicsTextItem;
class QPainter;
class QRectF;
class TerEditor;
class TerModel;

class TerSpell : public QObject {
    Q_OBJECT
public:
    // A misspelled word of a paragraph: its positions [start, end) relative to the paragraph and
    // the word as the parser gave it (optional hyphens left out).
    struct Word {
        int start = 0;
        int end = 0;
        std::string word;
    };

    // The check of the text the window edits now: the body, or a part edited in place.
    explicit TerSpell(TerEditor* editor);
    ~TerSpell() override;

    void setAutoSpell(bool on);
    bool autoSpell() const { return m_autoSpell; }
    void setShowHidden(bool on);
    bool showHidden() const { return m_showHidden; }

    // Every paragraph is checked again (in slices, on the idle timer).
    void recheckAll();
    // The paragraphs with fields take the room of what their fields show now (their names or
    // their values).
    void refreshFields();
    // Checks every paragraph still waiting, now.
    void flush();
    // True while paragraphs wait for their check.
    bool pending() const { return !m_dirty.empty(); }

    // The misspelled words of a paragraph, checked first when it waits for its check.
    const std::vector<Word>& misspelledIn(const QTextBlock& block);
    // The underlines the window paints over a paragraph, as (start, length) relative to it: its
    // misspelled words, but the one being typed at the caret.
    std::vector<std::pair<int, int>> marksIn(const QTextBlock& block) const;
    // Paints the underlines of the paragraphs inside rect (text item coordinates).
    void paint(QPainter* painter, const QRectF& rect) const;
    // Paints the look of the tracked changes of the paragraphs inside rect (text item
    // coordinates) that hold too many of them for the layout (see applyFormats): their text is
    // struck out or underlined in the author's colour.
    void paintTrackedLooks(QPainter* painter, const QRectF& rect) const;
    // The item that shows the checked text, in whose coordinates paint() draws.
    const QGraphicsTextItem* item() const { return m_item; }
    // Start position of the misspelled word at a position (the position may be its end); -1.
    int errorPosAt(int pos);
    // The misspelled word under a client point: copied and remembered for replaceRemembered.
    bool wordAt(QPoint client, std::string* word);
    // Replaces the remembered word; refused once the document changed since it was found.
    bool replaceRemembered(const std::string& text);

private slots:
    // The caret left the word being typed: its mark, if it has one, is shown now.
    void onCaretMoved();

private:
    void onContentsChange(int from, int removed, int added);
    // The misspelled word of the paragraph around the position, or null.
    const Word* wordAround(const QTextBlock& block, int pos) const;
    void markDirty(int from, int to);
    void shiftDirty(int from, int removed, int added);
    void removeDirty(int from, int to);
    bool isDirty(const QTextBlock& block) const;
    void checkBlock(const QTextBlock& block);
    // Hidden text's and tracked changes' layout formats of the paragraph.
    void applyFormats(const QTextBlock& block);
    // Whether the tracked changes of the paragraph are painted over its text.
    void setLooksPainted(const QTextBlock& block, bool on);
    // The paragraph's underlines changed: it is painted again when it is shown.
    void repaintBlock(const QTextBlock& block);
    void reapplyAll(bool clearWords);
    // Lays out again the paragraphs whose hidden text's formats changed since the last call.
    void commitLayout();
    // Checks waiting paragraphs for about budgetMs (all of them when negative).
    void idlePass(qint64 budgetMs);
    // True when the paragraph holds hidden text; then shown receives the paragraph positions of
    // the characters that are not hidden.
    bool shownPositions(const QTextBlock& block, std::vector<int>* shown) const;

    TerEditor* m_editor;
    TerModel* m_model;
    QGraphicsTextItem* m_item;
    bool m_autoSpell = false;
    bool m_showHidden = false;
    // Raised by a recheck of everything: a paragraph checked under an older one is checked again.
    quint64 m_generation = 1;
    // Position ranges [first, last] whose paragraphs wait for their check, sorted and disjoint.
    std::vector<std::pair<int, int>> m_dirty;
    QTimer m_idle;
    // Position spans [first, end) of paragraphs with new display formats, not yet laid out.
    std::vector<std::pair<int, int>> m_relayout;
    // The starts of the paragraphs whose tracked changes are painted over their text, followed
    // through edits.
    std::vector<QTextCursor> m_paintedLooks;
    // Where the caret stood after the last edit typed at it; -1 once it moved elsewhere. The
    // misspelled word around it gets no mark until the caret leaves it: a word being typed is
    // not finished.
    int m_typingAt = -1;
    // The edit being checked when it lies inside one paragraph: where that paragraph starts, and
    // the edit's start (relative to it), removed and added lengths.
    struct EditHint {
        int block = -1;
        int from = 0;
        int removed = 0;
        int added = 0;
    } m_edit;
    QTextCharFormat m_hiddenFormat;
    QTextCharFormat m_shownHiddenFormat;
    struct Remembered {
        int start = -1;
        int end = -1;
        quint64 revision = 0;
    } m_remembered;
};
