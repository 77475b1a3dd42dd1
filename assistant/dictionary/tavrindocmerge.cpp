// Merging running text (the user dictionary, or a builder's corpus) into the word model.
#include "assistanthooks.h"
#include "similar/phonetic.h"
#include "tavrindoc.h"
#include "text/caseforms.h"
#include "text/tokenscanner.h"

#include <cstring>
#include <stdexcept>

namespace {
void Progress(IProgressSink* p, int nPos) {
    if (p) p->SetProgressPos(nPos);
}
} // namespace

void CTavrinDoc::AddTextToDictionary(const char* pText, IProgressSink* pStatusBar) {
    const std::vector<std::string>& oldWords = m_pWords->m_words;

    // 1. The words of the text that the list lacks, in list order.
    // The text is read twice; each reading moves the progress display, so a user dictionary
    // of a million lines shows how far it got.
    const std::size_t nLength = std::strlen(pText);
    std::set<std::string, DictLessCmp> newWords;
    {
        const ProgressSpan span{pStatusBar, 40, 50};
        constexpr std::size_t kReportEvery = 64 * 1024;
        std::size_t nNextReport = kReportEvery;
        CTokenScanner scanner(pText, *m_pAbbreviations, *m_pSubstitutions);
        std::string token, lower;
        bool bLineBreak;
        while (scanner.Next(token, lower, bLineBreak)) {
            if (scanner.Position() >= nNextReport) {
                span.Report(scanner.Position(), nLength);
                nNextReport = scanner.Position() + kReportEvery;
            }
            if (!lower.empty() && FindDictWord(oldWords, lower) == oldWords.size()) newWords.insert(lower);
        }
    }
    Progress(pStatusBar, 50);

    // 2. One ordered pass over the old list and the new words; origin[i] is the old id of
    // merged word i, or -1 for a new word.
    const std::size_t nOld = oldWords.size();
    const std::size_t nTotal = nOld + newWords.size();
    if (nTotal > 0x7FFFFFFFu) throw std::length_error("word list too long");
    auto merged = std::make_unique<CDictWordList>();
    merged->m_nKeyState = m_pWords->m_nKeyState;
    merged->m_words.reserve(nTotal);
    std::vector<std::int32_t> remap(nOld);
    std::vector<std::int32_t> origin;
    origin.reserve(nTotal);
    std::size_t nNext = 0;
    auto takeOld = [&] {
        remap[nNext] = static_cast<std::int32_t>(merged->m_words.size());
        origin.push_back(static_cast<std::int32_t>(nNext));
        merged->m_words.push_back(oldWords[nNext]);
        ++nNext;
    };
    for (const std::string& w : newWords) {
        while (nNext < nOld && DictLess(oldWords[nNext], w))
            takeOld();
        origin.push_back(-1);
        merged->m_words.push_back(w);
    }
    Progress(pStatusBar, 60);
    while (nNext < nOld)
        takeOld();
    Progress(pStatusBar, 70);

    // 3. The text's ids against the merged list, counting how each word was spelled.
    CCaseForms forms(nTotal);
    Progress(pStatusBar, 80);
    std::vector<std::int32_t> ids;
    {
        // Tokenize against the merged list while the old one is still needed below.
        std::swap(m_pWords, merged);
        try {
            const ProgressSpan span{pStatusBar, 80, 90};
            ParseTextToWordIds(pText, ids, &forms, &span);
        } catch (...) {
            std::swap(m_pWords, merged);
            throw;
        }
        std::swap(m_pWords, merged);
    }
    Progress(pStatusBar, 90);

    // 4. Display forms and phonetic keys in the new order: old words keep theirs, a new
    // word gets its most frequent spelling inside sentences.
    auto display = std::make_unique<CDictWordList>();
    auto phonetic = std::make_unique<CDictWordList>();
    display->m_nKeyState = m_pDisplayWords->m_nKeyState;
    phonetic->m_nKeyState = m_pPhoneticKeys->m_nKeyState;
    display->m_words.reserve(nTotal);
    phonetic->m_words.reserve(nTotal);
    std::size_t nOldPlaced = 0;
    for (std::size_t i = 0; i < nTotal; ++i) {
        if (origin[i] >= 0) {
            display->m_words.push_back(m_pDisplayWords->m_words[static_cast<std::size_t>(origin[i])]);
            phonetic->m_words.push_back(m_pPhoneticKeys->m_words[static_cast<std::size_t>(origin[i])]);
            if (++nOldPlaced == nOld) Progress(pStatusBar, 100);
        } else {
            std::string form = forms.GetPreferredForm(static_cast<std::int32_t>(i));
            std::string key = form;
            MakeLowerWord(key);
            MakePhoneticKey(key);
            display->m_words.push_back(std::move(form));
            phonetic->m_words.push_back(std::move(key));
        }
    }
    Progress(pStatusBar, 110);

    // 5. The corpus under the new ids, then the text's ids directly after it. Done before
    // the lists are replaced, so a corpus that would grow too long leaves everything as it was.
    m_pCorpus->RemapAndAppend(remap, ids);
    m_pWords = std::move(merged);
    m_pDisplayWords = std::move(display);
    m_pPhoneticKeys = std::move(phonetic);
    m_pPredictionCache.reset();
}
