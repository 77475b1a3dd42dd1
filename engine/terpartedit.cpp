/*
 * Edits a header, footer or note in place on the page view. A click or command hands a placed part
 * to enter, which lays a text item for the part's own document over its spot on the page, dims the
 * body and makes that part the editor's edit target until stop tears it down. Where the item sits
 * comes from TerPageParts::placedParts each time place runs, so editing follows the same positions
 * as painting. m_doc, m_model, m_item and m_page describe the one part being edited, and m_made
 * lists parts created only for it, which stop drops if left empty. The commands that show and edit
 * headers and footers, and that add or remove first-page ones, run here, and breaks and notes are
 * refused while a part is edited.
 */
#include "terpartedit.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

#include "formats/documentparts.h"
#include "layers/terspell.h"
#include "tercommands.h"
#include "tereditor.h"
#include "termodel.h"
#include "tertextitem.h"
#include "textproperties.h"

namespace {

using TerPageParts::PlacedPart;

// Twips per layout pixel: 1440 twips to the inch at 96 pixels to the inch. A 15840-twip page is
// 1056 pixels high.
constexpr double kTwipsPerPixel = 15;
// The body while a part is edited: still there to read, clearly not where the caret is.
constexpr double kDimmedBody = 0.4;

// Turns the root frame's TitlePage property on or off. Off clears the property rather than storing
// false, and an unset property reads as false, so nothing is written when it already matches. The
// change is made under a TerModel::Silent guard on the body model.
void setTitlePage(TerModel* body, bool on) {
    QTextFrame* root = body->document()->rootFrame();
    QTextFrameFormat ff = root->frameFormat();
    if (ff.boolProperty(TerProperty::TitlePage) == on) return;
    if (on)
        ff.setProperty(TerProperty::TitlePage, true);
    else
        ff.clearProperty(TerProperty::TitlePage);
    TerModel::Silent silent(body);
    root->setFrameFormat(ff);
}

// Maps a first-page command to its part: the two header commands give HeaderFirst and every other
// command gives FooterFirst, so only the four first-page commands may be passed.
DocumentParts::Kind firstPageKind(int cmd) {
    return cmd == TER_CMD_INSERT_FIRST_PAGE_HEADER || cmd == TER_CMD_DELETE_FIRST_PAGE_HEADER
               ? DocumentParts::HeaderFirst
               : DocumentParts::FooterFirst;
}

} // namespace

TerPartEdit::TerPartEdit(TerEditor* editor) : QObject(editor), m_editor(editor) {}

// At least 1 even when the body reports no pages, so clamping to pageCount() - 1 never gets an
// empty range.
int TerPartEdit::pageCount() const {
    return std::max(1, m_editor->bodyDocument()->pageCount());
}

// Finds the page under a scene point, only in the page view. The point is mapped into the body
// item, whose origin is the first page's top left corner, and the page index is y divided by the
// page height, rounded down. With 1056-pixel pages, y 2200 gives page 2 and an on-page y of 88; a
// point above the first page or below the last gives false.
bool TerPartEdit::pageAt(QPointF scenePos, int* pageIndex, QPointF* onPage) const {
    const double pageH = m_editor->pageRecord().heightTwips / kTwipsPerPixel;
    if (!m_editor->pageMode() || pageH <= 0) return false;
    const QPointF onBody = m_editor->bodyItem()->mapFromScene(scenePos);
    const int k = int(std::floor(onBody.y() / pageH));
    if (k < 0 || k >= pageCount()) return false;
    *pageIndex = k;
    *onPage = onBody - QPointF(0, k * pageH);
    return true;
}

bool TerPartEdit::enter(const PlacedPart& given, int pageIndex) {
    PlacedPart part = given;
    if (active() && part.text && part.text == m_doc) {
        // The same part on another page: the editing moves there.
        m_page = pageIndex;
        place();
        m_editor->viewport()->update();
        return true;
    }
    // A note can only be edited when its text exists, and a missing header or footer only when its
    // kind is in range; these are the only cases where enter returns false.
    if (!part.text && part.role == PlacedPart::Note) return false;
    if (!part.text && (part.kind < 0 || part.kind >= DocumentParts::kKindCount)) return false;
    // Any other part being edited is stopped first, keeping the page view.
    if (active()) stop(false, true);
    if (!m_editor->pageMode()) {
        m_editor->setPageMode(true);
        m_madePageView = true;
    }
    QTextDocument* body = m_editor->bodyDocument();
    // A part that does not exist yet is created here and recorded in m_made, so stop can remove it
    // if it stays empty.
    if (!part.text) {
        part.text = DocumentParts::attach(body)->createPart(DocumentParts::Kind(part.kind));
        m_made.push_back(part.kind);
    }
    m_doc = part.text;
    m_part = part;
    m_page = std::clamp(pageIndex, 0, pageCount() - 1);
    // The page fields show this page's values while it is edited, as they do when painted; they
    // are filled in before the editing starts, so that this is no edit of the document.
    TerPageParts::fillPageFields(m_doc, m_page + 1, pageCount());
    // The part keeps no undo history of its own beside the body; while it is edited it has one.
    m_doc->setUndoRedoEnabled(true);
    // The part's own model and text item become the editor's edit target. The item sits above the
    // body at z 1 and follows the part's size changes through place.
    m_model = new TerModel(m_doc, m_editor);
    connect(m_model, &TerModel::changed, this, &TerPartEdit::onPartChanged);
    connect(m_doc, &QObject::destroyed, this, &TerPartEdit::onPartGone);
    m_item = new TerTextItem(m_editor);
    m_item->setDocument(m_doc);
    m_item->setDefaultTextColor(m_editor->bodyItem()->defaultTextColor());
    m_item->setZValue(1);
    m_editor->scene()->addItem(m_item);
    connect(m_doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &TerPartEdit::place);
    m_editor->bodyItem()->setOpacity(kDimmedBody);
    place();
    m_editor->setEditTarget(m_model, m_item);
    // The part is checked as the body is, with the body's switches.
    m_spell = new TerSpell(m_editor);
    m_spell->setShowHidden(m_editor->spell()->showHidden());
    m_spell->setAutoSpell(m_editor->spell()->autoSpell());
    // The caret starts at the end of the part.
    QTextCursor c(m_doc);
    c.movePosition(QTextCursor::End);
    m_editor->setTextCursor(c, true);
    return true;
}

// Edits the header or footer of the current page: the editor's current page when nothing is
// edited, else the edited part's page. The kind comes from kindForPage for the 1-based page, and
// when the document has no such part, text stays null and enter creates it.
bool TerPartEdit::enterHeaderFooter(bool footer) {
    int page = m_page;
    if (!active()) {
        int count = 1;
        m_editor->pageNumbers(&count, &page);
    }
    QTextDocument* body = m_editor->bodyDocument();
    PlacedPart p;
    p.role = footer ? PlacedPart::Footer : PlacedPart::Header;
    p.kind = DocumentParts::kindForPage(body, page + 1, !footer);
    const DocumentParts* parts = DocumentParts::of(body);
    p.text = parts ? parts->part(DocumentParts::Kind(p.kind)) : nullptr;
    return enter(p, page);
}

// Points the editor's model and item back at the body until the matching endBodyReading. Calls
// nest by counting: only the outermost pair swaps and restores, so an inner end does not bring the
// part back too early.
void TerPartEdit::beginBodyReading() {
    if (m_bodyReadings++ > 0) return;
    m_readingModel = m_editor->m_model;
    m_readingItem = m_editor->m_item;
    m_editor->m_model = m_editor->m_bodyModel;
    m_editor->m_item = m_editor->m_bodyItem;
    // Command states read meanwhile are the body's.
    m_editor->bumpState();
}

// Does nothing when no reading is open; otherwise it restores what the outermost begin saved once
// the count drops to 0.
void TerPartEdit::endBodyReading() {
    if (m_bodyReadings <= 0 || --m_bodyReadings > 0) return;
    m_editor->m_model = m_readingModel;
    m_editor->m_item = m_readingItem;
    m_readingModel = nullptr;
    m_readingItem = nullptr;
    m_editor->bumpState();
}

void TerPartEdit::leave(bool restoreView) {
    stop(restoreView, true);
}

// Forgets that the page view was switched on here, so stopping does not switch it off.
void TerPartEdit::leavePageView() {
    m_madePageView = false;
    stop(false, true);
}

void TerPartEdit::onPartGone() {
    // Only reached if the part is removed behind the editing's back; nothing of it is touched.
    stop(false, false);
}

// Tears down the editing and always resets the edited-part state. When documentAlive is false the
// part's document is already destroyed, so it is not disconnected, the body's parts are not
// searched and the part room is not refitted.
void TerPartEdit::stop(bool restoreView, bool documentAlive) {
    if (active()) {
        TerTextItem* item = m_item;
        TerModel* model = m_model;
        m_item = nullptr;
        m_model = nullptr;
        delete m_spell;
        m_spell = nullptr;
        m_editor->setEditTarget(nullptr, nullptr);
        m_editor->bodyItem()->setOpacity(1);
        disconnect(model, nullptr, this, nullptr);
        // The item and model were moved out of the members first; they are freed only later
        // through deleteLater.
        if (item->scene()) item->scene()->removeItem(item);
        // A command or key that ends the editing may still hold the part's model further up;
        // out of the scene, the item is this object's until then.
        item->setParent(this);
        item->deleteLater();
        model->deleteLater();
        if (documentAlive && m_doc) {
            disconnect(m_doc, nullptr, this, nullptr);
            disconnect(m_doc->documentLayout(), nullptr, this, nullptr);
            m_doc->setUndoRedoEnabled(false);
        }
        // A header or footer made for this editing and left empty was never written.
        if (DocumentParts* parts = documentAlive ? DocumentParts::of(m_editor->bodyDocument()) : nullptr)
            for (int kind : m_made)
                if (QTextDocument* d = parts->part(DocumentParts::Kind(kind)); d && d->isEmpty())
                    parts->removePart(DocumentParts::Kind(kind));
        // Refits the body's room to the parts now present, for example after an empty part was
        // dropped.
        if (documentAlive) m_editor->fitPartRoom();
    }
    m_made.clear();
    m_doc = nullptr;
    m_page = -1;
    m_part = PlacedPart();
    // The view goes back to showing no pages only when asked, and only if enter switched the page
    // view on.
    if (restoreView && m_madePageView) {
        m_madePageView = false;
        m_editor->setPageMode(false);
    }
    m_editor->bumpState();
    m_editor->viewport()->update();
}

// Moves the editing item to where placedParts puts the part on m_page. The page is clamped first
// because the page count may have shrunk, and if the part is not among that page's parts, the last
// rect found is kept. With 1056-pixel pages and a rect at (96, 48) on page 1, the item goes to the
// body item's position plus (96, 1104).
void TerPartEdit::place() {
    if (!active() || !m_doc) return;
    const TerEditor::PageRecord& record = m_editor->pageRecord();
    const int count = pageCount();
    m_page = std::clamp(m_page, 0, count - 1);
    for (const PlacedPart& p : TerPageParts::placedParts(m_editor->bodyDocument(), record, m_page, count)) {
        if (p.text != m_doc) continue;
        m_part = p;
        break;
    }
    const QRectF& rect = m_part.rect;
    // The width is set only when it differs, since a new width can relay out the part and fire
    // documentSizeChanged, which is connected to place.
    if (m_item->textWidth() != rect.width()) m_item->setTextWidth(rect.width());
    const double pageH = record.heightTwips / kTwipsPerPixel;
    m_item->setPos(m_editor->bodyItem()->pos() + QPointF(0, m_page * pageH) + rect.topLeft());
    m_editor->viewport()->update();
}

void TerPartEdit::paint(QPainter* painter, const QRectF& sceneRect) const {
    if (!active()) return;
    const QRectF box = m_item->sceneBoundingRect().adjusted(-4, -2, 4, 2);
    if (!box.intersects(sceneRect)) return;
    painter->save();
    QPen pen(QColor(0x60, 0x60, 0x60), 0, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box);
    painter->restore();
}

// Handles a press in the scene, and presses inside the edited item are left to the item. Without
// editing, the result only tells whether a part is under the point. While editing, a press on a
// part moves editing there and any other press ends it, and false is returned either way.
bool TerPartEdit::press(QPointF scenePos) {
    if (active() && m_item->sceneBoundingRect().contains(scenePos)) return false;
    int k = 0;
    QPointF onPage;
    PlacedPart p;
    const bool onPart =
        pageAt(scenePos, &k, &onPage) &&
        TerPageParts::partAt(m_editor->bodyDocument(), m_editor->pageRecord(), k, pageCount(), onPage, &p);
    if (!active()) return onPart;
    if (onPart)
        enter(p, k);
    else
        leave();
    return false;
}

// Enters the part under a double-click unless the click falls inside the edited item; false when
// no page or part is there.
bool TerPartEdit::doubleClick(QPointF scenePos) {
    if (active() && m_item->sceneBoundingRect().contains(scenePos)) return false;
    int k = 0;
    QPointF onPage;
    PlacedPart p;
    if (!pageAt(scenePos, &k, &onPage) ||
        !TerPageParts::partAt(m_editor->bodyDocument(), m_editor->pageRecord(), k, pageCount(), onPage, &p))
        return false;
    return enter(p, k);
}

void TerPartEdit::onPartChanged() {
    // The part is saved and printed with the body: an edit of it is an edit of the document.
    m_editor->bodyDocument()->setModified(true);
    m_editor->bodyModel()->countOutsideChange();
    // A header or footer that grew or shrank moves the body's text on every page.
    m_editor->fitPartRoom();
    m_editor->bumpState();
    m_editor->viewport()->update();
    emit m_editor->changed();
}

// Adding or removing a part is reported like an edit of one, so the document is marked modified
// and the part room is refitted.
void TerPartEdit::noteStructureChange() {
    onPartChanged();
}

bool TerPartEdit::ownsCommand(int cmd) {
    switch (cmd) {
    case TER_CMD_SHOW_HEADER_FOOTER:
    case TER_CMD_EDIT_HEADER_FOOTER:
    case TER_CMD_INSERT_FIRST_PAGE_HEADER:
    case TER_CMD_INSERT_FIRST_PAGE_FOOTER:
    case TER_CMD_DELETE_FIRST_PAGE_HEADER:
    case TER_CMD_DELETE_FIRST_PAGE_FOOTER:
        return true;
    default:
        return false;
    }
}

// Each first-page insert command is enabled only while its part is missing, and each delete
// command only while it exists. The other owned commands are always enabled, and any foreign
// command never is.
bool TerPartEdit::enabled(int cmd) const {
    const DocumentParts* parts = DocumentParts::of(m_editor->bodyDocument());
    switch (cmd) {
    case TER_CMD_INSERT_FIRST_PAGE_HEADER:
    case TER_CMD_INSERT_FIRST_PAGE_FOOTER:
        return !parts || !parts->part(firstPageKind(cmd));
    case TER_CMD_DELETE_FIRST_PAGE_HEADER:
    case TER_CMD_DELETE_FIRST_PAGE_FOOTER:
        return parts && parts->part(firstPageKind(cmd));
    default:
        return ownsCommand(cmd);
    }
}

bool TerPartEdit::checked(int cmd) const {
    if (cmd == TER_CMD_SHOW_HEADER_FOOTER) return m_editor->showHeaderFooter();
    if (cmd == TER_CMD_EDIT_HEADER_FOOTER) return m_editor->isHeaderFooterEditing();
    return false;
}

bool TerPartEdit::run(int cmd) {
    if (!enabled(cmd)) return false;
    QTextDocument* body = m_editor->bodyDocument();
    switch (cmd) {
    case TER_CMD_SHOW_HEADER_FOOTER:
        m_editor->setShowHeaderFooter(!m_editor->showHeaderFooter());
        return true;
    case TER_CMD_EDIT_HEADER_FOOTER:
        if (m_editor->isHeaderFooterEditing())
            leave();
        else
            enterHeaderFooter(false);
        return true;
    case TER_CMD_INSERT_FIRST_PAGE_HEADER:
    case TER_CMD_INSERT_FIRST_PAGE_FOOTER: {
        // The first page has headers and footers of its own from now on (RTF's \titlepg): the
        // new one is edited at once.
        const DocumentParts::Kind kind = firstPageKind(cmd);
        if (active()) stop(false, true);
        setTitlePage(m_editor->bodyModel(), true);
        PlacedPart p;
        p.role = kind == DocumentParts::HeaderFirst ? PlacedPart::Header : PlacedPart::Footer;
        p.kind = kind;
        // Created here rather than by enter, the part is not recorded in m_made and so stays even
        // if left empty. The first page holds it, so editing starts on page 0.
        p.text = DocumentParts::attach(body)->createPart(kind);
        noteStructureChange();
        return enter(p, 0);
    }
    case TER_CMD_DELETE_FIRST_PAGE_HEADER:
    case TER_CMD_DELETE_FIRST_PAGE_FOOTER: {
        DocumentParts* parts = DocumentParts::of(body);
        const DocumentParts::Kind kind = firstPageKind(cmd);
        // parts is non-null here because enabled required the part to exist. Editing of the part
        // ends before the part is removed.
        if (m_doc && m_doc == parts->part(kind)) leave();
        parts->removePart(kind);
        // Without either, the first page is a page like the others again.
        if (!parts->part(DocumentParts::HeaderFirst) && !parts->part(DocumentParts::FooterFirst))
            setTitlePage(m_editor->bodyModel(), false);
        noteStructureChange();
        return true;
    }
    default:
        return false;
    }
}

// Only while a part is edited are page, column and section breaks, break-before and note insertion
// refused; otherwise nothing is refused.
bool TerPartEdit::refuses(int cmd) const {
    if (!active()) return false;
    switch (cmd) {
    case TER_CMD_PAGE_BREAK:
    case TER_CMD_COLUMN_BREAK:
    case TER_CMD_SECTION_BREAK:
    case TER_CMD_PAGE_BREAK_BEFORE:
    case TER_CMD_INSERT_FOOTNOTE:
    case TER_CMD_INSERT_ENDNOTE:
        return true;
    default:
        return false;
    }
}
