#include "tereditor.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextOption>
#include <QTextTable>
#include <QToolTip>
#include <QtGui/private/qtextdocument_p.h>
#include <QtGui/private/qtextformat_p.h>
#include <algorithm>
#include <cmath>

#include "formats/documentparts.h"
#include "formats/formatmodel.h"
#include "formats/revisionmarks.h"
#include "layers/terhyphenation.h"
#include "layers/terruler.h"
#include "layers/tersearch.h"
#include "layers/terspell.h"
#include "terapi.h"
#include "tercodec.h"
#include "tercommands.h"
#include "terformatcommands.h"
#include "termodel.h"
#include "ternotes.h"
#include "terpageparts.h"
#include "terpartedit.h"
#include "tertextitem.h"
#include "tertrack.h"
#include "textproperties.h"

namespace {
constexpr double kPad = 8;         // white space around the text body in draft and fit views
constexpr double kPageGap = 16;    // workspace between pages in the page view
constexpr double kIndentStep = 48; // 720 twips at 96 dpi

constexpr int kShadowDepth = 5;      // pixels of the page shadow, right and below
constexpr qint64 kRunPauseMs = 1000; // a pause this long starts a new undo step while typing

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// The selected cells of a table, or the caret's cell when no cells are selected.
void selectedCellsOrCaretCell(QTextTable* t, const QTextCursor& c, int* row, int* rows, int* col, int* cols) {
    c.selectedTableCells(row, rows, col, cols);
    if (*rows > 0 && *cols > 0) return;
    const QTextTableCell cell = t->cellAt(c);
    *row = cell.row();
    *col = cell.column();
    *rows = *cols = 1;
}

// Deleting table rows or columns removes the text of their cells: refused when any of it is
// protected.
bool tableDeletionTouchesProtected(const TerModel* model, const QTextCursor& c, bool rows) {
    QTextTable* t = c.currentTable();
    if (!t) return false;
    int r = 0, nr = 0, col = 0, nc = 0;
    selectedCellsOrCaretCell(t, c, &r, &nr, &col, &nc);
    const int r0 = rows ? r : 0, r1 = rows ? r + nr : t->rows();
    const int c0 = rows ? 0 : col, c1 = rows ? t->columns() : col + nc;
    for (int i = r0; i < r1; ++i)
        for (int j = c0; j < c1; ++j) {
            const QTextTableCell cell = t->cellAt(i, j);
            if (cell.isValid() && model->touchesProtected(cell.firstPosition(), cell.lastPosition()))
                return true;
        }
    return false;
}
} // namespace

struct TerEditor::CommandState {
    QTextCharFormat chr;
    QTextBlockFormat blk;
    bool selection = false;
    bool notEmpty = false;
    bool inTable = false;
    bool multiCell = false;
    bool spannedCell = false;
    bool inList = false;
    QTextListFormat::Style listStyle = QTextListFormat::ListStyleUndefined;
    bool undo = false;
    bool redo = false;
    bool editBlocked = false; // writing over the selection or at the caret would touch protected text
};

struct TerEditor::CommandCache {
    quint64 revision = ~0ull;
    quint64 generation = ~0ull;
    int position = -1;
    int anchor = -1;
    CommandState state;
};

TerEditor::TerEditor(unsigned style, QWidget* parent)
    : QGraphicsView(parent), m_model(new TerModel(this)), m_cache(new CommandCache) {
    auto* scene = new QGraphicsScene(this);
    m_bodyModel = m_model;
    m_item = new TerTextItem(this);
    m_bodyItem = m_item;
    m_item->setDocument(m_model->document());
    m_spell = new TerSpell(this);
    scene->addItem(m_item);
    setScene(scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    scene->setFocusItem(m_item);
    m_partEdit = new TerPartEdit(this);

    m_pageMode = (style & StylePageMode) != 0;
    m_pageViewOption = m_pageMode;
    m_fitToWindow = !m_pageMode && (style & StyleFitToWindow) != 0;

    m_ruler = new TerRuler(this);
    setRulerVisible((style & StyleRuler) != 0);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_ruler, qOverload<>(&QWidget::update));

    connect(m_model, &TerModel::changed, this, [this] {
        bumpState();
        emit changed();
    });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateSceneRect(); });
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        m_pageCounter.noteChange(position, removed, added);
        checkInsertedRun(position, added);
    });
    if (QClipboard* cb = QGuiApplication::clipboard()) {
        auto refresh = [this, cb] {
            const QMimeData* md = cb->mimeData();
            m_clipboardHasData = md && (md->hasText() || md->hasHtml() || md->hasImage());
            bumpState();
        };
        connect(cb, &QClipboard::dataChanged, this, refresh);
        refresh();
    }
    applyPageMargins();
    document()->clearUndoRedoStacks();
    document()->setModified(false);
    TerNotes::attach(this);
    relayout();
}

TerEditor::~TerEditor() {
    // A part being edited goes back before the body and its parts are taken down.
    m_partEdit->leave(false);
    delete m_cache;
}

void TerEditor::applyStyle(unsigned style) {
    m_pageMode = (style & StylePageMode) != 0;
    m_pageViewOption = m_pageMode;
    m_fitToWindow = !m_pageMode && (style & StyleFitToWindow) != 0;
    setRulerVisible((style & StyleRuler) != 0);
    relayout();
}

QTextDocument* TerEditor::document() const {
    return m_model->document();
}
QTextDocument* TerEditor::bodyDocument() const {
    return m_bodyModel->document();
}
QGraphicsTextItem* TerEditor::textItem() const {
    return m_item;
}
QGraphicsTextItem* TerEditor::bodyItem() const {
    return m_bodyItem;
}

void TerEditor::setEditTarget(TerModel* model, TerTextItem* item) {
    const bool body = !model || !item;
    m_model = body ? m_bodyModel : model;
    m_item = body ? m_bodyItem : item;
    endTypingRun();
    m_cache->revision = ~0ull;
    if (scene()) scene()->setFocusItem(m_item, Qt::OtherFocusReason);
    bumpState();
    viewport()->update();
}

TerSpell* TerEditor::editSpell() const {
    TerSpell* part = m_partEdit ? m_partEdit->spell() : nullptr;
    return part ? part : m_spell;
}

bool TerEditor::isHeaderFooterEditing() const {
    return m_partEdit->active() && m_partEdit->role() != TerPageParts::PlacedPart::Note;
}

void TerEditor::setHeaderFooterEditing(bool on) {
    if (on == isHeaderFooterEditing()) return;
    if (on)
        m_partEdit->enterHeaderFooter(false);
    else
        m_partEdit->leave();
}

void TerEditor::setShowHeaderFooter(bool on) {
    if (m_showHeaderFooter == on) return;
    m_showHeaderFooter = on;
    relayout();
}

double TerEditor::draftBand(bool footer) const {
    if (m_pageMode || !m_showHeaderFooter) return 0;
    const double width = bodyDocument()->pageSize().width() - pixelsOfTwips(m_page.leftTwips) -
                         pixelsOfTwips(m_page.rightTwips);
    const double h =
        TerPageParts::draftPartHeight(bodyDocument(), std::max(width, 20.0), footer, m_showFieldNames);
    return h > 0 ? h + TerPageParts::kDraftBand : 0;
}
QTextCursor TerEditor::textCursor() const {
    return m_item->textCursor();
}

void TerEditor::setTextCursor(const QTextCursor& cursor, bool ensureVisible) {
    const QTextCursor before = m_item->textCursor();
    if (cursor.position() != before.position() || cursor.anchor() != before.anchor()) endTypingRun();
    m_item->setTextCursor(cursor);
    bumpState();
    if (ensureVisible) {
        int h = 0, a = 0;
        QPoint client;
        if (positionToClient(cursor.position(), &client, &h, &a))
            this->ensureVisible(QRectF(mapToScene(client), QSizeF(1, h / (m_zoom / 100.0))), 16, 16);
    }
}

int TerEditor::notify(int message, std::intptr_t wParam, std::intptr_t lParam) {
    return m_notify ? m_notify(this, message, wParam, lParam) : 0;
}

unsigned TerEditor::setFlags(int word, bool set, unsigned bits) {
    if (word < 1 || word > 4) return 0;
    unsigned& w = m_flags[word - 1];
    w = set ? (w | bits) : (w & ~bits);
    if (word == 3) {
        m_spell->setAutoSpell((w & kAutoSpellBit) != 0);
        editSpell()->setAutoSpell((w & kAutoSpellBit) != 0);
    }
    bumpState();
    return w;
}

unsigned TerEditor::flags(int word) const {
    return word >= 1 && word <= 4 ? m_flags[word - 1] : 0;
}

int TerEditor::param(int id) const {
    const auto it = m_params.find(id);
    return it == m_params.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------------------------
// View

int TerEditor::setZoom(int percent) {
    // Whatever is typed into a zoom box arrives here; the layout only ever sees 10-300 %.
    m_zoom = std::clamp(percent, 10, 300);
    setTransform(QTransform::fromScale(m_zoom / 100.0, m_zoom / 100.0));
    if (m_fitToWindow && !m_pageMode) relayout();
    m_ruler->update();
    bumpState();
    return m_zoom;
}

void TerEditor::setPageMode(bool on) {
    // Parts are edited on their pages: without pages the body is edited again.
    if (!on) m_partEdit->leavePageView();
    m_pageMode = on;
    relayout();
    m_spell->refreshFields();
}

void TerEditor::setPageViewOption(bool on) {
    m_pageViewOption = on;
    viewport()->update();
}

void TerEditor::setFitToWindow(bool on) {
    m_fitToWindow = on;
    relayout();
}

void TerEditor::setRulerVisible(bool on) {
    m_ruler->setVisible(on);
    setViewportMargins(0, on ? TerRuler::kHeight : 0, 0, 0);
    m_ruler->setGeometry(frameWidth(), frameWidth(), viewport()->width(), TerRuler::kHeight);
}

bool TerEditor::rulerVisible() const {
    return !m_ruler->isHidden();
}

void TerEditor::setViewColors(QColor rulerFace, QColor pageShadow) {
    m_rulerFace = rulerFace;
    m_pageShadow = pageShadow;
    m_ruler->update();
    viewport()->update();
}

void TerEditor::setWorkspaceColor(QColor c) {
    m_workspace = c;
    resetCachedContent();
    viewport()->update();
}

void TerEditor::setPageRecord(const PageRecord& page) {
    m_page = page;
    // Before any document is in, the host is setting the editor up: this is the page every
    // document without its own starts with.
    if (!m_documentLoaded) m_defaultPage = page;
    m_pageNumbers = PageNumbers();
    applyPageMargins();
    relayout();
}

void TerEditor::applyPageMargins() {
    TerModel::Silent silent(m_bodyModel);
    QTextDocument* doc = bodyDocument();
    // A page set up before any edit is part of how the text starts: undo must not take it back
    // (and so mark an empty new document as changed). The change itself still counts as one.
    const bool untouched = doc->availableUndoSteps() == 0 && !doc->isRedoAvailable();
    QTextFrame* root = doc->rootFrame();
    QTextFrameFormat ff = root->frameFormat();
    double top = 0, bottom = 0;
    bodyMargins(&top, &bottom);
    ff.setLeftMargin(pixelsOfTwips(m_page.leftTwips));
    ff.setRightMargin(pixelsOfTwips(m_page.rightTwips));
    ff.setTopMargin(top);
    ff.setBottomMargin(bottom);
    ff.setProperty(TerProperty::PageWidth, m_page.widthTwips);
    ff.setProperty(TerProperty::PageHeight, m_page.heightTwips);
    ff.setProperty(TerProperty::PageMarginLeft, m_page.leftTwips);
    ff.setProperty(TerProperty::PageMarginRight, m_page.rightTwips);
    ff.setProperty(TerProperty::PageMarginTop, m_page.topTwips);
    ff.setProperty(TerProperty::PageMarginBottom, m_page.bottomTwips);
    ff.setProperty(TerProperty::PageOrientation, m_page.orientation);
    ff.setProperty(TerProperty::PagePaperCode, m_page.paperCode);
    root->setFrameFormat(ff);
    if (untouched) doc->clearUndoRedoStacks();
}

void TerEditor::bodyMargins(double* top, double* bottom) const {
    if (m_pageMode) {
        const TerPageParts::BodyRoom room = TerPageParts::bodyRoom(bodyDocument(), m_page);
        *top = room.top;
        *bottom = room.bottom;
    } else {
        // Without pages the header and footer stand above and after the text (draftBand).
        *top = pixelsOfTwips(m_page.topTwips);
        *bottom = pixelsOfTwips(m_page.bottomTwips);
    }
}

void TerEditor::setPartRoom(bool relayoutNow) {
    QTextDocument* doc = bodyDocument();
    QTextFrame* root = doc->rootFrame();
    QTextFrameFormat ff = root->frameFormat();
    double top = 0, bottom = 0;
    bodyMargins(&top, &bottom);
    if (ff.topMargin() == top && ff.bottomMargin() == bottom) return;
    ff.setTopMargin(top);
    ff.setBottomMargin(bottom);
    // The room is layout, not text: setting the frame's format would be an undo step of the body
    // (undoing it would put the text under the header again) and a change of the document. The
    // format is replaced in place, and the layout is told.
    QTextDocumentPrivate::get(doc)->formatCollection()->setObjectFormat(root->objectIndex(), ff);
    if (relayoutNow) {
        doc->markContentsDirty(0, doc->characterCount());
        m_pageNumbers = PageNumbers();
        updateSceneRect();
        viewport()->update();
    }
}

void TerEditor::readPageRecord() {
    // A document that brings its page setup keeps it; values it lacks are the default ones,
    // never those of the document that was open before.
    m_page = m_defaultPage;
    const QTextFrameFormat ff = bodyDocument()->rootFrame()->frameFormat();
    auto take = [&](int property, int* value, int lo, int hi) {
        if (!ff.hasProperty(property)) return;
        const int v = ff.intProperty(property);
        if (v >= lo && v <= hi) *value = v;
    };
    constexpr int kMaxTwips = 31680 * 2; // 44 inches
    take(TerProperty::PageWidth, &m_page.widthTwips, 1440, kMaxTwips);
    take(TerProperty::PageHeight, &m_page.heightTwips, 1440, kMaxTwips);
    take(TerProperty::PageMarginLeft, &m_page.leftTwips, 0, kMaxTwips);
    take(TerProperty::PageMarginRight, &m_page.rightTwips, 0, kMaxTwips);
    take(TerProperty::PageMarginTop, &m_page.topTwips, 0, kMaxTwips);
    take(TerProperty::PageMarginBottom, &m_page.bottomTwips, 0, kMaxTwips);
    take(TerProperty::PageOrientation, &m_page.orientation, 1, 2);
    take(TerProperty::PagePaperCode, &m_page.paperCode, 0, 1000);
    // Margins that leave no text area fall back to the defaults.
    const PageRecord defaults;
    if (m_page.leftTwips + m_page.rightTwips > m_page.widthTwips - 720) {
        m_page.leftTwips = defaults.leftTwips;
        m_page.rightTwips = defaults.rightTwips;
    }
    if (m_page.topTwips + m_page.bottomTwips > m_page.heightTwips - 720) {
        m_page.topTwips = defaults.topTwips;
        m_page.bottomTwips = defaults.bottomTwips;
    }
}

void TerEditor::relayout() {
    QTextDocument* doc = bodyDocument();
    const double pageW = pixelsOfTwips(m_page.widthTwips);
    const double pageH = pixelsOfTwips(m_page.heightTwips);
    const double left = pixelsOfTwips(m_page.leftTwips);
    const double right = pixelsOfTwips(m_page.rightTwips);
    const double top = pixelsOfTwips(m_page.topTwips);
    // Setting the page size lays the text out again anyway.
    setPartRoom(false);
    if (m_pageMode) {
        doc->setPageSize(QSizeF(pageW, pageH));
        m_bodyItem->setPos(kPageGap, kPageGap);
    } else {
        double width = pageW;
        if (m_fitToWindow) {
            const double visible = viewport()->width() / (m_zoom / 100.0);
            width = std::max(visible - 2 * kPad, 40.0) + left + right;
        }
        // The margins lie outside the visible scene: draft and fit show the text body only.
        doc->setPageSize(QSizeF(width, -1));
        m_bodyItem->setPos(kPad - left, kPad - top + draftBand(false));
    }
    m_partEdit->place();
    updateSceneRect();
    m_ruler->update();
    viewport()->update();
    bumpState();
}

void TerEditor::updateSceneRect() {
    if (!scene()) return;
    QRectF r = m_bodyItem->sceneBoundingRect();
    if (m_pageMode) {
        // Qt's layout ends below the last line: the last page is shown whole, down to its footer.
        const int pages = std::max(1, bodyDocument()->pageCount());
        r.setHeight(std::max(r.height(), pages * pixelsOfTwips(m_page.heightTwips)));
        scene()->setSceneRect(r.adjusted(-kPageGap, -kPageGap, kPageGap, kPageGap));
    } else {
        const double left = pixelsOfTwips(m_page.leftTwips);
        const double right = pixelsOfTwips(m_page.rightTwips);
        const double top = pixelsOfTwips(m_page.topTwips);
        const double bodyWidth = r.width() - left - right;
        const double bands = draftBand(false) + draftBand(true);
        scene()->setSceneRect(
            QRectF(0, 0, bodyWidth + 2 * kPad, std::max(r.height() - top, 0.0) + kPad + bands));
    }
}

void TerEditor::drawBackground(QPainter* painter, const QRectF& rect) {
    painter->fillRect(rect, m_workspace);
    if (!m_pageMode) return;
    const QRectF item = m_bodyItem->sceneBoundingRect();
    const double pageW = pixelsOfTwips(m_page.widthTwips);
    const double pageH = pixelsOfTwips(m_page.heightTwips);
    const int pages = std::max(1, bodyDocument()->pageCount());
    // Frame and shadow are drawn in whole device pixels, so that the border is one even line on
    // all four sides at every zoom.
    const QTransform toDevice = painter->worldTransform();
    const QRectF exposed = toDevice.mapRect(rect);
    painter->save();
    painter->resetTransform();
    const QColor border = m_pageShadow.darker(140);
    // Only the pages the painted part reaches, and one on either side for their shadows: a long
    // text has thousands.
    const int firstPage = std::clamp(int(std::floor((rect.top() - item.top()) / pageH)) - 1, 0, pages - 1);
    const int lastPage = std::clamp(int(std::floor((rect.bottom() - item.top()) / pageH)) + 1, 0, pages - 1);
    for (int k = firstPage; k <= lastPage; ++k) {
        // Pages follow each other without a gap in the layout; the text never reaches into the
        // margins at a page joint, so the joint shows a band of workspace.
        QRectF page(item.left(), item.top() + k * pageH, pageW, pageH);
        if (k > 0) page.setTop(page.top() + kPageGap / 2);
        if (k < pages - 1) page.setBottom(page.bottom() - kPageGap / 2);
        const QRectF d = toDevice.mapRect(page);
        const QRect r(QPoint(qRound(d.left()), qRound(d.top())),
                      QPoint(qRound(d.right()) - 1, qRound(d.bottom()) - 1));
        if (!QRectF(r.adjusted(-1, -1, kShadowDepth + 1, kShadowDepth + 1)).intersects(exposed)) continue;
        if (m_pageViewOption) {
            // A soft shadow: layers offset down and right, darkest next to the page.
            for (int i = kShadowDepth; i >= 1; --i)
                painter->fillRect(r.translated(i, i), QColor(0, 0, 0, 30));
        }
        painter->fillRect(r, Qt::white);
        if (m_pageViewOption) {
            painter->fillRect(QRect(r.left() - 1, r.top() - 1, r.width() + 2, 1), border);
            painter->fillRect(QRect(r.left() - 1, r.bottom() + 1, r.width() + 2, 1), border);
            painter->fillRect(QRect(r.left() - 1, r.top(), 1, r.height()), border);
            painter->fillRect(QRect(r.right() + 1, r.top(), 1, r.height()), border);
        }
    }
    painter->restore();
}

void TerEditor::drawForeground(QPainter* painter, const QRectF& rect) {
    paintOverlay(painter, rect);
    m_partEdit->paint(painter, rect);
}

void TerEditor::setShowFieldNames(bool on) {
    if (m_showFieldNames == on) return;
    m_showFieldNames = on;
    // Fields take the room of what they show.
    m_spell->refreshFields();
    viewport()->update();
    bumpState();
}

void TerEditor::paintOverlay(QPainter* painter, const QRectF& rect) const {
    // Headers, footers and notes are documents beside the body, painted into the page margins.
    if (m_pageMode) {
        TerPageParts::PaintOptions o;
        o.fieldNames = m_showFieldNames;
        o.edited = m_partEdit->editedDocument();
        o.editedPage = m_partEdit->page();
        TerPageParts::paintPages(painter, bodyDocument(), m_page, m_bodyItem->pos(), rect, o);
    } else if (m_showHeaderFooter) {
        const QTextDocument* body = bodyDocument();
        const QPointF origin = m_bodyItem->pos();
        const double left = pixelsOfTwips(m_page.leftTwips), top = pixelsOfTwips(m_page.topTwips);
        const double width = body->pageSize().width() - left - pixelsOfTwips(m_page.rightTwips);
        const double end = body->documentLayout()->blockBoundingRect(body->lastBlock()).bottom();
        TerPageParts::paintDraftParts(
            painter, body, QPointF(origin.x() + left, origin.y() + top - draftBand(false)),
            std::max(width, 20.0), origin.y() + end, m_pageNumbers.count, m_showFieldNames);
    }
    // Fields of the body whose shown text is not the result they keep.
    TerPageParts::paintBodyFields(this, painter, rect);
    // Tracked changes of paragraphs that hold too many of them for the layout's formats.
    painter->save();
    painter->translate(m_bodyItem->pos());
    m_spell->paintTrackedLooks(painter, rect.translated(-m_bodyItem->pos()));
    painter->restore();
    // Hyphens of automatically hyphenated lines: the text itself has none.
    if (const TerHyphenation* hyphenation = TerHyphenation::find(this)) hyphenation->paint(painter, rect);
    // Paragraph borders: Qt's layout draws none. Consecutive paragraphs with the same borders
    // share one box; the line between them is drawn only when they ask for it.
    QTextDocument* doc = bodyDocument();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const QRectF itemRect = m_bodyItem->mapFromScene(rect).boundingRect();
    const QTextBlock first = firstBlockReaching(doc, itemRect.top());
    if (!first.isValid()) return;
    auto bordersOf = [](const QTextBlock& b) {
        return b.isValid() ? b.blockFormat().intProperty(TerProperty::ParaBorders) : 0;
    };
    painter->save();
    painter->setPen(QPen(QColor(Qt::black), 0));
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        // A paragraph Qt has not laid out yet has no box to draw.
        if (!b.layout() || b.layout()->lineCount() == 0) continue;
        const QRectF r = layout->blockBoundingRect(b);
        if (r.top() > itemRect.bottom()) break;
        const int bits = bordersOf(b);
        if (!bits) continue;
        const bool samePrev = bordersOf(b.previous()) == bits;
        const bool sameNext = bordersOf(b.next()) == bits;
        const QRectF box = m_bodyItem->mapToScene(r.adjusted(-3, 0, 3, 0)).boundingRect();
        if ((bits & TER_BORDER_TOP) && !samePrev) painter->drawLine(box.topLeft(), box.topRight());
        if (((bits & TER_BORDER_BOTTOM) && !sameNext) || ((bits & TER_BORDER_BETWEEN) && sameNext))
            painter->drawLine(box.bottomLeft(), box.bottomRight());
        if (bits & TER_BORDER_LEFT) painter->drawLine(box.topLeft(), box.bottomLeft());
        if (bits & TER_BORDER_RIGHT) painter->drawLine(box.topRight(), box.bottomRight());
    }
    painter->restore();
}

QTextBlock TerEditor::firstBlockReaching(const QTextDocument* doc, double y) {
    // Qt's hit test walks on through every later paragraph when the point lies in none of them
    // (above the first one, or in the space between two): a paint at the top of a long text
    // would cost a walk over all of it. Paragraph tops grow in text order (table cells row by
    // row), so the last paragraph that starts at or above y is found by halving; a paragraph
    // before it that still reaches down to y (a taller cell of the same row) is taken as well.
    // While Qt still lays out a loaded text piece by piece, a paragraph it has not reached has
    // no lines: it counts as below y, so that the search never makes Qt lay out the rest at once.
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    auto startsAbove = [&](const QTextBlock& b) {
        const QTextLayout* l = b.layout();
        return l && l->lineCount() > 0 && layout->blockBoundingRect(b).top() <= y;
    };
    int lo = 0, hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (startsAbove(doc->findBlockByNumber(mid)))
            lo = mid;
        else
            hi = mid - 1;
    }
    QTextBlock b = doc->findBlockByNumber(lo);
    constexpr int kMaxStepsBack = 64;
    for (int i = 0; i < kMaxStepsBack && b.previous().isValid(); ++i) {
        const QTextLayout* l = b.previous().layout();
        if (!l || l->lineCount() == 0 || layout->blockBoundingRect(b.previous()).bottom() < y) break;
        b = b.previous();
    }
    // y in the space below the paragraph found: painting starts with the next one.
    const QTextLayout* l = b.layout();
    if (l && l->lineCount() > 0 && layout->blockBoundingRect(b).bottom() < y && b.next().isValid())
        b = b.next();
    return b;
}

void TerEditor::resizeEvent(QResizeEvent* e) {
    QGraphicsView::resizeEvent(e);
    m_ruler->setGeometry(frameWidth(), frameWidth(), viewport()->width(), TerRuler::kHeight);
    if (m_fitToWindow && !m_pageMode) relayout();
}

void TerEditor::draftPageOf(int pos, int* page, int* count) const {
    *count = std::max(1, m_pageNumbers.count);
    *page = std::clamp(m_pageCounter.pageOf(bodyDocument(), pos), 0, *count - 1) + 1;
}

void TerEditor::pageNumbers(int* count, int* current) {
    const double pageH = pixelsOfTwips(m_page.heightTwips);
    const int pos = textCursor().position();
    if (m_pageMode) {
        QPoint client;
        int page = 0;
        if (positionToClient(pos, &client, nullptr, nullptr)) {
            // The caret of a part edited on its page counts on that page.
            const QPointF itemPt = m_bodyItem->mapFromScene(mapToScene(client));
            page = static_cast<int>(itemPt.y() / pageH);
        }
        *count = std::max(1, bodyDocument()->pageCount());
        *current = std::clamp(page, 0, *count - 1);
        m_lastPageCount = *count;
        return;
    }
    PageNumbers& n = m_pageNumbers;
    // A count after an edit starts at the edited paragraph and is cheap. One that was costly (a
    // document with tables counts all its paragraphs) is repeated at most every half second while
    // the text keeps changing; the numbers in between are the last ones counted.
    if (!m_pageClock.isValid()) m_pageClock.start();
    const qint64 now = m_pageClock.elapsed();
    const bool hideHidden = !m_spell->showHidden();
    const bool stale = n.revision != m_model->revision() || n.hideHidden != hideHidden;
    if (stale &&
        (n.revision == ~0ull || n.hideHidden != hideHidden || n.costMs < 3 || now - n.countedAt >= 500)) {
        TerPageCounter::Page page;
        page.width = pixelsOfTwips(m_page.widthTwips);
        page.height = pageH;
        page.left = pixelsOfTwips(m_page.leftTwips);
        page.right = pixelsOfTwips(m_page.rightTwips);
        // Printed pages leave the header and footer their room.
        const TerPageParts::BodyRoom room = TerPageParts::bodyRoom(bodyDocument(), m_page);
        page.top = room.top;
        page.bottom = room.bottom;
        QElapsedTimer cost;
        cost.start();
        m_pageCounter.count(document(), page, pos, &n.count, &n.current, hideHidden);
        n.hideHidden = hideHidden;
        n.costMs = cost.elapsed();
        n.revision = m_model->revision();
        n.position = pos;
        n.countedAt = now;
    } else if (!stale && n.position != pos) {
        n.current = m_pageCounter.pageOf(document(), pos);
        n.position = pos;
    }
    *count = n.count;
    *current = n.current;
    m_lastPageCount = n.count;
}

// ---------------------------------------------------------------------------------------------
// Geometry

bool TerEditor::positionToClient(int pos, QPoint* topLeft, int* height, int* ascent) const {
    QTextDocument* doc = document();
    if (pos < 0 || pos > m_model->endPosition()) return false;
    const QTextBlock block = doc->findBlock(pos);
    if (!block.isValid()) return false;
    const QRectF blockRect = doc->documentLayout()->blockBoundingRect(block); // lays the block out
    QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return false;
    const int rel = pos - block.position();
    QTextLine line = layout->lineForTextPosition(rel);
    if (!line.isValid()) line = layout->lineAt(layout->lineCount() - 1);
    const QPointF origin = blockRect.topLeft() - layout->boundingRect().topLeft();
    const QPointF itemPt = origin + QPointF(line.cursorToX(rel), line.y());
    const double scale = m_zoom / 100.0;
    if (topLeft) *topLeft = mapFromScene(m_item->mapToScene(itemPt));
    if (height) *height = qRound(line.height() * scale);
    if (ascent) *ascent = qRound(line.ascent() * scale);
    return true;
}

int TerEditor::clientToPosition(QPoint client) const {
    const QPointF itemPt = m_item->mapFromScene(mapToScene(client));
    return document()->documentLayout()->hitTest(itemPt, Qt::FuzzyHit);
}

QString TerEditor::commentAt(int pos) const {
    const QTextDocument* doc = document();
    if (pos < 0 || pos >= doc->characterCount()) return {};
    const QTextBlock b = doc->findBlock(pos);
    QTextCharFormat f;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.position() <= pos && pos < frag.position() + frag.length()) f = frag.charFormat();
    }
    if (f.intProperty(TerProperty::CommentId) <= 0) return {};
    QString head = QStringLiteral("Kommentar");
    const QString author = f.stringProperty(TerProperty::CommentAuthor);
    if (!author.isEmpty()) head += QStringLiteral(" von ") + author;
    const QDateTime when = RevisionMarks::unpackTime(f.intProperty(TerProperty::CommentTime));
    if (when.isValid())
        head += QStringLiteral(" (") + when.toString(QStringLiteral("dd.MM.yyyy hh:mm")) + u')';
    return head + QStringLiteral(":\n") + f.stringProperty(TerProperty::CommentText);
}

bool TerEditor::viewportEvent(QEvent* e) {
    // Commented text shows its comment under the mouse.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = commentAt(clientToPosition(help->pos()));
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, viewport());
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    return QGraphicsView::viewportEvent(e);
}

bool TerEditor::nearestTextPoint(QPoint client, QPoint* target) const {
    // A few pixels inside the text area, in item units: clear of rounding on the way back.
    const double inset = 3 / (m_zoom / 100.0);
    const QPointF p = m_item->mapFromScene(mapToScene(client));
    const QRectF box = m_item->boundingRect();
    const QTextBlock last = document()->lastBlock();
    const QRectF lastRect = document()->documentLayout()->blockBoundingRect(last); // lays it out
    const QTextLayout* layout = last.layout();
    if (!layout || layout->lineCount() == 0) return false;
    QPointF q = p;
    if (p.y() >= lastRect.bottom()) {
        // Below the text: the end of the last line, wherever across the page the click was.
        const QTextLine line = layout->lineAt(layout->lineCount() - 1);
        const QPointF origin = lastRect.topLeft() - layout->boundingRect().topLeft();
        q = QPointF(box.right() - inset, origin.y() + line.y() + line.height() / 2);
    } else {
        // Beside the page or the text body: onto the text area at the same height, where the
        // text's own hit test finds the nearest position of that line.
        q.setX(std::clamp(p.x(), box.left() + inset, std::max(box.left() + inset, box.right() - inset)));
        q.setY(std::max(p.y(), box.top() + inset));
    }
    if (q == p) return false;
    *target = mapFromScene(m_item->mapToScene(q));
    return true;
}

QPoint TerEditor::caretClientPos() const {
    QPoint p;
    positionToClient(textCursor().position(), &p, nullptr, nullptr);
    return p;
}

int TerEditor::caretHeight() const {
    int h = 0;
    positionToClient(textCursor().position(), nullptr, &h, nullptr);
    return h;
}

int TerEditor::caretBaseline() const {
    int a = 0;
    positionToClient(textCursor().position(), nullptr, nullptr, &a);
    return a;
}

void TerEditor::setTopLine(int line) {
    const QTextBlock b = m_model->blockOfLine(line);
    if (!b.isValid()) return;
    const QRectF r = document()->documentLayout()->blockBoundingRect(b);
    const QPoint client = mapFromScene(m_item->mapToScene(r.topLeft()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + client.y());
}

// ---------------------------------------------------------------------------------------------
// Input

bool TerEditor::editRefused(int from, int to) const {
    if (from < 0) {
        const QTextCursor c = textCursor();
        from = c.selectionStart();
        to = c.selectionEnd();
    }
    return m_model->touchesProtected(from, std::max(from, to));
}

bool TerEditor::keyRefused(QKeyEvent* e) const {
    const QTextCursor c = textCursor();
    const bool sel = c.hasSelection();
    auto moved = [&](QTextCursor::MoveOperation op) {
        QTextCursor m = c;
        m.movePosition(op, QTextCursor::KeepAnchor);
        return editRefused(m.selectionStart(), m.selectionEnd());
    };
    if (e->matches(QKeySequence::Cut)) return sel && editRefused();
    if (e->matches(QKeySequence::Paste)) return editRefused();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    const QString text = e->text();
    const bool typing = (!text.isEmpty() && text.at(0).isPrint() && (!ctrl || alt)) ||
                        e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ||
                        (e->key() == Qt::Key_Tab && !ctrl);
    const bool deleting =
        e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete ||
        e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord) ||
        e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine);
    if (!typing && !deleting) return false;
    if (sel) return editRefused();
    const int p = c.position();
    if (e->matches(QKeySequence::DeleteStartOfWord)) return moved(QTextCursor::PreviousWord);
    if (e->matches(QKeySequence::DeleteEndOfWord)) return moved(QTextCursor::NextWord);
    if (e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine)) {
        QTextCursor m = c;
        m.movePosition(QTextCursor::StartOfBlock);
        m.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        return editRefused(m.selectionStart(), m.selectionEnd());
    }
    if (e->key() == Qt::Key_Backspace) return p > 0 && editRefused(p - 1, p);
    if (e->key() == Qt::Key_Delete) return editRefused(p, p + 1);
    // Overwrite replaces the character after the caret, never a paragraph end.
    if (!m_insertMode && !c.atBlockEnd() && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return editRefused(p, p + 1);
    return editRefused(p, p);
}

namespace {

QString linkOf(const QTextCharFormat& f) {
    QString t = f.stringProperty(TerProperty::LinkTarget);
    if (t.isEmpty() && f.isAnchor()) t = f.anchorHref();
    return t;
}

// The format of the character at a position; none for a paragraph end or past the text.
bool formatOfCharAt(const QTextDocument* doc, int pos, QTextCharFormat* out) {
    const QTextBlock b = doc->findBlock(pos);
    if (!b.isValid() || pos >= b.position() + b.length() - 1) return false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.contains(pos)) {
            *out = frag.charFormat();
            return true;
        }
    }
    return false;
}

// Typing at the caret continues a hyperlink only inside it: at its end, or on a new paragraph
// begun there, it is plain text again, in the look of the text before the link.
bool leaveLinkEnd(const QTextDocument* doc, int pos, QTextCharFormat* f) {
    const QString link = linkOf(*f);
    if (link.isEmpty()) return false;
    QTextCharFormat next;
    if (formatOfCharAt(doc, pos, &next) && linkOf(next) == link) return false;
    // The text before the link gives the colour and underline back.
    QTextCharFormat before;
    bool haveBefore = false;
    for (int q = pos - 1, steps = 0; q >= 0 && steps < 100000; --q, ++steps) {
        QTextCharFormat g;
        if (!formatOfCharAt(doc, q, &g)) {
            // A paragraph end: the link does not go on across it.
            if (steps > 0) break;
            continue;
        }
        if (linkOf(g) != link) {
            before = g;
            haveBefore = true;
            break;
        }
    }
    f->setAnchor(false);
    f->clearProperty(QTextFormat::AnchorHref);
    f->clearProperty(TerProperty::LinkTarget);
    for (int p : {int(QTextFormat::ForegroundBrush), int(QTextFormat::FontUnderline),
                  int(QTextFormat::TextUnderlineStyle), int(QTextFormat::TextUnderlineColor),
                  TerProperty::DoubleUnderline}) {
        if (haveBefore && before.hasProperty(p))
            f->setProperty(p, before.property(p));
        else
            f->clearProperty(p);
    }
    return true;
}

} // namespace

void TerEditor::stripProtectedTyping() {
    // Text typed next to protected text is the writer's own: it does not take the protection on,
    // nor does it join a note's reference mark or a field's result.
    QTextCursor c = textCursor();
    if (c.hasSelection()) return;
    const QTextCharFormat at = c.charFormat();
    QTextCharFormat f = at;
    bool changed = leaveLinkEnd(document(), c.position(), &f);
    // Nor does it take the tracked-change marks of its neighbours; while tracking it has its own.
    changed = TerTrack::adjustNewText(m_model, &f) || changed;
    if (at.boolProperty(TerProperty::Protected) || at.hasProperty(TerProperty::NoteReference) ||
        at.hasProperty(TerProperty::FieldInstruction)) {
        f.clearProperty(TerProperty::Protected);
        f.clearProperty(TerProperty::NoteReference);
        f.clearProperty(TerProperty::FieldInstruction);
        changed = true;
    }
    if (!changed) return;
    c.setCharFormat(f);
    m_item->setTextCursor(c);
}

bool TerEditor::tableTabKey(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool forward = e->key() == Qt::Key_Tab && mods == Qt::NoModifier;
    const bool backward =
        e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && mods == Qt::ShiftModifier);
    const bool typedTab = e->key() == Qt::Key_Tab && mods == Qt::ControlModifier;
    QTextCursor c = textCursor();
    QTextTable* t = c.currentTable();
    if (!t || !(forward || backward || typedTab)) return false;
    if (typedTab) {
        // In a table, Tab moves between the cells; Ctrl+Tab types the tab character there.
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        if (keyRefused(&plain)) return true;
        stripProtectedTyping();
        TerModel::Batch batch(m_model);
        typingStep(RunKind::Insert, QStringLiteral("\t"),
                   [this, &plain] { QGraphicsView::keyPressEvent(&plain); });
        return true;
    }
    const QTextTableCell here = t->cellAt(c.position());
    if (!here.isValid()) return false;
    endTypingRun();
    // The cells in reading order, each spanned cell once.
    const int rows = t->rows(), cols = t->columns();
    int index = here.row() * cols + here.column();
    QTextTableCell target;
    for (int i = index + (forward ? 1 : -1); i >= 0 && i < rows * cols; i += forward ? 1 : -1) {
        const QTextTableCell cell = t->cellAt(i / cols, i % cols);
        if (cell.isValid() && cell.firstPosition() != here.firstPosition() && cell.row() == i / cols &&
            cell.column() == i % cols) {
            target = cell;
            break;
        }
    }
    if (!target.isValid()) {
        if (backward) return true;
        // Tab in the last cell adds a row below, as one step, and goes into its first cell.
        if (!(m_item->textInteractionFlags() & Qt::TextEditable)) return true;
        m_model->closeApiStep();
        TerModel::Batch batch(m_model);
        QTextCursor step = c;
        step.beginEditBlock();
        t->appendRows(1);
        step.endEditBlock();
        target = t->cellAt(t->rows() - 1, 0);
        bumpState();
    }
    setTextCursor(target.firstCursorPosition(), true);
    return true;
}

bool TerEditor::focusNextPrevChild(bool) {
    // Tab is typed into the text, never used to move the focus.
    return false;
}

int TerEditor::undoRedoCommandOf(const QKeyEvent* e) {
    if (e->matches(QKeySequence::Undo)) return TER_CMD_UNDO;
    if (e->matches(QKeySequence::Redo)) return TER_CMD_REDO;
    // The menu shows Ctrl+Y, other programs on this desktop use Ctrl+Shift+Z: both redo here,
    // whatever the platform's key bindings say.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_Z) return TER_CMD_UNDO;
    if ((mods == Qt::ControlModifier && e->key() == Qt::Key_Y) ||
        (mods == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_Z))
        return TER_CMD_REDO;
    return 0;
}

bool TerEditor::event(QEvent* e) {
    // Undo and redo belong to the window: no shortcut of the host takes them away from it, and
    // they go through the same steps as the commands.
    if (e->type() == QEvent::ShortcutOverride && undoRedoCommandOf(static_cast<QKeyEvent*>(e)) != 0) {
        e->accept();
        return true;
    }
    // The graphics view hands Tab straight to the scene; here it takes the same way as every
    // other key, so that it moves between table cells and joins the typing steps.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QGraphicsView::event(e);
}

TerEditor::RunKind TerEditor::runKindOf(const QKeyEvent* e, QString* typed) {
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste) ||
        e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord) ||
        e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine))
        return RunKind::None;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    switch (e->key()) {
    case Qt::Key_Backspace:
        return mods == Qt::NoModifier ? RunKind::DeleteBack : RunKind::None;
    case Qt::Key_Delete:
        return mods == Qt::NoModifier ? RunKind::DeleteForward : RunKind::None;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (mods != Qt::NoModifier) return RunKind::None;
        *typed = e->key() == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\n");
        return RunKind::Insert;
    default:
        break;
    }
    const QString text = e->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (ctrl && !alt)) return RunKind::None;
    *typed = text;
    return RunKind::Insert;
}

bool TerEditor::continuesRun(RunKind kind, const QString& typed) const {
    if (kind == RunKind::None || kind != m_run.kind) return false;
    const QTextCursor c = textCursor();
    // The caret moved, something else was edited or undone, the format changed or the writer
    // paused: a new step.
    if (c.hasSelection() || c.position() != m_run.caret) return false;
    const QTextDocument* doc = document();
    if (m_model->undoAdds() != m_run.adds || doc->availableUndoSteps() != m_run.steps ||
        doc->isRedoAvailable())
        return false;
    if (!m_run.clock.isValid() || m_run.clock.elapsed() >= kRunPauseMs) return false;
    if (c.charFormat() != m_run.format) return false;
    // A word begun after a blank or punctuation is the next step; the blank stays with the word
    // before it, and blanks before the run's first word go with that word.
    if (kind == RunKind::Insert && m_run.hasWord && m_run.wordEnded && !typed.isEmpty() &&
        typed.at(0).isLetterOrNumber())
        return false;
    return true;
}

template <typename F> void TerEditor::typingStep(RunKind kind, const QString& typed, F&& handle) {
    const bool join = continuesRun(kind, typed);
    const QTextCursor before = textCursor();
    const quint64 addsBefore = m_model->undoAdds();
    // The step starts at the caret: undo puts the caret back there, not at the document start.
    QTextCursor step = before;
    if (join)
        step.joinPreviousEditBlock();
    else
        step.beginEditBlock();
    m_applyingTypedKey = true;
    handle();
    step.endEditBlock();
    m_applyingTypedKey = false;
    const bool edited = m_model->undoAdds() != addsBefore;
    const QTextCursor after = textCursor();
    if (kind != RunKind::None && (edited || join)) {
        m_run.kind = kind;
        if (!join) m_run.hasWord = false;
        if (!typed.isEmpty()) {
            m_run.hasWord = m_run.hasWord || std::any_of(typed.begin(), typed.end(),
                                                         [](QChar ch) { return ch.isLetterOrNumber(); });
            m_run.wordEnded = !typed.back().isLetterOrNumber();
        }
        m_run.caret = after.position();
        m_run.adds = m_model->undoAdds();
        m_run.steps = document()->availableUndoSteps();
        m_run.format = after.charFormat();
        m_run.clock.start();
    } else if (edited || after.position() != before.position() || after.anchor() != before.anchor()) {
        endTypingRun();
    }
    if (edited) {
        // The text's own scrolling ran before the step ended, on a layout not yet updated.
        int h = 0, a = 0;
        QPoint client;
        if (m_item->hasFocus() && positionToClient(after.position(), &client, &h, &a))
            ensureVisible(QRectF(mapToScene(client), QSizeF(1, h / (m_zoom / 100.0))), 0, 0);
    }
}

void TerEditor::keyPressEvent(QKeyEvent* e) {
    bumpState();
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && m_partEdit->active()) {
        m_partEdit->leave();
        e->accept();
        return;
    }
    m_model->closeApiStep();
    if (const int cmd = undoRedoCommandOf(e)) {
        executeCommand(cmd);
        e->accept();
        return;
    }
    if (tableTabKey(e)) {
        e->accept();
        return;
    }
    if (keyRefused(e)) {
        e->accept();
        return;
    }
    stripProtectedTyping();
    TerModel::Batch batch(m_model);
    if (isModifierKey(e->key()) && e->text().isEmpty()) {
        QGraphicsView::keyPressEvent(e);
        return;
    }
    QString typed;
    const RunKind kind = runKindOf(e, &typed);
    typingStep(kind, typed, [this, e] {
        TerTrack::of(m_model)->keyPress(this, e, [this, e] { QGraphicsView::keyPressEvent(e); });
    });
}

void TerEditor::inputMethodEvent(QInputMethodEvent* e) {
    bumpState();
    m_model->closeApiStep();
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        const QTextCursor c = textCursor();
        int from = c.selectionStart(), to = c.selectionEnd();
        if (e->replacementLength() > 0) {
            from = std::min(from, c.position() + e->replacementStart());
            to = std::max(to, c.position() + e->replacementStart() + e->replacementLength());
        }
        if (editRefused(from, to)) {
            e->accept();
            return;
        }
    }
    stripProtectedTyping();
    TerModel::Batch batch(m_model);
    const QString committed = e->replacementLength() > 0 ? QString() : e->commitString();
    typingStep(runKindOf(committed), committed, [this, e] {
        TerTrack::of(m_model)->inputMethod(this, [this, e] { QGraphicsView::inputMethodEvent(e); });
    });
}

namespace {

// Files dragged from a file manager are documents to open, not text: the window around the
// editor takes them (the event goes on to it when the editor ignores it).
bool carriesFiles(const QDropEvent* e) {
    const QMimeData* md = e->mimeData();
    if (!md || !md->hasUrls()) return false;
    for (const QUrl& u : md->urls())
        if (u.isLocalFile()) return true;
    return false;
}

} // namespace

void TerEditor::dragEnterEvent(QDragEnterEvent* e) {
    if (carriesFiles(e)) {
        e->ignore();
        return;
    }
    QGraphicsView::dragEnterEvent(e);
}

void TerEditor::dragMoveEvent(QDragMoveEvent* e) {
    if (carriesFiles(e)) {
        e->ignore();
        return;
    }
    QGraphicsView::dragMoveEvent(e);
}

void TerEditor::dropEvent(QDropEvent* e) {
    if (carriesFiles(e)) {
        e->ignore();
        return;
    }
    bumpState();
    const int pos = clientToPosition(e->position().toPoint());
    if (pos >= 0 && editRefused(pos, pos)) {
        e->ignore();
        return;
    }
    // Text dragged within the window is moved, which removes it at its source: protected text
    // is copied instead.
    if (e->source() && (e->source() == this || e->source() == viewport()) && editRefused())
        e->setDropAction(Qt::CopyAction);
    TerModel::Batch batch(m_model);
    m_model->closeApiStep();
    endTypingRun();
    // A moved text is removed and inserted: one step.
    QTextCursor step = textCursor();
    step.beginEditBlock();
    TerTrack::of(m_model)->drop(this, e, [this, e] { QGraphicsView::dropEvent(e); });
    step.endEditBlock();
}

bool TerEditor::linkAt(QPoint client, QString* target, int* pos) const {
    const QPointF itemPt = m_item->mapFromScene(mapToScene(client));
    // Asked on every move of the mouse: Qt's hit test would walk every later paragraph of a long
    // text for a point that lies in none (a margin, the space between paragraphs).
    const QTextDocument* doc = document();
    const QAbstractTextDocumentLayout* layout = doc->documentLayout();
    bool inside = false;
    for (QTextBlock b = firstBlockReaching(doc, itemPt.y()); b.isValid() && !inside; b = b.next()) {
        if (!b.layout() || b.layout()->lineCount() == 0) continue;
        const QRectF r = layout->blockBoundingRect(b);
        if (r.top() > itemPt.y()) break;
        inside = r.contains(itemPt);
    }
    if (!inside) return false;
    const int hit = layout->hitTest(itemPt, Qt::ExactHit);
    if (hit < 0) return false;
    for (int p : {hit, hit - 1}) {
        QTextCharFormat f;
        if (!m_model->charFormatOf(m_model->fontIdAt(p), &f)) continue;
        QString t = f.property(TerProperty::LinkTarget).toString();
        if (t.isEmpty() && f.isAnchor()) t = f.anchorHref();
        if (t.isEmpty()) continue;
        *target = t;
        *pos = p;
        return true;
    }
    return false;
}

template <typename F> void TerEditor::mouseOnText(QMouseEvent* e, bool leftButton, F&& handle) {
    QPoint target;
    if (!leftButton || !nearestTextPoint(e->position().toPoint(), &target)) {
        handle(e);
        return;
    }
    // The text item sees the click where the nearest text is: it places the caret, starts a
    // selection and keeps the focus as for a click on the text itself.
    const QPointF at(target);
    QMouseEvent moved(e->type(), at, at, viewport()->mapToGlobal(at), e->button(), e->buttons(),
                      e->modifiers(), e->pointingDevice());
    moved.setTimestamp(e->timestamp());
    handle(&moved);
    e->setAccepted(moved.isAccepted());
}

void TerEditor::keepTextFocus() {
    // The scene takes the focus from its item for a click on nothing; in this window every
    // click belongs to the text, so the caret stays.
    if (scene() && scene()->focusItem() != m_item) scene()->setFocusItem(m_item, Qt::MouseFocusReason);
}

void TerEditor::focusInEvent(QFocusEvent* e) {
    QGraphicsView::focusInEvent(e);
    // Back from a menu or another window, the scene does not always give the focus back to its
    // item: the keys typed next would go nowhere.
    keepTextFocus();
}

void TerEditor::mousePressEvent(QMouseEvent* e) {
    m_pressPos = e->pos();
    bumpState();
    // A click beside the part being edited edits the part there, or the body.
    if (e->button() == Qt::LeftButton && m_partEdit->press(mapToScene(e->pos()))) {
        keepTextFocus();
        e->accept();
        return;
    }
    endTypingRun();
    m_model->closeApiStep();
    mouseOnText(e, e->button() == Qt::LeftButton,
                [this](QMouseEvent* m) { QGraphicsView::mousePressEvent(m); });
    keepTextFocus();
}

void TerEditor::mouseReleaseEvent(QMouseEvent* e) {
    mouseOnText(e, e->button() == Qt::LeftButton,
                [this](QMouseEvent* m) { QGraphicsView::mouseReleaseEvent(m); });
    bumpState();
    if (e->button() != Qt::LeftButton || !m_hyperlinkCursor) return;
    if ((e->pos() - m_pressPos).manhattanLength() > 3) return;
    TerHyperlinkRecord record;
    if (!linkAt(e->pos(), &record.target, &record.position)) return;
    // The engine only reports the target as the document holds it; opening it is the host's
    // decision.
    notify(TER_NOTIFY_HYPERLINK, 0, reinterpret_cast<std::intptr_t>(&record));
}

void TerEditor::mouseMoveEvent(QMouseEvent* e) {
    // A selection dragged beside or below the text follows the nearest text position.
    mouseOnText(e, (e->buttons() & Qt::LeftButton) != 0,
                [this](QMouseEvent* m) { QGraphicsView::mouseMoveEvent(m); });
    if (e->buttons() != Qt::NoButton) {
        bumpState();
        return;
    }
    QString t;
    int p = 0;
    viewport()->setCursor(m_hyperlinkCursor && linkAt(e->pos(), &t, &p) ? Qt::PointingHandCursor
                                                                        : Qt::IBeamCursor);
}

void TerEditor::mouseDoubleClickEvent(QMouseEvent* e) {
    const std::intptr_t point =
        ((static_cast<std::intptr_t>(e->pos().y()) & 0xFFFF) << 16) | (e->pos().x() & 0xFFFF);
    bumpState();
    endTypingRun();
    // A double click on a header, a footer (or the margin where one goes) or a note edits it.
    if (e->button() == Qt::LeftButton) m_partEdit->doubleClick(mapToScene(e->pos()));
    mouseOnText(e, e->button() == Qt::LeftButton,
                [this](QMouseEvent* m) { QGraphicsView::mouseDoubleClickEvent(m); });
    keepTextFocus();
    notify(TER_NOTIFY_MOUSE_EVENT, TER_MOUSE_LEFT_DOUBLE_CLICK, point);
}

// ---------------------------------------------------------------------------------------------
// Documents

bool TerEditor::setDocumentBuffer(const QByteArray& bytes, bool asText) {
    DocumentFormats::Format f = DocumentFormats::Text;
    // Loading replaces the parts too: none may be left being edited.
    m_partEdit->leave();
    QTextDocument* doc = bodyDocument();
    // Qt lays the text out as it goes in, but how it may break lines is known only once the text
    // is in: with an empty page size Qt does no layout at all, and relayout() below gives the page
    // back, which lays the whole document out once.
    const QSizeF page = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    if (!m_bodyModel->load(bytes, &f, asText)) {
        doc->setPageSize(page);
        return false;
    }
    chooseWrapMode();
    m_documentLoaded = true;
    m_loadedFormat = f;
    // A text file is saved back in the encoding and line ends it came with.
    m_textStyle = f == DocumentFormats::Text ? TextFormat::detectStyle(bytes) : TextFormat::Style();
    endTypingRun();
    readPageRecord();
    applyPageMargins();
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    QTextCursor c(doc);
    m_bodyItem->setTextCursor(c);
    m_pageCounter.clear();
    m_pageNumbers = PageNumbers();
    relayout();
    verticalScrollBar()->setValue(0);
    return true;
}

namespace {

// Where a word is longer than the line, Qt breaks it anywhere, but it looks for the word's end
// again for every line it makes: a run of a million letters without a blank (a binary file, a
// pasted blob) takes minutes. A text that holds a run far longer than any line can wraps
// anywhere, which Qt does line by line; other texts keep breaking between words.
constexpr int kLongestWord = 1000;

// Whether a block from `first` up to and including `last` holds a run longer than any word.
bool holdsLongRun(QTextBlock first, const QTextBlock& last) {
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (b.length() > kLongestWord) {
            const QString text = b.text();
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
            for (qsizetype from = 0, to = breaks.toNextBoundary(); to >= 0;
                 from = to, to = breaks.toNextBoundary())
                if (to - from > kLongestWord) return true;
        }
        if (b == last) break;
    }
    return false;
}

} // namespace

void TerEditor::chooseWrapMode() {
    setWrapAnywhere(holdsLongRun(bodyDocument()->begin(), bodyDocument()->lastBlock()));
}

void TerEditor::setWrapAnywhere(bool anywhere) {
    QTextDocument* doc = bodyDocument();
    QTextOption o = doc->defaultTextOption();
    const QTextOption::WrapMode mode =
        anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (o.wrapMode() == mode) return;
    o.setWrapMode(mode);
    doc->setDefaultTextOption(o);
}

void TerEditor::checkInsertedRun(int position, int added) {
    // Pasting or inserting a blob: the mode must change before Qt lays the new text out,
    // which it does right after this notification. Wrapping anywhere stays until the next
    // load looks at the whole text again.
    if (added <= kLongestWord) return;
    const QTextDocument* doc = bodyDocument();
    if (doc->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere) return;
    const QTextBlock first = doc->findBlock(position);
    const QTextBlock last = doc->findBlock(position + added);
    if (holdsLongRun(first, last.isValid() ? last : doc->lastBlock())) setWrapAnywhere(true);
}

bool TerEditor::documentBuffer(QByteArray* out) const {
    const DocumentFormats::Format f =
        m_saveFormat == DocumentFormats::AsLoaded ? m_loadedFormat : m_saveFormat;
    TextFormat::Style written = m_textStyle;
    const bool ok = DocumentFormats::save(bodyDocument(), f, out, m_textStyle, &written);
    m_textSavedAsUtf8 = ok && !(written == m_textStyle);
    return ok;
}

void TerEditor::setDefaultFont(const QFont& font, QColor color) {
    bodyDocument()->setDefaultFont(font);
    // Headers, footers and notes are written in the same font as the body wherever their text
    // names none of its own: on the pages, in the preview and on paper alike.
    if (DocumentParts* parts = DocumentParts::of(bodyDocument())) {
        for (int k = 0; k < DocumentParts::kKindCount; ++k)
            if (QTextDocument* part = parts->part(DocumentParts::Kind(k))) part->setDefaultFont(font);
        for (const DocumentParts::Note& n : parts->notes())
            if (n.text) n.text->setDefaultFont(font);
    }
    // Another font makes other lines: the pages are counted anew at the next look.
    m_pageNumbers = PageNumbers();
    m_bodyItem->setDefaultTextColor(color);
    m_item->setDefaultTextColor(color);
    bumpState();
}

// ---------------------------------------------------------------------------------------------
// Commands

const TerEditor::CommandState& TerEditor::commandState() {
    const QTextCursor c = textCursor();
    CommandCache& k = *m_cache;
    if (k.revision == m_model->revision() && k.generation == m_stateGeneration &&
        k.position == c.position() && k.anchor == c.anchor())
        return k.state;
    CommandState& s = k.state;
    s = CommandState();
    // A selection shows the format of its first character, a caret the format it types with.
    s.chr = c.charFormat();
    if (c.hasSelection()) {
        QTextCharFormat first;
        if (m_model->charFormatOf(m_model->fontIdAt(c.selectionStart()), &first)) s.chr = first;
    }
    s.blk = c.blockFormat();
    s.selection = c.hasSelection();
    s.notEmpty = m_model->endPosition() > 0;
    if (QTextTable* t = c.currentTable()) {
        s.inTable = true;
        int r = 0, nr = 0, col = 0, nc = 0;
        c.selectedTableCells(&r, &nr, &col, &nc);
        s.multiCell = nr * nc > 1;
        const QTextTableCell cell = t->cellAt(c);
        s.spannedCell = cell.isValid() && (cell.rowSpan() > 1 || cell.columnSpan() > 1);
    }
    if (QTextList* l = c.currentList()) {
        s.inList = true;
        s.listStyle = l->format().style();
    }
    s.undo = document()->isUndoAvailable();
    s.redo = document()->isRedoAvailable();
    s.editBlocked = editRefused(c.selectionStart(), c.selectionEnd());
    k.revision = m_model->revision();
    k.generation = m_stateGeneration;
    k.position = c.position();
    k.anchor = c.anchor();
    return s;
}

int TerEditor::commandEnable(int cmd) {
    if (TerPartEdit::ownsCommand(cmd)) return m_partEdit->enabled(cmd) ? 0 : 1;
    if (m_partEdit->refuses(cmd)) return 1;
    const CommandState& s = commandState();
    bool on = false;
    switch (cmd) {
    case TER_CMD_SELECT_ALL:
        on = s.notEmpty;
        break;
    case TER_CMD_CUT:
        on = s.selection;
        break;
    case TER_CMD_COPY:
        on = s.selection;
        break;
    case TER_CMD_PASTE:
        on = m_clipboardHasData;
        break;
    case TER_CMD_UNDO:
        on = s.undo;
        break;
    case TER_CMD_REDO:
        on = s.redo;
        break;
    case TER_CMD_FIND_NEXT:
    case TER_CMD_FIND_PREVIOUS:
        on = !TerSearch::of(this)->searchText().empty();
        break;
    case TER_CMD_INSERT_MODE:
    case TER_CMD_PRINT:
    case TER_CMD_PRINT_PREVIEW:
    case TER_CMD_RESET_CHAR_FORMAT:
    case TER_CMD_BOLD:
    case TER_CMD_UNDERLINE:
    case TER_CMD_ITALIC:
    case TER_CMD_STRIKEOUT:
    case TER_CMD_SUPERSCRIPT:
    case TER_CMD_SUBSCRIPT:
    case TER_CMD_HIDDEN:
    case TER_CMD_PROTECTED:
    case TER_CMD_ALL_CAPS:
    case TER_CMD_SMALL_CAPS:
    case TER_CMD_RESET_PARA_FORMAT:
    case TER_CMD_CENTER:
    case TER_CMD_ALIGN_RIGHT:
    case TER_CMD_JUSTIFY:
    case TER_CMD_ALIGN_LEFT:
    case TER_CMD_INDENT_LEFT_MORE:
    case TER_CMD_INDENT_RIGHT_MORE:
    case TER_CMD_DOUBLE_SPACING:
    case TER_CMD_HANGING_INDENT:
    case TER_CMD_PAGE_BREAK_BEFORE:
    case TER_CMD_SHOW_PARA_MARKS:
    case TER_CMD_BULLETS:
    case TER_CMD_NUMBERING:
    case TER_CMD_INSERT_NONBREAKING_SPACE:
    case TER_CMD_INSERT_NONBREAKING_HYPHEN:
    case TER_CMD_INSERT_OPTIONAL_HYPHEN:
    case TER_CMD_INSERT_PAGE_NUMBER:
    case TER_CMD_INSERT_PAGE_COUNT:
    case TER_CMD_SHOW_FIELD_NAMES:
    case TER_CMD_HYPERLINK_CURSOR:
    case TER_CMD_AUTO_SPELL:
    case TER_CMD_SHOW_HIDDEN_TEXT:
        on = true;
        break;
    case TER_CMD_INDENT_LEFT_LESS:
        on = s.blk.leftMargin() > 0 || s.blk.textIndent() < 0;
        break;
    case TER_CMD_INDENT_RIGHT_LESS:
        on = s.blk.rightMargin() > 0;
        break;
    case TER_CMD_DELETE_ALL_TABS:
        on = !s.blk.tabPositions().isEmpty();
        break;
    case TER_CMD_LEVEL_DOWN:
    case TER_CMD_LEVEL_UP:
        on = s.inList;
        break;
    case TER_CMD_PAGE_BREAK:
        on = !s.inTable;
        break;
    case TER_CMD_INSERT_ROW:
    case TER_CMD_INSERT_COLUMN:
    case TER_CMD_DELETE_ROWS:
    case TER_CMD_DELETE_COLUMNS:
    case TER_CMD_CELL_BORDER:
        on = s.inTable;
        break;
    case TER_CMD_SPLIT_CELL:
        on = s.inTable && s.spannedCell && !s.multiCell;
        break;
    case TER_CMD_MERGE_CELLS:
        on = s.inTable && s.multiCell;
        break;
    default:
        // The commands with dialogs and own painting; every other one is not offered.
        on = TerTrack::handles(cmd)   ? TerTrack::of(m_model)->available(this, cmd)
             : TerNotes::handles(cmd) ? TerNotes::attach(this)->available(cmd)
                                      : TerFormatCommands::available(this, cmd);
        break;
    }
    // What writes over the selection or at the caret is unavailable where it would touch
    // protected text.
    if (on && s.editBlocked && (cmd == TER_CMD_CUT || TerCommandWritesAtCaret(cmd))) on = false;
    return on ? 0 : 1;
}

int TerEditor::commandCheck(int cmd) {
    if (TerPartEdit::ownsCommand(cmd)) return m_partEdit->checked(cmd) ? 8 : 0;
    const CommandState& s = commandState();
    bool on = false;
    switch (cmd) {
    case TER_CMD_INSERT_MODE:
        on = m_insertMode;
        break;
    case TER_CMD_BOLD:
        on = s.chr.fontWeight() >= QFont::DemiBold;
        break;
    case TER_CMD_UNDERLINE:
        on = s.chr.fontUnderline();
        break;
    case TER_CMD_ITALIC:
        on = s.chr.fontItalic();
        break;
    case TER_CMD_STRIKEOUT:
        on = s.chr.fontStrikeOut();
        break;
    case TER_CMD_SUPERSCRIPT:
        on = s.chr.verticalAlignment() == QTextCharFormat::AlignSuperScript;
        break;
    case TER_CMD_SUBSCRIPT:
        on = s.chr.verticalAlignment() == QTextCharFormat::AlignSubScript;
        break;
    case TER_CMD_HIDDEN:
        on = s.chr.boolProperty(TerProperty::Hidden);
        break;
    case TER_CMD_PROTECTED:
        on = s.chr.boolProperty(TerProperty::Protected);
        break;
    case TER_CMD_ALL_CAPS:
        on = s.chr.fontCapitalization() == QFont::AllUppercase;
        break;
    case TER_CMD_SMALL_CAPS:
        on = s.chr.fontCapitalization() == QFont::SmallCaps;
        break;
    case TER_CMD_CENTER:
        on = (s.blk.alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter;
        break;
    case TER_CMD_ALIGN_RIGHT:
        on = (s.blk.alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
        break;
    case TER_CMD_JUSTIFY:
        on = (s.blk.alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignJustify;
        break;
    case TER_CMD_ALIGN_LEFT: {
        const Qt::Alignment a = s.blk.alignment() & Qt::AlignHorizontal_Mask;
        on = a == Qt::AlignLeft || a == Qt::AlignLeading || a == 0;
        break;
    }
    case TER_CMD_DOUBLE_SPACING:
        on = s.blk.lineHeightType() == QTextBlockFormat::ProportionalHeight && s.blk.lineHeight() >= 200;
        break;
    case TER_CMD_HANGING_INDENT:
        on = s.blk.textIndent() < 0;
        break;
    case TER_CMD_PAGE_BREAK_BEFORE:
        on = (s.blk.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0 &&
             !s.blk.boolProperty(TerProperty::NoteRoomBreak);
        break;
    case TER_CMD_SHOW_PARA_MARKS:
        on = m_showParaMarks;
        break;
    case TER_CMD_HYPERLINK_CURSOR:
        on = m_hyperlinkCursor;
        break;
    case TER_CMD_AUTO_SPELL:
        on = (flags(3) & kAutoSpellBit) != 0;
        break;
    case TER_CMD_SHOW_HIDDEN_TEXT:
        on = m_spell->showHidden();
        break;
    case TER_CMD_SHOW_FIELD_NAMES:
        on = m_showFieldNames;
        break;
    case TER_CMD_BULLETS:
        on = s.inList && s.listStyle == QTextListFormat::ListDisc;
        break;
    case TER_CMD_NUMBERING:
        on = s.inList && s.listStyle == QTextListFormat::ListDecimal;
        break;
    default:
        on = TerTrack::handles(cmd)   ? TerTrack::of(m_model)->checked(cmd)
             : TerNotes::handles(cmd) ? TerNotes::attach(this)->checked(cmd)
                                      : TerFormatCommands::checked(this, cmd);
        break;
    }
    return on ? 8 : 0;
}

bool TerEditor::executeCommand(int cmd) {
    if (commandEnable(cmd) != 0) return false;
    if ((cmd == TER_CMD_DELETE_ROWS || cmd == TER_CMD_DELETE_COLUMNS) &&
        tableDeletionTouchesProtected(m_model, textCursor(), cmd == TER_CMD_DELETE_ROWS))
        return false;
    // Every command is a step of its own: it ends the typing run and the API step, and its edits
    // never merge with the step before.
    m_model->closeApiStep();
    endTypingRun();
    bool done = false;
    // Undo and redo move through the steps; replacing asks between its steps, and the text must
    // show each one before the next question.
    if (cmd == TER_CMD_UNDO || cmd == TER_CMD_REDO || cmd == TER_CMD_REPLACE) {
        done = runCommand(cmd);
    } else {
        QTextCursor step = textCursor();
        step.beginEditBlock();
        done = TerTrack::of(m_model)->command(this, cmd, [this, cmd] { return runCommand(cmd); });
        step.endEditBlock();
    }
    bumpState();
    return done;
}

void TerEditor::mergeFormat(const QTextCharFormat& f) {
    QTextCursor c = textCursor();
    c.mergeCharFormat(f);
    setTextCursor(c, false);
}

void TerEditor::setBlockAlignment(Qt::Alignment a) {
    QTextCursor c = textCursor();
    QTextBlockFormat f;
    f.setAlignment(a);
    c.mergeBlockFormat(f);
}

bool TerEditor::runCommand(int cmd) {
    if (TerPartEdit::ownsCommand(cmd)) return m_partEdit->run(cmd);
    TerModel::Batch batch(m_model);
    const CommandState s = commandState();
    QTextCursor c = textCursor();
    QTextCharFormat cf;
    QTextBlockFormat bf = c.blockFormat();
    switch (cmd) {
    case TER_CMD_SELECT_ALL:
        c.select(QTextCursor::Document);
        setTextCursor(c, false);
        return true;
    case TER_CMD_COPY:
    case TER_CMD_CUT: {
        const QTextDocumentFragment frag = c.selection();
        auto* md = new QMimeData;
        md->setText(frag.toPlainText());
        md->setHtml(frag.toHtml());
        QGuiApplication::clipboard()->setMimeData(md);
        if (cmd == TER_CMD_CUT) {
            c.removeSelectedText();
            setTextCursor(c, true);
        }
        return true;
    }
    case TER_CMD_PASTE: {
        const QMimeData* md = QGuiApplication::clipboard()->mimeData();
        if (!md) return false;
        c.beginEditBlock();
        if (md->hasHtml())
            c.insertFragment(QTextDocumentFragment::fromHtml(md->html(), document()));
        else if (md->hasText())
            c.insertText(md->text());
        else if (md->hasImage())
            c.insertImage(qvariant_cast<QImage>(md->imageData()));
        c.endEditBlock();
        setTextCursor(c, true);
        return true;
    }
    case TER_CMD_UNDO:
        document()->undo(&c);
        setTextCursor(c, true);
        return true;
    case TER_CMD_REDO:
        document()->redo(&c);
        setTextCursor(c, true);
        return true;
    case TER_CMD_INSERT_MODE:
        m_insertMode = !m_insertMode;
        return true;
    case TER_CMD_FIND_NEXT:
    case TER_CMD_FIND_PREVIOUS:
        return TerSearch::of(this)->findNext(cmd == TER_CMD_FIND_PREVIOUS, true);
    case TER_CMD_HYPERLINK_CURSOR:
        m_hyperlinkCursor = !m_hyperlinkCursor;
        return true;
    case TER_CMD_AUTO_SPELL:
        setFlags(3, (flags(3) & kAutoSpellBit) == 0, kAutoSpellBit);
        return true;
    case TER_CMD_SHOW_HIDDEN_TEXT:
        m_spell->setShowHidden(!m_spell->showHidden());
        editSpell()->setShowHidden(m_spell->showHidden());
        return true;
    case TER_CMD_SHOW_FIELD_NAMES:
        setShowFieldNames(!m_showFieldNames);
        return true;
    case TER_CMD_INSERT_PAGE_NUMBER:
    case TER_CMD_INSERT_PAGE_COUNT: {
        // The field keeps as its result the value it has where it is inserted; the page view and
        // print show each page's own value over it.
        int count = 1, current = 0;
        pageNumbers(&count, &current);
        const bool page = cmd == TER_CMD_INSERT_PAGE_NUMBER;
        QTextCharFormat f = FormatModel::textFormat(c.charFormat());
        f.clearProperty(TerProperty::NoteReference);
        f.setProperty(TerProperty::FieldInstruction,
                      page ? QStringLiteral("PAGE") : QStringLiteral("NUMPAGES"));
        c.insertText(QString::number(page ? current + 1 : count), f);
        // What is written next is the writer's own text, not part of the field's result.
        f.clearProperty(TerProperty::FieldInstruction);
        c.setCharFormat(f);
        setTextCursor(c, true);
        return true;
    }
    case TER_CMD_SHOW_PARA_MARKS: {
        m_showParaMarks = !m_showParaMarks;
        const QTextOption::Flags marks =
            QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
        // The body keeps the switch; a part edited now shows it too.
        for (QTextDocument* doc : {bodyDocument(), document()}) {
            QTextOption o = doc->defaultTextOption();
            o.setFlags(m_showParaMarks ? (o.flags() | marks) : (o.flags() & ~marks));
            doc->setDefaultTextOption(o);
        }
        return true;
    }
    case TER_CMD_RESET_CHAR_FORMAT:
        if (c.hasSelection())
            c.setCharFormat(QTextCharFormat());
        else
            c.setCharFormat(QTextCharFormat());
        setTextCursor(c, false);
        return true;
    case TER_CMD_BOLD:
        cf.setFontWeight(commandCheck(cmd) ? QFont::Normal : QFont::Bold);
        mergeFormat(cf);
        return true;
    case TER_CMD_UNDERLINE:
        cf.setFontUnderline(!commandCheck(cmd));
        mergeFormat(cf);
        return true;
    case TER_CMD_ITALIC:
        cf.setFontItalic(!commandCheck(cmd));
        mergeFormat(cf);
        return true;
    case TER_CMD_STRIKEOUT:
        cf.setFontStrikeOut(!commandCheck(cmd));
        mergeFormat(cf);
        return true;
    case TER_CMD_SUPERSCRIPT:
        cf.setVerticalAlignment(commandCheck(cmd) ? QTextCharFormat::AlignNormal
                                                  : QTextCharFormat::AlignSuperScript);
        mergeFormat(cf);
        return true;
    case TER_CMD_SUBSCRIPT:
        cf.setVerticalAlignment(commandCheck(cmd) ? QTextCharFormat::AlignNormal
                                                  : QTextCharFormat::AlignSubScript);
        mergeFormat(cf);
        return true;
    case TER_CMD_HIDDEN:
        cf.setProperty(TerProperty::Hidden, !commandCheck(cmd));
        mergeFormat(cf);
        return true;
    case TER_CMD_PROTECTED:
        cf.setProperty(TerProperty::Protected, !commandCheck(cmd));
        mergeFormat(cf);
        return true;
    case TER_CMD_ALL_CAPS:
        cf.setFontCapitalization(commandCheck(cmd) ? QFont::MixedCase : QFont::AllUppercase);
        mergeFormat(cf);
        return true;
    case TER_CMD_SMALL_CAPS:
        cf.setFontCapitalization(commandCheck(cmd) ? QFont::MixedCase : QFont::SmallCaps);
        mergeFormat(cf);
        return true;
    case TER_CMD_RESET_PARA_FORMAT:
        c.setBlockFormat(QTextBlockFormat());
        return true;
    case TER_CMD_CENTER:
        setBlockAlignment(Qt::AlignHCenter);
        return true;
    case TER_CMD_ALIGN_RIGHT:
        setBlockAlignment(Qt::AlignRight);
        return true;
    case TER_CMD_JUSTIFY:
        setBlockAlignment(Qt::AlignJustify);
        return true;
    case TER_CMD_ALIGN_LEFT:
        setBlockAlignment(Qt::AlignLeft);
        return true;
    case TER_CMD_INDENT_LEFT_MORE:
    case TER_CMD_INDENT_LEFT_LESS: {
        QTextBlockFormat f;
        const double step = cmd == TER_CMD_INDENT_LEFT_MORE ? kIndentStep : -kIndentStep;
        f.setLeftMargin(std::max(0.0, bf.leftMargin() + step));
        c.mergeBlockFormat(f);
        return true;
    }
    case TER_CMD_INDENT_RIGHT_MORE:
    case TER_CMD_INDENT_RIGHT_LESS: {
        QTextBlockFormat f;
        const double step = cmd == TER_CMD_INDENT_RIGHT_MORE ? kIndentStep : -kIndentStep;
        f.setRightMargin(std::max(0.0, bf.rightMargin() + step));
        c.mergeBlockFormat(f);
        return true;
    }
    case TER_CMD_DOUBLE_SPACING: {
        QTextBlockFormat f;
        f.setLineHeight(commandCheck(cmd) ? 100 : 200, QTextBlockFormat::ProportionalHeight);
        c.mergeBlockFormat(f);
        return true;
    }
    case TER_CMD_HANGING_INDENT: {
        QTextBlockFormat f;
        if (bf.textIndent() < 0) {
            f.setLeftMargin(std::max(0.0, bf.leftMargin() + bf.textIndent()));
            f.setTextIndent(0);
        } else {
            f.setLeftMargin(bf.leftMargin() + kIndentStep);
            f.setTextIndent(-kIndentStep);
        }
        c.mergeBlockFormat(f);
        return true;
    }
    case TER_CMD_DELETE_ALL_TABS: {
        QTextBlockFormat f = bf;
        f.setTabPositions({});
        c.setBlockFormat(f);
        return true;
    }
    case TER_CMD_PAGE_BREAK: {
        c.beginEditBlock();
        c.removeSelectedText();
        m_model->insertBytes(c, std::string(1, static_cast<char>(TerCodec::kPageBreak)));
        c.endEditBlock();
        setTextCursor(c, true);
        return true;
    }
    case TER_CMD_PAGE_BREAK_BEFORE: {
        QTextBlockFormat f = bf;
        // Switched on where the notes' room broke the page already, the break becomes the writer's.
        f.clearProperty(TerProperty::NoteRoomBreak);
        f.setPageBreakPolicy(commandCheck(cmd)
                                 ? (bf.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore)
                                 : (bf.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore));
        c.setBlockFormat(f);
        return true;
    }
    case TER_CMD_INSERT_NONBREAKING_SPACE:
    case TER_CMD_INSERT_NONBREAKING_HYPHEN:
    case TER_CMD_INSERT_OPTIONAL_HYPHEN: {
        const char16_t ch = cmd == TER_CMD_INSERT_NONBREAKING_SPACE    ? u'\u00A0'
                            : cmd == TER_CMD_INSERT_NONBREAKING_HYPHEN ? u'\u2011'
                                                                       : u'\u00AD';
        c.insertText(QString(QChar(ch)));
        setTextCursor(c, true);
        return true;
    }
    case TER_CMD_BULLETS:
    case TER_CMD_NUMBERING: {
        const QTextListFormat::Style style =
            cmd == TER_CMD_BULLETS ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
        c.beginEditBlock();
        if (QTextList* l = c.currentList()) {
            if (l->format().style() == style) {
                // Switching the list off: the paragraphs leave the list and its indent.
                QTextBlock b = document()->findBlock(c.selectionStart());
                const QTextBlock last = document()->findBlock(c.selectionEnd());
                while (b.isValid()) {
                    if (QTextList* bl = b.textList()) bl->remove(b);
                    QTextCursor bc(b);
                    QTextBlockFormat f = b.blockFormat();
                    f.setIndent(0);
                    bc.setBlockFormat(f);
                    if (b == last) break;
                    b = b.next();
                }
            } else {
                QTextListFormat lf = l->format();
                lf.setStyle(style);
                l->setFormat(lf);
            }
        } else {
            c.createList(style);
        }
        c.endEditBlock();
        return true;
    }
    case TER_CMD_LEVEL_DOWN:
    case TER_CMD_LEVEL_UP: {
        QTextList* l = c.currentList();
        if (!l) return false;
        QTextListFormat lf = l->format();
        const int indent = std::max(1, lf.indent() + (cmd == TER_CMD_LEVEL_DOWN ? 1 : -1));
        if (indent == lf.indent()) return false;
        lf.setIndent(indent);
        c.beginEditBlock();
        c.createList(lf);
        c.endEditBlock();
        return true;
    }
    case TER_CMD_INSERT_ROW:
    case TER_CMD_INSERT_COLUMN:
    case TER_CMD_DELETE_ROWS:
    case TER_CMD_DELETE_COLUMNS:
    case TER_CMD_SPLIT_CELL:
    case TER_CMD_MERGE_CELLS:
    case TER_CMD_CELL_BORDER: {
        QTextTable* t = c.currentTable();
        if (!t) return false;
        int r = 0, nr = 0, col = 0, nc = 0;
        selectedCellsOrCaretCell(t, c, &r, &nr, &col, &nc);
        switch (cmd) {
        case TER_CMD_INSERT_ROW:
            t->insertRows(r, 1);
            break;
        case TER_CMD_INSERT_COLUMN:
            t->insertColumns(col, 1);
            break;
        case TER_CMD_DELETE_ROWS:
            t->removeRows(r, nr);
            break;
        case TER_CMD_DELETE_COLUMNS:
            t->removeColumns(col, nc);
            break;
        case TER_CMD_SPLIT_CELL:
            t->splitCell(r, col, 1, 1);
            break;
        case TER_CMD_MERGE_CELLS:
            t->mergeCells(c);
            break;
        case TER_CMD_CELL_BORDER: {
            // Without a dialog: all lines of the selected cells on, or off when they are all on.
            int top = 0, bottom = 0, left = 0, right = 0, innerH = 0, innerV = 0;
            TerGetCellBorders(this, &top, &bottom, &left, &right, &innerH, &innerV);
            const int v =
                (top > 0 && bottom > 0 && left > 0 && right > 0 && innerH > 0 && innerV > 0) ? 0 : 15;
            TerSetCellBorders(this, 1, v, v, v, v, v, v, true);
            break;
        }
        default:
            break;
        }
        return true;
    }
    default:
        if (TerTrack::handles(cmd)) return TerTrack::of(m_model)->run(this, cmd);
        if (TerNotes::handles(cmd)) return TerNotes::attach(this)->run(cmd);
        return TerFormatCommands::run(this, cmd);
    }
}
