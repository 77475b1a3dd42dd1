#include "terapi.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include "formats/documentparts.h"
#include "formats/revisionmarks.h"
#include "tercodec.h"
#include "termodel.h"
#include "terpartedit.h"
#include "terreading.h"
#include "tertrack.h"
#include "textproperties.h"

namespace {

TerRegisteredCallbacks& callbacks() {
    static TerRegisteredCallbacks record;
    return record;
}

// A (line, column) pair as a position: column -1 makes the line a position.
int resolvePosition(TerEditor* h, int lineOrPos, int col) {
    if (col == -1) return lineOrPos >= 0 && lineOrPos <= h->model()->endPosition() ? lineOrPos : -1;
    return h->model()->lineColToPos(lineOrPos, col);
}

bool charFormat(TerEditor* h, int id, QTextCharFormat* f) {
    return h && h->model()->charFormatOf(id, f);
}

QFont resolvedFont(TerEditor* h, const QTextCharFormat& f) {
    return f.font().resolve(h->document()->defaultFont());
}

unsigned styleBits(const QFont& font) {
    unsigned s = 0;
    if (font.underline()) s |= TER_STYLE_UNDERLINE;
    if (font.weight() >= QFont::DemiBold) s |= TER_STYLE_BOLD;
    if (font.italic()) s |= TER_STYLE_ITALIC;
    if (font.strikeOut()) s |= TER_STYLE_STRIKEOUT;
    return s;
}

int twipsOf(const QFont& f) {
    if (f.pointSizeF() > 0) return qRound(f.pointSizeF() * 20);
    if (f.pixelSize() > 0) return qRound(f.pixelSize() * 72.0 / 96.0 * 20);
    return 0;
}

// Applies a character format change to the selection or, without one, to what is typed next.
bool mergeChar(TerEditor* h, const QTextCharFormat& f) {
    if (!h) return false;
    TerModel::Batch batch(h->model());
    return TerTrack::of(h->model())->formatChange(h, [&] {
        QTextCursor c = h->textCursor();
        c.mergeCharFormat(f);
        h->setTextCursor(c, false);
        return true;
    });
}

bool clearSelected(TerEditor* h, int property);

// Removes a property from the selection's character formats (or from what is typed next): a merge
// can only add properties.
bool clearCharProperty(TerEditor* h, int property) {
    if (!h) return false;
    TerModel::Batch batch(h->model());
    QTextCursor c = h->textCursor();
    if (!c.hasSelection()) {
        QTextCharFormat f = c.charFormat();
        f.clearProperty(property);
        c.setCharFormat(f);
        h->setTextCursor(c, false);
        return true;
    }
    return TerTrack::of(h->model())->formatChange(h, [&] { return clearSelected(h, property); });
}

bool clearSelected(TerEditor* h, int property) {
    const QTextCursor c = h->textCursor();
    const int from = c.selectionStart(), to = c.selectionEnd();
    // Runs first, changes after: changing formats splits and joins the fragments.
    struct Run {
        int from, to;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    for (QTextBlock b = h->document()->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int a = std::max(from, frag.position());
            const int e = std::min(to, frag.position() + frag.length());
            QTextCharFormat f = frag.charFormat();
            if (a >= e || !f.hasProperty(property)) continue;
            f.clearProperty(property);
            runs.push_back({a, e, f});
        }
    }
    QTextCursor edit(h->document());
    edit.beginEditBlock();
    for (const Run& r : runs) {
        QTextCursor run(h->document());
        run.setPosition(r.from);
        run.setPosition(r.to, QTextCursor::KeepAnchor);
        run.setCharFormat(r.format);
    }
    edit.endEditBlock();
    return true;
}

// The blocks of the selection or the caret's block.
template <typename F> void forSelectedBlocks(TerEditor* h, F fn) {
    const QTextCursor c = h->textCursor();
    QTextBlock b = h->document()->findBlock(c.selectionStart());
    const QTextBlock last = h->document()->findBlock(c.selectionEnd());
    while (b.isValid()) {
        fn(b);
        if (b == last) break;
        b = b.next();
    }
}

// The selected cell rectangle, or the caret's cell.
bool selectedCells(TerEditor* h, QTextTable** table, int* row, int* rows, int* col, int* cols) {
    const QTextCursor c = h->textCursor();
    QTextTable* t = c.currentTable();
    if (!t) return false;
    c.selectedTableCells(row, rows, col, cols);
    if (*rows <= 0 || *cols <= 0) {
        const QTextTableCell cell = t->cellAt(c);
        if (!cell.isValid()) return false;
        *row = cell.row();
        *col = cell.column();
        *rows = *cols = 1;
    }
    *table = t;
    return true;
}

double cellBorder(const QTextTable* t, const QTextTableCell& cell, QTextFormat::Property side) {
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    if (f.hasProperty(side)) return f.doubleProperty(side);
    return t->format().border();
}

} // namespace

QColor TerColorToQColor(TerColor c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TerColor TerColorFromQColor(const QColor& c) {
    return static_cast<TerColor>(c.red()) | (static_cast<TerColor>(c.green()) << 8) |
           (static_cast<TerColor>(c.blue()) << 16);
}

// ---- Registration, window, options, commands ------------------------------------------------

void TerRegisterClass() {
    // Nothing to register: an engine window is a widget made by its host.
}

void TerSetSpellCallbacks(StParseLineProc parseLine, StResetUserDictProc resetUserDict,
                          StClearHistProc clearHist, SpellWordProc spellWord, StSetDictNameProc setDictName,
                          ToSpellHistProc toSpellHist, ToUserDictProc toUserDict) {
    TerRegisteredCallbacks& r = callbacks();
    r.parseLine = parseLine;
    r.resetUserDict = resetUserDict;
    r.clearHist = clearHist;
    r.spellWord = spellWord;
    r.setDictName = setDictName;
    r.toSpellHist = toSpellHist;
    r.toUserDict = toUserDict;
}

void TerSetHyphenationCallbacks(DashesSetLanguageProc setLanguage, HyphenateUnicodeProc hyphenateUnicode,
                                HyphenateNativeProc hyphenateNative) {
    TerRegisteredCallbacks& r = callbacks();
    r.setLanguage = setLanguage;
    r.hyphenateUnicode = hyphenateUnicode;
    r.hyphenateNative = hyphenateNative;
}

const TerRegisteredCallbacks& TerGetRegisteredCallbacks() {
    return callbacks();
}

bool TerSetNotifyCallback(TerEditor* h, TerNotifyProc proc) {
    if (!h) return false;
    h->setNotifyCallback(proc);
    return true;
}

bool TerSetUserData(TerEditor* h, void* data) {
    if (!h) return false;
    h->setUserData(data);
    return true;
}

void* TerGetUserData(TerEditor* h) {
    return h ? h->userData() : nullptr;
}

unsigned TerSetFlags(TerEditor* h, bool set, unsigned bits) {
    return h ? h->setFlags(1, set, bits) : 0;
}
unsigned TerSetFlags2(TerEditor* h, bool set, unsigned bits) {
    return h ? h->setFlags(2, set, bits) : 0;
}
unsigned TerSetFlags3(TerEditor* h, bool set, unsigned bits) {
    return h ? h->setFlags(3, set, bits) : 0;
}
unsigned TerSetFlags4(TerEditor* h, bool set, unsigned bits) {
    return h ? h->setFlags(4, set, bits) : 0;
}

bool TerSetParam(TerEditor* h, int id, int value) {
    if (!h) return false;
    h->setParam(id, value);
    return true;
}

bool TerSetWindowOption(TerEditor* h, int option) {
    if (!h) return false;
    h->setFrameShape(option == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
    return true;
}

bool TerSetSwitch(TerEditor* h, int on) {
    if (!h) return false;
    // Only switching off has a meaning: the body is edited again.
    if (on == 0) h->partEdit()->leave();
    return true;
}

bool TerIsEditingPart(TerEditor* h) {
    return h && h->partEdit()->active();
}

TerBodyReading::TerBodyReading(TerEditor* h) : m_h(h) {
    if (m_h) m_h->partEdit()->beginBodyReading();
}

TerBodyReading::~TerBodyReading() {
    if (m_h) m_h->partEdit()->endBodyReading();
}

int TerGetCommandEnable(TerEditor* h, int cmd) {
    return h ? h->commandEnable(cmd) : 1;
}
int TerGetCommandCheck(TerEditor* h, int cmd) {
    return h ? h->commandCheck(cmd) : 0;
}
bool TerExecuteCommand(TerEditor* h, int cmd) {
    return h && h->executeCommand(cmd);
}

int TerIsCommandActive(TerEditor* h, int cmd) {
    if (!h) return 0;
    if (cmd == TER_CMD_EDIT_HEADER_FOOTER) return h->isHeaderFooterEditing() ? 1 : 0;
    return h->commandCheck(cmd) == 8 ? 1 : 0;
}

// ---- State, caret, selection, coordinates -----------------------------------------------------

bool TerGetState(TerEditor* h, TerStateRecord& state) {
    if (!h) return false;
    const TerModel* m = h->model();
    const QTextCursor c = h->textCursor();
    int line = 0, col = 0;
    m->posToLineCol(c.position(), &line, &col);
    state[TER_STATE_CARET_COLUMN] = col;
    state[TER_STATE_CARET_LINE] = line;
    int l1 = line, c1 = col, l2 = line, c2 = col;
    if (c.hasSelection()) {
        m->posToLineCol(c.selectionStart(), &l1, &c1);
        m->posToLineCol(c.selectionEnd(), &l2, &c2);
    }
    state[TER_STATE_SELECTION_KIND] = c.hasSelection() ? 2 : 0;
    state[TER_STATE_SELECTION_BEGIN_COLUMN] = c1;
    state[TER_STATE_SELECTION_END_COLUMN] = c2;
    state[TER_STATE_SELECTION_BEGIN_LINE] = l1;
    state[TER_STATE_SELECTION_END_LINE] = l2;
    state[TER_STATE_LINE_SELECTION_END_COLUMN] = c2;
    state[TER_STATE_LINE_COUNT] = m->lineCount();
    state[TER_STATE_MODIFIED] = h->bodyDocument()->isModified() ? 1 : 0;
    state[TER_STATE_LAST_LINE_ENDS] = 0;
    int count = 1, current = 0;
    // While printing, the pages are those of the print layout.
    if (!TerGetPrintPageNumbers(h, &count, &current)) h->pageNumbers(&count, &current);
    state[TER_STATE_CURRENT_PAGE] = current + 1;
    state[TER_STATE_PAGE_COUNT] = count;
    return true;
}

int TerGetTextLength(TerEditor* h) {
    return h ? h->model()->endPosition() : -1;
}

int TerGetLineNumber(TerEditor* h) {
    if (!h) return 0;
    int line = 0;
    h->model()->posToLineCol(h->textCursor().position(), &line, nullptr);
    return line + 1;
}

bool TerGetPageNumbers(TerEditor* h, int* count, int* current) {
    if (!h) return false;
    int n = 1, cur = 0;
    h->pageNumbers(&n, &cur);
    if (count) *count = n;
    if (current) *current = cur;
    return true;
}

bool TerGetCaretPos(TerEditor* h, int* a, int* b) {
    if (!h || !a || !b) return false;
    const int pos = h->textCursor().position();
    if (*b == -1) {
        *a = pos;
        return true;
    }
    return h->model()->posToLineCol(pos, a, b);
}

bool TerSetCaretPos(TerEditor* h, int lineOrPos, int col, bool repaint) {
    if (!h) return false;
    const int pos = resolvePosition(h, lineOrPos, col);
    if (pos < 0) return false;
    QTextCursor c = h->textCursor();
    c.setPosition(pos);
    h->setTextCursor(c, repaint);
    return true;
}

bool TerGetSelectionBounds(TerEditor* h, int* line1, int* col1, int* line2, int* col2) {
    if (!h) return false;
    const QTextCursor c = h->textCursor();
    int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
    h->model()->posToLineCol(c.selectionStart(), &l1, &c1);
    h->model()->posToLineCol(c.selectionEnd(), &l2, &c2);
    if (line1) *line1 = l1;
    if (col1) *col1 = c1;
    if (line2) *line2 = l2;
    if (col2) *col2 = c2;
    return true;
}

bool TerSelectRange(TerEditor* h, int line1, int col1, int line2, int col2, bool) {
    if (!h) return false;
    const int from = resolvePosition(h, line1, col1);
    const int to = resolvePosition(h, line2, col2);
    if (from < 0 || to < 0) return false;
    QTextCursor c = h->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    h->setTextCursor(c, false);
    return true;
}

bool TerDeselect(TerEditor* h, bool) {
    if (!h) return false;
    QTextCursor c = h->textCursor();
    c.clearSelection();
    h->setTextCursor(c, false);
    return true;
}

bool TerPosToLineCol(TerEditor* h, int pos, int* line, int* col) {
    return h && h->model()->posToLineCol(pos, line, col);
}

int TerLineColToPos(TerEditor* h, int line, int col) {
    return h ? resolvePosition(h, line, col) : -1;
}

bool TerLineColToPoint(TerEditor* h, int, int line, int col, int* x, int* y) {
    if (!h) return false;
    const int pos = resolvePosition(h, line, col);
    QPoint p;
    if (pos < 0 || !h->positionToClient(pos, &p, nullptr, nullptr)) return false;
    if (x) *x = p.x();
    if (y) *y = p.y();
    return true;
}

bool TerPointToLineCol(TerEditor* h, int, int x, int y, int* line, int* col) {
    if (!h) return false;
    const int pos = h->clientToPosition(QPoint(x, y));
    return pos >= 0 && h->model()->posToLineCol(pos, line, col);
}

bool TerSetTopLine(TerEditor* h, int line) {
    if (!h || line < 0 || line >= h->model()->lineCount()) return false;
    h->setTopLine(line);
    return true;
}

int TerGetCaretHeight(TerEditor* h) {
    return h ? h->caretHeight() : 0;
}
int TerGetCaretBaseline(TerEditor* h) {
    return h ? h->caretBaseline() : 0;
}

// ---- Reading text -----------------------------------------------------------------------------

int TerGetLineText(TerEditor* h, int line, std::string* text, int) {
    return h ? h->model()->lineText(line, text, nullptr) : -1;
}

int TerGetLineTextAndFonts(TerEditor* h, int line, std::string* text, std::vector<int>* fontIds) {
    return h ? h->model()->lineText(line, text, fontIds) : -1;
}

std::optional<std::string> TerGetSelectedText(TerEditor* h) {
    if (!h) return std::nullopt;
    const QTextCursor c = h->textCursor();
    if (!c.hasSelection()) return std::nullopt;
    return h->model()->bytesOfRange(c.selectionStart(), c.selectionEnd());
}

int TerGetFontIdAt(TerEditor* h, int line, int col) {
    if (!h) return -1;
    if (col == -1) return h->model()->fontIdAt(line);
    return h->model()->fontIdAt(line, col);
}

int TerGetCurFontId(TerEditor* h) {
    if (!h) return -1;
    const QTextCursor c = h->textCursor();
    const TerModel* m = h->model();
    if (c.hasSelection()) return m->fontIdAt(c.selectionStart());
    // The caret takes the format of the character before it, at a paragraph start the one after.
    if (!c.atBlockStart()) return m->fontIdAt(c.position() - 1);
    const int id = m->fontIdAt(c.position());
    if (id >= 0) return id;
    // The last paragraph has no terminator: empty, it still has the format typing would take.
    if (c.block().length() <= 1) return c.block().charFormatIndex();
    return c.position() > 0 ? m->fontIdAt(c.position() - 1) : -1;
}

// ---- Format queries ---------------------------------------------------------------------------

bool TerGetFontStyle(TerEditor* h, int fontId, int, int, unsigned* style) {
    QTextCharFormat f;
    if (!charFormat(h, fontId, &f)) return false;
    unsigned s = styleBits(resolvedFont(h, f));
    // Deleted text of a tracked change is, like hidden text, no part of the text a reader sees as
    // current: the typing assistance, the error scan and the user dictionary leave both out.
    if (f.boolProperty(TerProperty::Hidden) || RevisionMarks::isDeleted(f)) s |= TER_STYLE_HIDDEN;
    if (style) *style = s;
    return true;
}

bool TerGetFontProps(TerEditor* h, int fontId, QString* face, int* twips, unsigned* style) {
    QTextCharFormat f;
    if (!charFormat(h, fontId, &f)) return false;
    const QFont font = resolvedFont(h, f);
    if (face) *face = font.family();
    if (twips) *twips = twipsOf(font);
    if (style) *style = styleBits(font);
    return true;
}

bool TerGetFontColors(TerEditor* h, int fontId, TerColor* text, TerColor* back) {
    QTextCharFormat f;
    if (!charFormat(h, fontId, &f)) return false;
    if (text)
        *text = f.hasProperty(QTextFormat::ForegroundBrush) ? TerColorFromQColor(f.foreground().color())
                                                            : TER_COLOR_AUTOMATIC;
    if (back)
        *back = f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush
                    ? TerColorFromQColor(f.background().color())
                    : TER_COLOR_NONE;
    return true;
}

int TerGetFontAttribute(TerEditor* h, int fontId, int attribute) {
    QTextCharFormat f;
    if (!charFormat(h, fontId, &f)) return 0;
    switch (attribute) {
    case TER_ATTR_CHARSET:
        return f.intProperty(TerProperty::FontCharset);
    case TER_ATTR_UNDERLINE_COLOR:
        return static_cast<int>(f.hasProperty(QTextFormat::TextUnderlineColor)
                                    ? TerColorFromQColor(f.underlineColor())
                                    : TER_COLOR_AUTOMATIC);
    case TER_ATTR_PROTECTED:
        return f.boolProperty(TerProperty::Protected) ? 1 : 0;
    case TER_ATTR_DELETED:
        return RevisionMarks::isDeleted(f) ? 1 : 0;
    default:
        return 0;
    }
}

std::optional<QFont> TerGetFontHandle(TerEditor* h, int fontId) {
    QTextCharFormat f;
    if (!charFormat(h, fontId, &f)) return std::nullopt;
    QFont font = resolvedFont(h, f);
    const double scale = h->zoom() / 100.0;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * scale)));
    return font;
}

TerColor TerGetParaBkColor(TerEditor* h, int line, int, int) {
    if (!h) return TER_COLOR_NONE;
    const QTextBlock b = h->model()->blockOfLine(line);
    if (!b.isValid()) return TER_COLOR_NONE;
    const QTextBlockFormat f = b.blockFormat();
    if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush)
        return TER_COLOR_NONE;
    return TerColorFromQColor(f.background().color());
}

bool TerGetParaProps(TerEditor* h, int line, unsigned* borders) {
    if (!h) return false;
    const QTextBlock b = h->model()->blockOfLine(line);
    if (!b.isValid()) return false;
    if (borders) *borders = static_cast<unsigned>(b.blockFormat().intProperty(TerProperty::ParaBorders));
    return true;
}

bool TerGetParaPropsEx(TerEditor* h, int line, unsigned* flags) {
    if (!h || !h->model()->blockOfLine(line).isValid()) return false;
    // The lines are those of the text being edited: a header's or footer's while one is edited
    // on its page, else the body's, which holds neither.
    unsigned f = 0;
    if (h->isHeaderFooterEditing())
        f = h->partEdit()->role() == TerPageParts::PlacedPart::Footer ? TER_PARA_FOOTER : TER_PARA_HEADER;
    if (flags) *flags = f;
    return true;
}

bool TerGetCellBorders(TerEditor* h, int* top, int* bottom, int* left, int* right, int* innerH, int* innerV) {
    if (!h) return false;
    QTextTable* t = nullptr;
    int r = 0, nr = 0, c = 0, nc = 0;
    if (!selectedCells(h, &t, &r, &nr, &c, &nc)) return false;
    // A line counts as present when every cell along it draws it; the value is its width in twips.
    double vTop = 1e9, vBottom = 1e9, vLeft = 1e9, vRight = 1e9, vInnerH = 1e9, vInnerV = 1e9;
    for (int i = r; i < r + nr; ++i) {
        for (int j = c; j < c + nc; ++j) {
            const QTextTableCell cell = t->cellAt(i, j);
            if (!cell.isValid()) continue;
            const double bt = cellBorder(t, cell, QTextFormat::TableCellTopBorder);
            const double bb = cellBorder(t, cell, QTextFormat::TableCellBottomBorder);
            const double bl = cellBorder(t, cell, QTextFormat::TableCellLeftBorder);
            const double br = cellBorder(t, cell, QTextFormat::TableCellRightBorder);
            if (i == r) vTop = std::min(vTop, bt);
            if (i == r + nr - 1)
                vBottom = std::min(vBottom, bb);
            else
                vInnerH = std::min(vInnerH, bb);
            if (j == c) vLeft = std::min(vLeft, bl);
            if (j == c + nc - 1)
                vRight = std::min(vRight, br);
            else
                vInnerV = std::min(vInnerV, br);
        }
    }
    auto out = [](int* p, double v) {
        if (p) *p = v >= 1e9 ? 0 : qRound(v * 15);
    };
    out(top, vTop);
    out(bottom, vBottom);
    out(left, vLeft);
    out(right, vRight);
    out(innerH, vInnerH);
    out(innerV, vInnerV);
    return true;
}

bool TerGetSectionColumns(TerEditor*, int*, int*, int*, int*) {
    return false;
}

// ---- Editing and formatting -------------------------------------------------------------------

bool TerReplaceRange(TerEditor* h, const std::string& text, int, int start, int endInclusive, bool repaint) {
    if (!h) return false;
    if (!h->model()->replaceRange(start, endInclusive, text)) return false;
    if (repaint) h->viewport()->update();
    return true;
}

bool TerInsertTextAt(TerEditor* h, const std::string& text, int lineOrPos, int col, bool repaint) {
    if (!h) return false;
    const bool atCaret = lineOrPos == -1 && col == -1;
    QTextCursor c = h->textCursor();
    const int pos = atCaret ? c.position() : resolvePosition(h, lineOrPos, col);
    if (pos < 0) return false;
    if (h->model()->touchesProtected(pos, pos)) return false;
    TerModel::Batch batch(h->model());
    if (atCaret) {
        // Clearing resets the format typed next, so only a real selection is cleared.
        if (c.hasSelection()) c.clearSelection();
    } else {
        c = QTextCursor(h->document());
        c.setPosition(pos);
    }
    h->model()->beginApiStep(c);
    h->model()->insertBytes(c, text);
    h->model()->endApiStep(c);
    if (atCaret) h->setTextCursor(c, repaint);
    return true;
}

bool TerSetTypeface(TerEditor* h, const QString& face, bool) {
    if (face.isEmpty()) return false;
    QTextCharFormat f;
    f.setFontFamilies({face});
    return mergeChar(h, f);
}

bool TerSetFontSize(TerEditor* h, int size, bool) {
    if (size == 0) return false;
    const double points = size < 0 ? -size / 20.0 : size;
    if (points < 1 || points > 1638) return false;
    QTextCharFormat f;
    f.setFontPointSize(points);
    return mergeChar(h, f);
}

bool TerSetCharStyle(TerEditor* h, unsigned bits, bool on, bool) {
    QTextCharFormat f;
    if (bits & TER_STYLE_UNDERLINE) f.setFontUnderline(on);
    if (bits & TER_STYLE_BOLD) f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    if (bits & TER_STYLE_ITALIC) f.setFontItalic(on);
    if (bits & TER_STYLE_STRIKEOUT) f.setFontStrikeOut(on);
    if (bits & TER_STYLE_HIDDEN) f.setProperty(TerProperty::Hidden, on);
    return mergeChar(h, f);
}

bool TerSetTextColor(TerEditor* h, TerColor color, bool) {
    if (color == TER_COLOR_AUTOMATIC) return clearCharProperty(h, QTextFormat::ForegroundBrush);
    QTextCharFormat f;
    f.setForeground(TerColorToQColor(color));
    return mergeChar(h, f);
}

bool TerSetTextBkColor(TerEditor* h, TerColor color, bool) {
    if (color == TER_COLOR_NONE) return clearCharProperty(h, QTextFormat::BackgroundBrush);
    QTextCharFormat f;
    f.setBackground(TerColorToQColor(color));
    return mergeChar(h, f);
}

bool TerSetUnderlineColor(TerEditor* h, int, TerColor color, bool) {
    if (color == TER_COLOR_AUTOMATIC) return clearCharProperty(h, QTextFormat::TextUnderlineColor);
    QTextCharFormat f;
    f.setUnderlineColor(TerColorToQColor(color));
    return mergeChar(h, f);
}

bool TerSetParaBkColor(TerEditor* h, int, TerColor color, bool) {
    if (!h) return false;
    TerModel::Batch batch(h->model());
    QTextBlockFormat f;
    f.setBackground(color == TER_COLOR_NONE ? QBrush(Qt::NoBrush) : QBrush(TerColorToQColor(color)));
    h->textCursor().mergeBlockFormat(f);
    return true;
}

bool TerSetParaBorder(TerEditor* h, unsigned mask, bool on, bool repaint) {
    if (!h) return false;
    TerModel::Batch batch(h->model());
    QTextCursor edit(h->document());
    edit.beginEditBlock();
    forSelectedBlocks(h, [&](const QTextBlock& b) {
        QTextBlockFormat f = b.blockFormat();
        unsigned bits = static_cast<unsigned>(f.intProperty(TerProperty::ParaBorders));
        bits = on ? (bits | mask) : (bits & ~mask);
        if (bits)
            f.setProperty(TerProperty::ParaBorders, static_cast<int>(bits));
        else
            f.clearProperty(TerProperty::ParaBorders);
        QTextCursor bc(b);
        bc.setBlockFormat(f);
    });
    edit.endEditBlock();
    if (repaint) h->viewport()->update();
    return true;
}

bool TerSetCellBorders(TerEditor* h, int, int top, int bottom, int left, int right, int innerH, int innerV,
                       bool repaint) {
    if (!h) return false;
    QTextTable* t = nullptr;
    int r = 0, nr = 0, c = 0, nc = 0;
    if (!selectedCells(h, &t, &r, &nr, &c, &nc)) return false;
    TerModel::Batch batch(h->model());
    QTextCursor edit(h->document());
    edit.beginEditBlock();
    auto apply = [](QTextTableCellFormat& f, QTextFormat::Property width, QTextFormat::Property style,
                    int v) {
        if (v < 0) return;
        f.setProperty(width, v > 0 ? 1.0 : 0.0);
        f.setProperty(style,
                      v > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    };
    for (int i = r; i < r + nr; ++i) {
        for (int j = c; j < c + nc; ++j) {
            QTextTableCell cell = t->cellAt(i, j);
            if (!cell.isValid()) continue;
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            apply(f, QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
                  i == r ? top : innerH);
            apply(f, QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
                  i == r + nr - 1 ? bottom : innerH);
            apply(f, QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
                  j == c ? left : innerV);
            apply(f, QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
                  j == c + nc - 1 ? right : innerV);
            cell.setFormat(f);
        }
    }
    edit.endEditBlock();
    if (repaint) h->viewport()->update();
    return true;
}

bool TerInsertTable(TerEditor* h, int rows, int columns, bool repaint) {
    if (!h || rows < 1 || columns < 1 || rows > 1000 || columns > 63) return false;
    TerModel::Batch batch(h->model());
    QTextCursor c = h->textCursor();
    c.beginEditBlock();
    c.clearSelection();
    QTextTableFormat f;
    f.setBorder(1);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    f.setBorderCollapse(true);
    f.setCellPadding(3);
    f.setCellSpacing(0);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextTable* t = c.insertTable(rows, columns, f);
    c.endEditBlock();
    h->setTextCursor(t->cellAt(0, 0).firstCursorPosition(), repaint);
    return true;
}

bool TerSetSectionColumns(TerEditor*, int, int, int) {
    return false;
}

bool TerSetDefaultFont(TerEditor* h, const QString& face, int points, unsigned style, TerColor color, bool) {
    if (!h || face.isEmpty() || points < 1 || points > 1638) return false;
    QFont f(face);
    f.setPointSize(points);
    f.setUnderline(style & TER_STYLE_UNDERLINE);
    f.setBold(style & TER_STYLE_BOLD);
    f.setItalic(style & TER_STYLE_ITALIC);
    f.setStrikeOut(style & TER_STYLE_STRIKEOUT);
    h->setDefaultFont(f, color == TER_COLOR_AUTOMATIC ? QColor(Qt::black) : TerColorToQColor(color));
    return true;
}

// ---- View -------------------------------------------------------------------------------------

int TerSetZoom(TerEditor* h, int percent) {
    if (!h) return 0;
    if (percent == -2) return h->zoom();
    return h->setZoom(percent);
}

bool TerShowRuler(TerEditor* h, bool on) {
    if (!h) return false;
    h->setRulerVisible(on);
    return true;
}

bool TerSetPageMode(TerEditor* h, int on) {
    if (!h) return false;
    h->setPageMode(on != 0);
    return true;
}

bool TerSetPageViewOption(TerEditor* h, int on) {
    if (!h) return false;
    h->setPageViewOption(on != 0);
    return true;
}

bool TerSetFitToWindow(TerEditor* h, bool on, bool) {
    if (!h) return false;
    h->setFitToWindow(on);
    return true;
}

bool TerSetViewColors(TerEditor* h, TerColor rulerFace, TerColor pageShadow) {
    if (!h) return false;
    h->setViewColors(TerColorToQColor(rulerFace), TerColorToQColor(pageShadow));
    return true;
}

bool TerSetWorkspaceColor(TerEditor* h, TerColor color) {
    if (!h) return false;
    h->setWorkspaceColor(TerColorToQColor(color));
    return true;
}

// ---- Documents --------------------------------------------------------------------------------

bool TerSetDocumentBuffer(TerEditor* h, QByteArray bytes, const char*, int flags) {
    return h && h->setDocumentBuffer(bytes, (flags & TER_DOC_AS_TEXT) != 0);
}

std::optional<QByteArray> TerGetDocumentBuffer(TerEditor* h) {
    if (!h) return std::nullopt;
    QByteArray out;
    if (!h->documentBuffer(&out)) return std::nullopt;
    return out;
}

bool TerSetSaveFormat(TerEditor* h, int format) {
    if (!h) return false;
    switch (format) {
    case TER_FORMAT_NATIVE:
        h->setSaveFormat(DocumentFormats::Native);
        return true;
    case TER_FORMAT_TEXT:
        h->setSaveFormat(DocumentFormats::Text);
        return true;
    case TER_FORMAT_RTF:
        h->setSaveFormat(DocumentFormats::Rtf);
        return true;
    case TER_FORMAT_AS_LOADED:
        h->setSaveFormat(DocumentFormats::AsLoaded);
        return true;
    default:
        return false;
    }
}

int TerGetDocumentFormat(TerEditor* h) {
    if (!h) return -1;
    switch (h->loadedFormat()) {
    case DocumentFormats::Native:
        return TER_FORMAT_NATIVE;
    case DocumentFormats::Text:
        return TER_FORMAT_TEXT;
    default:
        return TER_FORMAT_RTF;
    }
}

bool TerSetModified(TerEditor* h, bool modified) {
    if (!h) return false;
    // Headers, footers and notes are saved with the body, whose flag stands for them all.
    h->bodyDocument()->setModified(modified);
    h->document()->setModified(modified);
    return true;
}

bool TerTextSavedAsUtf8(TerEditor* h) {
    return h && h->textSavedAsUtf8();
}

bool TerLayoutSimplified(TerEditor* h) {
    return h && DocumentParts::layoutSimplified(h->bodyDocument());
}

bool TerCommentsDropped(TerEditor* h) {
    return h && DocumentParts::commentsDropped(h->bodyDocument());
}

int TerPicturesReplaced(TerEditor* h) {
    return h ? DocumentParts::picturesReplaced(h->bodyDocument()) : 0;
}
