// Tracked changes of a document: while tracking is on, what the writer inserts is marked as
// inserted, and what the writer deletes stays in the text, marked as deleted, until someone
// accepts or rejects the change. The marks are character-format properties (textproperties.h);
// the formats keep them through RTF and the native format.
//
// Every edit of the window goes through here while tracking is on: keys, input-method text,
// drops, the editing commands and the API's replacements. Only the text an edit touches is
// looked at, never the whole document, except for the commands that go through all changes.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <functional>
#include <string>

class QDropEvent;
class QKeyEvent;
class QPainter;
class QRectF;
class QTextBlock;
class QTextDocument;
class TerEditor;
class TerModel;

class TerTrack : public QObject {
    Q_OBJECT
public:
    // The tracking state of a document's model, made on first use and owned by the model.
    static TerTrack* of(TerModel* model);
    // The state when it was ever made, else null.
    static TerTrack* find(const TerModel* model);
    // True while tracking is on for the model.
    static bool isActive(const TerModel* model);

    bool isOn() const { return m_on; }
    void setOn(bool on) { m_on = on; }
    // The author of new changes: the system user's name unless set.
    const QString& author() const { return m_author; }
    void setAuthor(const QString& name) { m_author = name; }
    // The time stamped on new changes: the clock, unless a fixed time is set (invalid: the clock).
    void setFixedTime(const QDateTime& t) { m_fixedTime = t; }
    int stamp() const;

    // The format that new text is written with: the marks it took from the text beside it are
    // dropped, and while tracking is on it is marked as inserted by the author. True when the
    // format changed.
    static bool adjustNewText(const TerModel* model, QTextCharFormat* f);

    // Deletes [from, to) as a tracked change: the author's own insertions go for real, the rest
    // is marked as deleted (text deleted before stays as it was). Returns the position where to
    // is afterwards.
    int removeRange(int from, int to);
    // Marks [from, to) as inserted by the author.
    void markInserted(int from, int to);
    // The API's replacement of [start, end) while tracking is on, as one undo step: the new
    // text, then the old one as deleted text.
    bool replaceRange(int start, int end, const std::string& bytes);
    // True when [from, to) holds deleted text.
    static bool touchesDeleted(const TerModel* model, int from, int to);

    // The window's input while tracking is on; def runs the window's own handling.
    void keyPress(TerEditor* editor, QKeyEvent* e, const std::function<void()>& def);
    void inputMethod(TerEditor* editor, const std::function<void()>& def);
    void drop(TerEditor* editor, QDropEvent* e, const std::function<void()>& def);
    // A command of the window; run carries it out. Returns whether the command was carried out.
    bool command(TerEditor* editor, int cmd, const std::function<bool()>& run);

    // Runs a change of character formats on the selection (run) as a tracked change while
    // tracking is on: each piece keeps the formatting it had before, which rejecting restores,
    // and the marks of insertions, deletions and comments stay as they were. Formatting the
    // writer's own insertion is part of that insertion. Without tracking or a selection, or when
    // run changes the text itself, it only runs.
    bool formatChange(TerEditor* editor, const std::function<bool()>& run);

    // The tracked-change commands: switch, next and previous change, accept and reject.
    static bool handles(int cmd);
    bool available(const TerEditor* editor, int cmd) const;
    bool checked(int cmd) const;
    bool run(TerEditor* editor, int cmd);

    // A change: the longest stretch of text around a position with the same marks.
    struct Change {
        int from = -1;
        int to = -1;
    };
    // The change at a position (inside it or at one of its ends); false when there is none.
    bool changeAt(int pos, Change* change) const;
    // The next change after pos (or the previous one before it), wrapping around the text once.
    bool findChange(int pos, bool backward, Change* change) const;
    // Accepts or rejects every change inside [from, to); true when something changed.
    bool decide(int from, int to, bool accept);
    // True when the document may hold changes (its formats carry marks).
    bool anyChanges() const;

    // What the window shows for the marks of a paragraph: inserted text underlined and deleted
    // text struck out, both in their author's colour; text whose format changed double underlined.
    // Commented text has a light background.
    static void displayRanges(const QTextBlock& block, QList<QTextLayout::FormatRange>* ranges);
    // Paints the marked paragraph ends of the paragraphs inside rect (coordinates of the item
    // that shows doc): a pilcrow in the author's colour, struck out when deleted.
    static void paintParagraphEnds(const QTextDocument* doc, QPainter* painter, const QRectF& rect);
    // One colour per author, the same for the rest of the session.
    static QColor authorColor(const QString& author);
    // The system user's name.
    static QString systemUserName();

private:
    explicit TerTrack(TerModel* model);
    void prepareTyping(TerEditor* editor);
    // Runs an insertion at the caret as a tracked one: what it adds is marked as inserted.
    bool typeMarked(TerEditor* editor, const std::function<bool()>& insert);
    // A replacement of the same length that changes only the case of letters (the case
    // commands): each stretch of changed letters becomes a change of its own, in its own format;
    // the text in between, deleted text included, stays as it is. False (nothing done) for any
    // other.
    bool replaceLetters(int start, int end, const std::string& bytes);
    bool deletedAt(int pos) const;

    TerModel* m_model;
    bool m_on = false;
    QString m_author;
    QDateTime m_fixedTime;
    mutable quint64 m_anyRevision = ~0ull;
    mutable bool m_any = false;
};
