/*
 * Records edits as tracked changes kept in the document's own formats: inserted, deleted and
 * reformatted text carries author and time properties in its character format, and a paragraph end
 * carries its marks in the block format of the paragraph it ends. One tracker hangs off each model
 * as a named child object, made on demand by of() and found by find(), and the static helpers ask
 * it whether tracking is on. While tracking is on, key presses, input-method text, drops and
 * commands pass through it: deletions become marks, or real removals of the author's own
 * insertions, via removeRange, and new text is marked by prepareTyping and markInserted around the
 * default action. changeAt and findChange group neighbouring units with equal marks into one
 * change, decide accepts or rejects them, and displayRanges and paintParagraphEnds draw the marks.
 */
#include "tertrack.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "formats/formatmodel.h"
#include "formats/revisionmarks.h"
#include "tercodec.h"
#include "tercommands.h"
#include "tereditor.h"
#include "termodel.h"

namespace {

// The object name find() looks for among the model's direct children; the constructor gives it to
// each tracker.
constexpr char kObjectName[] = "TerTrack";

// A stretch of one fragment inside a range. Paragraph ends are changes of their own, kept in the
// block format of the paragraph they end (see the Unit below).
struct Piece {
    int pos = 0;
    int len = 0;
    QTextCharFormat format;
};

// Clips each fragment of every block touching [from, to) to the range. For example, a fragment
// covering 10..20 with the range [15, 30) gives Piece{15, 5}. A fragment wholly outside the range
// is skipped by the s < e test.
template <typename F> void forPieces(const QTextDocument* doc, int from, int to, F&& f) {
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int s = std::max(frag.position(), from);
            const int e = std::min(frag.position() + frag.length(), to);
            if (s < e) f(Piece{s, e - s, frag.charFormat()});
        }
    }
}

// True when the paragraph's end can go: another paragraph of the same frame and table cell
// follows, with which it would join.
bool joinable(const QTextBlock& b) {
    // Both blocks must exist: the last paragraph has no next block and so never joins. Paragraphs
    // in different frames, or in different cells of one table, are kept apart.
    const QTextBlock n = b.next();
    if (!b.isValid() || !n.isValid()) return false;
    const QTextDocument* doc = b.document();
    QTextFrame* f = doc->frameAt(b.position());
    if (f != doc->frameAt(n.position())) return false;
    if (auto* t = qobject_cast<QTextTable*>(f)) return t->cellAt(b.position()) == t->cellAt(n.position());
    return true;
}

// The end of a paragraph (the position of its separator); -1 for the last one, which has none.
int endOf(const QTextBlock& b) {
    // Block length counts the separator, so a block at 10 holding five letters has length 6 and
    // its end is at 15.
    return b.next().isValid() ? b.position() + b.length() - 1 : -1;
}

// What a change is made of: a piece of text, or a paragraph end that could join two paragraphs.
struct Unit {
    int pos = 0;
    int len = 0;
    bool end = false;
    QTextCharFormat format; // a piece's
    QTextBlockFormat block; // a paragraph end's
};

// The pieces and paragraph ends inside [from, to), in text order.
template <typename F> void forUnits(const QTextDocument* doc, int from, int to, F&& f) {
    // Pieces come before the paragraph's own end, keeping text order. The last paragraph's -1
    // fails end >= from for any from of 0 or more, and ends that cannot join are left out, so they
    // can never be marked, deleted or rejected.
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int s = std::max(frag.position(), from);
            const int e = std::min(frag.position() + frag.length(), to);
            if (s < e) f(Unit{s, e - s, false, frag.charFormat(), {}});
        }
        const int end = endOf(b);
        if (end >= from && end < to && joinable(b)) f(Unit{end, 1, true, {}, b.blockFormat()});
    }
}

// The piece at a position; false past the text.
bool pieceAt(const QTextDocument* doc, int pos, Piece* out) {
    // The range is one position wide, so the piece found is clipped to one character: Piece{pos,
    // 1, format}, not the whole fragment. A position on a paragraph separator lies in no fragment
    // and gives false.
    bool found = false;
    forPieces(doc, pos, pos + 1, [&](const Piece& p) {
        *out = p;
        found = true;
    });
    return found;
}

// The unit at a position: a paragraph end there, else the piece; false past the text.
bool unitAt(const QTextDocument* doc, int pos, Unit* out) {
    // A separator that cannot join (the last paragraph's, or one at a frame or cell boundary)
    // gives false rather than a piece, which stops the walks in changeAt and the deletedAt checks
    // there.
    const QTextBlock b = doc->findBlock(pos);
    if (!b.isValid()) return false;
    if (pos == endOf(b)) {
        if (!joinable(b)) return false;
        *out = Unit{pos, 1, true, {}, b.blockFormat()};
        return true;
    }
    Piece p;
    if (!pieceAt(doc, pos, &p)) return false;
    *out = Unit{p.pos, p.len, false, p.format, {}};
    return true;
}

// What makes text part of one change: the same marks by the same authors.
struct Key {
    // Times are not part of the key, so neighbouring edits by the same author at different times
    // count as one change; the authors are only filled in for the marks that are set, so unset
    // marks compare equal.
    bool inserted = false, deleted = false, formatted = false;
    QString insertAuthor, deleteAuthor, formatAuthor;
    bool operator==(const Key&) const = default;
    bool marked() const { return inserted || deleted || formatted; }
};

// Reads the marks of one character format; authors stay empty where their mark is absent, which
// keeps operator== from comparing leftovers.
Key keyOf(const QTextCharFormat& f) {
    Key k;
    k.inserted = RevisionMarks::isInserted(f);
    k.deleted = RevisionMarks::isDeleted(f);
    k.formatted = RevisionMarks::isFormatChanged(f);
    if (k.inserted) k.insertAuthor = RevisionMarks::insertAuthor(f);
    if (k.deleted) k.deleteAuthor = RevisionMarks::deleteAuthor(f);
    if (k.formatted) k.formatAuthor = RevisionMarks::formatAuthor(f);
    return k;
}

// A paragraph end can only be inserted or deleted, never format-changed, so its key never has
// formatted set.
Key keyOf(const Unit& u) {
    if (!u.end) return keyOf(u.format);
    Key k;
    k.inserted = RevisionMarks::isEndInserted(u.block);
    k.deleted = RevisionMarks::isEndDeleted(u.block);
    if (k.inserted) k.insertAuthor = RevisionMarks::endInsertAuthor(u.block);
    if (k.deleted) k.deleteAuthor = RevisionMarks::endDeleteAuthor(u.block);
    return k;
}

// Joins the paragraph whose end is at pos with the next one: the joined paragraph keeps the first
// one's format and the second one's end, with that end's marks.
void joinAt(QTextDocument* doc, int pos) {
    // Does nothing unless pos is exactly a joinable paragraph end, so a stale or wrong position
    // leaves the text alone. The format is built before the removal, while both blocks still
    // exist.
    const QTextBlock b = doc->findBlock(pos);
    if (endOf(b) != pos || !joinable(b)) return;
    QTextBlockFormat format = b.blockFormat();
    RevisionMarks::copyEnd(b.next().blockFormat(), &format);
    QTextCursor c(doc);
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // Whatever block format the removal leaves on the joined paragraph, it is set to the first
    // paragraph's format with the second's end marks; the check skips a needless format edit.
    if (c.blockFormat() != format) c.setBlockFormat(format);
}

// Sets a paragraph's end marks.
void setEnd(QTextDocument* doc, int pos, const QTextBlockFormat& marks) {
    // Only the end-mark properties are copied from marks; the rest of the paragraph's format
    // stays. When nothing changes no edit is made, so no empty undo step appears.
    const QTextBlock b = doc->findBlock(pos);
    QTextBlockFormat format = b.blockFormat();
    RevisionMarks::copyEnd(marks, &format);
    if (format == b.blockFormat()) return;
    QTextCursor c(doc);
    c.setPosition(b.position());
    c.setBlockFormat(format);
}

// The selection goes to the clipboard as both plain text and HTML; the clipboard takes ownership
// of the QMimeData.
void copyToClipboard(const QTextCursor& c) {
    const QTextDocumentFragment frag = c.selection();
    auto* md = new QMimeData;
    md->setText(frag.toPlainText());
    md->setHtml(frag.toHtml());
    QGuiApplication::clipboard()->setMimeData(md);
}

} // namespace

// Parented to the model, so the tracker lives as long as the model does; the author is fixed once,
// from the account running the program.
TerTrack::TerTrack(TerModel* model) : QObject(model), m_model(model), m_author(systemUserName()) {
    setObjectName(QLatin1String(kObjectName));
}

TerTrack* TerTrack::find(const TerModel* model) {
    // A null model has no tracker; only direct children with the tracker's object name are looked
    // at.
    return model ? model->findChild<TerTrack*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

// Returns the model's tracker, creating one the first time; repeated calls give the same object.
TerTrack* TerTrack::of(TerModel* model) {
    if (TerTrack* t = find(model)) return t;
    return new TerTrack(model);
}

// Static so callers can ask about a model that may have no tracker yet; no tracker means tracking
// is off.
bool TerTrack::isActive(const TerModel* model) {
    const TerTrack* t = find(model);
    return t && t->m_on;
}

QString TerTrack::systemUserName() {
    // The full name the account gives, else the login name.
    if (const passwd* pw = getpwuid(getuid())) {
        // Only the text before the first comma of the account's comment field is used, so "Full
        // Name,Office" gives "Full Name".
        const QString full =
            QString::fromLocal8Bit(pw->pw_gecos ? pw->pw_gecos : "").section(u',', 0, 0).trimmed();
        if (!full.isEmpty()) return full;
        const QString login = QString::fromLocal8Bit(pw->pw_name ? pw->pw_name : "");
        if (!login.isEmpty()) return login;
    }
    const QString user = qEnvironmentVariable("USER");
    // When neither the account nor USER gives a name, a shared placeholder author is used.
    return user.isEmpty() ? RevisionMarks::unknownAuthor() : user;
}

int TerTrack::stamp() const {
    // A valid m_fixedTime replaces the clock, so every mark made meanwhile gets the same time.
    return RevisionMarks::packTime(m_fixedTime.isValid() ? m_fixedTime : QDateTime::currentDateTime());
}

// Strips every revision mark from f and, only when tracking is on, marks it as inserted by this
// author now. With tracking off this keeps text typed beside a change from inheriting its marks.
// Returns whether f changed, so callers can skip setting an unchanged format.
bool TerTrack::adjustNewText(const TerModel* model, QTextCharFormat* f) {
    const QTextCharFormat before = *f;
    RevisionMarks::clearAll(f);
    if (const TerTrack* t = find(model); t && t->m_on) RevisionMarks::setInserted(f, t->m_author, t->stamp());
    return *f != before;
}

bool TerTrack::deletedAt(int pos) const {
    Unit u;
    // Paragraph ends that cannot join and positions past the text are never deleted here, because
    // unitAt gives false for them.
    return unitAt(m_model->document(), pos, &u) && keyOf(u).deleted;
}

// ---------------------------------------------------------------------------------------------
// Editing

int TerTrack::removeRange(int from, int to) {
    // Marks [from, to) as deleted, except text this author inserted, which is removed for real,
    // and text already deleted, which is left as it is. Returns where the old end of the range now
    // lies, so a caret can be put after the deletion. The range is clamped to the text first; an
    // empty or reversed range changes nothing.
    QTextDocument* doc = m_model->document();
    from = std::max(from, 0);
    to = std::min(to, m_model->endPosition());
    if (from >= to) return std::max(to, from);
    struct Step {
        Unit unit;
        bool drop;
    };
    std::vector<Step> steps;
    // One time for the whole range, so all its marks share a stamp and group together.
    const int time = stamp();
    forUnits(doc, from, to, [&](const Unit& u) {
        const Key k = keyOf(u);
        if (k.deleted) return;
        // Only this author's own insertions vanish; another author's inserted text gets a deletion
        // mark on top of its insertion mark.
        const bool own = k.inserted && k.insertAuthor == m_author;
        Step s{u, own};
        if (!own) {
            if (u.end)
                RevisionMarks::setEndDeleted(&s.unit.block, m_author, time);
            else
                RevisionMarks::setDeleted(&s.unit.format, m_author, time);
        }
        // All steps are gathered before any edit, since editing while forUnits walks the blocks
        // would move the positions it reports.
        steps.push_back(std::move(s));
    });
    int removed = 0;
    QTextCursor c(doc);
    // From the end, so that what goes for real moves nothing still to do.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const Unit& u = it->unit;
        if (u.end) {
            if (it->drop) {
                joinAt(doc, u.pos);
                // A dropped paragraph end counts as one removed character, like a piece of length
                // 1.
                removed += 1;
            } else {
                setEnd(doc, u.pos, u.block);
            }
            continue;
        }
        c.setPosition(u.pos);
        c.setPosition(u.pos + u.len, QTextCursor::KeepAnchor);
        if (it->drop) {
            c.removeSelectedText();
            removed += u.len;
        } else {
            c.setCharFormat(u.format);
        }
    }
    // For example, removing [10, 20) where [12, 16) is own inserted text drops 4 characters and
    // returns 16; with nothing own it returns 20.
    return to - removed;
}

void TerTrack::markInserted(int from, int to) {
    // Gives every unit in [from, to) the marks of an insertion by this author, dropping deletion
    // and format-change marks. Only formats change here, so the changes are applied in text order
    // without moving positions.
    QTextDocument* doc = m_model->document();
    from = std::max(from, 0);
    to = std::min(to, m_model->endPosition());
    if (from >= to) return;
    std::vector<Unit> changes;
    const int time = stamp();
    forUnits(doc, from, to, [&](const Unit& u) {
        Unit q = u;
        if (u.end) {
            // A paragraph end inside what was inserted is a new one: rejecting it joins the
            // paragraphs it made.
            if (!RevisionMarks::isEndInserted(q.block) ||
                RevisionMarks::endInsertAuthor(q.block) != m_author) {
                RevisionMarks::clearEnd(&q.block);
                RevisionMarks::setEndInserted(&q.block, m_author, time);
            } else if (RevisionMarks::isEndDeleted(q.block)) {
                q.block.clearProperty(TerProperty::ParaEndDeleted);
                q.block.clearProperty(TerProperty::ParaEndDeleteAuthor);
                q.block.clearProperty(TerProperty::ParaEndDeleteTime);
            }
            // Units whose marks are already right are left out, so unchanged text makes no edit.
            if (q.block != u.block) changes.push_back(std::move(q));
            return;
        }
        RevisionMarks::clearDeleted(&q.format);
        RevisionMarks::clearFormatChange(&q.format);
        // Text this author already inserted keeps its older insertion time.
        if (!RevisionMarks::isInserted(q.format) || RevisionMarks::insertAuthor(q.format) != m_author)
            RevisionMarks::setInserted(&q.format, m_author, time);
        if (q.format != u.format) changes.push_back(std::move(q));
    });
    QTextCursor c(doc);
    for (const Unit& u : changes) {
        if (u.end) {
            setEnd(doc, u.pos, u.block);
            continue;
        }
        c.setPosition(u.pos);
        c.setPosition(u.pos + u.len, QTextCursor::KeepAnchor);
        c.setCharFormat(u.format);
    }
}

bool TerTrack::replaceLetters(int start, int end, const std::string& bytes) {
    // Handles a replacement that only changes the case of letters by marking just those letters,
    // leaving the rest of the text untouched. Returns false, having changed nothing, when the
    // lengths differ or any other byte differs. Equal bytes give true with no edit at all.
    if (end <= start || static_cast<int>(bytes.size()) != end - start) return false;
    const QTextDocument* doc = m_model->document();
    const std::string old = m_model->bytesOfRange(start, end);
    if (old.size() != bytes.size()) return false;
    auto oldAt = [&](int pos) { return static_cast<unsigned char>(old[static_cast<size_t>(pos - start)]); };
    auto newAt = [&](int pos) { return static_cast<unsigned char>(bytes[static_cast<size_t>(pos - start)]); };
    struct Run {
        int pos = 0;
        QString text;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    bool letters = true;
    // A changed paragraph separator rules out a case change at once, before any piece is looked
    // at.
    for (QTextBlock b = doc->findBlock(start); letters && b.isValid() && b.position() < end; b = b.next()) {
        const int sep = b.position() + b.length() - 1;
        if (sep >= start && sep < end && oldAt(sep) != newAt(sep)) letters = false;
    }
    forPieces(doc, start, end, [&](const Piece& p) {
        if (!letters) return;
        for (int pos = p.pos; pos < p.pos + p.len; ++pos) {
            const unsigned char nb = newAt(pos), ob = oldAt(pos);
            if (nb == ob) continue;
            // Another letter, deleted text, a structure code, an object, a note's mark or a
            // field: more than the case of a letter would change.
            if (RevisionMarks::isDeleted(p.format) || p.format.hasProperty(TerProperty::NoteReference) ||
                p.format.hasProperty(TerProperty::FieldInstruction) || ob < 32 || nb < 32 ||
                TerCodec::fromByte(nb).toLower() != TerCodec::fromByte(ob).toLower()) {
                letters = false;
                return;
            }
            // Changed characters that touch and share a format form one run, so "abc" to "ABC"
            // within one fragment makes one run rather than three.
            if (!runs.empty() && runs.back().pos + runs.back().text.size() == pos &&
                runs.back().format == p.format) {
                runs.back().text.append(TerCodec::fromByte(nb));
            } else {
                runs.push_back({pos, QString(TerCodec::fromByte(nb)), p.format});
            }
        }
    });
    if (!letters) return false;
    if (runs.empty()) return true;
    QTextCursor c(m_model->document());
    c.setPosition(start);
    // The insertions and deletions of all runs make one model step.
    m_model->beginApiStep(c);
    // From the end, so that each change leaves the places of those before it as they are.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        QTextCharFormat f = it->format;
        // The new letters keep the old text's formatting, with insertion marks in place of its
        // marks.
        adjustNewText(m_model, &f);
        c.setPosition(it->pos);
        c.insertText(it->text, f);
        const int n = static_cast<int>(it->text.size());
        // The new run stands in front of the old letters, which now sit at [pos + n, pos + 2n).
        // For example, "cat" to "Cat" inserts "C" at start and removes [start + 1, start + 2),
        // marking the old "c" deleted.
        removeRange(it->pos + n, it->pos + 2 * n);
    }
    c.setPosition(start);
    m_model->endApiStep(c);
    return true;
}

bool TerTrack::replaceRange(int start, int end, const std::string& bytes) {
    // The batch groups everything this replacement does on the model, whichever path is taken.
    TerModel::Batch batch(m_model);
    if (replaceLetters(start, end, bytes)) return true;
    QTextCursor c(m_model->document());
    c.setPosition(start);
    m_model->beginApiStep(c);
    QTextCharFormat fmt;
    // The new text gets the character format of the font at start, looked up only when something
    // is replaced.
    const bool haveFormat = end > start && m_model->charFormatOf(m_model->fontIdAt(start), &fmt);
    // The new text goes in front of what it replaces, so that it ends where an untracked
    // replacement would end: a replace-all goes on after it and meets the old text only as
    // deleted text, which searching passes over.
    if (haveFormat) c.setCharFormat(fmt);
    // The new text takes the marks of an insertion whatever it stands next to.
    m_model->insertBytes(c, bytes);
    // For example, replacing [10, 13) with 5 bytes puts the new text at [10, 15) and the old text
    // at [15, 18), which removeRange then deletes as a change; the caret stays at 15.
    const int added = c.position() - start;
    removeRange(start + added, end + added);
    m_model->endApiStep(c);
    return true;
}

bool TerTrack::touchesDeleted(const TerModel* model, int from, int to) {
    // A model without tracked changes skips the walk over the range.
    const TerTrack* t = find(model);
    if (!t || !t->anyChanges()) return false;
    bool deleted = false;
    forUnits(model->document(), from, to, [&](const Unit& u) { deleted = deleted || keyOf(u).deleted; });
    return deleted;
}

// Sets the caret's character format so the next typed text carries the marks adjustNewText gives
// it. With a selection nothing is set, since typing replaces the selection first.
void TerTrack::prepareTyping(TerEditor* editor) {
    QTextCursor c = editor->textCursor();
    if (c.hasSelection()) return;
    QTextCharFormat f = c.charFormat();
    if (!adjustNewText(m_model, &f)) return;
    c.setCharFormat(f);
    editor->setTextCursor(c, false);
}

// With tracking off, every key goes straight to def. With tracking on, deletions, cut, typing and
// paste are handled here or wrapped; other keys still go to def.
void TerTrack::keyPress(TerEditor* editor, QKeyEvent* e, const std::function<void()>& def) {
    if (!m_on) {
        def();
        return;
    }
    QTextCursor c = editor->textCursor();
    const bool sel = c.hasSelection();
    const int p = c.position();
    // The keypad flag is ignored, so keypad Delete and Backspace count like the main ones;
    // Backspace also accepts Shift.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool wordBack = e->matches(QKeySequence::DeleteStartOfWord);
    const bool wordForward = e->matches(QKeySequence::DeleteEndOfWord);
    const bool lineEnd =
        e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine);
    const bool back = !wordBack && e->key() == Qt::Key_Backspace && (mods & ~Qt::ShiftModifier) == 0;
    const bool forward = !wordForward && e->key() == Qt::Key_Delete && mods == Qt::NoModifier;
    if (back || forward || wordBack || wordForward || lineEnd) {
        int from = 0, to = 0;
        // Backward deletions leave the caret at the start of what was deleted; forward ones after
        // it, past any text that stays shown as deleted.
        const bool caretAtStart = back || wordBack;
        if (sel) {
            from = c.selectionStart();
            to = c.selectionEnd();
        } else if (back) {
            // Text deleted before is stepped over: each key deletes one character still shown.
            int q = p - 1;
            // For example, with the caret at 8 and 5..7 already deleted, q stops at 4 and [4, 5)
            // is deleted.
            while (q >= 0 && deletedAt(q))
                --q;
            // Everything before the caret is deleted already: nothing to do but move the caret to
            // the start.
            if (q < 0) {
                c.setPosition(0);
                editor->setTextCursor(c, true);
                return;
            }
            from = q;
            to = q + 1;
        } else if (forward) {
            const int end = m_model->endPosition();
            int q = p;
            // Forward deletion steps over deleted text the same way, towards the end of the text.
            while (q < end && deletedAt(q))
                ++q;
            if (q >= end) {
                c.setPosition(end);
                editor->setTextCursor(c, true);
                return;
            }
            from = q;
            to = q + 1;
        } else {
            // Word and line deletions measure their range with a copy of the cursor, so the real
            // caret only moves once the range is deleted.
            QTextCursor m = c;
            if (wordBack)
                m.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
            else if (wordForward)
                m.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            else
                m.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            from = m.selectionStart();
            to = m.selectionEnd();
        }
        const int end = removeRange(from, to);
        // For example, Delete at 4 marks [4, 5) and leaves the caret at 5, after the deleted
        // letter; if that letter was this author's own insertion it goes and the caret stays at 4.
        c.setPosition(caretAtStart ? from : end);
        editor->setTextCursor(c, true);
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        // Cut without a selection does nothing, and the key is not passed on.
        if (!sel) return;
        copyToClipboard(c);
        c.setPosition(removeRange(c.selectionStart(), c.selectionEnd()));
        editor->setTextCursor(c, true);
        return;
    }
    const bool paste = e->matches(QKeySequence::Paste);
    const QString text = e->text();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    // Ctrl alone means a shortcut, but Ctrl with Alt (as AltGr reports) can still type a
    // character.
    const bool printable = !text.isEmpty() && text.at(0).isPrint() && (!ctrl || alt);
    const bool typing = printable || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
                        (e->key() == Qt::Key_Tab && !ctrl);
    // Anything that neither types nor pastes, such as caret movement, goes to def unchanged.
    if (!typing && !paste) {
        def();
        return;
    }
    if (sel) {
        // What is typed over a selection follows the deleted text.
        c.setPosition(removeRange(c.selectionStart(), c.selectionEnd()));
        editor->setTextCursor(c, false);
    }
    // Overwrite mode is handled here rather than by def, so the overwritten character is kept as a
    // deletion instead of being replaced.
    if (printable && !editor->insertMode()) {
        // Overwriting deletes the character after the caret as a change and types after it.
        QTextCursor o = editor->textCursor();
        // At a paragraph's end, or over text already deleted, nothing is overwritten and the
        // character is just inserted.
        if (!sel && !o.atBlockEnd() && !deletedAt(o.position()))
            o.setPosition(removeRange(o.position(), o.position() + 1));
        editor->setTextCursor(o, false);
        prepareTyping(editor);
        QTextCursor t = editor->textCursor();
        // The typed text takes the caret's format as prepareTyping left it, through
        // FormatModel::textFormat.
        t.insertText(text, FormatModel::textFormat(t.charFormat()));
        editor->setTextCursor(t, true);
        return;
    }
    typeMarked(editor, [&] {
        def();
        return true;
    });
}

// Runs insert and marks what it added as inserted, returning insert's result. The added text is
// measured by the change in the document's character count and taken to end at the caret, so
// insert must leave the caret just after what it put in. When nothing is added, or text is
// removed, nothing is marked.
bool TerTrack::typeMarked(TerEditor* editor, const std::function<bool()>& insert) {
    // What the insertion adds ends at the caret it leaves.
    prepareTyping(editor);
    QTextDocument* doc = m_model->document();
    const int before = doc->characterCount();
    const bool done = insert();
    const int added = doc->characterCount() - before;
    if (added > 0) {
        const int caret = editor->textCursor().position();
        markInserted(caret - added, caret);
    }
    return done;
}

// Composed input replaces a selection the same way typed text does: the selection is deleted as a
// change first, then the committed text is marked as inserted.
void TerTrack::inputMethod(TerEditor* editor, const std::function<void()>& def) {
    if (!m_on) {
        def();
        return;
    }
    QTextCursor c = editor->textCursor();
    if (c.hasSelection()) {
        c.setPosition(removeRange(c.selectionStart(), c.selectionEnd()));
        editor->setTextCursor(c, false);
    }
    typeMarked(editor, [&] {
        def();
        return true;
    });
}

// With tracking on, a drop is marked as inserted, and a move inside this editor becomes a copy
// whose source is then deleted as a change, so the moved text stays visible at both places until
// decided.
void TerTrack::drop(TerEditor* editor, QDropEvent* e, const std::function<void()>& def) {
    if (!m_on) {
        def();
        return;
    }
    QTextDocument* doc = m_model->document();
    const QTextCursor source = editor->textCursor();
    // Text moved within the window is copied to its new place and deleted as a change at its old one.
    const bool move = e->source() && (e->source() == editor || e->source() == editor->viewport()) &&
                      e->dropAction() == Qt::MoveAction && source.hasSelection();
    if (move) e->setDropAction(Qt::CopyAction);
    const int before = doc->characterCount();
    def();
    const int added = doc->characterCount() - before;
    if (added <= 0) return;
    int caret = editor->textCursor().position();
    const int at = caret - added;
    markInserted(at, caret);
    if (move) {
        int from = source.selectionStart(), to = source.selectionEnd();
        // A source at or after the drop point has moved right by the added length.
        if (from >= at) {
            from += added;
            to += added;
        }
        const int end = removeRange(from, to);
        // Removing source text before the drop point pulls the caret back by what really went. For
        // example, a move of [2, 5) to 10 leaves the caret at 13; if [2, 5) was this author's own
        // insertion it is removed and the caret becomes 10, but if it is only marked deleted the
        // caret stays at 13.
        if (from < at) caret -= (to - end);
        QTextCursor c = editor->textCursor();
        c.setPosition(std::clamp(caret, 0, m_model->endPosition()));
        editor->setTextCursor(c, false);
    }
}

// Sorts editor commands: with tracking off each runs as is; commands that write at the caret
// replace the selection and have their output marked as inserted; cut deletes as a change; the
// tracker's own commands run unchanged; everything else is treated as a possible format change.
bool TerTrack::command(TerEditor* editor, int cmd, const std::function<bool()>& run) {
    if (!m_on) return run();
    QTextCursor c = editor->textCursor();
    if (TerCommandWritesAtCaret(cmd)) {
        if (c.hasSelection()) {
            c.setPosition(removeRange(c.selectionStart(), c.selectionEnd()));
            editor->setTextCursor(c, false);
        }
        return typeMarked(editor, run);
    }
    switch (cmd) {
    case TER_CMD_CUT:
        if (!c.hasSelection()) return false;
        copyToClipboard(c);
        c.setPosition(removeRange(c.selectionStart(), c.selectionEnd()));
        editor->setTextCursor(c, true);
        return true;
    // These three also end in typeMarked, but no selection is removed for them first.
    case TER_CMD_INSERT_DATE_TIME:
    case TER_CMD_PASTE_SPECIAL:
    case TER_CMD_INSERT_PICTURE:
        break;
    default:
        // Formatting, tables, the switches and the decisions on changes are no insertions; a
        // change of character formats is a change of its own.
        if (handles(cmd)) return run();
        return formatChange(editor, run);
    }
    return typeMarked(editor, run);
}

// Runs a formatting command over the selection and records, for each changed stretch, the
// formatting it had before, as a format change by this author. Without tracking, a selection or
// the model's own document it just runs the command.
bool TerTrack::formatChange(TerEditor* editor, const std::function<bool()>& run) {
    const QTextCursor sel = editor->textCursor();
    if (!m_on || !sel.hasSelection() || editor->document() != m_model->document()) return run();
    QTextDocument* doc = m_model->document();
    const int from = sel.selectionStart(), to = sel.selectionEnd();
    std::vector<Piece> before;
    forPieces(doc, from, to, [&](const Piece& p) { before.push_back(p); });
    const int count = doc->characterCount();
    // The change and its marks are one step to undo.
    QTextCursor step(doc);
    // The edit block closes on every return below, since End's destructor ends it.
    step.beginEditBlock();
    struct End {
        QTextCursor& c;
        ~End() { c.endEditBlock(); }
    } end{step};
    const bool done = run();
    // A command that changed the text is no change of formats only.
    if (doc->characterCount() != count) return done;
    std::vector<Piece> after;
    forPieces(doc, from, to, [&](const Piece& p) { after.push_back(p); });
    // Revision and comment properties are taken back from the text as it was before, so a
    // formatting command can never add, drop or alter marks or comments.
    static const int kKept[] = {TerProperty::RevisionInserted,
                                TerProperty::RevisionInsertAuthor,
                                TerProperty::RevisionInsertTime,
                                TerProperty::RevisionDeleted,
                                TerProperty::RevisionDeleteAuthor,
                                TerProperty::RevisionDeleteTime,
                                TerProperty::RevisionFormatChanged,
                                TerProperty::RevisionFormatAuthor,
                                TerProperty::RevisionFormatTime,
                                TerProperty::RevisionFormatOld,
                                TerProperty::CommentId,
                                TerProperty::CommentText,
                                TerProperty::CommentAuthor,
                                TerProperty::CommentInitials,
                                TerProperty::CommentTime};
    const int time = stamp();
    std::vector<Piece> changes;
    size_t i = 0;
    for (const Piece& a : after) {
        // Walks the pieces after the command against those before it; both lists are in text
        // order, so i only moves forward. Each segment is the overlap of one after-piece with one
        // before-piece.
        for (int pos = a.pos, end = a.pos + a.len; pos < end;) {
            while (i < before.size() && before[i].pos + before[i].len <= pos)
                ++i;
            if (i >= before.size()) break;
            const Piece& b = before[i];
            if (b.pos > pos) {
                pos = std::min(end, b.pos);
                continue;
            }
            const int segEnd = std::min(end, b.pos + b.len);
            QTextCharFormat f = a.format;
            // The marks stay as they were, whatever the command did to them.
            for (int id : kKept) {
                if (b.format.hasProperty(id))
                    f.setProperty(id, b.format.property(id));
                else
                    f.clearProperty(id);
            }
            const QVariantList now = RevisionMarks::formatOf(f);
            // Inserted text is not given format marks: its new formatting is simply part of the
            // insertion.
            if (!RevisionMarks::isInserted(b.format) && now != RevisionMarks::formatOf(b.format)) {
                const QVariantList old = RevisionMarks::isFormatChanged(b.format)
                                             ? RevisionMarks::oldFormat(b.format)
                                             : RevisionMarks::formatOf(b.format);
                // For example, making plain text bold records plain as the old format; making it
                // plain again gives now == old and the mark is cleared.
                if (now == old)
                    RevisionMarks::clearFormatChange(&f);
                else
                    RevisionMarks::setFormatChanged(&f, m_author, time, old);
            }
            // Only segments whose format differs from what the command left are set again.
            if (f != a.format) changes.push_back({pos, segEnd - pos, f});
            pos = segEnd;
        }
    }
    QTextCursor c(doc);
    for (const Piece& p : changes) {
        c.setPosition(p.pos);
        c.setPosition(p.pos + p.len, QTextCursor::KeepAnchor);
        c.setCharFormat(p.format);
    }
    return done;
}

// ---------------------------------------------------------------------------------------------
// Changes

bool TerTrack::changeAt(int pos, Change* change) const {
    const QTextDocument* doc = m_model->document();
    Unit u;
    // A caret just after a change still finds it, through the unit before pos.
    bool found = unitAt(doc, pos, &u) && keyOf(u).marked();
    if (!found && pos > 0) found = unitAt(doc, pos - 1, &u) && keyOf(u).marked();
    if (!found) return false;
    const Key key = keyOf(u);
    int from = u.pos, to = u.pos + u.len;
    Unit q;
    // The change grows one unit at a time while the neighbours have an equal key; since units
    // found by position are one character or one paragraph end, it stops exactly at the first
    // character with other marks, or at a paragraph end that cannot join.
    while (from > 0 && unitAt(doc, from - 1, &q) && keyOf(q) == key)
        from = q.pos;
    const int end = m_model->endPosition();
    while (to < end && unitAt(doc, to, &q) && keyOf(q) == key)
        to = q.pos + q.len;
    change->from = from;
    change->to = to;
    return true;
}

bool TerTrack::findChange(int pos, bool backward, Change* change) const {
    // Finds the first marked unit after pos, or the last one before it when backward, wrapping
    // round to the other side when that direction has none, and returns the whole change around
    // it.
    const QTextDocument* doc = m_model->document();
    const int end = m_model->endPosition();
    pos = std::clamp(pos, 0, end);
    // The blocks are walked one at a time so the walk can stop at the first block holding a marked
    // unit; each block's range includes its separator.
    auto firstFrom = [&](int from, int to) {
        int at = -1;
        for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to && at < 0; b = b.next())
            forUnits(doc, std::max(from, b.position()), std::min(to, b.position() + b.length()),
                     [&](const Unit& u) {
                         if (at < 0 && keyOf(u).marked()) at = u.pos;
                     });
        return at;
    };
    auto lastBefore = [&](int from, int to) {
        int at = -1;
        for (QTextBlock b = doc->findBlock(std::max(to - 1, 0));
             b.isValid() && b.position() + b.length() > from && at < 0; b = b.previous())
            forUnits(doc, std::max(from, b.position()), std::min(to, b.position() + b.length()),
                     [&](const Unit& u) {
                         // Keeps the last marked unit of the block, pointing at its final
                         // character, so the change found is the one nearest pos going backwards.
                         if (keyOf(u).marked()) at = u.pos + u.len - 1;
                     });
        return at;
    };
    int at = backward ? lastBefore(0, pos) : firstFrom(pos, end);
    // For example, searching forward from 50 with no change after it searches [0, 50) and finds
    // the first change of the text.
    if (at < 0) at = backward ? lastBefore(pos, end) : firstFrom(0, pos);
    // The check makes sure the change found really covers the unit the search stopped at.
    return at >= 0 && changeAt(at, change) && change->from <= at && at < change->to;
}

bool TerTrack::decide(int from, int to, bool accept) {
    // Accepts or rejects every marked unit in [from, to), removing the text that goes and clearing
    // the marks of what stays. Returns false when the range holds no marked unit, so callers leave
    // the caret where it is.
    QTextDocument* doc = m_model->document();
    from = std::max(from, 0);
    to = std::min(to, m_model->endPosition());
    struct Step {
        Unit unit;
        bool drop;
    };
    std::vector<Step> steps;
    forUnits(doc, from, to, [&](const Unit& u) {
        const Key k = keyOf(u);
        if (!k.marked()) return;
        // Accepting goes on to the text as the changes leave it, rejecting back to the text as
        // it was before them: text inserted and deleted again goes either way.
        Step s{u, accept ? k.deleted : k.inserted};
        if (u.end) {
            RevisionMarks::clearEnd(&s.unit.block);
        } else {
            // A rejected format change gives the text its formatting back.
            if (!accept && k.formatted)
                RevisionMarks::applyFormat(&s.unit.format, RevisionMarks::oldFormat(u.format));
            // Format-change marks hold the old format, so it is applied before all marks are
            // cleared.
            RevisionMarks::clearAll(&s.unit.format);
        }
        steps.push_back(std::move(s));
    });
    if (steps.empty()) return false;
    QTextCursor c(doc);
    // From the end, so that text removed moves nothing still to do, as in removeRange.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const Unit& u = it->unit;
        if (u.end) {
            if (it->drop)
                joinAt(doc, u.pos);
            else
                setEnd(doc, u.pos, u.block);
            continue;
        }
        c.setPosition(u.pos);
        c.setPosition(u.pos + u.len, QTextCursor::KeepAnchor);
        if (it->drop)
            c.removeSelectedText();
        else
            c.setCharFormat(u.format);
    }
    return true;
}

bool TerTrack::anyChanges() const {
    // The formats a document has used, not its text: cheap enough for every menu update. A
    // format left over from a change decided since still counts until the text is loaded anew.
    if (m_anyRevision == m_model->revision()) return m_any;
    m_any = false;
    for (const QTextFormat& f : m_model->document()->allFormats()) {
        if ((f.isCharFormat() && RevisionMarks::isMarked(f.toCharFormat())) ||
            (f.isBlockFormat() && RevisionMarks::isEndMarked(f.toBlockFormat()))) {
            m_any = true;
            break;
        }
    }
    m_anyRevision = m_model->revision();
    return m_any;
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TerTrack::handles(int cmd) {
    // The commands the tracker runs itself rather than tracking them as edits; command() runs them
    // untouched.
    switch (cmd) {
    case TER_CMD_TRACK_CHANGES:
    case TER_CMD_NEXT_CHANGE:
    case TER_CMD_PREVIOUS_CHANGE:
    case TER_CMD_ACCEPT_CHANGE:
    case TER_CMD_ACCEPT_ALL_CHANGES:
    case TER_CMD_REJECT_CHANGE:
    case TER_CMD_REJECT_ALL_CHANGES:
        return true;
    default:
        return false;
    }
}

bool TerTrack::available(const TerEditor* editor, int cmd) const {
    switch (cmd) {
    case TER_CMD_TRACK_CHANGES:
        // Turning tracking on or off is always possible.
        return true;
    case TER_CMD_NEXT_CHANGE:
    case TER_CMD_PREVIOUS_CHANGE:
    case TER_CMD_ACCEPT_ALL_CHANGES:
    case TER_CMD_REJECT_ALL_CHANGES:
        return anyChanges();
    case TER_CMD_ACCEPT_CHANGE:
    case TER_CMD_REJECT_CHANGE: {
        if (!anyChanges()) return false;
        const QTextCursor c = editor->textCursor();
        Change ch;
        // Without a selection, the caret must be in or just after a change; with one, any marked
        // unit inside it is enough.
        if (!c.hasSelection()) return changeAt(c.position(), &ch);
        bool marked = false;
        forUnits(m_model->document(), c.selectionStart(), c.selectionEnd(),
                 [&](const Unit& u) { marked = marked || keyOf(u).marked(); });
        return marked;
    }
    default:
        return false;
    }
}

bool TerTrack::checked(int cmd) const {
    return cmd == TER_CMD_TRACK_CHANGES && m_on;
}

// Runs one of the tracker's own commands on the editor's caret or selection; false means the
// command found nothing to do.
bool TerTrack::run(TerEditor* editor, int cmd) {
    QTextCursor c = editor->textCursor();
    switch (cmd) {
    case TER_CMD_TRACK_CHANGES:
        m_on = !m_on;
        return true;
    case TER_CMD_NEXT_CHANGE:
    case TER_CMD_PREVIOUS_CHANGE: {
        const bool backward = cmd == TER_CMD_PREVIOUS_CHANGE;
        int from = backward ? c.selectionStart() : c.selectionEnd();
        Change here;
        // From inside a change, the search starts beyond it.
        if (!c.hasSelection() && changeAt(from, &here) && here.from < from && from < here.to)
            from = backward ? here.from : here.to;
        Change ch;
        if (!findChange(from, backward, &ch)) return false;
        c.setPosition(ch.from);
        c.setPosition(ch.to, QTextCursor::KeepAnchor);
        editor->setTextCursor(c, true);
        return true;
    }
    case TER_CMD_ACCEPT_CHANGE:
    case TER_CMD_REJECT_CHANGE: {
        Change ch;
        if (c.hasSelection()) {
            ch.from = c.selectionStart();
            ch.to = c.selectionEnd();
        } else if (!changeAt(c.position(), &ch)) {
            return false;
        }
        if (!decide(ch.from, ch.to, cmd == TER_CMD_ACCEPT_CHANGE)) return false;
        // Deciding can shorten the text, so the caret position is clamped to it.
        c.setPosition(std::min(ch.from, m_model->endPosition()));
        editor->setTextCursor(c, true);
        return true;
    }
    case TER_CMD_ACCEPT_ALL_CHANGES:
    case TER_CMD_REJECT_ALL_CHANGES: {
        if (!decide(0, m_model->endPosition(), cmd == TER_CMD_ACCEPT_ALL_CHANGES)) return false;
        c.setPosition(std::min(c.position(), m_model->endPosition()));
        editor->setTextCursor(c, true);
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Display

QColor TerTrack::authorColor(const QString& author) {
    // Each author gets the next colour in order of first appearance, kept for the life of the
    // program; the ninth author shares the first author's colour (8 % 8 = 0).
    static const QColor palette[] = {QColor(192, 0, 0),   QColor(0, 64, 208), QColor(0, 128, 0),
                                     QColor(144, 0, 160), QColor(176, 96, 0), QColor(0, 120, 136),
                                     QColor(128, 112, 0), QColor(96, 64, 176)};
    static QHash<QString, int> order;
    auto it = order.find(author);
    if (it == order.end()) it = order.insert(author, int(order.size()));
    return palette[size_t(*it) % std::size(palette)];
}

// Adds display-only formats for marked or commented fragments of one block, with positions
// relative to the block start; the document's own formats are not changed. Deleted text is struck
// through in its deleter's colour, and that look wins over insertion; inserted text is underlined
// in its author's colour; format changes get a dashed underline.
void TerTrack::displayRanges(const QTextBlock& block, QList<QTextLayout::FormatRange>* ranges) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        const bool commented = f.intProperty(TerProperty::CommentId) > 0;
        if (!RevisionMarks::isMarked(f) && !commented) continue;
        QTextCharFormat look;
        if (commented) look.setBackground(QColor(255, 240, 160));
        if (RevisionMarks::isDeleted(f)) {
            look.setFontStrikeOut(true);
            look.setForeground(authorColor(RevisionMarks::deleteAuthor(f)));
        } else if (RevisionMarks::isInserted(f)) {
            const QColor c = authorColor(RevisionMarks::insertAuthor(f));
            look.setFontUnderline(true);
            look.setUnderlineColor(c);
            look.setForeground(c);
        } else if (RevisionMarks::isFormatChanged(f)) {
            const QColor c = authorColor(RevisionMarks::formatAuthor(f));
            look.setUnderlineStyle(QTextCharFormat::DashUnderline);
            look.setUnderlineColor(c);
        }
        ranges->append({frag.position() - block.position(), frag.length(), look});
    }
}

// Draws a pilcrow after the last line of each paragraph whose end is marked, in its author's
// colour: struck through when deleted, underlined when inserted. Only blocks from the first one
// reaching the top of rect down to the first one below its bottom are drawn.
void TerTrack::paintParagraphEnds(const QTextDocument* doc, QPainter* painter, const QRectF& rect) {
    // Only documents that have marked paragraph ends at all are walked.
    bool any = false;
    for (const QTextFormat& f : doc->allFormats())
        any = any || (f.isBlockFormat() && RevisionMarks::isEndMarked(f.toBlockFormat()));
    if (!any) return;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    painter->save();
    for (QTextBlock b = TerEditor::firstBlockReaching(doc, rect.top()); b.isValid(); b = b.next()) {
        const QRectF br = layout->blockBoundingRect(b);
        if (br.top() > rect.bottom()) break;
        const QTextBlockFormat bf = b.blockFormat();
        // The last paragraph has no end to mark and is skipped.
        if (!RevisionMarks::isEndMarked(bf) || !b.next().isValid()) continue;
        const QTextLayout* tl = b.layout();
        if (!tl || tl->lineCount() == 0) continue;
        const QTextLine line = tl->lineAt(tl->lineCount() - 1);
        const bool deleted = RevisionMarks::isEndDeleted(bf);
        const QColor ink =
            authorColor(deleted ? RevisionMarks::endDeleteAuthor(bf) : RevisionMarks::endInsertAuthor(bf));
        QFont font = doc->defaultFont();
        const QTextCharFormat last = b.charFormat();
        // The mark takes the document's default font, sized like the block's character format when
        // that sets a point size.
        if (last.hasProperty(QTextFormat::FontPointSize)) font.setPointSizeF(last.fontPointSize());
        const QFontMetricsF fm(font);
        // Line coordinates are relative to the block's layout; this offset moves them into
        // document coordinates, and the mark goes one unit after the line's text.
        const QPointF origin = br.topLeft() - tl->boundingRect().topLeft();
        const double x = origin.x() + line.x() + line.naturalTextWidth() + 1;
        const double base = origin.y() + line.y() + line.ascent();
        const QString mark(QChar(0x00B6));
        painter->setFont(font);
        painter->setPen(ink);
        painter->drawText(QPointF(x, base), mark);
        const double w = fm.horizontalAdvance(mark);
        if (deleted) {
            // A third of the ascent above the baseline puts the strike line through the middle of
            // the mark; an inserted end is underlined 2 units below the baseline instead.
            const double y = base - fm.ascent() / 3;
            painter->drawLine(QPointF(x, y), QPointF(x + w, y));
        } else {
            painter->drawLine(QPointF(x, base + 2), QPointF(x + w, base + 2));
        }
    }
    painter->restore();
}
