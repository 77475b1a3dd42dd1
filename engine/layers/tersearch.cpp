#include "layers/tersearch.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextCursor>

#include "assistant/text/charclass.h"
#include "terapi.h"
#include "tercodec.h"
#include "tereditor.h"
#include "termodel.h"
#include "tertrack.h"

namespace {

bool isWordByte(unsigned char b) {
    // An optional hyphen sits inside a word: "Haus" is no whole word of "Haus<6>t\xFCr".
    return IsLetterOrDigit(b) || b == TerCodec::kOptionalHyphen;
}

bool isParagraphCode(unsigned char b) {
    return b == TerCodec::kParagraphEnd || b == TerCodec::kPageBreak || b == TerCodec::kCellEnd ||
           b == TerCodec::kRowEnd;
}

bool hasParagraphCode(std::string_view s) {
    for (char ch : s)
        if (isParagraphCode(static_cast<unsigned char>(ch))) return true;
    return false;
}

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        ch = static_cast<char>(ToLowerByte(static_cast<unsigned char>(ch)));
    return out;
}

// Both sides already in the form they are compared in.
int findPrepared(std::string_view hay, std::string_view needle, int start, bool backward, bool wholeWords) {
    const int size = static_cast<int>(hay.size());
    const int n = static_cast<int>(needle.size());
    if (n == 0 || n > size) return -1;
    auto whole = [&](int at) {
        if (!wholeWords) return true;
        if (at > 0 && isWordByte(static_cast<unsigned char>(hay[static_cast<size_t>(at - 1)]))) return false;
        if (at + n < size && isWordByte(static_cast<unsigned char>(hay[static_cast<size_t>(at + n)])))
            return false;
        return true;
    };
    if (!backward) {
        int from = std::clamp(start, 0, size);
        while (from <= size - n) {
            const size_t at = hay.find(needle, static_cast<size_t>(from));
            if (at == std::string_view::npos) return -1;
            if (whole(static_cast<int>(at))) return static_cast<int>(at);
            from = static_cast<int>(at) + 1;
        }
        return -1;
    }
    int from = std::min(start, size - n);
    while (from >= 0) {
        const size_t at = hay.rfind(needle, static_cast<size_t>(from));
        if (at == std::string_view::npos) return -1;
        if (whole(static_cast<int>(at))) return static_cast<int>(at);
        from = static_cast<int>(at) - 1;
    }
    return -1;
}

} // namespace

int TerFindBytes(std::string_view haystack, std::string_view needle, int start, bool backward, bool matchCase,
                 bool wholeWords) {
    if (matchCase) return findPrepared(haystack, needle, start, backward, wholeWords);
    return findPrepared(folded(haystack), folded(needle), start, backward, wholeWords);
}

TerSearch::TerSearch(TerEditor* editor) : QObject(editor), m_editor(editor) {
    setObjectName(QStringLiteral("TerSearch"));
}

TerSearch* TerSearch::of(TerEditor* editor) {
    if (!editor) return nullptr;
    if (auto* s = editor->findChild<TerSearch*>(QString(), Qt::FindDirectChildrenOnly)) return s;
    return new TerSearch(editor);
}

void TerSearch::setSearchText(std::string text, bool matchCase) {
    m_searchText = std::move(text);
    m_matchCase = matchCase;
}

const std::string& TerSearch::documentBytes(bool foldedForm) {
    const TerModel* m = m_editor->model();
    if (m_revision != m->revision()) {
        m_bytes = m->bytesOfRange(0, m->endPosition());
        m_foldedValid = false;
        m_revision = m->revision();
    }
    if (!foldedForm) return m_bytes;
    if (!m_foldedValid) {
        m_folded = folded(m_bytes);
        m_foldedValid = true;
    }
    return m_folded;
}

int TerSearch::find(std::string_view what, int start, bool backward, bool matchCase, bool wholeWords) {
    if (what.empty()) return -1;
    const std::string needle = matchCase ? std::string(what) : folded(what);
    const std::string& hay = documentBytes(!matchCase);
    const int n = static_cast<int>(needle.size());
    // Deleted text of a tracked change is no longer part of the text: a match in it is passed over.
    for (int at = findPrepared(hay, needle, start, backward, wholeWords); at >= 0;
         at = findPrepared(hay, needle, backward ? at - 1 : at + 1, backward, wholeWords)) {
        if (!TerTrack::touchesDeleted(m_editor->model(), at, at + n)) return at;
    }
    return -1;
}

bool TerSearch::copy(int start, int endInclusive, std::string* out) {
    out->clear();
    const int end = m_editor->model()->endPosition();
    if (start < 0 || start > end || endInclusive < start - 1) return false;
    *out = m_editor->model()->bytesOfRange(start, std::min(endInclusive + 1, end));
    return true;
}

bool TerSearch::replace(int start, int endInclusive, const std::string& replacement) {
    TerModel* m = m_editor->model();
    const int endBefore = m->endPosition();
    if (start < 0 || endInclusive < start - 1 || endInclusive >= endBefore) return false;
    const int oldLength = endInclusive - start + 1;
    // A replacement loop calls this for every match: the byte view is patched instead of rebuilt
    // when no paragraph end is touched (a joined or split paragraph may change a terminator code
    // outside the range).
    const bool cached = m_revision == m->revision();
    const bool patchable = cached && !hasParagraphCode(replacement) &&
                           !hasParagraphCode(std::string_view(m_bytes).substr(
                               static_cast<size_t>(start), static_cast<size_t>(oldLength)));
    if (!m->replaceRange(start, endInclusive, replacement)) return false;
    const int newLength = m->endPosition() - endBefore + oldLength;
    if (patchable && newLength >= 0) {
        const std::string inserted = m->bytesOfRange(start, start + newLength);
        if (!hasParagraphCode(inserted)) {
            m_bytes.replace(static_cast<size_t>(start), static_cast<size_t>(oldLength), inserted);
            if (m_foldedValid)
                m_folded.replace(static_cast<size_t>(start), static_cast<size_t>(oldLength),
                                 folded(inserted));
            m_revision = m->revision();
            return true;
        }
    }
    m_revision = ~0ull;
    return true;
}

void TerSearch::tell(const QString& name, const QString& text) {
    if (auto* open = m_editor->findChild<QMessageBox*>(name)) {
        open->setText(text);
        open->raise();
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Suchen"), text, QMessageBox::Ok, m_editor);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: the command returns at once and the text stays as it was.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool TerSearch::findNext(bool backward, bool tellWrap) {
    if (m_searchText.empty()) return false;
    const QTextCursor c = m_editor->textCursor();
    const int n = static_cast<int>(m_searchText.size());
    // A selected match is passed over: forward from its end, backward from before its start.
    const int start = backward ? (c.hasSelection() ? c.selectionStart() : c.position()) - 1
                               : (c.hasSelection() ? c.selectionEnd() : c.position());
    int at = find(m_searchText, start, backward, m_matchCase, false);
    const bool wrapped = at < 0;
    if (at < 0) at = find(m_searchText, backward ? 0x7FFFFFFF : 0, backward, m_matchCase, false);
    if (at < 0) {
        QApplication::beep();
        tell(QStringLiteral("TerSearchNotFound"), QStringLiteral("Der Suchbegriff wurde nicht gefunden."));
        return false;
    }
    QTextCursor sel = c;
    sel.setPosition(at);
    sel.setPosition(at + n, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(sel, true);
    // The writer learns that the search went round the end of the text and began again; a note
    // of an earlier round goes once a search finds its match without one.
    if (!wrapped)
        if (auto* old = m_editor->findChild<QMessageBox*>(QStringLiteral("TerSearchWrapped"))) delete old;
    if (wrapped && tellWrap)
        tell(QStringLiteral("TerSearchWrapped"),
             backward ? QStringLiteral(
                            "Der Anfang des Dokuments wurde erreicht. Die Suche wurde am Ende fortgesetzt.")
                      : QStringLiteral(
                            "Das Ende des Dokuments wurde erreicht. Die Suche wurde am Anfang fortgesetzt."));
    return true;
}

// ---- The engine's search functions -------------------------------------------------------------

bool TerSetSearchText(TerEditor* h, const std::string& text, int matchCase) {
    TerSearch* s = TerSearch::of(h);
    if (!s) return false;
    s->setSearchText(text, matchCase != 0);
    return true;
}

int TerSearchReplace(TerEditor* h, std::string& text, const std::string& replacement, unsigned flags,
                     int start, int end) {
    TerSearch* s = TerSearch::of(h);
    if (!s) return -1;
    const unsigned op = flags & (TER_SEARCH_FIND | TER_SEARCH_REPLACE | TER_SEARCH_COPY);
    switch (op) {
    case TER_SEARCH_FIND:
        return s->find(text, start, (flags & TER_SEARCH_BACKWARD) != 0, (flags & TER_SEARCH_MATCH_CASE) != 0,
                       (flags & TER_SEARCH_WHOLE_WORDS) != 0);
    case TER_SEARCH_COPY:
        return s->copy(start, end, &text) ? static_cast<int>(text.size()) : -1;
    case TER_SEARCH_REPLACE:
        return s->replace(start, end, replacement) ? 0 : -1;
    default:
        // One operation per call: a mixture has no defined order.
        return -1;
    }
}
