// An owned array of signed 32-bit values: the corpus and the word counts.
#pragma once

#include <cstdint>
#include <memory>

class CIntArray {
public:
    virtual ~CIntArray() = default;

    // Replaces the contents with n zeros.
    void Allocate(std::int32_t n) {
        m_pData = std::make_unique<std::int32_t[]>(n > 0 ? static_cast<std::size_t>(n) : 0);
        m_nCount = n > 0 ? n : 0;
    }

    std::int32_t size() const { return m_nCount; }
    std::int32_t& operator[](std::int32_t i) { return m_pData[i]; }
    std::int32_t operator[](std::int32_t i) const { return m_pData[i]; }
    const std::int32_t* data() const { return m_pData.get(); }
    std::int32_t* data() { return m_pData.get(); }

    std::unique_ptr<std::int32_t[]> m_pData;
    std::int32_t m_nCount = 0;
};
