#include "errorscan.h"

#include "engine/terapi.h"
#include "engine/terreading.h"
#include "spelling/wordcheck.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace {

// Engine codes inside a word: the optional hyphen is not part of the word as written, the
// non-breaking hyphen reads as '-'.
constexpr unsigned char kOptionalHyphen = 6;
constexpr unsigned char kNonBreakingHyphen = 23;

// Room for the longest word anyone writes; longer ones grow the string as usual.
constexpr std::size_t kWordReserve = 1001;

} // namespace

CErrorScan::CErrorScan(TerEditor* hWnd, const CTavrinDoc* pDoc) : m_hWnd(hWnd), m_pDoc(pDoc) {}

int CErrorScan::ReadLine(int nLine) {
    // The engine hands out the whole line, whatever its length, with one font id per byte.
    const int n = TerGetLineTextAndFonts(m_hWnd, nLine, &m_text, &m_fontIds);
    if (n < 1) return n;
    // The bytes are what the length counts; a shorter font list only leaves the rest visible.
    if (static_cast<std::size_t>(n) > m_text.size()) return static_cast<int>(m_text.size());
    return n;
}

bool CErrorScan::IsHiddenAt(int nColumn) {
    if (nColumn < 0 || static_cast<std::size_t>(nColumn) >= m_fontIds.size()) return false;
    const int id = m_fontIds[static_cast<std::size_t>(nColumn)];
    if (id < 0) return false;
    // A document has few distinct formats; each is asked once per scan.
    if (static_cast<std::size_t>(id) >= m_hiddenById.size())
        m_hiddenById.resize(static_cast<std::size_t>(id) + 1, -1);
    signed char& known = m_hiddenById[static_cast<std::size_t>(id)];
    if (known < 0) {
        unsigned style = 0;
        // A failed style query counts as visible text.
        known = TerGetFontStyle(m_hWnd, id, 0, 0, &style) && (style & TER_STYLE_HIDDEN) ? 1 : 0;
    }
    return known == 1;
}

bool CErrorScan::ScanWords(int nFirstLine, int nLastLine, const WordSink& sink, int nLineCount) {
    if (!m_hWnd) return false;
    int nLines = nLineCount;
    if (nLines < 0) {
        // The state record also counts the pages: not something to ask for every few lines.
        TerStateRecord state;
        if (!TerGetState(m_hWnd, state)) return false;
        nLines = state[TER_STATE_LINE_COUNT];
    }
    if (nLastLine < 0 || nLastLine >= nLines) nLastLine = nLines - 1;

    CScannedWord word;
    word.strWord.reserve(kWordReserve);
    for (int line = std::max(nFirstLine, 0); line <= nLastLine; ++line) {
        int n = ReadLine(line);
        if (n < 1) continue;
        int c = 0;
        while (c < n) {
            // A word starts at a visible word character; everything else lies between words.
            const auto x0 = static_cast<unsigned char>(m_text[static_cast<std::size_t>(c)]);
            if (!IsWordChar(x0) || IsHiddenAt(c)) {
                ++c;
                continue;
            }
            if (line > nLastLine) return true;
            word.nLine = line;
            word.nColumn = c;
            word.strWord.clear();
            word.nSpan = 0;
            bool bLetterOrDigit = false;
            for (;;) {
                if (c >= n) {
                    // The word runs to the end of the line and goes on in the next line with text.
                    int next = line + 1;
                    int nNext = -1;
                    while (next < nLines && (nNext = ReadLine(next)) < 1)
                        ++next;
                    if (next >= nLines) {
                        // Nothing left to read: the word ends with the text. The lines passed
                        // over hold no text, so the outer scan may go on after the last one.
                        line = nLines - 1;
                        n = 0;
                        c = 0;
                        break;
                    }
                    line = next;
                    n = nNext;
                    c = 0;
                }
                const auto x = static_cast<unsigned char>(m_text[static_cast<std::size_t>(c)]);
                if (IsHiddenAt(c)) {
                    ++word.nSpan;
                } else if (x == kOptionalHyphen) {
                    // At the end of a line the optional hyphen is where the line broke, not a
                    // part of the word's span.
                    if (c != n - 1) ++word.nSpan;
                } else if (x == kNonBreakingHyphen) {
                    word.strWord += '-';
                    ++word.nSpan;
                } else if (IsWordChar(x)) {
                    word.strWord += static_cast<char>(x);
                    ++word.nSpan;
                    if (IsLetterOrDigit(x)) bLetterOrDigit = true;
                } else if (c == n - 1) {
                    break;
                } else if (IsWordJoinChar(x) &&
                           IsWordChar(static_cast<unsigned char>(m_text[static_cast<std::size_t>(c) + 1]))) {
                    word.strWord += static_cast<char>(x);
                    ++word.nSpan;
                } else {
                    break;
                }
                ++c;
            }
            if (bLetterOrDigit && word.strWord.size() >= 2) {
                word.strLower = word.strWord;
                MakeLowerWord(word.strLower);
                // The dot after a known abbreviation belongs to it: "z.B." is one word.
                if (c < n && m_text[static_cast<std::size_t>(c)] == '.' && m_pDoc &&
                    m_pDoc->m_pAbbreviations && m_pDoc->m_pAbbreviations->count(word.strLower) != 0) {
                    word.strWord += '.';
                    ++word.nSpan;
                    word.strLower = word.strWord;
                    MakeLowerWord(word.strLower);
                }
                if (!sink(word)) return true;
            }
            // Past the character that ended the word (the abbreviation's dot, when it was taken).
            ++c;
        }
    }
    return true;
}

bool CErrorScan::IsMisspelled(const CScannedWord& word) const {
    if (!m_pDoc || !m_pDoc->m_pWords) return false;
    const std::string& lower = word.strLower;
    if (ContainsDigit(lower)) return false;
    CTavrinAppState& app = GetTavrinApp();
    if (app.IsIgnoredWord(lower)) return false;
    if (IsKnownWordAsWritten(*m_pDoc, lower, word.strWord)) return false;
    if (app.m_bUseWinWordSpellChecker && app.WordCheckSpelling(word.strWord, m_pDoc->m_nLanguage) != 0)
        return false;
    // Truncated compounds, words joined by slashes, elided forms and compounds of known
    // words: the same rules as the engine's spelling check.
    return !IsMadeOfKnownWords(*m_pDoc, lower);
}

bool CErrorScan::MayEndInsideWord(int nLine) {
    const int n = ReadLine(nLine);
    // A line without text is passed over by a word that goes on.
    if (n < 1) return true;
    const auto x = static_cast<unsigned char>(m_text[static_cast<std::size_t>(n) - 1]);
    return IsHiddenAt(n - 1) || x == kOptionalHyphen || x == kNonBreakingHyphen || IsWordChar(x);
}

bool CErrorScan::IsWordAt(int nStart, int nSpan, const std::string& strWord) {
    int line = 0, col = 0;
    TerBodyReading body(m_hWnd);
    if (!m_hWnd || nStart < 0 || nSpan < 1 || !TerPosToLineCol(m_hWnd, nStart, &line, &col)) return false;
    // Start where no word of an earlier line can reach in: then the words come out exactly as
    // a scan of the whole text cuts them.
    int first = line;
    while (first > 0 && MayEndInsideWord(first - 1))
        --first;
    bool bFound = false;
    ScanWords(first, line, [&](const CScannedWord& w) {
        const int pos = TerLineColToPos(m_hWnd, w.nLine, w.nColumn);
        if (pos < nStart) return true;
        bFound = pos == nStart && w.nSpan == nSpan && w.strWord == strWord;
        return false;
    });
    return bFound;
}

CErrorListFill::CErrorListFill(TerEditor* hWnd, const CTavrinDoc* pDoc) : m_hWnd(hWnd), m_scan(hWnd, pDoc) {
    // Without a window, a document or a loaded word list there is nothing to check against.
    m_bDone = !hWnd || !pDoc || !pDoc->m_pWords || pDoc->m_pWords->empty();
}

bool CErrorListFill::Step(long long nBudgetMs) {
    if (m_bDone) return true;
    // The list belongs to the body, also while a header or note is edited in place.
    TerBodyReading body(m_hWnd);
    TerStateRecord state;
    if (!TerGetState(m_hWnd, state)) {
        m_bDone = true;
        return true;
    }
    const int nLines = state[TER_STATE_LINE_COUNT];
    // Lines are read in pieces of this many between looks at the clock: a few long paragraphs
    // must not carry a slice far past its time.
    constexpr int kPieceLines = 8;
    const auto start = std::chrono::steady_clock::now();
    const auto sink = [&](const CScannedWord& w) {
        if (!m_scan.IsMisspelled(w)) return true;
        CErrorRecord r;
        r.strWord = w.strWord;
        r.nLine = w.nLine + 1;
        r.nColumn = w.nColumn + 1;
        r.nPosition = TerLineColToPos(m_hWnd, w.nLine, w.nColumn) + 1;
        r.nChars = w.nSpan;
        m_records.push_back(std::move(r));
        ++m_counts[w.strLower];
        return true;
    };
    while (m_nLine < nLines) {
        int last = std::min(m_nLine + kPieceLines - 1, nLines - 1);
        // A piece ends where no word goes on into the next line.
        while (last < nLines - 1 && m_scan.MayEndInsideWord(last))
            ++last;
        m_scan.ScanWords(m_nLine, last, sink, nLines);
        m_nLine = last + 1;
        if (nBudgetMs >= 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(nBudgetMs))
            break;
    }
    m_bDone = m_nLine >= nLines;
    return m_bDone;
}

std::vector<CErrorRecord> CErrorListFill::GetRecords() const {
    // Every row learns how often its word, in any letter case, was rejected in this text.
    std::vector<CErrorRecord> records = m_records;
    std::string lower;
    for (CErrorRecord& r : records) {
        lower = r.strWord;
        MakeLowerWord(lower);
        const auto it = m_counts.find(lower);
        r.nCount = it != m_counts.end() ? it->second : 0;
    }
    return records;
}

void FillErrorList(TerEditor* hWnd, const CTavrinDoc* pDoc, std::vector<CErrorRecord>& records) {
    CErrorListFill fill(hWnd, pDoc);
    fill.Step(-1);
    std::vector<CErrorRecord> found = fill.GetRecords();
    records.insert(records.end(), std::make_move_iterator(found.begin()),
                   std::make_move_iterator(found.end()));
}
