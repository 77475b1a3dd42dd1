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

QTextDocument* DocumentParts::forPage(const QTextDocument* doc, int page, bool header) {
    const DocumentParts* p = of(doc);
    if (!p || page < 1) return nullptr;
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    const int base = header ? Header : Footer;
    auto get = [&](int offset) { return p->m_parts[base + offset]; };
    // The offsets of left, right and first page within the headers and the footers.
    constexpr int kLeft = HeaderLeft - Header, kRight = HeaderRight - Header, kFirst = HeaderFirst - Header;
    if (page == 1 && root.boolProperty(TerProperty::TitlePage)) return get(kFirst);
    if (root.boolProperty(TerProperty::FacingPages)) {
        QTextDocument* d = get(page % 2 == 0 ? kLeft : kRight);
        return d ? d : get(0);
    }
    // Without facing pages every page is a right page: "header" and "headerr" mean the same.
    return get(0) ? get(0) : get(kRight);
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
