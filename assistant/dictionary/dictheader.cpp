#include "dictionary/dictheader.h"

#include "dictionary/bytereader.h"
#include "dictionary/dictformat.h"
#include "dictionary/regularfile.h"

bool ReadDictionaryLanguage(const std::string& strPath, std::int32_t& nLanguage) {
    // Title and version are short texts; a header that needs more is not worth reading on.
    constexpr std::size_t kMaxHeader = 64 * 1024;
    std::string data;
    if (ReadRegularFile(strPath, data, kMaxHeader) != RegularFileResult::Ok) return false;
    CByteReader file(data);
    std::uint32_t nMagic, nFormat, nReserved;
    std::string title, version;
    return file.ReadU32(nMagic) && nMagic == kDictMagic && file.ReadU32(nFormat) &&
           nFormat == kDictFormatVersion && file.ReadU32(nReserved) && file.ReadCountedBytes(title) &&
           file.ReadCountedBytes(version) && file.ReadI32(nLanguage);
}
