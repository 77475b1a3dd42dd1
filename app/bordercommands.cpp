#include "bordercommands.h"

namespace {

constexpr int kDraw = 15;
constexpr int kRemove = 0;
constexpr int kKeep = -1;
enum { TOP, BOTTOM, LEFT, RIGHT, INNER_H, INNER_V };

constexpr unsigned kTop = 0x10, kBottom = 0x20, kLeft = 0x40, kRight = 0x80, kBetween = 0x10000;
constexpr unsigned kOuter = kTop | kBottom | kLeft | kRight;
constexpr unsigned kAll = kOuter | kBetween;

bool has(const CellBorders& p, int i) {
    return p[static_cast<std::size_t>(i)] > 0;
}

bool allOf(const CellBorders& p, std::initializer_list<int> lines) {
    for (int i : lines)
        if (!has(p, i)) return false;
    return true;
}

bool noneOf(const CellBorders& p) {
    for (int v : p)
        if (v > 0) return false;
    return true;
}

// The single line a command switches, or -1.
int singleLine(int nID) {
    switch (nID) {
    case ID_BORDER_TOP:
        return TOP;
    case ID_BORDER_BOTTOM:
        return BOTTOM;
    case ID_BORDER_LEFT:
        return LEFT;
    case ID_BORDER_RIGHT:
        return RIGHT;
    case ID_BORDER_INSIDE_HORZ:
        return INNER_H;
    case ID_BORDER_INSIDE_VERT:
        return INNER_V;
    default:
        return -1;
    }
}

unsigned singleBit(int nID) {
    switch (nID) {
    case ID_BORDER_TOP:
        return kTop;
    case ID_BORDER_BOTTOM:
        return kBottom;
    case ID_BORDER_LEFT:
        return kLeft;
    case ID_BORDER_RIGHT:
        return kRight;
    case ID_BORDER_INSIDE_HORZ:
    case ID_BORDER_INSIDE:
    case ID_BORDER_INSIDE_VERT:
        return kBetween;
    default:
        return 0;
    }
}

} // namespace

CellBorders CellBorderArguments(int nID, const CellBorders& present) {
    CellBorders out{kKeep, kKeep, kKeep, kKeep, kKeep, kKeep};
    switch (nID) {
    case ID_BORDER_OUTSIDE: {
        const int v = allOf(present, {TOP, BOTTOM, LEFT, RIGHT}) ? kRemove : kDraw;
        out = {v, v, v, v, kKeep, kKeep};
        return out;
    }
    case ID_BORDER_ALL: {
        const int v = allOf(present, {TOP, BOTTOM, LEFT, RIGHT, INNER_H, INNER_V}) ? kRemove : kDraw;
        out = {v, v, v, v, v, v};
        return out;
    }
    case ID_BORDER_INSIDE: {
        const int v = allOf(present, {INNER_H, INNER_V}) ? kRemove : kDraw;
        out[INNER_H] = v;
        out[INNER_V] = v;
        return out;
    }
    case ID_BORDER_NONE:
        out = {kRemove, kRemove, kRemove, kRemove, kRemove, kRemove};
        return out;
    default:
        break;
    }
    const int line = singleLine(nID);
    if (line >= 0) out[static_cast<std::size_t>(line)] = has(present, line) ? kRemove : kDraw;
    return out;
}

bool CellBorderChecked(int nID, const CellBorders& present) {
    switch (nID) {
    case ID_BORDER_OUTSIDE:
        return allOf(present, {TOP, BOTTOM, LEFT, RIGHT});
    case ID_BORDER_ALL:
        return allOf(present, {TOP, BOTTOM, LEFT, RIGHT, INNER_H, INNER_V});
    case ID_BORDER_INSIDE:
        return allOf(present, {INNER_H, INNER_V});
    case ID_BORDER_NONE:
        return noneOf(present);
    default:
        break;
    }
    const int line = singleLine(nID);
    return line >= 0 && has(present, line);
}

ParaBorderCall ParaBorderArguments(int nID, unsigned bits) {
    switch (nID) {
    case ID_BORDER_OUTSIDE:
        return {kOuter, (bits & kOuter) != kOuter};
    case ID_BORDER_ALL:
        return {kAll, (bits & kAll) != kAll};
    case ID_BORDER_NONE:
        return {kAll, false};
    default:
        break;
    }
    const unsigned bit = singleBit(nID);
    if (!bit) return {};
    return {bit, (bits & bit) == 0};
}

bool ParaBorderChecked(int nID, unsigned bits) {
    switch (nID) {
    case ID_BORDER_OUTSIDE:
        return (bits & kOuter) == kOuter;
    case ID_BORDER_ALL:
        return (bits & kAll) == kAll;
    case ID_BORDER_NONE:
        return (bits & kAll) == 0;
    default:
        break;
    }
    const unsigned bit = singleBit(nID);
    return bit && (bits & bit) != 0;
}
