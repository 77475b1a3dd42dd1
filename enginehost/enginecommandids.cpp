/*
 * Gathers every user-interface id that stands for an engine command into one table sorted by id,
 * so that EngineCommandOfId can look ids up by binary search. The ids of 53610-53726 take their
 * command number by subtracting 53000, and the ids from 53727 on take it from a table. The three
 * clipboard ids take the command of the id whose handler they share. The view switches that keep
 * their state in the settings are a separate table, looked up by itself.
 */
#include "enginecommandids.h"

#include "engine/tercommands.h"

#include <algorithm>
#include <iterator>

namespace {

// Ids of 53610-53726 that are forwarded: each stands for its number - 53000.
constexpr int kForwardedLow[] = {
    53610, 53611, 53612, 53613, 53615, 53616, 53617, 53618, 53619, 53620, 53621, 53623, 53624, 53625,
    53628, 53629, 53630, 53631, 53632, 53633, 53634, 53635, 53636, 53637, 53638, 53644, 53646, 53647,
    53648, 53649, 53650, 53651, 53652, 53653, 53654, 53655, 53656, 53657, 53658, 53659, 53660, 53661,
    53662, 53663, 53666, 53667, 53670, 53671, 53672, 53673, 53674, 53675, 53676, 53677, 53680, 53685,
    53686, 53687, 53688, 53689, 53690, 53691, 53692, 53693, 53694, 53695, 53696, 53697, 53698, 53699,
    53700, 53701, 53702, 53710, 53711, 53718, 53722, 53723, 53724, 53726};
// Together with the two state-only ids and the 58 of the high table, these make up the 140 ids
// that the header promises, so adding or dropping an id breaks the build.
static_assert(std::size(kForwardedLow) == 80);

// Ids of that range whose state alone comes from the engine: the program prints itself.
constexpr int kStateOnlyLow[] = {53643, 53717};

// Ids 53727-53800: engine command by table.
constexpr std::pair<int, int> kForwardedHigh[] = {
    {53727, TER_CMD_REDO},
    {53744, TER_CMD_744},
    {53745, TER_CMD_ALL_CAPS},
    {53746, TER_CMD_SMALL_CAPS},
    {53747, TER_CMD_BOXED},
    {53748, TER_CMD_SHOW_FIELD_NAMES},
    {53749, TER_CMD_CHAR_SPACING},
    {53750, TER_CMD_HORIZONTAL_SCALE},
    {53751, TER_CMD_LINK_PICTURE},
    {53752, TER_CMD_INSERT_PAGE_NUMBER},
    {53753, TER_CMD_INSERT_PAGE_COUNT},
    {53754, TER_CMD_INSERT_DATE_TIME},
    {53755, TER_CMD_771},
    {53756, TER_CMD_INSERT_NONBREAKING_SPACE},
    {53757, TER_CMD_INSERT_NONBREAKING_HYPHEN},
    {53758, TER_CMD_INSERT_OPTIONAL_HYPHEN},
    {53759, TER_CMD_INSERT_HYPERLINK},
    {53760, TER_CMD_ALIGN_LEFT},
    {53761, TER_CMD_INDENT_LEFT_LESS},
    {53762, TER_CMD_INDENT_RIGHT_LESS},
    {53763, TER_CMD_BULLETS},
    {53764, TER_CMD_NUMBERING},
    {53765, TER_CMD_LEVEL_DOWN},
    {53766, TER_CMD_LEVEL_UP},
    {53767, TER_CMD_LINE_SPACING},
    {53768, TER_CMD_WIDOW_CONTROL},
    {53769, TER_CMD_PAGE_BREAK_BEFORE},
    {53770, TER_CMD_SET_TABS},
    {53771, TER_CMD_INSERT_COLUMN},
    {53772, TER_CMD_WATERMARK},
    {53773, TER_CMD_BACKGROUND_PICTURE},
    {53774, TER_CMD_DELETE_CELLS},
    {53775, TER_CMD_DELETE_ROWS},
    {53776, TER_CMD_DELETE_COLUMNS},
    {53777, TER_CMD_CELL_WIDTH},
    {53778, TER_CMD_CELL_HEIGHT},
    {53779, TER_CMD_CELL_BORDER_COLOR},
    {53780, TER_CMD_CELL_BACKGROUND_COLOR},
    {53781, TER_CMD_CELL_VERTICAL_ALIGN},
    {53782, TER_CMD_ROTATE_CELL_TEXT},
    {53783, TER_CMD_INSERT_FOOTNOTE},
    {53784, TER_CMD_INSERT_ENDNOTE},
    {53785, TER_CMD_INSERT_FIRST_PAGE_HEADER},
    {53786, TER_CMD_DELETE_FIRST_PAGE_HEADER},
    {53787, TER_CMD_INSERT_FIRST_PAGE_FOOTER},
    {53788, TER_CMD_DELETE_FIRST_PAGE_FOOTER},
    {53789, TER_CMD_SHOW_ENDNOTES},
    {53790, TER_CMD_TRACK_CHANGES},
    {53791, TER_CMD_NEXT_CHANGE},
    {53792, TER_CMD_PREVIOUS_CHANGE},
    {53793, TER_CMD_ACCEPT_CHANGE},
    {53794, TER_CMD_ACCEPT_ALL_CHANGES},
    {53795, TER_CMD_REJECT_CHANGE},
    {53796, TER_CMD_REJECT_ALL_CHANGES},
    {53797, TER_CMD_727},
    {53798, TER_CMD_DRAWING_PROPERTIES},
    {53799, TER_CMD_TEXT_FRAME_POSITION},
    {53800, TER_CMD_ROTATE_FRAME_TEXT},
};
// Keeps this table in step with the count of 140.
static_assert(std::size(kForwardedHigh) == 58);

// The framework's clipboard ids and the ids whose handlers they share.
constexpr std::pair<int, int> kClipboard[] = {{57634, 53629}, {57635, 53628}, {57637, 53630}};

// Settings value names of the view switches, found by a linear scan in EngineToggleValue.
constexpr std::pair<int, const char*> kToggles[] = {
    {53676, "ShowHeaderFooter"},
    {53686, "ShowHiddenText"},
    {53692, "ShowParaMark"},
    {53748, "ShowFieldNames"},
};

// Merges the four tables and then sorts them by nID; without the sort, the lower_bound in
// EngineCommandOfId would miss ids. A clipboard id gets the command of its shared id, e.g. 57634
// gets 53629 - 53000 = 629.
std::vector<EngineCommandId> BuildIds() {
    std::vector<EngineCommandId> ids;
    for (int id : kForwardedLow)
        ids.push_back({id, id - 53000, EngineCommandUse::Forwarded});
    for (int id : kStateOnlyLow)
        ids.push_back({id, id - 53000, EngineCommandUse::StateOnly});
    for (const auto& [id, cmd] : kForwardedHigh)
        ids.push_back({id, cmd, EngineCommandUse::Forwarded});
    for (const auto& [id, shared] : kClipboard)
        ids.push_back({id, shared - 53000, EngineCommandUse::Forwarded});
    std::sort(ids.begin(), ids.end(),
              [](const EngineCommandId& a, const EngineCommandId& b) { return a.nID < b.nID; });
    return ids;
}

} // namespace

// Built once, on the first call, and shared by every later caller.
const std::vector<EngineCommandId>& EngineCommandIds() {
    static const std::vector<EngineCommandId> ids = BuildIds();
    return ids;
}

EngineCommandId EngineCommandOfId(int nID) {
    const auto& ids = EngineCommandIds();
    // Binary search over the ids sorted by BuildIds; the match still has to be checked, because
    // lower_bound returns the first id not below nID.
    auto it = std::lower_bound(ids.begin(), ids.end(), nID,
                               [](const EngineCommandId& e, int id) { return e.nID < id; });
    if (it != ids.end() && it->nID == nID) return *it;
    // An unknown id comes back with its own nID, command 0 and use None, so callers can test use
    // instead of checking for a null result.
    return {nID, 0, EngineCommandUse::None};
}

int SharedHandlerId(int nID) {
    // Ids that are not clipboard ids map to themselves, so every caller can use the result as the
    // handler id.
    for (const auto& [id, shared] : kClipboard)
        if (id == nID) return shared;
    return nID;
}

const char* EngineToggleValue(int nID) {
    // Only the four switches in kToggles get a value; every other id gets null.
    for (const auto& [id, value] : kToggles)
        if (id == nID) return value;
    return nullptr;
}
