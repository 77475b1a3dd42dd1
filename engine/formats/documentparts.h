// The parts of a document beside its body: headers and footers (all pages, first page, left and
// right pages) and the text of footnotes and endnotes. They are documents of their own, kept as a
// child of the body's document, so that they never add lines or positions to the body; the body
// holds only the notes' reference marks (TerProperty::NoteReference).
#pragma once

#include <QObject>

#include <vector>

class QTextDocument;

class DocumentParts : public QObject {
    Q_OBJECT
public:
    // A fixed underlying type: a kind read from a file may lie outside the list and is checked.
    enum Kind : int {
        Header,
        HeaderLeft,
        HeaderRight,
        HeaderFirst,
        Footer,
        FooterLeft,
        FooterRight,
        FooterFirst
    };
    static constexpr int kKindCount = 8;

    struct Note {
        int id = 0;
        bool endnote = false;
        QTextDocument* text = nullptr;
    };

    // The parts of a document; null when it has none.
    static DocumentParts* of(const QTextDocument* doc);
    // The parts of a document, made when it has none yet.
    static DocumentParts* attach(QTextDocument* doc);
    // Removes every part (a new or loaded document starts without).
    static void detach(QTextDocument* doc);

    // A header or footer; null when the document has none of this kind.
    QTextDocument* part(Kind kind) const;
    // An empty part of this kind, replacing one there was.
    QTextDocument* createPart(Kind kind);
    // Removes the part of this kind (the document then has none of it).
    void removePart(Kind kind);

    const std::vector<Note>& notes() const { return m_notes; }
    const Note* note(int id) const;
    // An empty note text for the id, replacing one there was.
    QTextDocument* createNote(int id, bool endnote);

    // The header and footer printed on a page (1-based) of the document, after its settings for
    // the first page and for left and right pages; null when that page has none.
    static QTextDocument* headerForPage(const QTextDocument* doc, int page);
    static QTextDocument* footerForPage(const QTextDocument* doc, int page);
    // The kind of header or footer printed on a page (1-based); when the document has none for
    // that page, the kind a new one for it is made as.
    static Kind kindForPage(const QTextDocument* doc, int page, bool header);

    // The document as loaded shows something in a simpler form than its file describes (text
    // boxes as paragraphs at their anchor); the user is told so.
    static bool layoutSimplified(const QTextDocument* doc);
    void setLayoutSimplified(bool on) { m_layoutSimplified = on; }
    // The document as loaded had comments, which are neither shown nor saved; the user is told so.
    static bool commentsDropped(const QTextDocument* doc);
    void setCommentsDropped(bool on) { m_commentsDropped = on; }
    // How many pictures the document shows as a placeholder (too large or damaged).
    static int picturesReplaced(const QTextDocument* doc);
    void setPicturesReplaced(int n) { m_picturesReplaced = n; }

private:
    explicit DocumentParts(QTextDocument* doc);
    static QTextDocument* forPage(const QTextDocument* doc, int page, bool header);
    QTextDocument* newDocument();

    QTextDocument* m_parts[kKindCount] = {};
    std::vector<Note> m_notes;
    bool m_layoutSimplified = false;
    bool m_commentsDropped = false;
    int m_picturesReplaced = 0;
};
