// Feeds arbitrary bytes, and damaged copies of a sound dictionary file, to the loader.
// Whatever it accepts must be a consistent model; whatever it refuses must leave the
// model it had untouched.
#include "dictionary/dictwriter.h"
#include "tavrindoc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string SoundFile() {
    CDictWriter w;
    w.m_strTitle = "Fuzz";
    w.m_nLanguage = 0;
    w.SetWords({"Haus", "er", "geht", "z.B.",
                "stra\xDF"
                "e"});
    w.AddCorpusLines({"Er geht ins Haus.", "z.B. die Stra\xDF"
                                           "e, er geht!"});
    w.AddLiangPattern(".ha1us");
    w.AddLiangPattern("e1r");
    return w.Serialize();
}

const std::string& Path() {
    static const std::string path = "/tmp/fuzz-dictloader-" + std::to_string(getpid()) + ".dic";
    return path;
}

void Check(bool bCond) {
    if (!bCond) std::abort();
}

void CheckModel(const CTavrinDoc& d) {
    const auto w = static_cast<std::int32_t>(d.m_pWords->size());
    Check(d.m_pDisplayWords->size() == d.m_pWords->size() && d.m_pPhoneticKeys->size() == d.m_pWords->size());
    Check(d.m_pWordCounts->size() == w && d.m_pIndex->m_nWords == w);
    Check(d.m_pIndex->m_nPositions == d.m_pCorpus->size());
    Check(d.m_nEndOfSentenceId >= 0 && (w == 0 || d.m_nEndOfSentenceId < w));
    for (std::int32_t i = 1; i < w; ++i)
        Check(DictLess((*d.m_pWords)[i - 1], (*d.m_pWords)[i]));
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < w; ++i)
        sum += (*d.m_pWordCounts)[i];
    Check(sum == d.m_pCorpus->size());
    for (std::int32_t j = 0; j < d.m_pCorpus->size(); ++j)
        Check((*d.m_pCorpus)[j] >= 0 && (*d.m_pCorpus)[j] < w);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string sound = SoundFile();
    std::string bytes;
    if (size >= 3 && (data[0] & 1)) {
        // A damaged copy of the sound file: cut to a length and overwritten from an offset.
        bytes = sound;
        const std::size_t at = (static_cast<std::size_t>(data[1]) << 8 | data[2]) % (sound.size() + 1);
        for (std::size_t i = 3; i < size && at + i - 3 < bytes.size(); ++i)
            bytes[at + i - 3] = static_cast<char>(data[i]);
        if (data[0] & 2) bytes.resize(at);
    } else {
        bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    std::FILE* f = std::fopen(Path().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    CTavrinDoc doc;
    if (doc.LoadDictionary(Path())) {
        CheckModel(doc);
    } else {
        Check(doc.m_pWords->empty() && doc.m_nDictionaryCorpusLength == -1 && doc.m_pCorpus->size() == 0);
    }
    return 0;
}
