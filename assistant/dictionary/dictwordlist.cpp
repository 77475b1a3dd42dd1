#include "dictionary/dictwordlist.h"

#include "assistanthooks.h"
#include "dictionary/bytereader.h"
#include "dictionary/dictformat.h"
#include "similar/phonetic.h"
#include "text/charclass.h"

void CDictWordList::ResetKeyState() {
    m_nKeyState = kWordKeyStream.nStart;
}

void CDictWordList::DescrambleWord(std::string& word) {
    ApplyKeyStream(word.data(), word.size(), m_nKeyState, kWordKeyStream);
}

bool CDictWordList::CheckWords(const CByteReader& file, std::uint32_t nCount) const {
    CByteReader probe = file;
    std::uint8_t nState = m_nKeyState;
    std::string prev, word;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        if (!probe.ReadCountedBytes(word)) return false;
        ApplyKeyStream(word.data(), word.size(), nState, kWordKeyStream);
        MakeLowerWord(word);
        // Every lookup is a binary search that relies on this order; a file out of order
        // would make words silently unfindable, so it is refused.
        if (i > 0 && !DictLess(prev, word)) return false;
        std::swap(prev, word);
    }
    return true;
}

bool CDictWordList::Read(CByteReader& file, CDictWordList& display, CDictWordList& phonetic,
                         IProgressSink* pStatusBar) {
    ResetKeyState();
    display.m_words.clear();
    phonetic.m_words.clear();
    m_words.clear();

    std::uint32_t nCount;
    if (!file.ReadU32(nCount)) return false;
    // Every word needs at least its 4-byte length, so a count the data cannot hold is
    // refused at once; ids are signed 32-bit values.
    if (!file.CanHold(nCount, 4) || nCount > 0x7FFFFFFFu) return false;
    // The lists are reserved only for a word list that is known to be sound, so a damaged
    // count never reserves memory for words that are not there.
    if (!CheckWords(file, nCount)) return false;
    display.m_words.reserve(nCount);
    phonetic.m_words.reserve(nCount);
    m_words.reserve(nCount);

    std::string word;
    int nShownPos = -1; // the status bar is told only when its position moves
    for (std::uint32_t i = 0; i < nCount; ++i) {
        if (!file.ReadCountedBytes(word)) return false;
        DescrambleWord(word);
        display.m_words.push_back(word);
        MakeLowerWord(word);
        m_words.push_back(word);
        MakePhoneticKey(word);
        phonetic.m_words.push_back(std::move(word));
        const int nPos = static_cast<int>(i * 40.0 / nCount);
        if (pStatusBar && nPos != nShownPos) {
            pStatusBar->SetProgressPos(nPos);
            nShownPos = nPos;
        }
    }
    return true;
}
