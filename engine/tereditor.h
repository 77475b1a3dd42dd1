// The engine window: a view over one text item that edits the model's document.
// A graphics view gives true zoom of all text (a view transform), page frames behind the text
// and hit testing; the draft, fit-to-window and page views only change how the document is laid
// out and where the text item sits in the scene.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <cstdint>
#include <map>
#include <memory>

#include "formats/documentformats.h"
#include "formats/textformat.h"
#include "layers/terpagecounter.h"

class QGraphicsTextItem;
class QTextDocument;
class TerModel;
class TerPartEdit;
class TerRuler;
class TerSpell;
class TerTextItem;

class TerEditor;
// The window's notification function: (window, message, wParam, lParam) -> result.
using TerNotifyProc = int (*)(TerEditor* h, int message, std::intptr_t wParam, std::intptr_t lParam);

class TerEditor : public QGraphicsView {
    Q_OBJECT
public:
    // Window style bits given at creation.
    enum StyleBits : unsigned {
        StyleRuler = 0x0020,
        StyleWrap = 0x0040,
        StylePageMode = 0x0400,
        StyleFitToWindow = 0x2000,
    };
    // Option word 3: the automatic spelling check.
    static constexpr unsigned kAutoSpellBit = 0x100;
    // The control id with which the window reports its text changes.
    static constexpr int kControlId = 59648;

    explicit TerEditor(unsigned style = 0x044D, QWidget* parent = nullptr);
    ~TerEditor() override;
    // Applies creation style bits later (ruler, page mode, fit to window), for hosts that learn
    // their style only after the window exists.
    void applyStyle(unsigned style);

    // The text being edited: the body, or a header, footer or note edited in place on its page
    // (TerPartEdit). Every edit, caret, selection and command of the window and of the API goes
    // to it; pages, layout, saving and printing belong to the body.
    TerModel* model() const { return m_model; }
    TerModel* bodyModel() const { return m_bodyModel; }
    QTextDocument* bodyDocument() const;
    QGraphicsTextItem* bodyItem() const;
    TerPartEdit* partEdit() const { return m_partEdit; }
    // The display layer: automatic spelling check and hidden text (of the body; its switches
    // hold for every part).
    TerSpell* spell() const { return m_spell; }
    // The spelling check of the text being edited: the body's, or that of a part being edited.
    TerSpell* editSpell() const;
    // True while a key or an input method's text typed into the window is being applied.
    bool applyingTypedKey() const { return m_applyingTypedKey; }
    // True when an edit of [from, to) (from == to: an insertion) is refused because it touches
    // protected text; the caret's selection when from is -1.
    bool editRefused(int from = -1, int to = -1) const;
    QTextDocument* document() const;
    QGraphicsTextItem* textItem() const;

    QTextCursor textCursor() const;
    // Replaces caret and selection; ensureVisible scrolls the caret into view.
    void setTextCursor(const QTextCursor& cursor, bool ensureVisible);

    // Notification function and user data.
    void setNotifyCallback(TerNotifyProc proc) { m_notify = proc; }
    int notify(int message, std::intptr_t wParam, std::intptr_t lParam);
    void setUserData(void* data) { m_userData = data; }
    void* userData() const { return m_userData; }

    // Option words 1-4 and numbered parameters: kept for whoever reads them.
    unsigned setFlags(int word, bool set, unsigned bits);
    unsigned flags(int word) const;
    void setParam(int id, int value) { m_params[id] = value; }
    int param(int id) const;

    // Commands: enable 0 = available; check 8 = checked. execute carries out an available one.
    int commandEnable(int cmd);
    int commandCheck(int cmd);
    bool executeCommand(int cmd);
    // Header and footer editing on the page (a note's text edited in place does not count).
    bool isHeaderFooterEditing() const;
    // Switching it on edits the header of the caret's page; off goes back to the body.
    void setHeaderFooterEditing(bool on);
    // The page view shows headers and footers on every page, as print does; the views without
    // pages show the first page's header above the text and its footer after it when this is on.
    bool showHeaderFooter() const { return m_showHeaderFooter; }
    void setShowHeaderFooter(bool on);

    // Zoom in percent, 10-300.
    int zoom() const { return m_zoom; }
    int setZoom(int percent);

    // View modes: page mode shows pages with frames; fit wraps at the window; else draft.
    void setPageMode(bool on);
    bool pageMode() const { return m_pageMode; }
    void setPageViewOption(bool on);
    bool pageViewOption() const { return m_pageViewOption; }
    void setFitToWindow(bool on);
    bool fitToWindow() const { return m_fitToWindow; }
    void setRulerVisible(bool on);
    bool rulerVisible() const;
    void setViewColors(QColor rulerFace, QColor pageShadow);
    void setWorkspaceColor(QColor c);
    QColor workspaceColor() const { return m_workspace; }

    // Page size and margins in twips (A4 with 2.5 cm margins until told otherwise).
    // Kept in the document's root frame as well, so that it is saved and loaded with it. A loaded
    // or new document without its own page setup gets the default one: the record set before the
    // first document, else A4 portrait.
    struct PageRecord {
        int widthTwips = 11906, heightTwips = 16838;
        int leftTwips = 1417, rightTwips = 1417, topTwips = 1417, bottomTwips = 1134;
        int orientation = 1; // 1 portrait, 2 landscape
        int paperCode = 9;   // 9 A4, 1 Letter, 0 custom
    };
    const PageRecord& pageRecord() const { return m_page; }
    void setPageRecord(const PageRecord& page);
    // The page a document without a page setup of its own is given when it is loaded.
    void setDefaultPageRecord(const PageRecord& page) { m_defaultPage = page; }
    // Page count and 0-based page of the caret, as the document would be printed.
    void pageNumbers(int* count, int* current);
    // The body's text starts below the header and ends above the footer on every page (in the
    // page view and in print): after a header or footer changed, this lays the pages out again
    // when the room they take changed.
    void fitPartRoom() { setPartRoom(true); }
    // The views without pages: the page (1-based) a position of the body would be printed on and
    // the number of pages, as the last page count found them.
    void draftPageOf(int pos, int* page, int* count) const;
    // The page count pageNumbers found last, in any view; 1 before it counted.
    int lastPageCount() const { return m_lastPageCount; }

    bool insertMode() const { return m_insertMode; }
    bool showParaMarks() const { return m_showParaMarks; }
    bool hyperlinkCursor() const { return m_hyperlinkCursor; }
    // Fields show their instructions ("{PAGE}") instead of their results.
    bool showFieldNames() const { return m_showFieldNames; }
    void setShowFieldNames(bool on);

    // What the window paints over the text inside a scene rectangle (automatic hyphens,
    // paragraph borders); the printed pages get the same.
    void paintOverlay(QPainter* painter, const QRectF& sceneRect) const;

    // The first paragraph that reaches down to y (layout coordinates of the document), found by a
    // binary search over the paragraphs' tops; painting starts there.
    static QTextBlock firstBlockReaching(const QTextDocument* doc, double y);

    // Client (viewport) geometry of the caret and of any position.
    QPoint caretClientPos() const;
    int caretHeight() const;
    int caretBaseline() const;
    bool positionToClient(int pos, QPoint* topLeft, int* height, int* ascent) const;
    int clientToPosition(QPoint client) const;
    // The comment on the text at a position of the text being edited, as its tooltip shows it
    // (author, time and text); empty when the text there has none.
    QString commentAt(int pos) const;
    // Scrolls so that the line is the first visible one (as far as the view can scroll).
    void setTopLine(int line);

    // Documents: loading notifies nothing and resets undo, modified flag and caret.
    bool setDocumentBuffer(const QByteArray& bytes, bool asText = false);
    bool documentBuffer(QByteArray* out) const;
    void setSaveFormat(DocumentFormats::Format f) { m_saveFormat = f; }
    DocumentFormats::Format loadedFormat() const { return m_loadedFormat; }
    void setDefaultFont(const QFont& font, QColor color);
    // The last documentBuffer wrote a text opened as Windows-1252 as UTF-8, because the text
    // now holds characters that Windows-1252 has not.
    bool textSavedAsUtf8() const { return m_textSavedAsUtf8; }

signals:
    // A real text change (the window's change notification); never for loading.
    void changed();

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    friend class TerTextItem;
    friend class TerRuler;
    friend class TerPartEdit;
    // Makes a part's model and editing item the text being edited; null gives the body back.
    void setEditTarget(TerModel* model, TerTextItem* item);
    struct CommandState;
    const CommandState& commandState();
    void bumpState() { ++m_stateGeneration; }
    void relayout();
    void applyPageMargins();
    // The top and bottom margins the body is laid out with: the page's, widened in the page view
    // to make room for the header and the footer. The margins the document keeps and saves are
    // the page's own.
    void bodyMargins(double* top, double* bottom) const;
    // Gives the body those margins, as layout and not as an edit; relayoutNow lays it out again
    // when they changed.
    void setPartRoom(bool relayoutNow);
    void readPageRecord();
    void chooseWrapMode();
    void setWrapAnywhere(bool anywhere);
    void checkInsertedRun(int position, int added);
    void updateSceneRect();
    // The room the views without pages give the header above the text and the footer after it.
    double draftBand(bool footer) const;
    double pixelsOfTwips(int twips) const { return twips / 15.0; }
    bool linkAt(QPoint client, QString* target, int* pos) const;
    void mergeFormat(const QTextCharFormat& f);
    void setBlockAlignment(Qt::Alignment a);
    bool runCommand(int cmd);

    bool keyRefused(QKeyEvent* e) const;
    // Tab and Shift+Tab in a table go to the next and previous cell (Tab in the last cell adds a
    // row); Ctrl+Tab types a tab there. True when the key was taken.
    bool tableTabKey(QKeyEvent* e);
    void stripProtectedTyping();

    // Typing runs: the keys of one run are one undo step.
    enum class RunKind { None, Insert, DeleteBack, DeleteForward };
    struct TypingRun {
        RunKind kind = RunKind::None;
        bool hasWord = false;   // the run holds a letter or digit
        bool wordEnded = false; // the run's last character is no letter or digit
        int caret = -1;
        quint64 adds = 0;
        int steps = 0;
        QTextCharFormat format;
        QElapsedTimer clock;
    };
    static RunKind runKindOf(const QKeyEvent* e, QString* typed);
    static RunKind runKindOf(const QString& committed) {
        return committed.isEmpty() ? RunKind::None : RunKind::Insert;
    }
    bool continuesRun(RunKind kind, const QString& typed) const;
    // Runs an input event's own handling inside one undo step, which continues the typing run
    // when the input does.
    template <typename F> void typingStep(RunKind kind, const QString& typed, F&& handle);
    void endTypingRun() { m_run.kind = RunKind::None; }
    static int undoRedoCommandOf(const QKeyEvent* e);

    // Mouse input beside or below the text goes to the nearest text position.
    bool nearestTextPoint(QPoint client, QPoint* target) const;
    template <typename F> void mouseOnText(QMouseEvent* e, bool leftButton, F&& handle);
    void keepTextFocus();

    TerModel* m_model; // the text being edited: m_bodyModel or a part's
    TerModel* m_bodyModel = nullptr;
    TerSpell* m_spell = nullptr;
    TerTextItem* m_item; // the item that edits m_model's document
    TerTextItem* m_bodyItem = nullptr;
    TerPartEdit* m_partEdit = nullptr;
    TerRuler* m_ruler;
    TerNotifyProc m_notify = nullptr;
    void* m_userData = nullptr;
    unsigned m_flags[4] = {0, 0, 0, 0};
    std::map<int, int> m_params;
    int m_zoom = 100;
    bool m_pageMode = false;
    bool m_pageViewOption = false;
    bool m_fitToWindow = false;
    bool m_insertMode = true;
    bool m_showParaMarks = false;
    bool m_hyperlinkCursor = false;
    bool m_showFieldNames = false;
    bool m_showHeaderFooter = false;
    bool m_clipboardHasData = false;
    QColor m_workspace = Qt::white;
    QColor m_rulerFace = QColor(240, 240, 240);
    QColor m_pageShadow = QColor(128, 128, 128);
    PageRecord m_page;
    PageRecord m_defaultPage;
    bool m_documentLoaded = false;
    DocumentFormats::Format m_loadedFormat = DocumentFormats::Text;
    DocumentFormats::Format m_saveFormat = DocumentFormats::AsLoaded;
    TextFormat::Style m_textStyle;
    mutable bool m_textSavedAsUtf8 = false;
    QPoint m_pressPos;
    TypingRun m_run;
    bool m_applyingTypedKey = false;
    quint64 m_stateGeneration = 0;
    struct CommandCache;
    CommandCache* m_cache;
    // Pages as printed, for the page numbers outside the page view.
    mutable TerPageCounter m_pageCounter; // a cache of the page count
    struct PageNumbers {
        quint64 revision = ~0ull;
        int position = -1;
        int count = 1, current = 0;
        qint64 countedAt = 0;
        qint64 costMs = 0;
        bool hideHidden = true;
    } m_pageNumbers;
    QElapsedTimer m_pageClock;
    int m_lastPageCount = 1;
};
