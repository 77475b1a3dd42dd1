// Feeds arbitrary lines to the word parser the way the engine does (from a scan position
// to an end index, into a buffer of exactly the promised size, until no word is left) and
// every word it returns to the spelling check.
//
// Input: byte 0 chooses the end index (0xFF: the whole line, else that byte modulo the line's
// length + 1), byte 1 the scan position, byte 2 the dictionary's language (modulo 5, for the
// elided forms of French and Italian); the line follows. The seeds hold long tokens: chains of
// elided forms, slashes and hyphens, runs of letters and digits.
#include "assistanthooks.h"
#include "spelling/spellcallbacks.h"
#include "tavrinappstate.h"
#include "tavrindoc.h"
#include "text/charclass.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class FuzzFrame : public IAssistantFrame, public IEditorHooks {
public:
    FuzzFrame() {
        m_doc.m_pWords->m_words = {"", "haus", "t\xFCr", "z.b", "a", "archive", "archivio", "la"};
        std::sort(m_doc.m_pWords->m_words.begin(), m_doc.m_pWords->m_words.end(), DictLess);
        *m_doc.m_pAbbreviations = {"z.b", "usw", "a", "e.v", "x\x06y"};
        SetAssistantFrame(this);
        GetTavrinApp().AddToIgnoreList("qq");
    }
    IProgressSink* GetStatusBar() override { return nullptr; }
    CCorrelationList* GetWordBar(WordBarId) override { return nullptr; }
    IEditorHooks* GetEditorView() override { return this; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    CTavrinDoc* GetDocument() override { return &m_doc; }
    void SetLanguage(std::int32_t nLanguage) { m_doc.m_nLanguage = nLanguage; }
    void ResetContextAfterDictionaryChange() override {}
    void RecheckSpelling() override {}

private:
    CTavrinDoc m_doc;
};

void Check(bool bCond) {
    if (!bCond) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzFrame frame;
    if (size < 3) return 0;
    frame.SetLanguage(data[2] % 5);
    const std::vector<unsigned char> line(data + 3, data + size);
    const auto nLine = static_cast<std::int32_t>(line.size());
    const std::int32_t nEnd = data[0] == 0xFF ? nLine : nLine == 0 ? 0 : data[0] % (nLine + 1);
    std::int32_t nPos = nEnd == 0 ? 0 : data[1] % (nEnd + 1);

    for (;;) {
        // Exactly what the engine promises: the rest of the range and a terminating zero.
        std::vector<unsigned char> word(static_cast<std::size_t>(nEnd - std::min(nPos, nEnd)) + 1);
        const std::int32_t nBefore = nPos;
        std::int32_t nStart = -1;
        const std::int32_t n = StParseLine(line.data(), word.data(), &nStart, &nPos, nEnd);
        Check(n >= 0 && nStart >= nBefore && nPos >= nStart && nPos <= std::max(nEnd, nBefore));
        Check(word[static_cast<std::size_t>(n)] == 0);
        if (n == 0) break;
        Check(nPos - nStart == n);
        StrStResult result;
        const std::int32_t nVerdict = SpellWord(word.data(), static_cast<std::uint32_t>(n), nullptr, &result);
        Check((nVerdict == 0 || nVerdict == 1) && result.srStatus == 0);
    }
    return 0;
}
