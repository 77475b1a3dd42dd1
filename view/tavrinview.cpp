#include "tavrinview.h"

#include "popuplistbox.h"
#include "prediction/correlationlist.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"
#include "text/utilities.h"
#include "tipwnd.h"
#include "viewframe.h"

#include "engine/formats/cp1252.h"
#include "engine/terapi.h"
#include "engine/tereditor.h"
#include "engine/terreading.h"
#include "platform/codepage.h"
#include "platform/commandtable.h"
#include "platform/document.h"
#include "platform/profile.h"
#include "platform/stringtable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextTable>
#include <QTimerEvent>
#include <algorithm>
#include <map>

namespace {

const QString kSettings = QStringLiteral("Settings");

// Pane ids of the word bars whose computation is skipped while they are closed.
constexpr int kPanePrecedingWords = 10057;
constexpr int kPaneSimilarWords = 10059;

// Engine codes inside line texts.
constexpr unsigned char kOptionalHyphen = 6;
constexpr unsigned char kNonBreakingHyphen = 23;

bool IsSentencePunctuation(unsigned char c) {
    return c == '.' || c == ';' || c == ':' || c == '!' || c == '?' || c == ',';
}

// Line, paragraph and page breaks and the engine's other break codes.
bool IsBreakCode(unsigned char c) {
    return c == 10 || c == 12 || c == 13 || (c >= 15 && c <= 22);
}

bool IsSingleClosing(unsigned char c) {
    switch (c) {
    case '.':
    case ';':
    case ':':
    case '!':
    case '?':
    case ',':
    case '"':
    case 0x93:
    case ')':
    case ']':
    case '}':
    case '>':
    case 0xBB:
        return true;
    default:
        return false;
    }
}

bool IsSingleOpening(unsigned char c) {
    return c == '(' || c == '[' || c == '{' || c == '<' || c == 0xAB;
}

// Letters for keeping the typed case: the whole upper half from 0xC0 counts.
bool IsCaseLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0;
}

bool IsUpperOrDigit(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE) || (c >= '0' && c <= '9');
}

// A proposal as the tip shows it: the part the writer typed keeps its letters as typed, so a
// capital typed at the start stays (the rest of the word is the dictionary's).
std::string WithTypedPrefix(std::string strWord, const std::string& strTyped) {
    if (strTyped.empty() || strWord.size() < strTyped.size()) return strWord;
    for (std::size_t i = 0; i < strTyped.size(); ++i)
        if (ToLowerByte(static_cast<unsigned char>(strWord[i])) !=
            ToLowerByte(static_cast<unsigned char>(strTyped[i])))
            return strWord;
    strWord.replace(0, strTyped.size(), strTyped);
    return strWord;
}

// The caret stands in a table cell, where the engine takes Tab to move between the cells.
bool InTableCell(TerEditor* h) {
    return h && h->textCursor().currentTable() != nullptr;
}

// Keys of the cursor block: the same keys on the numeric keypad do not count.
bool IsCursorBlockKey(const QKeyEvent* e) {
    if (e->modifiers() & Qt::KeypadModifier) return false;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

// Releases of keys that change neither text nor caret: modifiers, lock keys, Esc, the system
// keys and the function keys.
bool IsIgnoredRelease(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return true;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Menu:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Pause:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case 0:
        return true;
    default:
        return false;
    }
}

// The character a key event types, as the engine's byte; 0 when it types none. Backspace, tab and
// Enter count as characters, other control codes do not.
int TypedChar(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.size() != 1) return 0;
    const char16_t u = t.at(0).unicode();
    if (u == 8 || u == 9 || u == 13) return u;
    if (u < 0x20 || u == 0x7F) return 0;
    unsigned char b = 0;
    return Cp1252::fromUnicode(u, &b) ? b : 0;
}

bool CtrlHeld(const QKeyEvent* e) {
    return (e->modifiers() & Qt::ControlModifier) != 0;
}

} // namespace

CTavrinView::CTavrinView(QWidget* parent) : CTerView(parent) {
    setObjectName(QStringLiteral("EditorView"));
    m_bAutoComplete = Profile::getInt(kSettings, QStringLiteral("AutoComplete"), 1) != 0;
    m_nViewMode = Profile::getInt(kSettings, QStringLiteral("ViewMode"), 1);
    m_bShowRuler = Profile::getInt(kSettings, QStringLiteral("ShowRuler"), 1) != 0;
    m_bHyphenation = Profile::getInt(kSettings, QStringLiteral("Hyphenation"), 1) != 0;
}

CTavrinView::~CTavrinView() {
    if (CommandTable* t = GetCommandTable()) t->removeHandlers(this);
    if (TerEditor* h = GetEngineWindow()) {
        h->removeEventFilter(this);
        h->viewport()->removeEventFilter(this);
        disconnect(h->document(), nullptr, this, nullptr);
    }
    delete m_pTipWnd;
    m_pTipWnd = nullptr;
}

unsigned short CTavrinView::GetEditorStyle() const {
    unsigned short bits = 0x000F;
    if (m_bShowRuler) bits |= 0x0020;
    if (m_nViewMode == 2)
        bits |= 0x0400;
    else if (m_nViewMode == 1)
        bits |= 0x2000 | 0x0040;
    else
        bits |= 0x0040;
    return bits;
}

int CTavrinView::OnCreate(unsigned style) {
    if (CTerView::OnCreate(style) != 0) return -1;
    TerEditor* h = GetEngineWindow();
    h->setObjectName(QStringLiteral("EngineWindow"));
    TerSetWindowOption(h, 0);
    m_pTipWnd = new CTipWnd(this);
    m_pTipWnd->Create();
    h->installEventFilter(this);
    h->viewport()->installEventFilter(this);
    // Only the user's own scrolling hides the tip; the scrolling that follows the caret while
    // typing must not.
    for (QScrollBar* bar : {h->verticalScrollBar(), h->horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this](int) { HideTip(); });
    connect(h->document(), &QTextDocument::contentsChange, this,
            [this](int pos, int removed, int added) { OnContentsChange(pos, removed, added); });
    RegisterCommands();
    return 0;
}

void CTavrinView::RegisterCommands() {
    CommandTable* t = GetCommandTable();
    if (!t) return;
    const auto route = CommandRoute::View;
    // Cut, paste, undo and redo change the text around the caret behind the assistant's back.
    const std::pair<int, std::pair<int, void (CTavrinView::*)()>> edits[] = {
        {53628, {TER_CMD_CUT, &CTavrinView::OnEditCut}},
        {53630, {TER_CMD_PASTE, &CTavrinView::OnEditPaste}},
        {53638, {TER_CMD_UNDO, &CTavrinView::OnEditUndo}},
        {53727, {TER_CMD_REDO, &CTavrinView::OnEditRedo}}};
    for (const auto& [id, command] : edits) {
        const int cmd = command.first;
        const auto handler = command.second;
        t->setHandler(id, this, route, [this, handler] { (this->*handler)(); });
        t->setUpdateHandler(id, this, route, [this, cmd](CCmdUI* ui) { ui->Enable(IsCommandEnabled(cmd)); });
    }
    // Zoom: the box shows the engine's zoom; the buttons step through the box's values.
    t->setUpdateHandler(32815, this, route, [this](CCmdUI* ui) {
        auto* box = qobject_cast<QComboBox*>(ui->m_pControl);
        TerEditor* h = GetEngineWindow();
        if (box && h && !box->hasFocus() && !box->view()->isVisible())
            box->setEditText(QStringLiteral("%1%").arg(TerSetZoom(h, -2)));
        ui->Enable(true);
    });
    t->setHandler(32816, this, route, [this] { OnZoomIn(); });
    t->setUpdateHandler(32816, this, route, [this](CCmdUI* ui) {
        ui->Enable(GetEngineWindow() && TerSetZoom(GetEngineWindow(), -2) < 300);
    });
    t->setHandler(32817, this, route, [this] { OnZoomOut(); });
    t->setUpdateHandler(32817, this, route, [this](CCmdUI* ui) {
        ui->Enable(GetEngineWindow() && TerSetZoom(GetEngineWindow(), -2) > 10);
    });
    t->setHandler(32805, this, route, [this] { OnAutoComplete(); });
    t->setUpdateHandler(32805, this, route, [this](CCmdUI* ui) { ui->SetCheck(m_bAutoComplete ? 1 : 0); });
    RegisterFormatCommands();
    RegisterCaseCommands();
    RegisterViewSettingsCommands();
}

void CTavrinView::OnZoomIn() {
    TerEditor* h = GetEngineWindow();
    if (!h) return;
    const int z = TerSetZoom(h, -2);
    const int next = std::min(z < 100 ? z + 5 : z < 150 ? z + 10 : z + 25, 300);
    if (next != z) TerSetZoom(h, next);
}

void CTavrinView::OnZoomOut() {
    TerEditor* h = GetEngineWindow();
    if (!h) return;
    const int z = TerSetZoom(h, -2);
    const int next = std::max(z > 150 ? z - 25 : z > 100 ? z - 10 : z - 5, 10);
    if (next != z) TerSetZoom(h, next);
}

void CTavrinView::OnZoomKillFocus(const QString& strText) {
    TerEditor* h = GetEngineWindow();
    if (!h) return;
    // The number at the start counts ("80%", " 120 %"); a text without one means 100 %.
    const QString t = strText.trimmed();
    int n = 0;
    while (n < t.size() &&
           (t.at(n).isDigit() || (n == 0 && (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')))))
        ++n;
    bool ok = false;
    const int value = t.left(n).toInt(&ok);
    TerSetZoom(h, ok ? value : 100);
}

void CTavrinView::OnAutoComplete() {
    m_bAutoComplete = !m_bAutoComplete;
    Profile::writeInt(kSettings, QStringLiteral("AutoComplete"), m_bAutoComplete ? 1 : 0);
}

CTavrinDoc* CTavrinView::GetTavrinDoc() const {
    return dynamic_cast<CTavrinDoc*>(CView::GetDocument());
}

CTavrinDoc* CTavrinView::GetDocument() {
    return GetTavrinDoc();
}

void CTavrinView::OnInitialUpdate() {
    CTerView::OnInitialUpdate();
    TerEditor* h = GetEngineWindow();
    if (!h) return;
    QString face = QStringLiteral("Arial");
    int tenths = 110;
    unsigned fontStyle = 0, color = 0;
    IViewFrame* pFrame = GetViewFrame();
    if (pFrame) pFrame->GetEditorFont(&face, &tenths, &fontStyle, &color);
    TerSetDefaultFont(h, face, std::max(1, tenths / 10), fontStyle, color & 0xFFFFFF, true);
    TerSetFlags(h, true, 0x82);
    TerSetFlags2(h, true, 0x200);
    const bool bAutoSpell = Profile::getInt(kSettings, QStringLiteral("AutoSpell"), 1) != 0;
    TerSetFlags3(h, true, bAutoSpell ? 0x120 : 0x20);
    TerSetFlags4(h, true, 0x100);
    TerSetParam(h, 567, 0);
    TerSetHyphenation(h, 0, 0, 2, m_bHyphenation, false);
    TerShowRuler(h, m_bShowRuler);
    TerSetPageViewOption(h, m_nViewMode == 2 ? 1 : 0);
    const TerColor face30 = pFrame ? pFrame->GetThemeColor(30) : 0xF0F0F0;
    const TerColor shadow39 = pFrame ? pFrame->GetThemeColor(39) : 0xA0A0A0;
    TerSetViewColors(h, face30, shadow39);
    TerSetWorkspaceColor(h, m_nViewMode == 2 ? AdjustColor(shadow39, 0.9, 0.8) : 0xFFFFFF);
    auto applySwitch = [this](const char* value, int cmd) {
        // A stored value other than 0 or 1 counts as on and is written back as 1: compared as it
        // stands, it would differ from the engine's state at every start and toggle the switch.
        const QString key = QString::fromLatin1(value);
        const int stored = Profile::getInt(kSettings, key, 0);
        if (stored != 0 && stored != 1) Profile::writeInt(kSettings, key, 1);
        if ((stored != 0) != IsCommandChecked(cmd)) SendEngineCommand(cmd);
    };
    applySwitch("ShowParaMark", TER_CMD_SHOW_PARA_MARKS);
    applySwitch("ShowHiddenText", TER_CMD_SHOW_HIDDEN_TEXT);
    applySwitch("ShowFieldNames", TER_CMD_SHOW_FIELD_NAMES);
    if (!IsCommandChecked(TER_CMD_HYPERLINK_CURSOR)) SendEngineCommand(TER_CMD_HYPERLINK_CURSOR);
    applySwitch("ShowHeaderFooter", TER_CMD_SHOW_HEADER_FOOTER);
    if (CView::GetDocument() && CView::GetDocument()->GetPathName().isEmpty()) ApplyPageSettings();
    StartErrorListTimer(50, true);
    ApplyDocumentLanguage();
    TerSetModified(h, false);
}

void CTavrinView::NewDocument() {
    HideTip();
    ClearUndoRecord();
    CTerView::NewDocument();
    ApplyPageSettings();
    GetTavrinApp().ClearIgnoreList();
    StartErrorListTimer(50, true);
    ApplyDocumentLanguage();
    if (TerEditor* h = GetEngineWindow()) TerSetModified(h, false);
    UpdateContext(false);
}

bool CTavrinView::LoadFromArchive(CArchive& ar, qsizetype length) {
    HideTip();
    // Positions of the old text mean nothing in the new one.
    ClearUndoRecord();
    if (!CTerView::LoadFromArchive(ar, length)) return false;
    StartErrorListTimer(50, true);
    ApplyDocumentLanguage();
    UpdateContext(false);
    return true;
}

bool CTavrinView::LoadResourceDocument(int nID) {
    HideTip();
    ClearUndoRecord();
    if (!CTerView::LoadResourceDocument(nID)) return false;
    StartErrorListTimer(50, true);
    UpdateContext(false);
    return true;
}

void CTavrinView::ApplyDocumentLanguage() {
    TerEditor* h = GetEngineWindow();
    const CTavrinDoc* pDoc = GetTavrinDoc();
    if (!h) return;
    int language = 0x407;
    switch (pDoc ? pDoc->m_nLanguage : 0) {
    case 1:
        language = 0x409;
        break;
    case 2:
        language = 0x40C;
        break;
    case 3:
        language = 0x410;
        break;
    case 4:
        language = 0x40A;
        break;
    default:
        break;
    }
    TerSetLanguage(h, language);
}

void CTavrinView::ResetContextAfterDictionaryChange() {
    // The bars hold word ids of the old word list, also those whose pane is closed now.
    if (IAssistantFrame* pFrame = GetAssistantFrame()) {
        for (WordBarId id : {WORDBAR_PRECEDING, WORDBAR_FOLLOWING, WORDBAR_SIMILAR}) {
            if (CCorrelationList* pBar = pFrame->GetWordBar(id)) {
                pBar->ResetItems(0);
                pBar->m_strPrefix.clear();
                pBar->UpdateScrollBars(false);
                pBar->InvalidateAll();
            }
        }
    }
    m_nLastContextCaret = -1;
    m_strLastContext.clear();
    UpdateContext(false);
    StartErrorListTimer(50, true);
    ApplyDocumentLanguage();
}

void CTavrinView::RecheckSpelling() {
    // A new word list, ignore list or second checker changes the verdict on words the engine
    // has already checked: it must ask again for every paragraph.
    if (TerEditor* h = GetEngineWindow()) TerRecheckSpelling(h);
}

int CTavrinView::GetTextLineCount() {
    TerEditor* h = GetEngineWindow();
    TerStateRecord state;
    return h && TerGetState(h, state) ? state[TER_STATE_LINE_COUNT] : 0;
}

int CTavrinView::GetTextLine(int nLine, std::string& strText) {
    TerEditor* h = GetEngineWindow();
    return h ? TerGetLineText(h, nLine, &strText) : -1;
}

void CTavrinView::OnEditChange() {
    CTerView::OnEditChange();
    // The correction list shows the body's words: a header or note edited in place leaves them.
    if (!TerIsEditingPart(GetEngineWindow())) StartErrorListTimer(1000, false);
}

// ---------------------------------------------------------------------------------------------
// Context update and refresh timers

CCorrelationList* CTavrinView::GetFollowingBar() const {
    IAssistantFrame* pFrame = GetAssistantFrame();
    return pFrame ? pFrame->GetWordBar(WORDBAR_FOLLOWING) : nullptr;
}

void CTavrinView::UpdateContext(bool bShowTip) {
    TerEditor* h = GetEngineWindow();
    if (!h) return;
    TerStateRecord state;
    if (!TerGetState(h, state)) return;
    const int L = state[TER_STATE_CARET_LINE];
    const int C = state[TER_STATE_CARET_COLUMN];
    const int N = state[TER_STATE_LINE_COUNT];

    // The window: whole lines around the caret up to about 15 blanks on each side, counted in
    // the raw lines, hidden text included. Each line is read once, with its font ids, and kept
    // for building the context below: this runs on every keystroke.
    struct Line {
        int len = -1;
        std::string text;
        std::vector<int> fonts;
    };
    std::map<int, Line> lines;
    auto readLine = [&](int l) -> const Line& {
        auto it = lines.find(l);
        if (it != lines.end()) return it->second;
        Line& line = lines[l];
        line.len = TerGetLineTextAndFonts(h, l, &line.text, &line.fonts);
        return line;
    };
    std::size_t total = 0;
    int first = L;
    int blanks = 0;
    for (int l = L; l >= 0; --l) {
        const Line& line = readLine(l);
        first = l;
        if (line.len < 1) continue;
        if (l != L) total += line.text.size();
        const std::size_t end =
            l == L ? std::min<std::size_t>(std::max(C, 0), line.text.size()) : line.text.size();
        blanks +=
            static_cast<int>(std::count(line.text.begin(), line.text.begin() + static_cast<long>(end), ' '));
        if (blanks >= 15) break;
    }
    int last = L;
    blanks = 0;
    for (int l = L; l < N; ++l) {
        const Line& line = readLine(l);
        last = l;
        if (line.len < 1) continue;
        total += line.text.size();
        const std::size_t begin = l == L ? std::min<std::size_t>(std::max(C, 0), line.text.size()) : 0;
        blanks +=
            static_cast<int>(std::count(line.text.begin() + static_cast<long>(begin), line.text.end(), ' '));
        if (blanks >= 15) break;
    }

    // The context: visible characters only, optional hyphens left out and non-breaking ones
    // as '-', so that the word model sees the words as the reader does.
    std::string context;
    context.reserve(total + 1);
    int caret = 0;
    std::map<int, bool> hiddenOfFont; // whether a font id is readable and not hidden
    for (int l = std::max(first, 0); l <= std::min(last, N - 1); ++l) {
        const Line& line = readLine(l);
        const int len = line.len;
        // Only the last line of the text can be empty (it has no terminator); it adds nothing,
        // but the caret on it is a context of its own. A line that cannot be read ends the update.
        if (len < 0) return;
        for (int col = 0; col < len && col < static_cast<int>(line.text.size()); ++col) {
            const int fontId =
                col < static_cast<int>(line.fonts.size()) ? line.fonts[col] : TerGetFontIdAt(h, l, col);
            auto it = hiddenOfFont.find(fontId);
            if (it == hiddenOfFont.end()) {
                unsigned style = 0;
                const bool ok = TerGetFontStyle(h, fontId, 0, 0, &style);
                it = hiddenOfFont.emplace(fontId, ok && (style & TER_STYLE_HIDDEN) == 0).first;
            }
            const unsigned char ch = static_cast<unsigned char>(line.text[col]);
            if (!it->second || ch == kOptionalHyphen) continue;
            context.push_back(ch == kNonBreakingHyphen ? '-' : static_cast<char>(ch));
            if (l < L || (l == L && col < C)) ++caret;
        }
    }

    if (caret == m_nLastContextCaret && context == m_strLastContext) return;
    m_nLastContextCaret = caret;
    m_strLastContext = context;
    ++m_nContextRecomputes;

    int prefix = 0;
    int found = 0;
    if (CTavrinDoc* pDoc = GetTavrinDoc()) {
        IViewFrame* pViewFrame = GetViewFrame();
        std::string buffer = context;
        if (!pViewFrame || !pViewFrame->IsPaneClosed(kPaneSimilarWords))
            pDoc->ComputeSimilarWords(buffer.c_str(), caret);
        if (!pViewFrame || !pViewFrame->IsPaneClosed(kPanePrecedingWords)) {
            buffer = context;
            pDoc->ComputeContextWords(buffer.data(), caret, 0);
        }
        // The following words run last: they write zero bytes into the text.
        buffer = context;
        prefix = pDoc->ComputeContextWords(buffer.data(), caret, 1, &found);
    }

    if (!m_pTipWnd) return;
    CCorrelationList* pBar = GetFollowingBar();
    std::string candidate;
    int l1 = 0, c1 = 0, l2 = 0, c2 = 0;
    TerGetSelectionBounds(h, &l1, &c1, &l2, &c2);
    const bool bSelection = l1 != l2 || c1 != c2;
    if (!bShowTip || !pBar || !pBar->GetSelectedWord(candidate) || bSelection || (!found && prefix <= 0)) {
        HideTip();
        return;
    }
    std::vector<std::string> others;
    pBar->GetTopWords(others, 1, true);
    m_pTipWnd->m_bHasArrow = !others.empty();
    if (std::optional<QFont> f = TerGetFontHandle(h, TerGetCurFontId(h))) m_pTipWnd->m_logFont = *f;
    const QPoint client = h->caretClientPos();
    // A caret scrolled out of the view has no place for the tip.
    if (!h->viewport()->rect().contains(client)) {
        HideTip();
        return;
    }
    const QPoint screen = h->viewport()->mapToGlobal(client);
    const std::string rest = static_cast<int>(candidate.size()) > prefix
                                 ? candidate.substr(static_cast<std::size_t>(prefix))
                                 : std::string();
    m_pTipWnd->SetWindowText(QStringFromCp1252(rest));
    m_pTipWnd->ShowAt(screen.x(), screen.y(), TerGetCaretHeight(h), TerGetCaretBaseline(h));
    m_pTipWnd->repaint();
}

void CTavrinView::StartErrorListTimer(unsigned nElapse, bool bForced) {
    // A pending forced refresh is neither postponed nor replaced.
    if (m_bErrorListForced && m_nErrorListTimer != 0) return;
    m_bErrorListForced = bForced;
    if (m_nErrorListTimer != 0) killTimer(m_nErrorListTimer);
    m_nErrorListTimer = startTimer(static_cast<int>(nElapse));
}

void CTavrinView::StartBarRefreshTimer(unsigned nElapse) {
    if (m_nBarTimer != 0) killTimer(m_nBarTimer);
    m_nBarTimer = startTimer(static_cast<int>(nElapse));
}

void CTavrinView::timerEvent(QTimerEvent* e) {
    if (e->timerId() != 0 && e->timerId() == m_nErrorListTimer) {
        m_bErrorListForced = false;
        killTimer(m_nErrorListTimer);
        m_nErrorListTimer = 0;
        if (IViewFrame* pFrame = GetViewFrame(); pFrame && pFrame->HasErrorList())
            pFrame->RebuildErrorList(this, true);
        return;
    }
    if (e->timerId() != 0 && e->timerId() == m_nBarTimer) {
        killTimer(m_nBarTimer);
        m_nBarTimer = 0;
        UpdateContext(false);
        return;
    }
    CTerView::timerEvent(e);
}

void CTavrinView::SelectErrorAtCaret() {
    TerEditor* h = GetEngineWindow();
    if (!h || (TerSetFlags3(h, true, 0) & TerEditor::kAutoSpellBit) == 0) return;
    // The list's rows are places in the body, never in a header or note edited in place.
    if (TerIsEditingPart(h)) return;
    const int pos = TerGetSpellErrorPos(h);
    if (IViewFrame* pFrame = GetViewFrame(); pos >= 0 && pFrame && pFrame->HasErrorList())
        pFrame->SelectErrorAtPosition(pos);
}

// ---------------------------------------------------------------------------------------------
// Tip

bool CTavrinView::IsTipVisible() const {
    return m_pTipWnd && m_pTipWnd->IsShownWithText();
}

void CTavrinView::HideTip() {
    if (m_pTipWnd) m_pTipWnd->hide();
}

void CTavrinView::MoveTip(int dx, int dy) {
    if (m_pTipWnd) m_pTipWnd->MoveBy(dx, dy);
}

// ---------------------------------------------------------------------------------------------
// Word insertion

int CTavrinView::InsertWord(std::string strWord, int f1, int f2, int f3, int f4, int f5, int f6, int f7,
                            int f8) {
    TerEditor* h = GetEngineWindow();
    if (!h || strWord.empty()) return 0;
    TerStateRecord state;
    if (!TerGetState(h, state)) return 0;
    int L = 0, C = 0;
    TerGetCaretPos(h, &L, &C);
    const int lineCount = state[TER_STATE_LINE_COUNT];

    // The caret line with its neighbours; index i stands for position B + i.
    std::string T;
    std::vector<int> fonts;
    const int firstLine = std::max(L - 1, 0);
    std::string line;
    std::vector<int> lineFonts;
    for (int l = firstLine; l <= std::min(L + 2, lineCount) - 1; ++l) {
        const int len = TerGetLineTextAndFonts(h, l, &line, &lineFonts);
        if (len < 1) continue;
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), line.size());
        if (n > 0 && static_cast<unsigned char>(line[n - 1]) == kOptionalHyphen) --n;
        T.append(line, 0, n);
        lineFonts.resize(line.size(), 0);
        fonts.insert(fonts.end(), lineFonts.begin(), lineFonts.begin() + static_cast<long>(n));
    }
    // The last line of the text has no terminator of its own; the rules below expect every
    // line to end with one, so the end of the text reads as a paragraph end that is never
    // replaced.
    const int nReal = static_cast<int>(T.size());
    if (std::min(L + 2, lineCount) == lineCount && state[TER_STATE_LAST_LINE_ENDS] == 0) T.push_back('\r');
    const int N = static_cast<int>(T.size());
    const int B = std::max(TerLineColToPos(h, firstLine, 0), 0);
    int c = std::max(TerLineColToPos(h, L, C) - B, 0);
    auto at = [&](int i) -> unsigned char { return i >= 0 && i < N ? static_cast<unsigned char>(T[i]) : 0; };
    auto isProtected = [&](int i) {
        return i >= 0 && i < nReal && TerGetFontAttribute(h, fonts[i], TER_ATTR_PROTECTED) >= 1;
    };

    // Caret adjustment.
    if (!f1 && !f2) {
        if (c < N - 1 && at(c) == ' ') ++c;
    } else {
        if (c > 0 && isProtected(c - 1)) return 0;
        if (f2) {
            if (isProtected(c)) return 0;
            while (c > 0 && !IsWordChar(at(c)))
                --c;
        }
    }

    // The range [s, e) that the word replaces, and whether a blank goes in front.
    const unsigned char w0 = static_cast<unsigned char>(strWord[0]);
    int s = 0, e = 0;
    bool P = false;
    auto partOfWordLeft = [&](int i) {
        const unsigned char ch = at(i);
        return IsWordChar(ch) || ch == '.' || ch == kOptionalHyphen ||
               ((ch == ':' || ch == '\'') && i > 0 && IsWordChar(at(i - 1)));
    };
    auto partOfWordRight = [&](int i) {
        const unsigned char ch = at(i);
        return IsWordChar(ch) || ch == '.' || ch == kOptionalHyphen ||
               ((ch == ':' || ch == '\'') && IsWordChar(at(i + 1)));
    };
    if (c > 0 && strWord.size() == 1 && IsPunctuationToken(w0) && IsPunctuationToken(at(c - 1))) {
        s = c - 1;
        e = c;
    } else if (f1 && c > 0 && IsSentencePunctuation(at(c - 1))) {
        s = e = c - 1;
        P = true;
    } else if (!f1 && IsSentencePunctuation(at(c))) {
        s = e = c;
        P = c > 0 && at(c - 1) != ' ';
    } else {
        s = std::max(c - 1, 0);
        while (true) {
            if (s < 0) {
                s = 0;
                break;
            }
            if (!partOfWordLeft(s)) {
                if (s < c) ++s;
                break;
            }
            --s;
        }
        e = c;
        if (!f4)
            while (e < N - 1 && partOfWordRight(e))
                ++e;
    }
    s = std::clamp(s, 0, N);
    e = std::clamp(e, 0, N);
    if (e - s > 1) {
        if (IsSentencePunctuation(at(s))) ++s;
        if (e - s > 0 && IsSentencePunctuation(at(e - 1))) --e;
    }

    // Does text follow the range?
    bool F = false;
    for (int i = s < c ? e : s; i < N; ++i) {
        const unsigned char ch = at(i);
        if (IsBreakCode(ch)) break;
        if (IsWordChar(ch) || IsPunctuationToken(ch)) {
            F = true;
            break;
        }
    }

    // Sentence start.
    bool K = false;
    if (!f1 && !f2 && F) {
        K = false;
    } else if (s == 0) {
        K = true;
    } else {
        int i = s - 1;
        while (i >= 0 && at(i) == ' ')
            --i;
        if (i < 0) {
            K = false;
        } else {
            const unsigned char ch = at(i);
            if (ch == ';' || ch == ':' || ch == '!' || ch == '?' || IsBreakCode(ch)) {
                K = true;
            } else if (ch == '.') {
                K = true;
                int j = i - 1;
                while (j >= 0 && !IsWordChar(at(j)))
                    --j;
                const int end = j;
                while (j >= 0 && (IsWordChar(at(j)) || ((at(j) == '.' || at(j) == ':' || at(j) == '\'') &&
                                                        j > 0 && IsWordChar(at(j - 1)))))
                    --j;
                if (end > j) {
                    std::string before =
                        T.substr(static_cast<std::size_t>(j + 1), static_cast<std::size_t>(end - j));
                    MakeLowerWord(before);
                    const CTavrinDoc* pDoc = GetTavrinDoc();
                    if (pDoc && pDoc->m_pAbbreviations && pDoc->m_pAbbreviations->count(before)) K = false;
                }
            }
        }
    }

    // A word placed in front of sentence punctuation ends no sentence itself and takes no blank
    // before it. In front of a paragraph end (the end of the text too) it keeps its blank, so
    // that what is typed next becomes a word of its own.
    bool SE = false;
    if (!f1) {
        const unsigned char ch = at(s);
        SE = ch == '.' || ch == ';' || ch == ':' || ch == '!' || ch == '?';
    }

    const bool bReplace = (c > s || (f2 && c == s)) && c <= e;
    if (!bReplace) e = s;

    if (strWord.size() == 1 && IsSingleClosing(w0) && (w0 != '"' || f3) && s > 0 && at(s - 1) == ' ') --s;

    if (K && !IsUpperOrDigit(static_cast<unsigned char>(strWord[0]))) CapitalizeWords(strWord);

    if (f4 && e > s && static_cast<int>(strWord.size()) >= e - s &&
        IsCaseLetter(static_cast<unsigned char>(strWord[0])) && IsCaseLetter(at(s)))
        strWord.replace(0, static_cast<std::size_t>(e - s), T, static_cast<std::size_t>(s),
                        static_cast<std::size_t>(e - s));

    if (strWord.size() == 1 && IsSingleOpening(static_cast<unsigned char>(strWord[0]))) {
        if (at(e) == ' ') ++e;
    } else if (!SE && f5) {
        if (!(bReplace && !f4 && e < N - 1 && !IsBreakCode(at(e)))) strWord.push_back(' ');
    }
    if (P) strWord.insert(strWord.begin(), ' ');

    const int n = static_cast<int>(strWord.size());
    const std::string replaced =
        e > s ? T.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)) : std::string();
    bool ok = false;
    if (e > s) {
        ok = TerReplaceRange(h, strWord, 0, B + s, B + e - 1, true);
    } else {
        TerSetCaretPos(h, B + s, -1, false);
        ok = TerInsertTextAt(h, strWord, -1, -1, true);
    }
    // A refused write inserted nothing: the caller lets the key take its normal way.
    if (!ok) return 0;

    if (f6) {
        m_nUndoStart = B + s;
        m_nUndoCaret = B + s + n;
        m_strUndoText = replaced;
        m_bCompletionInserted = true;
        m_qsUndoInserted = RangeText(m_nUndoStart, m_nUndoCaret);
        std::string trimmed = strWord;
        while (!trimmed.empty() && trimmed.back() == ' ')
            trimmed.pop_back();
        if (trimmed == m_strUndoText) {
            // Nothing was changed that could be taken back.
            m_nUndoStart = -1;
        } else {
            SetMessageText(LoadStringResource(10073));
        }
    }

    int caretPos = 0;
    if (f2) {
        if (c <= s)
            caretPos = B + s;
        else if (c < e - 1)
            caretPos = B + std::min(c, s + n);
        else
            caretPos = B + s + n;
    } else if (!f1 && F) {
        caretPos = B + s;
    } else {
        caretPos = B + s + n + (f5 && strWord.back() != ' ' ? 1 : 0);
    }
    QTextDocument* doc = h->document();
    caretPos = std::clamp(caretPos, 0, std::max(doc->characterCount() - 1, 0));
    TerSetCaretPos(h, caretPos, -1, f8 != 0);
    UpdateContext(f7 != 0);
    return 1;
}

QString CTavrinView::RangeText(int nStart, int nEnd) const {
    TerEditor* h = GetEngineWindow();
    if (!h || nStart < 0 || nEnd < nStart) return QString();
    QString out;
    out.reserve(nEnd - nStart);
    QTextDocument* doc = h->document();
    for (int p = nStart; p < nEnd; ++p)
        out.append(doc->characterAt(p));
    return out;
}

void CTavrinView::ClearUndoRecord() {
    if (m_nUndoStart >= 0) SetMessageText(QString());
    m_nUndoStart = -1;
    m_nUndoCaret = -1;
    m_strUndoText.clear();
    m_qsUndoInserted.clear();
    m_bCompletionInserted = false;
}

void CTavrinView::OnContentsChange(int nPos, int nRemoved, int nAdded) {
    if (m_nUndoStart < 0 || m_bOwnWrite) return;
    if (nPos + nRemoved <= m_nUndoStart) {
        // Entirely before the completion: the range moves with its text.
        m_nUndoStart += nAdded - nRemoved;
        m_nUndoCaret += nAdded - nRemoved;
        return;
    }
    if (nPos >= m_nUndoCaret) return; // after it
    // Inside the completion. A change that keeps the length (formats, a replaced character) is
    // checked when ESC comes; anything else leaves positions that no longer hold.
    if (nRemoved != nAdded) ClearUndoRecord();
}

void CTavrinView::SetMessageText(const QString& text) {
    if (IViewFrame* pFrame = GetViewFrame()) pFrame->SetMessageText(text);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool CTavrinView::WantsKey(const QKeyEvent* e) const {
    switch (e->key()) {
    case Qt::Key_Space:
    case Qt::Key_Down:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backspace:
        return true;
    default:
        break;
    }
    // Typed characters belong to the text, not to a window shortcut.
    return !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && TypedChar(e) != 0;
}

bool CTavrinView::PreTranslateKeyDown(QKeyEvent* e) {
    TerEditor* h = GetEngineWindow();
    const int k = e->key();
    const bool ctrl = CtrlHeld(e);
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    m_bModifierDown = (k != Qt::Key_Space && ctrl) || alt;
    m_chLastChar = 0;

    if ((k == Qt::Key_Down && (ctrl || (m_pTipWnd && m_pTipWnd->IsWindowVisible()))) ||
        (k == Qt::Key_Space && ctrl)) {
        if (ShowCompletionList()) return true;
    }

    if ((m_bModifierDown && k != Qt::Key_Control) || k == Qt::Key_Backspace || IsCursorBlockKey(e)) HideTip();

    if (k == Qt::Key_Escape) {
        // While a header, footer or note is edited, ESC ends that editing unless it is spent
        // here on the tip or on taking a completion back.
        const bool editingPart = h && h->document() != h->bodyDocument();
        const bool spent = (IsTipVisible() && !m_bCompletionInserted) || (m_nUndoStart >= 0 && h);
        if (IsTipVisible() && !m_bCompletionInserted) {
            HideTip();
        } else if (m_nUndoStart >= 0 && h) {
            // Only a range that still holds the completion is put back; anything else would
            // overwrite text the user wrote since.
            if (m_nUndoCaret >= m_nUndoStart && RangeText(m_nUndoStart, m_nUndoCaret) == m_qsUndoInserted) {
                int p = 0, col = -1;
                TerGetCaretPos(h, &p, &col);
                const int start = m_nUndoStart, end = m_nUndoCaret;
                const int len = static_cast<int>(m_strUndoText.size());
                m_bOwnWrite = true;
                const bool ok = TerReplaceRange(h, m_strUndoText, 0, start, end - 1, true);
                m_bOwnWrite = false;
                if (ok) {
                    int caret = p;
                    if (p >= end)
                        caret = p + start - end + len;
                    else if (p > start)
                        caret = start + len;
                    TerSetCaretPos(h, caret, -1, true);
                }
                UpdateContext(false);
                SelectErrorAtCaret();
            }
            m_nUndoStart = -1;
            m_qsUndoInserted.clear();
            SetMessageText(QString());
        }
        if (spent && editingPart) {
            m_bCompletionInserted = false;
            return true;
        }
    }

    m_bCompletionInserted = false;

    if (k == Qt::Key_Space && m_nUndoStart >= 0) {
        m_nUndoStart = -1;
        m_qsUndoInserted.clear();
        SetMessageText(QString());
    } else if ((k == Qt::Key_Return || k == Qt::Key_Enter || (k == Qt::Key_Tab && !InTableCell(h))) &&
               m_bAutoComplete && !ctrl && !shift && h) {
        // In a table Tab moves on to the next cell: the cell keeps its text as typed.
        const bool bReturn = k != Qt::Key_Tab;
        TerStateRecord state;
        std::string line;
        std::string word;
        CCorrelationList* pBar = GetFollowingBar();
        if (IsTipVisible() && TerGetState(h, state) &&
            TerGetLineText(h, state[TER_STATE_CARET_LINE], &line) >= 0) {
            const int c = state[TER_STATE_CARET_COLUMN];
            // Tab after a blank takes a whole-word proposal as Space would; Enter there ends the
            // paragraph.
            if (c > 0 && c <= static_cast<int>(line.size()) && (line[c - 1] != ' ' || !bReturn) &&
                line[c - 1] != '\t' && pBar && pBar->GetSelectedWord(word)) {
                // Both keep the typed letters, so the word goes in as the tip shows it.
                const bool ok = InsertWord(word, 1, 0, 0, 1, 0, 1, 0, 0) != 0;
                if (ok && bReturn) return true;
                // The engine inserts the tab after the word; the undo range takes it in once it is there.
                if (ok) m_bExpectTab = true;
            }
        }
        if (TerGetState(h, state) && TerGetLineText(h, state[TER_STATE_CARET_LINE], &line) >= 0) {
            const int c = state[TER_STATE_CARET_COLUMN];
            if (c > 0 && c <= static_cast<int>(line.size()) &&
                (line[c - 1] == ' ' || (bReturn && line[c - 1] == '\t'))) {
                const int pos = TerLineColToPos(h, state[TER_STATE_CARET_LINE], c - 1);
                TerReplaceRange(h, std::string(), 0, pos, pos, true);
                TerSetCaretPos(h, pos, -1, false);
            }
        }
    }
    return false;
}

bool CTavrinView::OnChar(int ch, bool bShift) {
    m_chLastChar = ch;
    TerEditor* h = GetEngineWindow();
    std::string w;
    CCorrelationList* pBar = GetFollowingBar();
    const unsigned char uch = static_cast<unsigned char>(ch);
    if (!h || !m_bAutoComplete || !IsTipVisible() || !((ch == ' ' && !bShift) || IsClosingPunctuation(uch)) ||
        !pBar || !pBar->GetSelectedWord(w))
        return false;

    bool bFollowsWord = false, bFollowsPunct = false;
    TerStateRecord state;
    std::string line;
    if (!TerGetState(h, state)) return false;
    {
        const int len = TerGetLineText(h, state[TER_STATE_CARET_LINE], &line);
        const int c = state[TER_STATE_CARET_COLUMN];
        if (len > 0 && c > 0 && c <= static_cast<int>(line.size())) {
            const unsigned char b = static_cast<unsigned char>(line[c - 1]);
            bFollowsWord = IsWordChar(b) || (line.size() > 1 && c > 1 && IsWordJoinChar(b) &&
                                             IsWordChar(static_cast<unsigned char>(line[c - 2])));
            bFollowsPunct = IsClosingPunctuation(b);
        }
    }

    // A word the writer has finished stays as typed: only Tab, Enter or a click takes the
    // proposal then.
    if (IsFinishedAsTyped(line, state[TER_STATE_CARET_COLUMN], ch)) return false;

    if (ch == ' ') {
        if (bFollowsPunct) return false;
        if (!InsertWord(w, 1, 0, 0, 1, 1, 1, 1, 1)) return false;
        if (m_nUndoStart >= 0) m_strUndoText.push_back(' ');
        return true;
    }

    const bool bEndsWithCh = w.size() >= 2 && static_cast<unsigned char>(w.back()) == uch;
    if (bFollowsWord) {
        int f5 = 1;
        if (ch == '.') {
            std::string lower = w;
            MakeLowerWord(lower);
            const CTavrinDoc* pDoc = GetTavrinDoc();
            if (!lower.empty() && lower.back() == '.' && pDoc && pDoc->m_pAbbreviations &&
                pDoc->m_pAbbreviations->count(lower.substr(0, lower.size() - 1)))
                f5 = 0;
        }
        if (!InsertWord(w, 1, 0, 0, 1, f5, 1, 0, 0)) return false;
        // ESC gives back what was typed, this key included, also when the word already ends
        // with it and the key adds nothing of its own.
        if (m_nUndoStart >= 0) m_strUndoText.push_back(static_cast<char>(ch));
        if (bEndsWithCh) {
            UpdateContext(true);
            return true;
        }
    } else if (bEndsWithCh) {
        // Nothing was inserted: the typed character takes its normal way.
        return false;
    }
    // The character goes right after the word, in place of the blank before it; the
    // completion's range keeps its length and stays undoable.
    m_bOwnWrite = bFollowsWord;
    const bool ok =
        InsertWord(std::string(1, static_cast<char>(ch)), 1, 0, bFollowsWord ? 1 : 0, 1, 0, 0, 1, 1) != 0;
    m_bOwnWrite = false;
    if (bFollowsWord) {
        if (m_nUndoStart >= 0) m_qsUndoInserted = RangeText(m_nUndoStart, m_nUndoCaret);
        if (!ok) {
            // The word is in; the character still has to follow it.
            return false;
        }
        return true;
    }
    return ok;
}

bool CTavrinView::IsFinishedAsTyped(const std::string& line, int nCaretColumn, int ch) const {
    const CTavrinDoc* pDoc = GetTavrinDoc();
    const int c = std::min(nCaretColumn, static_cast<int>(line.size()));
    if (!pDoc || c <= 0) return false;
    auto at = [&](int i) { return static_cast<unsigned char>(line[static_cast<std::size_t>(i)]); };
    // The word before the caret, as the prediction takes it: word characters and the joins
    // between them; optional hyphens are no part of its spelling.
    auto wordStart = [&](int end) {
        int i = end - 1;
        while (i >= 0) {
            if (IsWordChar(at(i)) || at(i) == kOptionalHyphen)
                --i;
            else if (IsWordJoinChar(at(i)) && i > 0 && IsWordChar(at(i - 1)))
                --i;
            else
                break;
        }
        return i + 1;
    };
    auto wordAt = [&](int start, int end) {
        std::string word;
        for (int i = start; i < end; ++i)
            if (at(i) != kOptionalHyphen) word.push_back(static_cast<char>(at(i)));
        return word;
    };
    int start = wordStart(c);
    const std::string typed = wordAt(start, c);
    // After a blank the proposal is a whole next word, which completes nothing typed.
    if (typed.empty()) return false;
    if (ContainsDigit(typed)) return true;
    std::string lower = typed;
    MakeLowerWord(lower);
    if (pDoc->m_pWords && FindDictWord(pDoc->m_pWords->m_words, lower) != pDoc->m_pWords->size()) return true;

    // An abbreviation written with its dots, piece by piece ("z." then "B."): the pieces typed so
    // far, each ended by a dot and at most one blank, joined as the abbreviation list spells them.
    if (!pDoc->m_pAbbreviations) return false;
    std::string dotted = lower;
    int pieces = 1;
    while (pieces < 8) {
        int i = start - 1;
        if (i >= 0 && at(i) == ' ') --i;
        if (i < 1 || at(i) != '.' || !IsWordChar(at(i - 1))) break;
        const int pieceStart = wordStart(i);
        std::string piece = wordAt(pieceStart, i);
        MakeLowerWord(piece);
        dotted = piece + "." + dotted;
        start = pieceStart;
        ++pieces;
    }
    // A dot may end or continue an abbreviation; a blank or another mark only after dotted pieces.
    if (ch != '.' && pieces < 2) return false;
    if (pDoc->m_pAbbreviations->count(dotted)) return true;
    const std::string head = dotted + ".";
    return std::any_of(pDoc->m_pAbbreviations->begin(), pDoc->m_pAbbreviations->end(),
                       [&](const std::string& a) { return a.compare(0, head.size(), head) == 0; });
}

void CTavrinView::ForwardToEngine(QEvent* e, bool bViewport) {
    TerEditor* h = GetEngineWindow();
    if (!h) return;
    m_bForwarding = true;
    // Mouse events belong to the window's viewport; the window itself ignores them.
    QCoreApplication::sendEvent(bViewport ? static_cast<QObject*>(h->viewport()) : h, e);
    m_bForwarding = false;
}

bool CTavrinView::OnKeyPress(QKeyEvent* e) {
    if (!(m_bKeyDownDone && m_nKeyDownKey == e->key())) {
        if (PreTranslateKeyDown(e)) {
            m_bKeyDownDone = false;
            return true;
        }
    }
    m_bKeyDownDone = false;
    const int ch = TypedChar(e);
    if (ch != 0 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (OnChar(ch, (e->modifiers() & Qt::ShiftModifier) != 0)) {
            m_bExpectTab = false;
            return true;
        }
        ForwardToEngine(e);
        AfterEngineTyped();
        UpdateContext(!(m_bModifierDown || ch == 8));
        return true;
    }
    ForwardToEngine(e);
    AfterEngineTyped();
    return true;
}

void CTavrinView::AfterEngineTyped() {
    if (!m_bExpectTab) return;
    m_bExpectTab = false;
    TerEditor* h = GetEngineWindow();
    if (!h || m_nUndoStart < 0) return;
    if (h->document()->characterAt(m_nUndoCaret) != QLatin1Char('\t')) return;
    m_strUndoText.push_back('\t');
    ++m_nUndoCaret;
    m_qsUndoInserted = RangeText(m_nUndoStart, m_nUndoCaret);
}

void CTavrinView::OnKeyUp(QKeyEvent* e) {
    ForwardToEngine(e);
    const int k = e->key();
    if (IsIgnoredRelease(k)) return;
    if (IsCursorBlockKey(e) && k != Qt::Key_Delete) PassSelectionToTaskPanel();
    if (m_bAutoComplete && IsTipVisible()) {
        std::string w;
        CCorrelationList* pBar = GetFollowingBar();
        if (k == Qt::Key_Space && pBar && pBar->GetSelectedWord(w) && !(e->modifiers() & Qt::ShiftModifier))
            return;
        if (IsClosingPunctuation(static_cast<unsigned char>(m_chLastChar)) && m_chLastChar != 0) return;
    }
    UpdateContext(!(m_bModifierDown || k == Qt::Key_Backspace || IsCursorBlockKey(e)));
    SelectErrorAtCaret();
}

bool CTavrinView::OnInputMethod(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    if (commit.size() == 1 && e->preeditString().isEmpty() && e->replacementLength() == 0) {
        unsigned char b = 0;
        if (Cp1252::fromUnicode(commit.at(0).unicode(), &b) && b >= 0x20 && OnChar(b, false)) return true;
    }
    ForwardToEngine(e);
    if (!commit.isEmpty()) UpdateContext(true);
    return true;
}

bool CTavrinView::eventFilter(QObject* watched, QEvent* e) {
    TerEditor* h = GetEngineWindow();
    if (!h || m_bForwarding) return CTerView::eventFilter(watched, e);
    if (watched == h) {
        switch (e->type()) {
        case QEvent::ShortcutOverride: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (WantsKey(k)) {
                k->accept();
                m_bKeyDownDone = false;
                return true;
            }
            // A shortcut may take this key before it arrives: the assistant's key-down steps
            // run now, once.
            PreTranslateKeyDown(k);
            m_bKeyDownDone = true;
            m_nKeyDownKey = k->key();
            return false;
        }
        case QEvent::KeyPress:
            return OnKeyPress(static_cast<QKeyEvent*>(e));
        case QEvent::KeyRelease:
            OnKeyUp(static_cast<QKeyEvent*>(e));
            return true;
        case QEvent::InputMethod:
            return OnInputMethod(static_cast<QInputMethodEvent*>(e));
        case QEvent::FocusOut: {
            // The tip stays only for the completion list, the tip itself and the view; a menu or
            // any other popup puts it away.
            auto isOurs = [this, h](QWidget* w) {
                return w && (w == h || w == this || (m_pTipWnd && w->window() == m_pTipWnd) ||
                             qobject_cast<CXTPControlPopupListBox*>(w->window()));
            };
            const bool popup = static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason;
            const bool keep =
                popup ? isOurs(QApplication::activePopupWidget()) : isOurs(QApplication::focusWidget());
            if (!keep) HideTip();
            break;
        }
        case QEvent::Resize:
            HideTip();
            break;
        default:
            break;
        }
    } else if (watched == h->viewport()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::Resize:
            HideTip();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
                return OnRButtonUp(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                // The engine ends its selection first.
                ForwardToEngine(e, true);
                OnLButtonUp();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return CTerView::eventFilter(watched, e);
}

void CTavrinView::OnLButtonUp() {
    UpdateContext(false);
    SelectErrorAtCaret();
    PassSelectionToTaskPanel();
}

// ---------------------------------------------------------------------------------------------
// Completion list

bool CTavrinView::ShowCompletionList() {
    TerEditor* h = GetEngineWindow();
    CCorrelationList* pBar = GetFollowingBar();
    if (!pBar || !h) return false;
    const bool bTipVisible = m_pTipWnd && m_pTipWnd->IsWindowVisible();
    std::vector<std::string> words;
    if (!pBar->GetTopWords(words, 15, bTipVisible)) return false;
    for (std::string& w : words)
        w = WithTypedPrefix(std::move(w), pBar->GetPrefix());

    const int H = TerGetCaretHeight(h);
    int start = 0;
    TerStateRecord state;
    const std::string prefix = pBar->GetPrefix();
    if (TerGetState(h, state)) {
        int pos = 0, col = -1;
        TerGetCaretPos(h, &pos, &col);
        start = std::max(pos - static_cast<int>(prefix.size()), 0);
        int line = 0, c = 0;
        TerPosToLineCol(h, start, &line, &c);
        if (line != state[TER_STATE_CARET_LINE]) start = TerLineColToPos(h, state[TER_STATE_CARET_LINE], 0);
    }
    int line = 0, c = 0, x0 = 0, y0 = 0;
    TerPosToLineCol(h, start, &line, &c);
    TerLineColToPoint(h, 1, line, c, &x0, &y0);
    const QPoint caret = h->caretClientPos();
    const QPoint p0 = h->viewport()->mapToGlobal(QPoint(x0, caret.y()));
    const QPoint pc = h->viewport()->mapToGlobal(caret);
    QPoint pt = p0;
    QRect R(QPoint(p0.x(), p0.y()), QPoint(pc.x() + 1, pc.y() + H - 1));
    if (!prefix.empty()) pt.setY(pc.y() + H);
    if (bTipVisible) {
        const QRect tip = m_pTipWnd->WindowRect();
        R.setTop(tip.top());
        R.setRight(tip.right());
        R.setBottom(tip.bottom());
        pt.setY(tip.bottom() + 1);
    }

    CXTPControlPopupListBox list(window());
    for (const std::string& w : words)
        list.AddString(QStringFromCp1252(w));
    list.SetWidth(R.width());
    if (m_pTipWnd) m_pTipWnd->m_bArrowSuppressed = true;
    const int chosen = list.TrackPopup(pt, prefix.empty() ? nullptr : &R);
    // The arrow takes clicks again once the clicks that closed the list are through.
    if (m_pTipWnd) m_pTipWnd->PostRearmArrow();
    if (chosen >= 0 && chosen < static_cast<int>(words.size())) {
        HideTip();
        InsertWord(words[static_cast<std::size_t>(chosen)], 1, 0, 0, 0, 1, 0, 1, 1);
    }
    h->setFocus();
    return true;
}

void CTavrinView::AcceptCompletion() {
    std::string w;
    CCorrelationList* pBar = GetFollowingBar();
    if (pBar && pBar->GetSelectedWord(w))
        InsertWord(WithTypedPrefix(w, pBar->GetPrefix()), 1, 0, 0, 0, 1, 0, 1, 1);
}

// ---------------------------------------------------------------------------------------------
// Edit commands that change the text around the caret

void CTavrinView::OnEditCut() {
    ClearUndoRecord();
    SendEngineCommand(TER_CMD_CUT);
    UpdateContext(false);
}

void CTavrinView::OnEditPaste() {
    ClearUndoRecord();
    SendEngineCommand(TER_CMD_PASTE);
    UpdateContext(false);
}

void CTavrinView::OnEditUndo() {
    ClearUndoRecord();
    SendEngineCommand(TER_CMD_UNDO);
    UpdateContext(false);
}

void CTavrinView::OnEditRedo() {
    ClearUndoRecord();
    SendEngineCommand(TER_CMD_REDO);
    UpdateContext(false);
}
