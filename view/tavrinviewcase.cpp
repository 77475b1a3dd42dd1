// The case commands of the editor view (capitalise, lower case, upper case, automatic case) and
// the hand-over of the selected text to the find fields of the task panel.
#include "tavrinview.h"

#include "tavrindoc.h"
#include "text/charclass.h"
#include "viewframe.h"

#include "engine/formats/cp1252.h"
#include "engine/terapi.h"
#include "engine/terreading.h"
#include "platform/commandtable.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The engine's code of an optional hyphen: it sits inside a word.
constexpr unsigned char kOptionalHyphen = 6;

bool IsCaseWordChar(unsigned char c) {
    return IsWordChar(c) || c == kOptionalHyphen;
}

bool IsTrimmedBlank(unsigned char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

} // namespace

void CTavrinView::RegisterCaseCommands() {
    CommandTable* t = GetCommandTable();
    if (!t) return;
    const auto route = CommandRoute::View;
    // Always available: there is no update handler that could disable them.
    t->setHandler(32806, this, route, [this] { OnCapitalize(); });
    t->setHandler(32808, this, route, [this] { OnLowerCase(); });
    t->setHandler(32809, this, route, [this] { OnUpperCase(); });
    t->setHandler(32841, this, route, [this] { OnAdjustCase(); });
}

void CTavrinView::OnCapitalize() {
    ChangeCaseAtCaret(0);
}

void CTavrinView::OnLowerCase() {
    ChangeCaseAtCaret(1);
}

void CTavrinView::OnUpperCase() {
    ChangeCaseAtCaret(2);
}

void CTavrinView::OnAdjustCase() {
    ChangeCaseAtCaret(3);
}

void CTavrinView::ChangeCaseAtCaret(int nType) {
    TerEditor* h = GetEngineWindow();
    if (!h) return;
    TerStateRecord state;
    if (!TerGetState(h, state)) return;
    const auto& v = state.values;

    const bool bSelection = v[TER_STATE_SELECTION_KIND] != 0 &&
                            (v[TER_STATE_SELECTION_BEGIN_LINE] != v[TER_STATE_SELECTION_END_LINE] ||
                             v[TER_STATE_SELECTION_BEGIN_COLUMN] != v[TER_STATE_SELECTION_END_COLUMN]);
    int nFirstLine = 0, nLastLine = 0;
    int nRangeStart = 0, nRangeEnd = 0; // absolute positions
    // Where the caret and the selection's other end stand: both stay there, so a second case
    // command works on the same words.
    const int nCaretPos = TerLineColToPos(h, v[TER_STATE_CARET_LINE], v[TER_STATE_CARET_COLUMN]);
    int nAnchorPos = nCaretPos;
    if (bSelection) {
        nFirstLine = v[TER_STATE_SELECTION_BEGIN_LINE] - 2;
        nLastLine = v[TER_STATE_SELECTION_END_LINE];
        nRangeStart =
            TerLineColToPos(h, v[TER_STATE_SELECTION_BEGIN_LINE], v[TER_STATE_SELECTION_BEGIN_COLUMN]);
        nRangeEnd = TerLineColToPos(h, v[TER_STATE_SELECTION_END_LINE], v[TER_STATE_SELECTION_END_COLUMN]);
        nAnchorPos = nCaretPos == nRangeStart ? nRangeEnd : nRangeStart;
    } else {
        int nCaretLine = v[TER_STATE_CARET_LINE];
        int nCaret = TerLineColToPos(h, nCaretLine, v[TER_STATE_CARET_COLUMN]);
        // F4 right after an accepted completion adjusts the completed word, wherever the caret
        // went since.
        int nLine = 0, nCol = 0;
        if (nType == 3 && m_nUndoStart >= 0 && TerPosToLineCol(h, m_nUndoStart, &nLine, &nCol)) {
            nCaretLine = nLine;
            nCaret = m_nUndoStart;
        }
        nFirstLine = nCaretLine - 2;
        nLastLine = nCaretLine;
        nRangeStart = nRangeEnd = nCaret;
    }
    if (nRangeStart < 0 || nRangeEnd < 0) return;
    nFirstLine = std::max(nFirstLine, 0);
    const int nWindowStart = TerLineColToPos(h, nFirstLine, 0);
    if (nWindowStart < 0) return;

    // The lines around the range, each as the engine gives it, back to back. The buffer grows as
    // needed, so a selection of any length lies in it whole.
    std::string buffer;
    std::vector<int> fonts; // one font id per byte of the buffer, -1 where the engine gave none
    const int nLineEnd = std::min(v[TER_STATE_LINE_COUNT], nLastLine + 3);
    for (int nLine = nFirstLine; nLine < nLineEnd; ++nLine) {
        std::string line;
        std::vector<int> lineFonts;
        const int nRead = TerGetLineTextAndFonts(h, nLine, &line, &lineFonts);
        if (nRead < 0) break;
        lineFonts.resize(line.size(), -1);
        if (!line.empty() && static_cast<unsigned char>(line.back()) == kOptionalHyphen) {
            line.pop_back();
            lineFonts.pop_back();
        }
        buffer += line;
        fonts.insert(fonts.end(), lineFonts.begin(), lineFonts.end());
    }

    // Text deleted as a tracked change is no part of the words as they now read: the words are
    // found and converted in the live text alone, and the deleted text stays as it is.
    std::vector<int> liveToBuffer; // index of each live character in the buffer
    std::string live;
    {
        std::vector<std::pair<int, bool>> deletedById;
        auto isDeleted = [&](int id) {
            if (id < 0) return false;
            for (const auto& [known, deleted] : deletedById)
                if (known == id) return deleted;
            const bool deleted = TerGetFontAttribute(h, id, TER_ATTR_DELETED) == 1;
            deletedById.emplace_back(id, deleted);
            return deleted;
        };
        for (std::size_t k = 0; k < buffer.size(); ++k) {
            if (isDeleted(fonts[k])) continue;
            live.push_back(buffer[k]);
            liveToBuffer.push_back(static_cast<int>(k));
        }
    }
    const int nLength = static_cast<int>(live.size());
    auto at = [&live](int i) { return static_cast<unsigned char>(live[static_cast<std::size_t>(i)]); };
    // The live characters before a buffer index.
    auto liveIndex = [&liveToBuffer](int k) {
        return static_cast<int>(std::lower_bound(liveToBuffer.begin(), liveToBuffer.end(), k) -
                                liveToBuffer.begin());
    };

    const int nBufferLength = static_cast<int>(buffer.size());
    int s = liveIndex(std::clamp(nRangeStart - nWindowStart, 0, nBufferLength));
    int e = liveIndex(std::clamp(nRangeEnd - nWindowStart, 0, nBufferLength));
    // One blank at each end of a selection is not part of it.
    if (e > s) {
        if (at(e - 1) == ' ') --e;
        if (e > s && at(s) == ' ') ++s;
    }

    int i = s - 1;
    while (i >= 0) {
        if (IsCaseWordChar(at(i)))
            --i;
        else if (i > 0 && IsWordJoinChar(at(i)) && IsWordChar(at(i - 1)))
            --i;
        else
            break;
    }
    const int nStart = i + 1;
    int j = e;
    while (j < nLength) {
        if (IsCaseWordChar(at(j)))
            ++j;
        else if (j < nLength - 1 && IsWordJoinChar(at(j)) && IsWordChar(at(j + 1)))
            ++j;
        else
            break;
    }
    const int nEnd = j;
    if (nEnd <= nStart) return;

    std::string converted;
    switch (nType) {
    case 0:
        converted = live.substr(static_cast<std::size_t>(nStart), static_cast<std::size_t>(nEnd - nStart));
        CapitalizeWords(converted);
        break;
    case 1:
        converted = live.substr(static_cast<std::size_t>(nStart), static_cast<std::size_t>(nEnd - nStart));
        MakeLowerWord(converted);
        break;
    case 2:
        converted = live.substr(static_cast<std::size_t>(nStart), static_cast<std::size_t>(nEnd - nStart));
        MakeUpperWord(converted);
        break;
    case 3: {
        CTavrinDoc* pDoc = GetTavrinDoc();
        if (!pDoc) return;
        converted = live.substr(0, static_cast<std::size_t>(nEnd));
        pDoc->AdjustCase(converted, nStart);
        break;
    }
    default:
        return;
    }

    // The new text of the whole stretch of the buffer the words cover, as long as the old one:
    // deleted text in between as it was, and, for automatic case, which leaves out the optional
    // hyphens of the range, the hyphens in place (they are removed afterwards one by one).
    const int nFirst = liveToBuffer[static_cast<std::size_t>(nStart)];
    const int nLast = liveToBuffer[static_cast<std::size_t>(nEnd - 1)];
    std::string replacement;
    std::vector<bool> dropHyphen(static_cast<std::size_t>(nLast - nFirst + 1), false);
    {
        std::size_t k = 0;
        bool fits = true;
        for (int p = nFirst; p <= nLast && fits; ++p) {
            const auto b = static_cast<unsigned char>(buffer[static_cast<std::size_t>(p)]);
            if (!std::binary_search(liveToBuffer.begin(), liveToBuffer.end(), p)) {
                replacement.push_back(static_cast<char>(b));
            } else if (nType == 3 && b == kOptionalHyphen) {
                replacement.push_back(static_cast<char>(b));
                dropHyphen[static_cast<std::size_t>(p - nFirst)] = true;
            } else if (k < converted.size()) {
                replacement.push_back(converted[k++]);
            } else {
                fits = false;
            }
        }
        if (!fits || k != converted.size()) {
            // A conversion that changed the length (it kept the hyphens after all, or wrote
            // more letters) replaces the range as a whole, where no deleted text lies in it.
            if (nLast - nFirst + 1 != nEnd - nStart) return;
            replacement = converted;
            std::fill(dropHyphen.begin(), dropHyphen.end(), false);
        }
    }

    // The replacement goes to the engine as one range, which keeps every character's format, the
    // paragraphs and the tables around them, and with tracking on marks only the letters it
    // changes. Optional hyphens to remove make it a series of changes from the end of the range
    // to its start, so that each leaves the places of those before it as they are: each stretch
    // of changed letters and each hyphen. The growth each change brings moves the caret and the
    // selection's other end behind it.
    struct Edit {
        int from, to; // buffer indices, to exclusive
        bool hyphen;
    };
    std::vector<Edit> edits;
    if (std::find(dropHyphen.begin(), dropHyphen.end(), true) != dropHyphen.end()) {
        for (int p = nLast; p >= nFirst;) {
            const std::size_t r = static_cast<std::size_t>(p - nFirst);
            if (dropHyphen[r]) {
                edits.push_back({p, p + 1, true});
                --p;
                continue;
            }
            if (replacement[r] == buffer[static_cast<std::size_t>(p)]) {
                --p;
                continue;
            }
            int q = p; // the stretch is [q, p]
            while (q > nFirst) {
                const std::size_t rq = static_cast<std::size_t>(q - 1 - nFirst);
                if (dropHyphen[rq] || replacement[rq] == buffer[static_cast<std::size_t>(q - 1)]) break;
                --q;
            }
            edits.push_back({q, p + 1, false});
            p = q - 1;
        }
    } else {
        edits.push_back({nFirst, nLast + 1, false});
    }
    std::vector<std::pair<int, int>> growth; // (old end of a change, how much the text grew there)
    for (std::size_t n = 0; n < edits.size(); ++n) {
        const Edit& ed = edits[n];
        const bool last = n + 1 == edits.size();
        const int before = TerGetTextLength(h);
        std::string text;
        if (ed.hyphen)
            text.clear();
        else if (ed.from == nFirst && ed.to == nLast + 1)
            text = replacement;
        else
            text = replacement.substr(static_cast<std::size_t>(ed.from - nFirst),
                                      static_cast<std::size_t>(ed.to - ed.from));
        if (!TerReplaceRange(h, text, 0, nWindowStart + ed.from, nWindowStart + ed.to - 1, last)) return;
        growth.emplace_back(nWindowStart + ed.to, TerGetTextLength(h) - before);
    }
    if (nCaretPos < 0) return;
    auto moved = [&growth](int pos) {
        int shifted = pos;
        for (const auto& [end, grown] : growth)
            if (pos >= end) shifted += grown;
        return shifted;
    };
    if (bSelection && nAnchorPos >= 0)
        TerSelectRange(h, moved(nAnchorPos), -1, moved(nCaretPos), -1, true);
    else
        TerSetCaretPos(h, moved(nCaretPos), -1, true);
}

void CTavrinView::PassSelectionToTaskPanel() {
    IViewFrame* pFrame = GetViewFrame();
    if (!pFrame || !pFrame->HasTaskPanel()) return;
    TerEditor* h = GetEngineWindow();
    if (!h) return;
    std::string text = TerGetSelectedText(h).value_or(std::string());
    while (!text.empty() && IsTrimmedBlank(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t nLead = 0;
    while (nLead < text.size() && IsTrimmedBlank(static_cast<unsigned char>(text[nLead])))
        ++nLead;
    text.erase(0, nLead);
    if (text.empty() || text.size() > 255) return;
    pFrame->SetTaskPanelSearchText(Cp1252::decode(QByteArrayView(text.data(), qsizetype(text.size()))));
}
