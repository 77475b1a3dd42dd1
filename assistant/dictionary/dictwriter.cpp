/*
 * Builds the bytes of a dictionary file in memory and writes them to disk. SetWords,
 * AddCorpusLines and AddLiangPattern fill the public lists, and Validate checks those lists
 * against the rules the loader applies. Serialize lays out the header, the pattern block, the word
 * block and the corpus, in that order, and WriteFile runs Validate and Serialize before a write
 * that replaces the target only once it is complete. Corpus ids index the word list, so SetWords
 * empties the corpus and AddCorpusLines shifts ids whenever it inserts a word.
 */
#include "dictionary/dictwriter.h"

#include "assistanthooks.h"
#include "dictionary/dictformat.h"
#include "dictionary/dictwordlist.h"
#include "dictionary/scrambledtext.h"
#include "hyphenation/hyphenpattern.h"
#include "similar/phonetic.h"
#include "text/caseforms.h"
#include "text/charclass.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Lowest byte first: 0x01020304 is appended as 04 03 02 01, the order CByteReader::ReadU32
// reassembles.
void PutU32(std::string& out, std::uint32_t v) {
    const char le[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                        static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.append(le, 4);
}

void PutU16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// A 32-bit length, then the raw bytes: the shape that CByteReader::ReadCountedBytes reads back.
void PutCounted(std::string& out, std::string_view s) {
    PutU32(out, static_cast<std::uint32_t>(s.size()));
    out.append(s);
}

std::string Lower(std::string s) {
    MakeLowerWord(s);
    return s;
}

// True when lower-casing changes nothing, so "haus" passes and "Haus" does not.
bool IsAllLower(const std::string& s) {
    return Lower(s) == s;
}

} // namespace

void CDictWriter::SetWords(std::vector<std::string> words) {
    struct Entry {
        std::string lower;
        std::string display;
        std::size_t order;
    };
    std::vector<Entry> entries;
    entries.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i].empty()) continue;
        entries.push_back({Lower(words[i]), std::move(words[i]), i});
    }
    // Sorts by lower-case form, then by all-lower-case display forms first, then by input order.
    // The first entry of each group is therefore the one to keep: "Bank", "bank", "BANK" keep
    // "bank", and "Bank", "BANK" keep "Bank".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.lower != b.lower) return DictLess(a.lower, b.lower);
        const bool al = IsAllLower(a.display), bl = IsAllLower(b.display);
        if (al != bl) return al;
        return a.order < b.order;
    });
    m_words.clear();
    m_corpus.clear();
    const std::string* pLast = nullptr;
    for (const Entry& e : entries) {
        // pLast points into entries, which no longer changes, so every later entry with the same
        // lower-case form is dropped.
        if (pLast && *pLast == e.lower) continue;
        m_words.push_back(e.display);
        pLast = &e.lower;
    }
}

void CDictWriter::AddCorpusLines(const std::vector<std::string>& lines, IProgressSink* pProgress) {
    // The merge works on a word model; build one from the current lists.
    CTavrinDoc model;
    // The language is set first so that the lists loaded next are those of m_nLanguage.
    model.m_nLanguage = m_nLanguage;
    model.LoadAbbreviations();
    model.LoadSubstitutions();
    // The three model lists stay index-aligned: entry i of each belongs to word id i.
    for (const std::string& w : m_words) {
        std::string lower = Lower(w);
        std::string key = lower;
        MakePhoneticKey(key);
        model.m_pDisplayWords->m_words.push_back(w);
        model.m_pWords->m_words.push_back(std::move(lower));
        model.m_pPhoneticKeys->m_words.push_back(std::move(key));
    }
    // A working copy, so m_corpus is replaced only with the merge's result.
    std::vector<std::int32_t> corpus = m_corpus;

    // The boundary word joins the list first, so that the corpus can use it.
    std::vector<std::string>& lw = model.m_pWords->m_words;
    // The insertion keeps the list sorted, so every corpus id at or after the insertion point
    // moves up by one. With the boundary inserted at 3, the ids 2, 3, 5 become 2, 4, 6.
    if (FindDictWord(lw, kEndOfSentenceWord) == lw.size()) {
        auto it = std::lower_bound(lw.begin(), lw.end(), std::string(kEndOfSentenceWord), DictLess);
        const auto pos = static_cast<std::int32_t>(it - lw.begin());
        lw.insert(it, kEndOfSentenceWord);
        auto& dw = model.m_pDisplayWords->m_words;
        dw.insert(dw.begin() + pos, kEndOfSentenceWord);
        std::string key = kEndOfSentenceWord;
        MakePhoneticKey(key);
        auto& pw = model.m_pPhoneticKeys->m_words;
        pw.insert(pw.begin() + pos, key);
        for (std::int32_t& id : corpus)
            if (id >= pos) ++id;
    }
    const auto nBoundary = static_cast<std::int32_t>(FindDictWord(lw, kEndOfSentenceWord));
    const bool bJoin = !corpus.empty();
    // A non-empty corpus ends inside existing text, so the boundary separates it from the first
    // new line. An empty corpus gets no leading boundary.
    if (bJoin) corpus.push_back(nBoundary); // the new text starts a sentence
    model.m_pCorpus->Allocate(static_cast<std::int32_t>(corpus.size()));
    std::copy(corpus.begin(), corpus.end(), model.m_pCorpus->data());

    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    // The same 0..140 progress range that the dictionary load uses.
    if (pProgress) pProgress->BeginProgress(0, 140);
    model.AddTextToDictionary(text.c_str(), pProgress);
    if (pProgress) pProgress->EndProgress();

    // The model's display list already holds any words the merge added, so it replaces m_words
    // whole.
    m_words = std::move(model.m_pDisplayWords->m_words);
    const CIntArray& merged = *model.m_pCorpus;
    m_corpus.assign(merged.data(), merged.data() + merged.size());
    // Text without any token: the corpus must not end in the boundary added above.
    if (bJoin && m_corpus.size() == corpus.size()) m_corpus.pop_back();
}

bool CDictWriter::AddLiangPattern(std::string_view text) {
    DictPattern p;
    p.values.push_back(0);
    bool bDigit = false;
    // Each letter opens a new gap after itself, and a digit sets the value of the last gap.
    // ".ab1c" gives the key ".abc" with the values 0,0,0,1,0, and "a2b" gives "ab" with 0,2,0.
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            if (bDigit) return false; // values are single digits
            p.values.back() = ch - '0';
            bDigit = true;
        } else {
            p.strKey += ch;
            p.values.push_back(0);
            bDigit = false;
        }
    }
    if (p.strKey.empty()) return false;
    MakeLowerWord(p.strKey);
    // A size mismatch means m_patterns was changed directly, so the index is rebuilt from the
    // vector.
    if (m_patternIndex.size() != m_patterns.size()) {
        m_patternIndex.clear();
        for (std::size_t i = 0; i < m_patterns.size(); ++i) m_patternIndex.emplace(m_patterns[i].strKey, i);
    }
    if (auto it = m_patternIndex.find(p.strKey); it != m_patternIndex.end()) {
        DictPattern& q = m_patterns[it->second];
        // Merging "a2b" (0,2,0) into "a1b3" (0,1,3) gives 0,2,3, which is "a2b3".
        for (std::size_t i = 0; i < q.values.size(); ++i) q.values[i] = std::max(q.values[i], p.values[i]);
        return true;
    }
    m_patternIndex.emplace(p.strKey, m_patterns.size());
    m_patterns.push_back(std::move(p));
    return true;
}

bool CDictWriter::Validate(std::string& strError) const {
    std::string prev;
    // Applies the same strict ascending rule that CDictWordList::CheckWords applies on load.
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        std::string lower = Lower(m_words[i]);
        if (i > 0 && !DictLess(prev, lower)) {
            strError = "word " + std::to_string(i) + " (" + m_words[i] + ") is not after the word before it";
            return false;
        }
        prev = std::move(lower);
    }
    // The loader refuses any corpus id outside 0 .. word count - 1.
    for (std::size_t j = 0; j < m_corpus.size(); ++j) {
        if (m_corpus[j] < 0 || static_cast<std::size_t>(m_corpus[j]) >= m_words.size()) {
            strError =
                "corpus id " + std::to_string(m_corpus[j]) + " at " + std::to_string(j) + " is out of range";
            return false;
        }
    }
    // The loader reads both counts as signed 32-bit lengths and refuses larger ones.
    if (m_words.size() > 0x7FFFFFFFu || m_corpus.size() > 0x7FFFFFFFu) {
        strError = "too many words or corpus ids";
        return false;
    }
    for (const DictPattern& p : m_patterns) {
        if (p.strKey.empty() || p.values.size() != p.strKey.size() + 1) {
            strError = "pattern \"" + p.strKey + "\" has no letters or the wrong number of values";
            return false;
        }
    }
    return true;
}

std::string CDictWriter::Serialize(DictLayout* pLayout) const {
    std::string out;
    // The header goes in the order ReadHeader reads it: magic, format version, a reserved zero,
    // title, version, language, then the eight 16-bit time fields.
    PutU32(out, kDictMagic);
    PutU32(out, kDictFormatVersion);
    PutU32(out, 0);
    PutCounted(out, m_strTitle);
    PutCounted(out, m_strVersion);
    PutU32(out, static_cast<std::uint32_t>(m_nLanguage));
    const SYSTEMTIME& t = m_timeCreated;
    for (std::uint16_t v :
         {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds})
        PutU16(out, v);

    // Each offset is taken just before its count is written, so a test can overwrite that count.
    if (pLayout) pLayout->nPatternCountOffset = out.size();
    PutU32(out, static_cast<std::uint32_t>(m_patterns.size()));
    // One scrambler serves every pattern, so its key state runs on across the whole block.
    CScrambledText scrambler;
    for (const DictPattern& p : m_patterns) {
        CHyphenPattern pattern;
        pattern.m_strKey = p.strKey;
        pattern.m_pDigits = std::make_unique<std::int32_t[]>(p.strKey.size() + 1);
        for (std::size_t i = 0; i <= p.strKey.size() && i < p.values.size(); ++i)
            pattern.m_pDigits[i] = p.values[i];
        pattern.Serialize(out, scrambler);
    }

    if (pLayout) pLayout->nWordCountOffset = out.size();
    PutU32(out, static_cast<std::uint32_t>(m_words.size()));
    // The word key stream restarts for the word block and runs on across the words, as
    // CDictWordList::Read expects after its ResetKeyState.
    CDictWordList scramble;
    scramble.ResetKeyState();
    std::string word;
    for (const std::string& w : m_words) {
        word = w;
        scramble.DescrambleWord(word); // the stream cipher scrambles with the same call
        PutCounted(out, word);
    }

    if (pLayout) pLayout->nCorpusCountOffset = out.size();
    PutU32(out, static_cast<std::uint32_t>(m_corpus.size()));
    for (std::int32_t id : m_corpus)
        PutU32(out, static_cast<std::uint32_t>(id));
    return out;
}

bool CDictWriter::WriteFile(const std::string& strPath, std::string& strError) const {
    if (!Validate(strError)) return false;
    const std::string bytes = Serialize();
    // The process id keeps the temporary names of writers in different processes apart.
    const std::string tmp = strPath + ".tmp" + std::to_string(getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        strError = "cannot create " + tmp;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Written as call && ok so that fflush and fclose run even after a failed write, and a failure
    // of any of the three is kept.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, strPath, ec);
    if (!ok || ec) {
        // Removes the partial temporary file; the target is touched only by a successful rename.
        std::filesystem::remove(tmp, ec);
        strError = "cannot write " + strPath;
        return false;
    }
    return true;
}
