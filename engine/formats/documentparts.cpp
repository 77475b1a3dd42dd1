#include "formats/documentparts.h"

#include "textproperties.h"

#include <QTextDocument>
#include <QTextFrame>

DocumentParts::DocumentParts(QTextDocument* doc) : QObject(doc) {
    setObjectName(QStringLiteral("documentParts"));
}

DocumentParts* DocumentParts::of(const QTextDocument* doc) {
    return doc ? doc->findChild<DocumentParts*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

DocumentParts* DocumentParts::attach(QTextDocument* doc) {
    if (DocumentParts* p = of(doc)) return p;
    return new DocumentParts(doc);
}

void DocumentParts::detach(QTextDocument* doc) {
    delete of(doc);
}

QTextDocument* DocumentParts::newDocument() {
    auto* d = new QTextDocument(this);
    d->setUndoRedoEnabled(false);
    // A part's text lines up with the body's at the page margins, as on paper.
    d->setDocumentMargin(0);
    if (auto* body = qobject_cast<QTextDocument*>(parent())) d->setDefaultFont(body->defaultFont());
    return d;
}

QTextDocument* DocumentParts::part(Kind kind) const {
    return kind >= 0 && kind < kKindCount ? m_parts[kind] : nullptr;
}

QTextDocument* DocumentParts::createPart(Kind kind) {
    if (kind < 0 || kind >= kKindCount) return nullptr;
    delete m_parts[kind];
    m_parts[kind] = newDocument();
    return m_parts[kind];
}

void DocumentParts::removePart(Kind kind) {
    if (kind < 0 || kind >= kKindCount) return;
    delete m_parts[kind];
    m_parts[kind] = nullptr;
}

const DocumentParts::Note* DocumentParts::note(int id) const {
    for (const Note& n : m_notes)
        if (n.id == id) return &n;
    return nullptr;
}

QTextDocument* DocumentParts::createNote(int id, bool endnote) {
    for (Note& n : m_notes) {
        if (n.id != id) continue;
        delete n.text;
        n.text = newDocument();
        n.endnote = endnote;
        return n.text;
    }
    m_notes.push_back({id, endnote, newDocument()});
    return m_notes.back().text;
}

DocumentParts::Kind DocumentParts::kindForPage(const QTextDocument* doc, int page, bool header) {
    const DocumentParts* p = of(doc);
    const Kind base = header ? Header : Footer;
    if (!doc) return base;
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    auto kind = [&](int offset) { return Kind(base + offset); };
    auto has = [&](int offset) { return p && p->m_parts[base + offset]; };
    // The offsets of left, right and first page within the headers and the footers.
    constexpr int kLeft = HeaderLeft - Header, kRight = HeaderRight - Header, kFirst = HeaderFirst - Header;
    if (page == 1 && root.boolProperty(TerProperty::TitlePage)) return kind(kFirst);
    if (root.boolProperty(TerProperty::FacingPages)) {
        const int side = page % 2 == 0 ? kLeft : kRight;
        return has(side) || !has(0) ? kind(side) : base;
    }
    // Without facing pages every page is a right page: "header" and "headerr" mean the same.
    return !has(0) && has(kRight) ? kind(kRight) : base;
}

QTextDocument* DocumentParts::forPage(const QTextDocument* doc, int page, bool header) {
    const DocumentParts* p = of(doc);
    if (!p || page < 1) return nullptr;
    return p->m_parts[kindForPage(doc, page, header)];
}

QTextDocument* DocumentParts::headerForPage(const QTextDocument* doc, int page) {
    return forPage(doc, page, true);
}

QTextDocument* DocumentParts::footerForPage(const QTextDocument* doc, int page) {
    return forPage(doc, page, false);
}

bool DocumentParts::layoutSimplified(const QTextDocument* doc) {
    const DocumentParts* p = of(doc);
    return p && p->m_layoutSimplified;
}

int DocumentParts::picturesReplaced(const QTextDocument* doc) {
    const DocumentParts* p = of(doc);
    return p ? p->m_picturesReplaced : 0;
}

bool DocumentParts::commentsDropped(const QTextDocument* doc) {
    const DocumentParts* p = of(doc);
    return p && p->m_commentsDropped;
}
