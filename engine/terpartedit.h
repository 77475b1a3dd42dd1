// Editing a part of the document in place on its page: a header, a footer or a note's text.
// The part is a document of its own beside the body (DocumentParts); while it is edited, an
// editing item of its own stands where the part is painted on the page (TerPageParts tells
// where), and the window hands it every key, click, command and API call (TerEditor's edit
// target), so that typing, selection, undo, the formatting commands and fields work there as in
// the body. The body is shown dimmed meanwhile. ESC or a click into the body ends the editing.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <vector>

#include "terpageparts.h"

class QPainter;
class QTextDocument;
class TerEditor;
class TerModel;
class TerSpell;
class TerTextItem;

class TerPartEdit : public QObject {
    Q_OBJECT
public:
    explicit TerPartEdit(TerEditor* editor);

    bool active() const { return m_item != nullptr; }
    TerPageParts::PlacedPart::Role role() const { return m_part.role; }
    // The part being edited and the page (0-based) it is edited on; null and -1 when none is.
    const QTextDocument* editedDocument() const { return active() ? m_doc.data() : nullptr; }
    int page() const { return active() ? m_page : -1; }
    // The spelling check of the part being edited; null when none is.
    TerSpell* spell() const { return m_spell; }

    // Edits a part placed on a page (0-based). A header or footer the page has not got yet (text
    // null) is made empty first, and removed again if it is still empty when the editing ends.
    // The window shows pages while a part is edited.
    bool enter(const TerPageParts::PlacedPart& part, int pageIndex);
    // Edits the header (or the footer) of the caret's page.
    bool enterHeaderFooter(bool footer);
    // Back to the body; restoreView takes the window back to the view it had without pages.
    void leave(bool restoreView = true);
    // The window leaves the page view: the body is edited again.
    void leavePageView();

    // A left click at a scene point: beside the part being edited it edits the part found there
    // (another page's header, the footer), else the body. True when the click is to go no
    // further: while the body is edited, a click on a part or its margin leaves the caret and
    // the view where they are, so that a double click there lands where it began.
    bool press(QPointF scenePos);
    // A double click at a scene point in the page view: edits the part or margin area there.
    bool doubleClick(QPointF scenePos);

    // Puts the editing item where its part is painted (after a layout or size change).
    void place();
    // Marks the part being edited on the screen.
    void paint(QPainter* painter, const QRectF& sceneRect) const;

    // Turns the window's text to the body for a while, for readers that belong to the body
    // (TerBodyReading); nested calls count. The part stays edited and keeps the focus.
    void beginBodyReading();
    void endBodyReading();

    // Header and footer commands: show, edit, first-page header and footer in and out.
    static bool ownsCommand(int cmd);
    bool enabled(int cmd) const;
    bool checked(int cmd) const;
    bool run(int cmd);
    // Commands that make no sense inside a part (page breaks, notes) are not offered there.
    bool refuses(int cmd) const;

private:
    // The page (0-based) under a scene point and the point on it; false beside the pages.
    bool pageAt(QPointF scenePos, int* pageIndex, QPointF* onPage) const;
    int pageCount() const;
    void onPartChanged();
    void onPartGone();
    void stop(bool restoreView, bool documentAlive);
    // Part structure changes (a first-page part in or out) count as an edit of the document.
    void noteStructureChange();

    TerEditor* m_editor;
    TerModel* m_model = nullptr;
    // The window's text put aside while the body is read, and how deep the readings are nested.
    TerModel* m_readingModel = nullptr;
    TerTextItem* m_readingItem = nullptr;
    int m_bodyReadings = 0;
    TerTextItem* m_item = nullptr;
    TerSpell* m_spell = nullptr;
    QPointer<QTextDocument> m_doc;
    TerPageParts::PlacedPart m_part;
    int m_page = -1;
    std::vector<int> m_made;     // header and footer kinds made empty for this editing
    bool m_madePageView = false; // the window was switched to pages for this editing
};
