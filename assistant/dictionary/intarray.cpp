/*
 * Reads and extends the corpus array. Both methods build the complete new buffer first and install
 * it, together with the count, only at the end. A refused count, or a thrown length_error,
 * therefore leaves the old contents in place.
 */
#include "dictionary/intarray.h"

#include "dictionary/bytereader.h"

#include <stdexcept>

bool CIntArray::Read(CByteReader& file) {
    std::uint32_t n;
    if (!file.ReadU32(n)) return false;
    if (n > 0x7FFFFFFFu || !file.CanHold(n, 4)) return false;
    // The buffer is not zeroed: ReadI32Array overwrites every element, and CanHold has already
    // bounded n by the remaining data.
    auto p = std::make_unique_for_overwrite<std::int32_t[]>(n);
    file.ReadI32Array(p.get(), n);
    m_pData = std::move(p);
    m_nCount = static_cast<std::int32_t>(n);
    return true;
}

void CIntArray::RemapAndAppend(const std::vector<std::int32_t>& remap, const std::vector<std::int32_t>& ids) {
    // The sum is taken in size_t, so it cannot wrap before it is compared with the signed 32-bit
    // limit.
    const std::size_t nTotal = static_cast<std::size_t>(m_nCount) + ids.size();
    if (nTotal > 0x7FFFFFFFu) throw std::length_error("corpus too long");
    auto p = std::make_unique_for_overwrite<std::int32_t[]>(nTotal);
    for (std::int32_t i = 0; i < m_nCount; ++i)
        p[i] = remap[static_cast<std::size_t>(m_pData[i])];
    std::size_t j = static_cast<std::size_t>(m_nCount);
    for (std::int32_t id : ids)
        p[j++] = id;
    m_pData = std::move(p);
    m_nCount = static_cast<std::int32_t>(nTotal);
}
