// Footnotes and endnotes of the engine window's document: inserting them at the caret, their
// automatic numbers, their display switches and the room the footnotes take at the foot of the
// page that holds their reference mark.
//
// A note's text is a document of its own (DocumentParts); the body holds only its reference mark,
// characters with TerProperty::NoteReference. A mark whose text is a number is an automatic mark:
// footnotes and endnotes are counted apart, in the order of their marks in the body, and every
// automatic mark shows its note's number (the note's own number at the start of its text too).
// A note whose mark is no longer in the body is deleted: it is neither shown nor saved, and undo,
// which brings the mark back, brings the note back with it.
//
// Qt's layout knows one bottom margin for every page. The footnotes' room is made by a page break
// before the first paragraph that would run into it (a "room break", marked with
// TerProperty::NoteRoomBreak so that it is never saved and never shown as the writer's own break).
// A room break moves every page after it, and Qt would lay all of them out again for each one.
// So the pages are followed down as they will be: the paragraphs' lines stay as Qt made them,
// and where a break is set or taken away the pages after it are counted anew from those lines,
// by Qt's own rules, until they start where they started before. All breaks of one pass then go
// to Qt in one change that moves the paragraphs without laying them out again. While Qt still lays
// out a long text piece by piece, only its first pages are looked at; the rest once it is done.
// A room break is layout, not text: it joins the undo step of the edit that made it necessary, so
// that undo and redo always find numbers and breaks that fit the text they restore.
#pragma once

#include <QObject>
#include <QTextCursor>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QTextDocument;
class QTimer;
class TerEditor;

class TerNotes : public QObject {
    Q_OBJECT
public:
    // A reference mark in the body.
    struct Mark {
        int id = 0;
        int position = 0;
        int length = 0;
        bool endnote = false;
        int number = 0;   // its note's number; 0 for a mark of the writer's own (not a number)
        int tracked = -1; // its cursor among the tracked marks
    };

    // The notes of an editor's document, made with the editor and owned by its document.
    static TerNotes* attach(TerEditor* editor);
    // The notes of a body document; null for a document of no editor.
    static TerNotes* of(const QTextDocument* body);

    // The body's reference marks of notes that exist, in text order (first mark of a note only),
    // where the text holds them now: each is followed through every edit.
    const std::vector<Mark>& marks();
    // The number of a note as its mark shows it; 0 when its mark is not in the body or is one of
    // the writer's own.
    int numberOf(int id);
    // The note whose reference mark covers or starts at the position; 0 for none.
    int noteAt(int position);

    bool showFootnotes() const { return m_showFootnotes; }
    bool showEndnotes() const { return m_showEndnotes; }

    // The engine commands on notes (insert, show): whether cmd is one, and its states.
    static bool handles(int cmd);
    bool available(int cmd);
    bool checked(int cmd) const;
    // Carries an available command out inside the window's command step.
    bool run(int cmd);

    // Inserts a note at the caret (after the selection) with an automatic mark and an empty text
    // that starts with its number; returns its id, 0 when the caret's place refuses text.
    int insertNote(bool endnote);
    // Replaces what the note's text holds after its own number (everything when it has none).
    bool setNoteText(int id, const QString& text);
    QString noteText(int id);

    // Brings numbers and the footnotes' room up to date with the text and its whole layout (Qt
    // lays out what it has not yet).
    void settle();

    // The height of a note's text as shown (number filled in) at the given width, in layout pixels.
    double noteHeight(int id, double width);

private:
    TerNotes(TerEditor* editor, QTextDocument* body);
    void onContentsChange(int from, int removed, int added);
    void rescan();
    bool renumber();
    // What the numbers shown depend on beside the numbering: the notes' own texts.
    quint64 noteRevisions() const;
    // Runs after every edit and, for changes of layout alone, once control returns to the event
    // loop: a text that Qt is still laying out gets its first pages settled, the rest once it is
    // laid out whole.
    void settleStep(bool whole);
    bool reflow(bool whole);
    // The same, a break at a time with Qt laying the text out after each: for what the counted
    // pages did not foresee.
    bool reflowByQt();
    bool layoutComplete() const;
    // Runs edits of numbers and room breaks as part of the last undo step, silently.
    template <typename F> bool layoutEdit(F&& edit);
    void setRoomBreak(int blockPosition, bool on);
    void scheduleSettle();
    // What every page's layout depends on beside the text: page size, margins, font.
    QString geometry() const;

    TerEditor* m_editor;
    QTextDocument* m_body;
    QTimer* m_settleTimer;
    bool m_dirty = true;
    // The shown numbers may differ from the numbering: it changed, or an edit touched a mark or a
    // note's text, since they were last brought in line. Looking at every mark and note on each
    // key costs more than the key in a text with thousands of notes.
    bool m_renumberDue = true;
    quint64 m_renumberedRevisions = 0;
    bool m_settling = false;
    bool m_showFootnotes = true;
    bool m_showEndnotes = true;
    std::vector<Mark> m_marks;
    std::map<int, int> m_numbers; // id -> number
    // Each mark and each room break followed through edits: a deletion that takes a mark away
    // shows as an emptied cursor, without looking at the text.
    struct Tracked {
        QTextCursor cursor;
        int length = 0;
    };
    std::vector<Tracked> m_trackedMarks;
    // The marks' positions were taken from their cursors after the last edit.
    bool m_positionsFresh = false;
    int m_positionsRevision = -1;
    std::vector<QTextCursor> m_breaks;
    // The first position an edit changed since the room was last settled (INT_MAX: none), and
    // where each page's text started then (its first paragraph's fragment and its offset).
    int m_changedFrom = 0;
    // The counted pages once differed from Qt's: breaks go one at a time until the next full pass.
    bool m_countFailed = false;
    std::map<int, std::pair<int, double>> m_pageStarts;
    QString m_geometry;
    struct Height {
        int revision = -1;
        int number = -1;
        double width = -1;
        double height = 0;
    };
    std::map<int, Height> m_heights;
};

// Notes through the engine's interface (see TerNotes). Texts are code page 1252 bytes; 13 ends a
// paragraph.
// The number of footnotes (or endnotes) whose reference marks stand in the body.
int TerGetNoteCount(TerEditor* h, bool endnotes);
// The position of the reference mark of the n-th (0-based) footnote or endnote; -1 when none.
int TerGetNoteMarkPosition(TerEditor* h, bool endnotes, int index);
// The text of the note whose reference mark is at the position, after its own number.
bool TerGetNoteText(TerEditor* h, int markPosition, std::string* text);
bool TerSetNoteText(TerEditor* h, int markPosition, const std::string& text);
