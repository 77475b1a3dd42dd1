// Loading a dictionary file into the word model, and switching between dictionaries.
#include "assistanthooks.h"
#include "dictionary/bytereader.h"
#include "hyphenation/hyphenpatterns.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/utilities.h"

#include <filesystem>
#include <stdexcept>

namespace {

// Every field that a load replaces. A load builds a complete new model in one of these
// and swaps it with the document's, so a refused file leaves the old model as it was.
struct WordModel {
    std::unique_ptr<std::set<std::string, DictLessCmp>> pAbbreviations;
    std::unique_ptr<std::map<std::string, std::string>> pSubstitutions;
    std::unique_ptr<CDictWordList> pWords, pDisplayWords, pPhoneticKeys;
    std::unique_ptr<CIntArray> pWordCounts, pCorpus;
    std::unique_ptr<CWordIndex> pIndex;
    std::int32_t nEndOfSentenceId = 0;
    std::int32_t nDictionaryCorpusLength = -1;
    std::unique_ptr<std::map<std::int32_t, std::uint32_t>> pSentenceStarts;
    std::string strTitle, strVersion;
    std::int32_t nLanguage = 0;
    SYSTEMTIME timeCreated;
    std::unique_ptr<CHyphenPatterns> pHyphenator;

    void Swap(CTavrinDoc& d) {
        std::swap(pAbbreviations, d.m_pAbbreviations);
        std::swap(pSubstitutions, d.m_pSubstitutions);
        std::swap(pWords, d.m_pWords);
        std::swap(pDisplayWords, d.m_pDisplayWords);
        std::swap(pPhoneticKeys, d.m_pPhoneticKeys);
        std::swap(pWordCounts, d.m_pWordCounts);
        std::swap(pCorpus, d.m_pCorpus);
        std::swap(pIndex, d.m_pIndex);
        std::swap(nEndOfSentenceId, d.m_nEndOfSentenceId);
        std::swap(nDictionaryCorpusLength, d.m_nDictionaryCorpusLength);
        std::swap(pSentenceStarts, d.m_pSentenceStarts);
        std::swap(strTitle, d.m_strDictionaryTitle);
        std::swap(strVersion, d.m_strVersion);
        std::swap(nLanguage, d.m_nLanguage);
        std::swap(timeCreated, d.m_timeCreated);
        std::swap(pHyphenator, d.m_pHyphenator);
        // Whichever way the swap goes, the prediction's tables belong to neither model.
        d.m_pPredictionCache.reset();
    }
};

// Ends the progress display however the load ends.
class ProgressScope {
public:
    ProgressScope(IProgressSink* p, const std::string& strText) : m_p(p) {
        if (!m_p) return;
        m_p->BeginProgress(0, 140);
        m_p->SetProgressText(strText);
    }
    ~ProgressScope() {
        if (m_p) m_p->EndProgress();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void Pos(int n) {
        if (m_p) m_p->SetProgressPos(n);
    }

private:
    IProgressSink* m_p;
};

bool ReadHeader(CByteReader& file, WordModel& m) {
    std::uint32_t nMagic, nFormat, nReserved;
    std::uint16_t t[8];
    if (!file.ReadU32(nMagic) || !file.ReadU32(nFormat) || !file.ReadU32(nReserved)) return false;
    if (!file.ReadCountedBytes(m.strTitle) || !file.ReadCountedBytes(m.strVersion)) return false;
    if (!file.ReadI32(m.nLanguage)) return false;
    for (auto& v : t)
        if (!file.ReadU16(v)) return false;
    m.timeCreated = SYSTEMTIME{t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]};
    return true;
}

// Counts, prefix sums, fill: two passes over the corpus and one over the ids.
void BuildIndex(CTavrinDoc& d, ProgressScope& progress) {
    const std::int32_t nWords = static_cast<std::int32_t>(d.m_pWords->size());
    const std::int32_t nPositions = d.m_pCorpus->size();
    d.m_pWordCounts->Allocate(nWords);
    CWordIndex& index = *d.m_pIndex;
    index.Allocate(nWords, nPositions);
    const std::int32_t* corpus = d.m_pCorpus->data();
    std::int32_t* counts = d.m_pWordCounts->data();
    for (std::int32_t j = 0; j < nPositions; ++j)
        ++counts[corpus[j]];
    progress.Pos(120);
    std::int32_t nSum = 0;
    for (std::int32_t w = 0; w < nWords; ++w) {
        index.m_pOffsets[w] = nSum;
        nSum += counts[w];
    }
    progress.Pos(130);
    for (std::int32_t j = 0; j < nPositions; ++j) {
        const std::int32_t w = corpus[j];
        index.m_pPositions[index.m_pOffsets[w] + index.m_pFill[w]++] = j;
    }
    progress.Pos(140);
    index.m_pFill.reset();
}

std::string CanonicalPath(const std::string& strPath) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(strPath, ec);
    if (ec) p = std::filesystem::absolute(strPath, ec).lexically_normal();
    return ec ? strPath : p.string();
}

} // namespace

bool CTavrinDoc::LoadDictionary(const std::string& strPath) {
    std::string data;
    if (!ReadWholeFile(strPath, data)) return false;

    IAssistantFrame* pFrame = GetAssistantFrame();
    IProgressSink* pStatusBar = pFrame ? pFrame->GetStatusBar() : nullptr;
    ProgressScope progress(pStatusBar, "\xD6"
                                       "ffne Datenbank \"" +
                                           Utf8ToCp1252(strPath) + "\".");

    // Parse and check everything the file holds before the document is touched.
    WordModel m;
    CByteReader file(data);
    if (!ReadHeader(file, m)) return false;
    m.pHyphenator = std::make_unique<CHyphenPatterns>();
    if (!m.pHyphenator->Load(file)) return false;
    m.pWords = std::make_unique<CDictWordList>();
    m.pDisplayWords = std::make_unique<CDictWordList>();
    m.pPhoneticKeys = std::make_unique<CDictWordList>();
    if (!m.pWords->Read(file, *m.pDisplayWords, *m.pPhoneticKeys, pStatusBar)) return false;
    m.pCorpus = std::make_unique<CIntArray>();
    if (!m.pCorpus->Read(file)) return false;
    const auto nWords = static_cast<std::int32_t>(m.pWords->size());
    for (std::int32_t j = 0; j < m.pCorpus->size(); ++j) {
        const std::int32_t id = (*m.pCorpus)[j];
        if (id < 0 || id >= nWords) return false;
    }
    m.nDictionaryCorpusLength = m.pCorpus->size();
    m.pWordCounts = std::make_unique<CIntArray>();
    m.pIndex = std::make_unique<CWordIndex>();
    data = std::string(); // the parsed file is no longer needed

    std::string userText;
    const std::string& strUserPath = GetTavrinApp().UserWordsFileName(m.nLanguage);
    const bool bUserText = !strUserPath.empty() && ReadWholeFile(strUserPath, userText);

    // From here on nothing in the file can fail; the swap is undone only if memory runs
    // out or the user text makes the corpus too long for 32-bit positions.
    m.Swap(*this);
    try {
        LoadAbbreviations();
        LoadSubstitutions();
        if (bUserText) AddTextToDictionary(userText.c_str(), pStatusBar);
        userText = std::string();
        BuildIndex(*this, progress);
        // A file without a sentence boundary word must not leave the previous file's id,
        // which may lie beyond this word list.
        const std::size_t i = FindDictWord(m_pWords->m_words, kEndOfSentenceWord);
        m_nEndOfSentenceId = i < m_pWords->size() ? static_cast<std::int32_t>(i) : 0;
    } catch (const std::length_error&) {
        m.Swap(*this);
        return false;
    } catch (...) {
        m.Swap(*this);
        throw;
    }
    return true;
}

bool CTavrinDoc::SelectDictionary(const std::string& strPath, bool bForce) {
    // File names are case-sensitive here, so only the same file counts as the same path.
    if (!bForce && !m_strDictionaryPath.empty() &&
        CanonicalPath(strPath) == CanonicalPath(m_strDictionaryPath))
        return true;

    IAssistantFrame* pFrame = GetAssistantFrame();
    if (pFrame) pFrame->BeginWaitCursor();
    const bool bLoaded = LoadDictionary(strPath);

    CTavrinAppState& app = GetTavrinApp();
    app.m_mapWordSpellCache.clear();
    app.m_mapIgnoredWords.clear();
    m_strLastSimilarKey.clear();
    if (IEditorHooks* pView = pFrame ? pFrame->GetEditorView() : nullptr) {
        pView->ResetContextAfterDictionaryChange();
        pView->RecheckSpelling();
    }
    // A failed load keeps the old model, so the old path stays the current one.
    if (bLoaded) m_strDictionaryPath = strPath;
    if (pFrame) pFrame->EndWaitCursor();
    return bLoaded;
}
