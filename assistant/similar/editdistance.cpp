#include "similar/editdistance.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kCells = kMaxDistanceBytes + 1;

} // namespace

unsigned int DamerauLevenshteinDistance(std::string a, std::string b) {
    const std::size_t la = std::min(a.size(), kMaxDistanceBytes);
    const std::size_t lb = std::min(b.size(), kMaxDistanceBytes);
    // A fixed table: the cut above keeps every index inside it.
    static thread_local std::array<std::array<unsigned int, kCells>, kCells> d;
    for (std::size_t i = 0; i <= la; ++i)
        d[i][0] = static_cast<unsigned int>(i);
    for (std::size_t j = 0; j <= lb; ++j)
        d[0][j] = static_cast<unsigned int>(j);
    for (std::size_t i = 1; i <= la; ++i) {
        for (std::size_t j = 1; j <= lb; ++j) {
            const unsigned int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            unsigned int v = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                v = std::min(v, d[i - 2][j - 2] + 1);
            d[i][j] = v;
        }
    }
    return d[la][lb];
}

unsigned int BoundedDamerauLevenshteinDistance(std::string_view a, std::string_view b, unsigned int nBound) {
    const std::size_t la = std::min(a.size(), kMaxDistanceBytes);
    const std::size_t lb = std::min(b.size(), kMaxDistanceBytes);
    // No distance of cut strings exceeds kMaxDistanceBytes, so a larger bound changes nothing.
    const unsigned int bound = std::min<unsigned int>(nBound, kMaxDistanceBytes);
    const unsigned int cap = bound + 1;
    const std::size_t diff = la > lb ? la - lb : lb - la;
    if (diff > bound) return cap;
    if (la == 0 || lb == 0) return static_cast<unsigned int>(diff);

    // Three rolling rows (two back for the swap). Cells outside the band hold cap: their true
    // value exceeds the bound, and every value is kept at most cap, which leaves all values
    // up to the bound exact.
    std::array<unsigned int, kCells + 1> r0{}, r1{}, r2{};
    unsigned int* prev2 = r0.data();
    unsigned int* prev = r1.data();
    unsigned int* cur = r2.data();
    for (std::size_t j = 0; j <= lb; ++j)
        prev[j] = std::min<unsigned int>(static_cast<unsigned int>(j), cap);
    prev[lb + 1] = cap;

    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    for (std::size_t i = 1; i <= la; ++i) {
        const std::size_t lo = i > bound ? i - bound : 1;
        const std::size_t hi = std::min(lb, i + bound);
        cur[lo - 1] = lo == 1 ? std::min<unsigned int>(static_cast<unsigned int>(i), cap) : cap;
        unsigned int rowMin = cur[lo - 1];
        const unsigned char ca = pa[i - 1];
        for (std::size_t j = lo; j <= hi; ++j) {
            const unsigned char cb = pb[j - 1];
            unsigned int v = std::min(prev[j], cur[j - 1]) + 1;
            v = std::min(v, prev[j - 1] + (ca == cb ? 0u : 1u));
            if (i > 1 && j > 1 && ca == pb[j - 2] && pa[i - 2] == cb) v = std::min(v, prev2[j - 2] + 1);
            v = std::min(v, cap);
            cur[j] = v;
            rowMin = std::min(rowMin, v);
        }
        if (hi < lb) cur[hi + 1] = cap;
        // A later row never falls below the least value of this one (the swap reaches two rows
        // back, but d[i-1][j-1] + 1 is never below d[i][j]).
        if (rowMin > bound) return cap;
        std::swap(prev2, prev);
        std::swap(prev, cur);
    }
    return std::min(prev[lb], cap);
}
