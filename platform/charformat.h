// The character-format record that the font boxes of the command bars exchange with their
// command handler: a fixed 60-byte layout with the face name as code page 1252 bytes.
#pragma once

#include <QString>
#include <cstdint>

inline constexpr std::uint32_t CFM_CHARSET = 0x08000000;
inline constexpr std::uint32_t CFM_FACE = 0x20000000;

struct CHARFORMAT {
    std::uint32_t cbSize = 60;
    std::uint32_t dwMask = 0;
    std::uint32_t dwEffects = 0;
    std::int32_t yHeight = 0; // twips
    std::int32_t yOffset = 0;
    std::uint32_t crTextColor = 0;
    std::uint8_t bCharSet = 0;
    std::uint8_t bPitchAndFamily = 0;
    char szFaceName[32] = {};
    std::uint16_t wPad = 0;
};
static_assert(sizeof(CHARFORMAT) == 60, "the record keeps its 60-byte layout");

// The face name of a record, and a face copied in with at most 32 bytes, terminator included.
QString GetCharFormatFace(const CHARFORMAT& cf);
void SetCharFormatFace(CHARFORMAT& cf, const QString& face);
