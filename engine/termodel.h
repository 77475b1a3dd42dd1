// The engine's text model: a QTextDocument seen through the engine's text contract.
// Position = document cursor position; line = one text block in document order (tables cell by
// cell); a line's text is one byte per position with the engine's codes and ends with the code of
// its terminator (13 paragraph, 12 page break paragraph, 15 cell, 16 row); the last line of the
// document has none. Font ids are the document's character format indexes.
#pragma once

#include <QObject>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>
#include <QVariant>
#include <QVector>
#include <string>
#include <vector>

#include "formats/documentformats.h"

class QTextDocument;
class QTimer;

class TerModel : public QObject {
    Q_OBJECT
public:
    // The document asks its parent for every resource it does not hold before it reads a file
    // itself: pictures named by pasted or dropped text are read here, within bounds and never
    // from a pipe or device.
    Q_INVOKABLE QVariant loadResource(int type, const QUrl& name);

    explicit TerModel(QObject* parent = nullptr);
    // A model over a document that lives elsewhere (a header, a footer or a note's text, kept by
    // the body's DocumentParts); the document must outlive the model.
    TerModel(QTextDocument* doc, QObject* parent);
    ~TerModel() override;

    QTextDocument* document() const { return m_doc; }

    // Counts every change of text or formats, loading included; caches key on it.
    quint64 revision() const { return m_revision; }
    // Something the document's caches depend on changed beside its text (a header, a footer or
    // a note, which print with it): counts as a new revision.
    void countOutsideChange() { ++m_revision; }

    int lineCount() const;
    // The position after the last character (the caret at the end of the document).
    int endPosition() const;
    QTextBlock blockOfLine(int line) const;
    // Number of positions of the line, its terminator included; -1 for no such line.
    int lineLength(int line) const;
    bool posToLineCol(int pos, int* line, int* col) const;
    // col may equal the line length (the position after the line). -1 when out of range.
    int lineColToPos(int line, int col) const;
    // The line's bytes and (optionally) one font id per byte; returns the length or -1.
    int lineText(int line, std::string* text, std::vector<int>* fontIds) const;
    // Terminator code of a block (0 for the last block, which has none).
    unsigned char terminatorCode(const QTextBlock& block) const;
    // The line text of a block: its bytes and its terminator code.
    std::string blockBytes(const QTextBlock& block) const;
    // Bytes of the positions [from, to).
    std::string bytesOfRange(int from, int to) const;

    // Font id of the character at a position (-1 when there is none).
    int fontIdAt(int pos) const;
    int fontIdAt(int line, int col) const;
    // The character format of a font id; false for an id that is no character format.
    bool charFormatOf(int id, QTextCharFormat* format) const;

    // Replaces the positions start..endInclusive by the decoded bytes as one undo step (joined
    // with the other API edits of the same pass, see beginApiStep);
    // endInclusive = start - 1 inserts. The inserted text takes the format of the first
    // replaced character. A replacement of the same length that ends every paragraph, cell and
    // row where the text did (a change of case) changes only the characters that differ, each
    // keeping its own format, so the paragraphs and tables stay as they were. False (and no
    // change) for a range outside the text or one that touches protected text.
    bool replaceRange(int start, int endInclusive, const std::string& bytes);
    // Inserts decoded bytes at the cursor: 13 and 12 end paragraphs, cell and row ends are
    // dropped (text makes no table), the other engine codes become their characters. New text
    // is never protected, also next to protected text.
    void insertBytes(QTextCursor& cursor, const std::string& bytes);

    // Undo steps of edits made through the API. The API edits of one pass of the event loop are
    // one step: a replace-all is a loop of replacements, a completion may write the word and
    // then the punctuation after it, and the writer takes either back at once. The step ends
    // when control returns to the event loop, or earlier through closeApiStep (the window calls
    // it for every key, click and command). Edits between beginApiStep and endApiStep on the
    // cursor form the step.
    void beginApiStep(QTextCursor& cursor);
    void endApiStep(QTextCursor& cursor);
    void closeApiStep() { m_apiStep.open = false; }
    // Counts the undo steps the document has added or extended: a step is continued only when
    // no other one came in between.
    quint64 undoAdds() const { return m_undoAdds; }

    // Loads document bytes: nothing is notified, undo history and modified flag are reset.
    bool load(const QByteArray& bytes, DocumentFormats::Format* loaded, bool asText = false);

    // Edits inside a batch notify once, at the end of the outermost batch.
    void beginBatch();
    void endBatch();
    // Changes made while silent (loading, display-only formats) notify nothing.
    void beginSilent() { ++m_silent; }
    void endSilent() { --m_silent; }
    bool isSilent() const { return m_silent > 0; }

    // Protected text: the character at a position is protected (a paragraph end only inside a
    // protected run). An edit of [from, to) touches protected text when it removes a protected
    // character or, for an insertion (from == to), lands inside a protected run.
    bool isProtectedAt(int pos) const;
    bool touchesProtected(int from, int to) const;

    class Batch {
    public:
        explicit Batch(TerModel* m) : m_model(m) { m_model->beginBatch(); }
        ~Batch() { m_model->endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TerModel* m_model;
    };
    class Silent {
    public:
        explicit Silent(TerModel* m) : m_model(m) { m_model->beginSilent(); }
        ~Silent() { m_model->endSilent(); }
        Silent(const Silent&) = delete;
        Silent& operator=(const Silent&) = delete;

    private:
        TerModel* m_model;
    };

signals:
    // One real edit (typing, a command, an API call); never for loading or silent changes.
    void changed();
    // A batch of edits is over and is about to be notified: what follows from the text (the
    // notes' numbers) may still be brought up to date as part of the same step, silently.
    void aboutToNotify();

private:
    // The characters that an equal-length replacement at start changes, as runs inside one
    // fragment each; false when it would change a paragraph, cell or row end or make one.
    struct ChangedRun {
        int position;
        QString text;
        QTextCharFormat format;
    };
    bool changedRuns(int start, const std::string& bytes, std::vector<ChangedRun>* runs) const;
    void onContentsChange(int from, int removed, int added);
    int terminatorFontId(const QTextBlock& block) const;
    const std::vector<int>& lineFontIds(int line) const;

    QTextDocument* m_doc;
    quint64 m_revision = 0;
    quint64 m_undoAdds = 0;
    struct ApiStep {
        bool open = false;
        quint64 adds = 0; // undoAdds() after the step's last edit
        int steps = 0;    // the document's undo steps after it
    } m_apiStep;
    QTimer* m_apiStepEnd;
    int m_batch = 0;
    int m_silent = 0;
    bool m_pending = false;

    mutable QVector<QTextFormat> m_formats;
    mutable quint64 m_formatsRevision = ~0ull;
    mutable int m_fontLine = -1;
    mutable quint64 m_fontRevision = ~0ull;
    mutable std::vector<int> m_fontIds;
};
