// The case commands of the editor view (capitalise, lower case, upper case, automatic case) and
// the hand-over of the selected text to the find fields of the task panel.
#include "tavrinview.h"

#include "tavrindoc.h"
#include "text/charclass.h"
#include "viewframe.h"

#include "engine/formats/cp1252.h"
#include "engine/terapi.h"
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
    const int nLineEnd = std::min(v[TER_STATE_LINE_COUNT], nLastLine + 3);
    for (int nLine = nFirstLine; nLine < nLineEnd; ++nLine) {
        std::string line;
        const int nRead = TerGetLineTextAndFonts(h, nLine, &line, nullptr);
        if (nRead < 0) break;
        if (!line.empty() && static_cast<unsigned char>(line.back()) == kOptionalHyphen) line.pop_back();
        buffer += line;
    }
    const int nLength = static_cast<int>(buffer.size());
    auto at = [&buffer](int i) { return static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]); };

    int s = std::clamp(nRangeStart - nWindowStart, 0, nLength);
    int e = std::clamp(nRangeEnd - nWindowStart, 0, nLength);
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
        converted = buffer.substr(static_cast<std::size_t>(nStart), static_cast<std::size_t>(nEnd - nStart));
        CapitalizeWords(converted);
        break;
    case 1:
        converted = buffer.substr(static_cast<std::size_t>(nStart), static_cast<std::size_t>(nEnd - nStart));
        MakeLowerWord(converted);
        break;
    case 2:
        converted = buffer.substr(static_cast<std::size_t>(nStart), static_cast<std::size_t>(nEnd - nStart));
        MakeUpperWord(converted);
        break;
    case 3: {
        CTavrinDoc* pDoc = GetTavrinDoc();
        if (!pDoc) return;
        converted = buffer.substr(0, static_cast<std::size_t>(nEnd));
        pDoc->AdjustCase(converted, nStart);
        break;
    }
    default:
        return;
    }
    // Automatic case leaves out the optional hyphens of the range. They are kept in place for
    // the replacement and removed afterwards one by one, so that the replacement has the
    // length of the original.
    std::vector<int> hyphens; // absolute positions, ascending
    if (nType == 3) {
        std::string aligned;
        std::size_t k = 0;
        for (int p = nStart; p < nEnd; ++p) {
            if (at(p) == kOptionalHyphen) {
                aligned.push_back(static_cast<char>(kOptionalHyphen));
                hyphens.push_back(nWindowStart + p);
            } else if (k < converted.size()) {
                aligned.push_back(converted[k++]);
            }
        }
        if (k == converted.size() && aligned.size() == static_cast<std::size_t>(nEnd - nStart))
            converted = std::move(aligned);
        else
            hyphens.clear();
    }

    // The converted text has the length of the original: the engine changes only the letters
    // and keeps every character's format, the paragraphs and the tables around them.
    if (!TerReplaceRange(h, converted, 0, nWindowStart + nStart, nWindowStart + nEnd - 1, hyphens.empty()))
        return;
    for (std::size_t i = hyphens.size(); i-- > 0;)
        TerReplaceRange(h, std::string(), 0, hyphens[i], hyphens[i], i == 0);
    // The caret and the selection's other end move back by the hyphens removed before them.
    auto shifted = [&hyphens](int pos) {
        return pos -
               static_cast<int>(std::lower_bound(hyphens.begin(), hyphens.end(), pos) - hyphens.begin());
    };
    if (nCaretPos < 0) return;
    if (bSelection && nAnchorPos >= 0)
        TerSelectRange(h, shifted(nAnchorPos), -1, shifted(nCaretPos), -1, true);
    else
        TerSetCaretPos(h, shifted(nCaretPos), -1, true);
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
