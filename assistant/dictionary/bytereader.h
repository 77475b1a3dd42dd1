// Reads the little-endian fields of a file held whole in memory. Every read checks the
// bytes that remain first, so a damaged file ends in a refusal, never in a read outside
// the buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class CByteReader {
public:
    CByteReader(const char* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    explicit CByteReader(std::string_view data) : m_pData(data.data()), m_nSize(data.size()) {}

    std::size_t Remaining() const { return m_nSize - m_nPos; }
    std::size_t Position() const { return m_nPos; }

    bool ReadU32(std::uint32_t& v) {
        if (Remaining() < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_pData + m_nPos);
        v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        m_nPos += 4;
        return true;
    }
    bool ReadI32(std::int32_t& v) {
        std::uint32_t u;
        if (!ReadU32(u)) return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool ReadU16(std::uint16_t& v) {
        if (Remaining() < 2) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_pData + m_nPos);
        v = static_cast<std::uint16_t>(p[0] | p[1] << 8);
        m_nPos += 2;
        return true;
    }
    bool ReadBytes(std::string& s, std::size_t n) {
        if (Remaining() < n) return false;
        s.assign(m_pData + m_nPos, n);
        m_nPos += n;
        return true;
    }
    // A byte string preceded by its unsigned 32-bit length.
    bool ReadCountedBytes(std::string& s) {
        const std::size_t nSaved = m_nPos;
        std::uint32_t n;
        if (!ReadU32(n) || !ReadBytes(s, n)) {
            m_nPos = nSaved;
            return false;
        }
        return true;
    }
    // True when n items of at least nItemSize bytes each can still follow.
    bool CanHold(std::uint64_t n, std::uint64_t nItemSize) const {
        return nItemSize == 0 || n <= Remaining() / nItemSize;
    }
    // Reads n little-endian 32-bit values; the caller has checked CanHold(n, 4).
    void ReadI32Array(std::int32_t* pOut, std::size_t n) {
        const auto* p = reinterpret_cast<const unsigned char*>(m_pData + m_nPos);
        for (std::size_t i = 0; i < n; ++i, p += 4)
            pOut[i] = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        m_nPos += n * 4;
    }

private:
    const char* m_pData;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
};
