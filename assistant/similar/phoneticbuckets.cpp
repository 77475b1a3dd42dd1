/*
 * Groups the document's offerable word ids into 256 buckets by the first byte of their phonetic
 * key, ordered by key length, and later builds hash tables of whole keys and of keys without their
 * first byte. The constructor fills the buckets in two passes (count per length, prefix sums, then
 * place), so ids ascend within each length. A fingerprint of the document's two lists, taken at
 * construction, lets IsBuiltFrom detect a rebuild. BuildKeyIndex reads those same buckets and runs
 * at most once.
 */
#include "similar/phoneticbuckets.h"

#include "tavrindoc.h"
#include "text/charclass.h"

#include <algorithm>

namespace {

// Folds v into h with shifts of h itself, so the same value mixed in at different points yields
// different hashes.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// Each byte is folded in by xor then multiply, and then the length, so consecutive calls on
// "ab","c" and "a","bc" differ.
std::uint64_t HashBytes(std::uint64_t h, const std::string& s) {
    for (unsigned char c : s)
        h = (h ^ c) * 0x100000001B3ull;
    return Mix(h, s.size());
}

} // namespace

// The same byte loop with the length mixed in; xoring the two 32-bit halves keeps both halves'
// bits in the result. Equal strings always get equal hashes, which is all ForEachKeyMatch relies
// on.
std::uint32_t CPhoneticBuckets::HashKey(std::string_view strText) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : strText)
        h = (h ^ c) * 0x100000001B3ull;
    h = Mix(h, strText.size());
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// "Haus." and "a1" pass; "-ab", "ab-" and "" do not.
bool CPhoneticBuckets::IsOfferableDisplayForm(const std::string& strDisplay) {
    if (strDisplay.empty()) return false;
    const auto first = static_cast<unsigned char>(strDisplay.front());
    const auto last = static_cast<unsigned char>(strDisplay.back());
    return IsLetterOrDigit(first) && (IsLetterOrDigit(last) || last == '.');
}

// The loader and the user-dictionary merge replace whole lists, so the identity and size of
// the lists tell a rebuild apart; a sample of their contents guards against a list refilled
// in place with the same number of entries.
std::uint64_t CPhoneticBuckets::Fingerprint(const CTavrinDoc& doc) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    const CDictWordList* lists[] = {doc.m_pPhoneticKeys.get(), doc.m_pDisplayWords.get()};
    for (const CDictWordList* list : lists) {
        // Even a null pointer is mixed in, so a list appearing or vanishing changes the
        // fingerprint.
        h = Mix(h, reinterpret_cast<std::uintptr_t>(list));
        if (!list) continue;
        h = Mix(h, reinterpret_cast<std::uintptr_t>(list->m_words.data()));
        h = Mix(h, list->size());
        const std::size_t n = list->size();
        // For n = 100 the samples are indices 0, 3, 6, ..., 96; s*n/samples never reaches n - 1,
        // so the last entry is hashed separately.
        const std::size_t samples = std::min<std::size_t>(n, 32);
        for (std::size_t s = 0; s < samples; ++s)
            h = HashBytes(h, list->m_words[s * n / samples]);
        if (n) h = HashBytes(h, list->m_words[n - 1]);
    }
    return Mix(h, static_cast<std::uint32_t>(doc.m_nEndOfSentenceId));
}

CPhoneticBuckets::CPhoneticBuckets(const CTavrinDoc& doc) : m_nFingerprint(Fingerprint(doc)) {
    if (!doc.m_pPhoneticKeys) return;
    const auto& keys = doc.m_pPhoneticKeys->m_words;
    const std::vector<std::string>* display = doc.m_pDisplayWords ? &doc.m_pDisplayWords->m_words : nullptr;

    // Count per (first byte, length), then place the ids: ascending ids within each length.
    std::array<std::vector<std::uint32_t>, 256> counts;
    auto offerable = [&](std::size_t id) {
        // The sentence-boundary word and ids without a display form are never candidates.
        if (static_cast<std::int64_t>(id) == doc.m_nEndOfSentenceId) return false;
        return display && id < display->size() && IsOfferableDisplayForm((*display)[id]);
    };
    for (std::size_t id = 0; id < keys.size(); ++id) {
        if (!offerable(id)) continue;
        const std::string& key = keys[id];
        // An empty key goes to bucket 0, together with keys that begin with a zero byte.
        auto& c = counts[key.empty() ? 0 : static_cast<unsigned char>(key[0])];
        if (c.size() < key.size() + 1) c.resize(key.size() + 1, 0);
        ++c[key.size()];
        m_nMaxKeyLength = std::max(m_nMaxKeyLength, key.size());
    }
    std::array<std::vector<std::uint32_t>, 256> next;
    for (std::size_t f = 0; f < 256; ++f) {
        if (counts[f].empty()) continue;
        Bucket& b = m_buckets[f];
        // Prefix sums over the counts: counts {0, 2, 1} give starts {0, 0, 2, 3}.
        b.starts.assign(counts[f].size() + 1, 0);
        for (std::size_t len = 0; len < counts[f].size(); ++len)
            b.starts[len + 1] = b.starts[len] + counts[f][len];
        b.ids.resize(b.starts.back());
        // Per length, the next free slot, starting at that length's first index.
        next[f].assign(b.starts.begin(), b.starts.end() - 1);
    }
    // Ascending ids in this second pass keep each length's ids in id order.
    for (std::size_t id = 0; id < keys.size(); ++id) {
        if (!offerable(id)) continue;
        const std::string& key = keys[id];
        const std::size_t f = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
        m_buckets[f].ids[next[f][key.size()]++] = static_cast<std::int32_t>(id);
    }
}

void CPhoneticBuckets::BuildKeyIndex(const CTavrinDoc& doc) {
    // The flag is set before the null check, so a document without keys is not retried.
    if (m_bKeyIndex) return;
    m_bKeyIndex = true;
    if (!doc.m_pPhoneticKeys) return;
    const auto& keys = doc.m_pPhoneticKeys->m_words;
    std::vector<std::pair<std::uint32_t, std::int32_t>> keyItems, tailItems;
    keyItems.reserve(keys.size());
    tailItems.reserve(keys.size());
    bool used[256] = {};
    for (std::size_t f = 0; f < 256; ++f) {
        for (const std::int32_t id : m_buckets[f].ids) {
            // Skips ids beyond the key list when doc no longer holds the lists the buckets came
            // from.
            if (static_cast<std::size_t>(id) >= keys.size()) continue;
            const std::string& key = keys[static_cast<std::size_t>(id)];
            keyItems.emplace_back(HashKey(key), id);
            // A one-byte key's tail is the empty string and is indexed too.
            if (!key.empty()) tailItems.emplace_back(HashKey(std::string_view(key).substr(1)), id);
            for (unsigned char c : key)
                used[c] = true;
        }
    }
    m_keyHashes.Build(keyItems);
    m_tailHashes.Build(tailItems);
    for (int c = 0; c < 256; ++c)
        if (used[c]) m_strAlphabet.push_back(static_cast<char>(c));
}

void CPhoneticBuckets::HashIndex::Build(const std::vector<std::pair<std::uint32_t, std::int32_t>>& items) {
    // About one entry per slot: a power of two at least as large as the number of items.
    std::uint32_t nSlots = 1;
    // Five items give 8 slots and mask 7; no items give one slot and mask 0.
    while (nSlots < items.size() && nSlots < (1u << 30))
        nSlots <<= 1;
    nMask = nSlots - 1;
    starts.assign(static_cast<std::size_t>(nSlots) + 1, 0);
    // Counting per slot into starts[slot + 1], then prefix sums, as the buckets do.
    for (const auto& item : items)
        ++starts[(item.first & nMask) + 1];
    for (std::size_t s = 1; s < starts.size(); ++s)
        starts[s] += starts[s - 1];
    entries.resize(items.size());
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (const auto& item : items)
        entries[next[item.first & nMask]++] = item;
}

bool CPhoneticBuckets::IsBuiltFrom(const CTavrinDoc& doc) const {
    return m_nFingerprint == Fingerprint(doc);
}
