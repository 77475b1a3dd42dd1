/*
 * Hosts the editor engine's window inside a document view and connects the two. Create runs
 * PreCreateWindow and then OnCreate. OnCreate makes the window, registers the static
 * EngineCallback, and stores the view pointer as the window's user data so that notifications
 * reach OnEngineNotify. Text changes mark the document modified. Selection calls turn absolute
 * positions into engine ranges. Saving first takes the engine's document into m_hSaveBuffer and
 * then copies it into the archive. Loading copies archive bytes and hands them to the engine in
 * fixed-size pieces.
 */
#include "terview.h"

#include "engine/terapi.h"
#include "engine/tereditor.h"
#include "linkopener.h"
#include "platform/commandtable.h"
#include "platform/document.h"
#include "platform/runners.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

CTerView::CTerView(QWidget* parent) : CView(parent) {
    ReadPageSettings();
}

CTerView::~CTerView() {
    // The engine window goes with the view's children; it must not call back into a view
    // that is already half destroyed.
    if (m_hWnd) {
        // Clearing the callback and the user data makes EngineCallback find no view, so any late
        // notification returns 0 instead of reaching this object.
        disconnect(m_hWnd, nullptr, this, nullptr);
        TerSetNotifyCallback(m_hWnd, nullptr);
        TerSetUserData(m_hWnd, nullptr);
    }
    if (CommandTable* t = GetCommandTable()) t->removeHandlers(this);
}

int CTerView::Create() {
    // A second call leaves the existing window alone and reports success.
    if (m_hWnd) return 0;
    unsigned style = 0;
    if (!PreCreateWindow(&style)) return -1;
    return OnCreate(style);
}

bool CTerView::PreCreateWindow(unsigned* pStyle) {
    TerRegisterClass();
    *pStyle = GetEditorStyle() & 0xFFFFu;
    return true;
}

int CTerView::OnCreate(unsigned style) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_hWnd = new TerEditor(style, this);
    layout->addWidget(m_hWnd);
    setFocusProxy(m_hWnd);
    // A fixed engine flag is set before the callback is registered and any document is loaded.
    TerSetFlags(m_hWnd, true, 0x400);
    TerSetNotifyCallback(m_hWnd, &CTerView::EngineCallback);
    // This pointer is how the static EngineCallback finds its view, and the destructor clears it.
    TerSetUserData(m_hWnd, this);
    // Before any document is in: a file opened from the command line without a page of its own
    // gets the user's page too.
    SetDefaultPage();
    // The engine reports each real text change once; loading a document reports none.
    connect(m_hWnd, &TerEditor::changed, this, [this] { OnEditChange(); });
    // Commands are registered only once the window exists, because their handlers and update
    // handlers use m_hWnd.
    RegisterEngineCommands();
    RegisterPrintCommands();
    return 0;
}

void CTerView::OnEditChange() {
    if (CDocument* pDoc = GetDocument()) pDoc->SetModifiedFlag(true);
}

int CTerView::EngineCallback(TerEditor* hWnd, int message, std::intptr_t wParam, std::intptr_t lParam) {
    auto* view = static_cast<CTerView*>(TerGetUserData(hWnd));
    // A window whose user data is null, such as one whose view is being destroyed, gets 0 back.
    return view ? view->OnEngineNotify(message, wParam, lParam) : 0;
}

int CTerView::OnEngineNotify(int message, std::intptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case TER_NOTIFY_HYPERLINK:
        return OnHyperlink(lParam);
    case TER_NOTIFY_MOUSE_EVENT:
        // Only left double clicks are passed on; every other mouse event is ignored.
        if (wParam == TER_MOUSE_LEFT_DOUBLE_CLICK) OnHeaderFooterClick(lParam);
        return 0;
    default:
        return 0;
    }
}

int CTerView::OnHyperlink(std::intptr_t lParam) {
    const auto* record = reinterpret_cast<const TerHyperlinkRecord*>(lParam);
    // A null record, like LinkAction::None, returns 0; every handled action returns 1, including a
    // refusal and an Ask the user declined.
    if (!record) return 0;
    QUrl url;
    switch (ClassifyLinkTarget(record->target, &url)) {
    case LinkAction::None:
        return 0;
    case LinkAction::Open:
        GetLinkOpener().open(url);
        return 1;
    case LinkAction::Ask:
        if (AfxMessageBox(QStringLiteral("Dieser Verweis f\u00FChrt nicht zu einer Webseite:\n\n%1\n\n"
                                         "M\u00F6chten Sie ihn trotzdem \u00F6ffnen?")
                              .arg(record->target.trimmed()),
                          MB_YESNO, MB_ICONQUESTION, this) == IDYES)
            GetLinkOpener().open(url);
        return 1;
    case LinkAction::Refuse:
        AfxMessageBox(QStringLiteral("Dieser Verweis f\u00FChrt zu einem Programm und wird nicht "
                                     "ge\u00F6ffnet:\n\n%1")
                          .arg(record->target.trimmed()),
                      MB_OK, MB_ICONWARNING, this);
        return 1;
    }
    return 0;
}

void CTerView::OnHeaderFooterClick(std::intptr_t lParam) {
    // The click position is packed into lParam, x in the low 16 bits and y in the next 16:
    // 0x00500030 gives x 48, y 80.
    const int x = static_cast<int>(lParam & 0xFFFF);
    const int y = static_cast<int>((lParam >> 16) & 0xFFFF);
    int line = 0, col = 0;
    TerPointToLineCol(m_hWnd, 1, x, y, &line, &col);
    unsigned flags = 0;
    TerGetParaPropsEx(m_hWnd, line, &flags);
    // Clicks on ordinary body text do nothing; only paragraphs flagged as header or footer enter
    // header and footer editing.
    if ((flags & (TER_PARA_HEADER | TER_PARA_FOOTER)) == 0) return;
    // The edit command is run only when it is not already active, so a second double click moves
    // the caret without running it again.
    if (TerIsCommandActive(m_hWnd, TER_CMD_EDIT_HEADER_FOOTER) == 0)
        TerExecuteCommand(m_hWnd, TER_CMD_EDIT_HEADER_FOOTER);
    TerSetCaretPos(m_hWnd, line, col, true);
}

bool CTerView::IsCommandEnabled(int cmd) const {
    // The engine reports 0 for an enabled command; without a window every command counts as
    // disabled.
    return m_hWnd && TerGetCommandEnable(m_hWnd, cmd) == 0;
}

bool CTerView::IsCommandChecked(int cmd) const {
    // A command counts as checked only when the engine reports exactly 8.
    return m_hWnd && TerGetCommandCheck(m_hWnd, cmd) == 8;
}

void CTerView::SendEngineCommand(int cmd) {
    if (IsCommandEnabled(cmd)) TerExecuteCommand(m_hWnd, cmd);
}

bool CTerView::GetModify() {
    TerStateRecord state;
    if (!m_hWnd || !TerGetState(m_hWnd, state)) return false;
    // No window or no readable state gives false.
    return state[TER_STATE_MODIFIED] > 0;
}

void CTerView::SetModify(bool bModified) {
    if (m_hWnd) TerSetModified(m_hWnd, bModified);
}

void CTerView::SetSel(int nStart, int nEnd, bool bNoScroll) {
    if (!m_hWnd) return;
    if (nStart < 0) {
        TerDeselect(m_hWnd, true);
        return;
    }
    // The QTextDocument count includes a final paragraph separator, so the last usable position is
    // one less, and never below 0.
    const int docEnd = std::max(0, m_hWnd->document()->characterCount() - 1);
    nStart = std::min(nStart, docEnd);
    // An end before the start always means the caret at the start, never "everything".
    const int endExclusive =
        nEnd < nStart ? nStart : static_cast<int>(std::min<qint64>(qint64(nEnd) + 1, docEnd));
    TerSelectRange(m_hWnd, nStart, -1, endExclusive, -1, bNoScroll);
    if (bNoScroll) return;
    const QScrollBar* bar = m_hWnd->verticalScrollBar();
    int line = 0, col = 0;
    // Without a scroll range, because the whole text fits, the top line is 0; otherwise the view
    // is scrolled to the start's line.
    if (!bar || bar->maximum() > bar->minimum())
        TerPosToLineCol(m_hWnd, nStart, &line, &col);
    else
        line = 0;
    TerSetTopLine(m_hWnd, line);
    if (endExclusive == nStart)
        TerSetCaretPos(m_hWnd, endExclusive, -1, true);
    else
        // The selection keeps its anchor; only the caret end is brought into view.
        m_hWnd->setTextCursor(m_hWnd->textCursor(), true);
}

void CTerView::SelectAll(bool bNoScroll) {
    TerStateRecord state;
    if (!m_hWnd || !TerGetState(m_hWnd, state)) return;
    const int n = state[TER_STATE_LINE_COUNT];
    if (n <= 0) return;
    const int length = TerGetLineText(m_hWnd, n - 1, nullptr);
    if (length < 0) return;
    // When the last line carries a line end, its final character is left out: a length of 5 gives
    // end column 4.
    const int endCol = state[TER_STATE_LAST_LINE_ENDS] != 0 && length > 0 ? length - 1 : length;
    TerSelectRange(m_hWnd, 0, 0, n - 1, endCol, bNoScroll);
    if (!bNoScroll) m_hWnd->setTextCursor(m_hWnd->textCursor(), true);
}

// ---- Document exchange -------------------------------------------------------------------------

void CTerView::SerializeText(CArchive& ar) {
    if (ar.IsLoading()) {
        LoadFromArchive(ar, ar.Buffer().size());
        return;
    }
    // The old buffer is dropped first, so a failed take leaves none and SaveToArchive marks the
    // archive failed instead of writing stale bytes.
    m_hSaveBuffer.reset();
    m_nSaveBufferLength = 0;
    m_hSaveBuffer = TerGetDocumentBuffer(m_hWnd);
    if (m_hSaveBuffer) m_nSaveBufferLength = static_cast<quint32>(m_hSaveBuffer->size());
    SaveToArchive(ar);
}

bool CTerView::LoadFromArchive(CArchive& ar, qsizetype length) {
    const QByteArray& source = ar.Buffer();
    if (!m_hWnd || length < 0 || length > source.size()) {
        // No engine, or a file shorter than it claims: the text in the engine stays as it was.
        ar.SetFailed();
        return false;
    }
    QByteArray block;
    block.reserve(length);
    for (qsizetype done = 0; done < length;) {
        // Copying in pieces of kTransferPiece: 40000 bytes go as 16384, 16384 and 7232.
        const qsizetype piece = std::min(kTransferPiece, length - done);
        block.append(source.constData() + done, piece);
        done += piece;
    }
    const int flags = m_bLoadAsText ? 1 | TER_DOC_AS_TEXT : 1;
    // The text flag is reset before the engine call, so it applies to this one load even when that
    // load fails.
    m_bLoadAsText = false;
    if (!TerSetDocumentBuffer(m_hWnd, block, "", flags)) {
        ar.SetFailed();
        AfxMessageBox(QStringLiteral("Die Datei %1 hat kein bekanntes Format oder ist besch\u00E4digt "
                                     "und kann nicht ge\u00F6ffnet werden.")
                          .arg(QFileInfo(ar.GetFilePath()).fileName()),
                      MB_OK, MB_ICONERROR, this);
        return false;
    }
    return true;
}

void CTerView::SaveToArchive(CArchive& ar) {
    if (!m_hSaveBuffer) {
        ar.SetFailed();
        return;
    }
    QByteArray& target = ar.Buffer();
    target.clear();
    target.reserve(m_nSaveBufferLength);
    // No more than the recorded length is copied, even if the buffer is larger.
    const qsizetype total = std::min<qsizetype>(m_nSaveBufferLength, m_hSaveBuffer->size());
    for (qsizetype done = 0; done < total;) {
        const qsizetype piece = std::min(kTransferPiece, total - done);
        target.append(m_hSaveBuffer->constData() + done, piece);
        done += piece;
    }
    // The buffer is used once; the next save must take a fresh one from the engine.
    m_hSaveBuffer.reset();
    m_nSaveBufferLength = 0;
    // The engine's modified flag is cleared by the document once the file is committed.
}

void CTerView::NewDocument() {
    // An empty document is a one-byte buffer holding a carriage return.
    TerSetDocumentBuffer(m_hWnd, QByteArray(1, '\r'), nullptr, 1);
}

namespace {
QString& ResourceDocumentRoot() {
    // A single root for the whole program, shared by every view; an empty value means the built-in
    // resource folder.
    static QString root;
    return root;
}
} // namespace

void CTerView::SetResourceDocumentRoot(const QString& root) {
    ResourceDocumentRoot() = root;
}

QString CTerView::ResourceDocumentPath(int nID) {
    const QString& root = ResourceDocumentRoot();
    // Example: with no root set, id 7 gives ":/SSE_FILE/7".
    return QStringLiteral("%1/%2").arg(root.isEmpty() ? QStringLiteral(":/SSE_FILE") : root).arg(nID);
}

bool CTerView::LoadResourceDocument(int nID) {
    if (nID < 1 || !m_hWnd) return false;
    QFile file(ResourceDocumentPath(nID));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // An empty or unreadable file returns false before the engine is called, so the current
    // document stays.
    if (bytes.isEmpty()) return false;
    return TerSetDocumentBuffer(m_hWnd, bytes, "", 1);
}
