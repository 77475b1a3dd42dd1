// An owned array of signed 32-bit values: the corpus and the word counts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CByteReader;

class CIntArray {
public:
    virtual ~CIntArray() = default;

    // Replaces the contents with n zeros.
    void Allocate(std::int32_t n) {
        m_pData = std::make_unique<std::int32_t[]>(n > 0 ? static_cast<std::size_t>(n) : 0);
        m_nCount = n > 0 ? n : 0;
    }

    // Replaces the contents with an unsigned 32-bit count and that many signed 32-bit
    // values. Returns false and leaves the contents unchanged when the count is beyond
    // the remaining data or beyond what a signed 32-bit length can hold.
    bool Read(CByteReader& file);

    // Replaces every value v by remap[v] and appends ids. Every value must be an index
    // into remap; the result's length must fit in a signed 32-bit count (std::length_error
    // otherwise, with the contents unchanged).
    void RemapAndAppend(const std::vector<std::int32_t>& remap, const std::vector<std::int32_t>& ids);

    std::int32_t size() const { return m_nCount; }
    std::int32_t& operator[](std::int32_t i) { return m_pData[i]; }
    std::int32_t operator[](std::int32_t i) const { return m_pData[i]; }
    const std::int32_t* data() const { return m_pData.get(); }
    std::int32_t* data() { return m_pData.get(); }

    std::unique_ptr<std::int32_t[]> m_pData;
    std::int32_t m_nCount = 0;
};
