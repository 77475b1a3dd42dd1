// The candidates of the phonetic neighbour search, grouped by the first byte and the length
// of their key. A search then visits only the words whose first key byte matches and whose
// key length lies within the allowed difference, instead of the whole word list.
//
// Beside them, hashes of the keys and of the keys without their first byte let the search for
// a typo in the first letter look up the few words that it can mean instead of visiting the
// words of every other first byte.
//
// Words that can never be offered (the sentence-boundary word, display forms that are empty,
// begin with something other than a letter or digit, or end with something other than a
// letter, a digit or '.') are left out when the buckets are built.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CTavrinDoc;

class CPhoneticBuckets {
public:
    explicit CPhoneticBuckets(const CTavrinDoc& doc);

    // True while the document's lists are still the ones these buckets were built from.
    bool IsBuiltFrom(const CTavrinDoc& doc) const;

    // Calls fn(wordId) for every candidate whose key begins with nFirst and whose length lies
    // in [nMinLength, nMaxLength]; the order of the calls is not defined.
    template <typename Fn>
    void ForEachCandidate(unsigned char nFirst, std::size_t nMinLength, std::size_t nMaxLength,
                          Fn&& fn) const {
        const Bucket& bucket = m_buckets[nFirst];
        if (bucket.starts.empty() || nMinLength >= bucket.starts.size() - 1) return;
        const std::size_t last = std::min(nMaxLength + 1, bucket.starts.size() - 1);
        for (std::uint32_t k = bucket.starts[nMinLength]; k < bucket.starts[last]; ++k)
            fn(bucket.ids[k]);
    }

    // The length of the longest candidate's key: a key longer by more than n bytes is more
    // than n edits away from every candidate.
    std::size_t MaxKeyLength() const { return m_nMaxKeyLength; }

    // Builds the index of ForEachKeyMatch and KeyAlphabet, once; only the search for a typo in
    // the first letter needs it, so the similar-words bar never waits for it. doc must hold the
    // lists these buckets were built from.
    void BuildKeyIndex(const CTavrinDoc& doc);
    bool HasKeyIndex() const { return m_bKeyIndex; }

    // Calls fn(wordId) for every candidate whose whole key (bTail false) or whose key without
    // its first byte (bTail true) may equal strText. The index holds hashes only, so a few
    // other words come too: callers compute the distance of every word they get anyway.
    template <typename Fn> void ForEachKeyMatch(std::string_view strText, bool bTail, Fn&& fn) const {
        const HashIndex& index = bTail ? m_tailHashes : m_keyHashes;
        if (index.starts.empty()) return;
        const std::uint32_t h = HashKey(strText);
        const std::uint32_t slot = h & index.nMask;
        for (std::uint32_t k = index.starts[slot]; k < index.starts[slot + 1]; ++k)
            if (index.entries[k].first == h) fn(index.entries[k].second);
    }

    // The bytes that occur in the candidates' keys: the only ones an insertion or a
    // substitution can bring into a key that some candidate has.
    const std::string& KeyAlphabet() const { return m_strAlphabet; }

    static std::uint32_t HashKey(std::string_view strText);

    // Whether a word with this display form may be offered at all.
    static bool IsOfferableDisplayForm(const std::string& strDisplay);

private:
    struct Bucket {
        std::vector<std::int32_t> ids;     // ordered by key length, then word id
        std::vector<std::uint32_t> starts; // starts[L]: first index of a key of length >= L
    };

    // (hash, word id) grouped by the low bits of the hash: a table built in two passes.
    struct HashIndex {
        std::uint32_t nMask = 0;
        std::vector<std::uint32_t> starts; // starts[s]: first entry of slot s; one more at the end
        std::vector<std::pair<std::uint32_t, std::int32_t>> entries;
        void Build(const std::vector<std::pair<std::uint32_t, std::int32_t>>& items);
    };

    static std::uint64_t Fingerprint(const CTavrinDoc& doc);

    std::array<Bucket, 256> m_buckets;
    // Of each candidate's key and of its key without the first byte.
    HashIndex m_keyHashes;
    HashIndex m_tailHashes;
    std::string m_strAlphabet;
    std::size_t m_nMaxKeyLength = 0;
    bool m_bKeyIndex = false;
    std::uint64_t m_nFingerprint = 0;
};
