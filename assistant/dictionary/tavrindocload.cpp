// Loading a dictionary file into the word model, and switching between dictionaries.
#include "assistanthooks.h"
#include "dictionary/bytereader.h"
#include "dictionary/dictformat.h"
#include "dictionary/regularfile.h"
#include "dictionary/userdicttext.h"
#include "hyphenation/hyphenpatterns.h"
#include "prediction/correlationlist.h"
#include "prediction/predictioncache.h"
#include "similar/phoneticbuckets.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/utilities.h"

#include <filesystem>
#include <new>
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
        // Whichever way the swap goes, the prediction's tables and the similar-word lookup
        // tables belong to neither model: they are built anew from the lists in place, never
        // trusted because a new list looks like the old one.
        d.m_pPredictionCache.reset();
        d.m_pPhoneticBuckets.reset();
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

// The identification comes first and is checked before anything else is read, so that
// a file of another kind is named as such rather than as a damaged dictionary.
DictLoadError ReadHeader(CByteReader& file, WordModel& m) {
    std::uint32_t nMagic, nFormat, nReserved;
    std::uint16_t t[8];
    if (!file.ReadU32(nMagic) || nMagic != kDictMagic) return DictLoadError::NotADictionary;
    if (!file.ReadU32(nFormat)) return DictLoadError::Damaged;
    if (nFormat != kDictFormatVersion) return DictLoadError::WrongVersion;
    if (!file.ReadU32(nReserved)) return DictLoadError::Damaged;
    if (!file.ReadCountedBytes(m.strTitle) || !file.ReadCountedBytes(m.strVersion))
        return DictLoadError::Damaged;
    if (!file.ReadI32(m.nLanguage)) return DictLoadError::Damaged;
    for (auto& v : t)
        if (!file.ReadU16(v)) return DictLoadError::Damaged;
    m.timeCreated = SYSTEMTIME{t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]};
    return DictLoadError::None;
}

// Everything of the file after the header, in file order; the model's fields are filled
// only in m.
DictLoadError ReadSections(CByteReader& file, WordModel& m, IProgressSink* pStatusBar) {
    m.pHyphenator = std::make_unique<CHyphenPatterns>();
    if (!m.pHyphenator->Load(file)) return DictLoadError::Damaged;
    m.pWords = std::make_unique<CDictWordList>();
    m.pDisplayWords = std::make_unique<CDictWordList>();
    m.pPhoneticKeys = std::make_unique<CDictWordList>();
    if (!m.pWords->Read(file, *m.pDisplayWords, *m.pPhoneticKeys, pStatusBar)) return DictLoadError::Damaged;
    m.pCorpus = std::make_unique<CIntArray>();
    if (!m.pCorpus->Read(file)) return DictLoadError::Damaged;
    const auto nWords = static_cast<std::int32_t>(m.pWords->size());
    for (std::int32_t j = 0; j < m.pCorpus->size(); ++j) {
        const std::int32_t id = (*m.pCorpus)[j];
        if (id < 0 || id >= nWords) return DictLoadError::Damaged;
    }
    // The corpus is the last section: whatever follows it means the file is not what its
    // sections say, for instance two files joined or a download with something appended.
    if (file.Remaining() != 0) return DictLoadError::TrailingData;
    return DictLoadError::None;
}

std::string Quoted(const std::string& strPath) {
    return "\"" + Utf8ToCp1252(strPath) + "\"";
}

// The German message for the user; it names the file and the reason.
std::string LoadErrorText(DictLoadError nError, const std::string& strPath) {
    const std::string strFile = "Das W\xF6rterbuch " + Quoted(strPath) + " wurde nicht geladen: ";
    switch (nError) {
    case DictLoadError::None:
        return std::string();
    case DictLoadError::CannotOpen:
        return strFile + "Die Datei l\xE4sst sich nicht \xF6"
                         "ffnen.";
    case DictLoadError::NotRegularFile:
        return strFile + "Es ist keine gew\xF6hnliche Datei (ein Ordner, eine Pipe oder ein Ger\xE4t).";
    case DictLoadError::NotADictionary:
        return strFile + "Die Datei ist kein W\xF6rterbuch von Tavrin Desk.";
    case DictLoadError::WrongVersion:
        return strFile + "Die Datei hat ein Format, das diese Version des Programms nicht lesen kann.";
    case DictLoadError::Damaged:
        return strFile + "Die Datei ist besch\xE4"
                         "digt oder unvollst\xE4ndig.";
    case DictLoadError::TrailingData:
        return strFile + "Nach dem Ende des W\xF6rterbuchs folgen weitere Daten; die Datei ist besch\xE4"
                         "digt.";
    case DictLoadError::TooLarge:
        return strFile + "Zusammen mit dem Benutzerw\xF6rterbuch ist es zu gro\xDF.";
    }
    return strFile;
}

DictLoadError FromFileResult(RegularFileResult r) {
    return r == RegularFileResult::NotRegularFile ? DictLoadError::NotRegularFile : DictLoadError::CannotOpen;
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
    const DictLoadError nError = LoadDictionaryFile(strPath);
    m_nLoadError = nError;
    m_strLoadError = LoadErrorText(nError, strPath);
    return nError == DictLoadError::None;
}

DictLoadError CTavrinDoc::LoadDictionaryFile(const std::string& strPath) {
    std::string data;
    if (const RegularFileResult r = ReadRegularFile(strPath, data); r != RegularFileResult::Ok)
        return FromFileResult(r);

    // Parse and check everything the file holds before the document is touched; a file of
    // another kind is refused before the progress display begins.
    WordModel m;
    CByteReader file(data);
    if (const DictLoadError e = ReadHeader(file, m); e != DictLoadError::None) return e;

    IAssistantFrame* pFrame = GetAssistantFrame();
    IProgressSink* pStatusBar = pFrame ? pFrame->GetStatusBar() : nullptr;
    ProgressScope progress(pStatusBar, "\xD6"
                                       "ffne Datenbank " +
                                           Quoted(strPath) + ".");
    if (const DictLoadError e = ReadSections(file, m, pStatusBar); e != DictLoadError::None) return e;
    m.nDictionaryCorpusLength = m.pCorpus->size();
    m.pWordCounts = std::make_unique<CIntArray>();
    m.pIndex = std::make_unique<CWordIndex>();
    data = std::string(); // the parsed file is no longer needed

    // A user dictionary that cannot be read (missing, a pipe) is passed over, as before.
    std::string userText;
    const std::string& strUserPath = GetTavrinApp().UserWordsFileName(m.nLanguage);
    bool bUserText = false;
    if (!strUserPath.empty() && ReadRegularFile(strUserPath, userText) == RegularFileResult::Ok) {
        userText = UserDictionaryTextToCp1252(userText);
        bUserText = true;
    }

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
        // The prediction's tables and the similar words' buckets are built while the progress
        // still shows, not on the first keystroke after the load.
        PreparePrediction(*this);
        m_pPhoneticBuckets = std::make_shared<CPhoneticBuckets>(*this);
    } catch (const std::length_error&) {
        m.Swap(*this);
        return DictLoadError::TooLarge;
    } catch (...) {
        m.Swap(*this);
        throw;
    }
    // So is the room of the word bars: every keystroke sizes them for the whole word list,
    // several megabytes each, which the first fill would otherwise meet untouched. Without
    // the memory now, a bar grows on its next fill as before; the load has succeeded.
    if (pFrame) {
        try {
            for (const WordBarId nBar : {WORDBAR_FOLLOWING, WORDBAR_PRECEDING, WORDBAR_SIMILAR})
                if (CCorrelationList* pBar = pFrame->GetWordBar(nBar))
                    pBar->Reserve(static_cast<int>(m_pWords->size()));
        } catch (const std::bad_alloc&) {
        }
    }
    return DictLoadError::None;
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
