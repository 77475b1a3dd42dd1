// Reading the text as it now reads, and the body beside a part edited in place: for the readers
// above the engine that go by what the writer sees (the case commands, search and replace) or
// that belong to the body (the correction list).
#pragma once

class TerEditor;

// A TerGetFontAttribute attribute: 1 for text deleted as a tracked change, which stays in the
// text until the change is decided but is no part of the text as it now reads.
inline constexpr int TER_ATTR_DELETED = 40;

// The position of the text's end (its length), -1 without a window: what an edit added or took
// away, also where tracked changes keep deleted text in place.
int TerGetTextLength(TerEditor* h);

// True while a header, footer or note is edited in place: the API then addresses that part.
bool TerIsEditingPart(TerEditor* h);

// Turns the API's reading functions (line texts, fonts, state, positions) to the body for its
// lifetime, also while a part is edited in place; the part's editing, the focus and the display
// stay as they are. Nothing may be edited through the window meanwhile.
class TerBodyReading {
public:
    explicit TerBodyReading(TerEditor* h);
    ~TerBodyReading();
    TerBodyReading(const TerBodyReading&) = delete;
    TerBodyReading& operator=(const TerBodyReading&) = delete;

private:
    TerEditor* m_h;
};
