// The hyphenation routines the editor engine calls back while it lays out lines.
#include "hyphenation/hyphenexports.h"

#include "assistanthooks.h"
#include "hyphenation/hyphenpatterns.h"
#include "tavrindoc.h"

#include <string>
#include <vector>

namespace {
// Steps from the frame to its editor view and then to that view's document to reach the document's
// hyphenator; a missing link at any step gives null.
const CHyphenPatterns* currentHyphenator() {
    IAssistantFrame* frame = GetAssistantFrame();
    if (!frame) return nullptr;
    IEditorHooks* view = frame->GetEditorView();
    if (!view) return nullptr;
    CTavrinDoc* doc = view->GetDocument();
    if (!doc) return nullptr;
    return doc->m_pHyphenator.get();
}
} // namespace

DASHES_RESULT HyphenateNative(const unsigned char* pText, std::int32_t nLength, DASHES_HP* pResult) {
    const CHyphenPatterns* hyphenator = currentHyphenator();
    if (!hyphenator) return DASHES_RESULT_UNAVAILABLE;
    if (nLength < 0 || !pText || !pResult) return DASHES_RESULT_OK; // nothing to mark
    std::vector<int> positions;
    // Hyphenate works on its own copy of the nLength bytes and appends break indexes in ascending
    // order, which the single forward pass below relies on.
    hyphenator->Hyphenate(std::string(reinterpret_cast<const char*>(pText), static_cast<std::size_t>(nLength)),
                          positions);
    std::size_t next = 0;
    // The records run from 0 through nLength inclusive; each one is cleared, then marked when the
    // next unconsumed position equals x, so positions {2, 5} mark records 2 and 5 and leave the
    // others zero.
    for (std::int32_t x = 0; x <= nLength; ++x) {
        DASHES_HP& r = pResult[x];
        r.hpAllowBreak = 0;
        r.hpExtra1 = 0;
        r.hpExtra2 = 0;
        r.hpExtra3 = 0;
        while (next < positions.size() && positions[next] < x) ++next;
        if (next < positions.size() && positions[next] == x) r.hpAllowBreak = 1;
    }
    return DASHES_RESULT_OK;
}

DASHES_RESULT HyphenateUnicode(const char16_t* /*pText*/, std::int32_t nLength, DASHES_HP* pResult) {
    if (nLength < 0 || !pResult) return DASHES_RESULT_OK;
    for (std::int32_t x = 0; x <= nLength; ++x) pResult[x] = DASHES_HP{0, 0, 0, 0};
    return DASHES_RESULT_OK;
}
