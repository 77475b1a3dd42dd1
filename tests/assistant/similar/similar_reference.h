// Plain implementations of the similar-words search, written straight from its rules with
// no buckets, no band and a full sort: the fast paths must give exactly the same answers.
#pragma once

#include "tavrindoc.h"
#include "text/charclass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace similar_reference {

// The optimal string alignment distance of the first 99 bytes, over a full matrix.
inline unsigned int Distance(std::string a, std::string b) {
    a.resize(std::min<std::size_t>(a.size(), 99));
    b.resize(std::min<std::size_t>(b.size(), 99));
    std::vector<std::vector<unsigned int>> d(a.size() + 1, std::vector<unsigned int>(b.size() + 1, 0));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = static_cast<unsigned int>(i);
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = static_cast<unsigned int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            unsigned int best = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            best = std::min(best, d[i - 1][j] + 1);
            best = std::min(best, d[i][j - 1] + 1);
            if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, d[i - 2][j - 2] + 1);
            d[i][j] = best;
        }
    }
    return d[a.size()][b.size()];
}

// Every word id in turn, the four tests in their order, then a full sort.
// With otherFirst the words whose key begins with another byte than key's are searched instead.
inline std::vector<PhoneticNeighbour> Neighbours(const CTavrinDoc& doc, const std::string& key,
                                                 unsigned int bound, bool otherFirst = false) {
    std::vector<PhoneticNeighbour> out;
    const auto& keys = doc.m_pPhoneticKeys->m_words;
    const auto& display = doc.m_pDisplayWords->m_words;
    const unsigned char k0 = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    for (std::size_t id = 0; id < keys.size(); ++id) {
        if (static_cast<std::int32_t>(id) == doc.m_nEndOfSentenceId) continue;
        const std::string& c = keys[id];
        const unsigned char c0 = c.empty() ? 0 : static_cast<unsigned char>(c[0]);
        if ((c0 != k0) != otherFirst || (otherFirst && c0 == 0)) continue;
        const std::size_t diff = c.size() > key.size() ? c.size() - key.size() : key.size() - c.size();
        if (diff > 4) continue;
        const std::string& shown = id < display.size() ? display[id] : std::string();
        if (shown.empty() || !IsLetterOrDigit(static_cast<unsigned char>(shown.front()))) continue;
        const auto last = static_cast<unsigned char>(shown.back());
        if (!IsLetterOrDigit(last) && last != '.') continue;
        const unsigned int d = Distance(key, c);
        if (d > bound) continue;
        out.push_back({static_cast<std::int32_t>(id), d, 0});
    }
    unsigned int maxD = 0;
    for (const auto& e : out)
        maxD = std::max(maxD, e.nDistance);
    for (auto& e : out) {
        const std::int32_t id = e.nWordId;
        const auto count =
            id < doc.m_pWordCounts->size() ? static_cast<std::uint32_t>((*doc.m_pWordCounts)[id]) : 0u;
        const std::uint32_t bonus =
            count == 0 ? 0 : static_cast<std::uint32_t>(10.0 * std::log(double(count)));
        e.nRank = (maxD - e.nDistance) * 1000 + bonus;
    }
    std::sort(out.begin(), out.end(), [](const PhoneticNeighbour& a, const PhoneticNeighbour& b) {
        return a.nRank != b.nRank ? a.nRank > b.nRank : a.nWordId < b.nWordId;
    });
    return out;
}

// The suggestions' candidates: the first ten of the search above and the words of another
// first key byte at most two edits away, ranked together by distance, then frequency, then id;
// the first ten of them.
inline std::vector<PhoneticNeighbour> Suggestions(const CTavrinDoc& doc, const std::string& key) {
    std::vector<PhoneticNeighbour> all = Neighbours(doc, key, 5);
    if (all.size() > 10) all.resize(10);
    if (!key.empty()) {
        const std::vector<PhoneticNeighbour> other = Neighbours(doc, key, 2, true);
        all.insert(all.end(), other.begin(), other.end());
    }
    auto bonus = [&](std::int32_t id) {
        const auto count =
            id < doc.m_pWordCounts->size() ? static_cast<std::uint32_t>((*doc.m_pWordCounts)[id]) : 0u;
        return count == 0 ? 0u : static_cast<std::uint32_t>(10.0 * std::log(double(count)));
    };
    std::sort(all.begin(), all.end(), [&](const PhoneticNeighbour& a, const PhoneticNeighbour& b) {
        if (a.nDistance != b.nDistance) return a.nDistance < b.nDistance;
        if (bonus(a.nWordId) != bonus(b.nWordId)) return bonus(a.nWordId) > bonus(b.nWordId);
        return a.nWordId < b.nWordId;
    });
    if (all.size() > 10) all.resize(10);
    return all;
}

} // namespace similar_reference
