// The candidates of the phonetic neighbour search, grouped by the first byte and the length
// of their key. A search then visits only the words whose first key byte matches and whose
// key length lies within the allowed difference, instead of the whole word list.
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

    // Whether a word with this display form may be offered at all.
    static bool IsOfferableDisplayForm(const std::string& strDisplay);

private:
    struct Bucket {
        std::vector<std::int32_t> ids;     // ordered by key length, then word id
        std::vector<std::uint32_t> starts; // starts[L]: first index of a key of length >= L
    };

    static std::uint64_t Fingerprint(const CTavrinDoc& doc);

    std::array<Bucket, 256> m_buckets;
    std::uint64_t m_nFingerprint = 0;
};
