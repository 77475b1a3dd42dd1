/*
 * Holds one pattern key in scrambled form. SetText scrambles on the way in and GetText unscrambles
 * on the way out. The two Serialize overloads move the scrambled bytes between the object and the
 * file without changing them. Each SetText or GetText advances the shared key state by the text's
 * length, so the texts must pass through in the same order when read as when written.
 */
#include "dictionary/scrambledtext.h"

#include "dictionary/bytereader.h"
#include "dictionary/dictformat.h"

#include <cstring>

CScrambledText::CScrambledText() : m_nKeyState(kPatternKeyStream.nStart) {}

void CScrambledText::SetText(std::string_view text) {
    m_pData.reset();
    m_nLength = static_cast<std::uint32_t>(text.size());
    if (text.empty()) return;
    m_pData = std::make_unique<char[]>(text.size());
    std::memcpy(m_pData.get(), text.data(), text.size());
    ApplyKeyStream(m_pData.get(), text.size(), m_nKeyState, kPatternKeyStream);
}

std::string CScrambledText::GetText() {
    // A null buffer yields an empty string, and zero bytes leave the key state unchanged.
    std::string s(m_pData ? m_pData.get() : "", m_pData ? m_nLength : 0);
    ApplyKeyStream(s.data(), s.size(), m_nKeyState, kPatternKeyStream);
    return s;
}

bool CScrambledText::Serialize(CByteReader& ar) {
    m_pData.reset();
    m_nLength = 0;
    std::string bytes;
    if (!ar.ReadCountedBytes(bytes)) return false;
    if (!bytes.empty()) {
        m_pData = std::make_unique<char[]>(bytes.size());
        std::memcpy(m_pData.get(), bytes.data(), bytes.size());
    }
    m_nLength = static_cast<std::uint32_t>(bytes.size());
    return true;
}

// The count is written lowest byte first, as ReadCountedBytes expects.
void CScrambledText::Serialize(std::string& out) const {
    const std::uint32_t n = m_nLength;
    const char le[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                        static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
    out.append(le, 4);
    if (m_pData) out.append(m_pData.get(), m_nLength);
}
