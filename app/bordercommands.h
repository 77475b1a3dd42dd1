// The ten border commands as pure functions: from the lines present at the caret to the
// arguments of the engine call, and to the command's checked state. Kept apart from the frame
// so that every command's table can be checked without a window.
#pragma once

#include <array>

enum : int {
    ID_BORDER_OUTSIDE = 2142,
    ID_BORDER_ALL = 2143,
    ID_BORDER_TOP = 2144,
    ID_BORDER_LEFT = 2145,
    ID_BORDER_INSIDE_HORZ = 2146,
    ID_BORDER_INSIDE = 2147,
    ID_BORDER_NONE = 2148,
    ID_BORDER_BOTTOM = 2149,
    ID_BORDER_RIGHT = 2150,
    ID_BORDER_INSIDE_VERT = 2151,
};

// Table cell lines in the order top, bottom, left, right, inner horizontal, inner vertical.
// Read: above 0 means the line is present. Written: 15 draws it, 0 removes it, -1 leaves it.
using CellBorders = std::array<int, 6>;

// The values for the engine's cell-border call; all -1 for an id that is no border command.
CellBorders CellBorderArguments(int nID, const CellBorders& present);
bool CellBorderChecked(int nID, const CellBorders& present);

// A paragraph border call: the border bits to switch and whether they go on.
struct ParaBorderCall {
    unsigned mask = 0;
    bool on = false;
};
// From the paragraph's border bits (0x10 top, 0x20 bottom, 0x40 left, 0x80 right, 0x10000
// between paragraphs); mask 0 for an id that is no border command.
ParaBorderCall ParaBorderArguments(int nID, unsigned bits);
bool ParaBorderChecked(int nID, unsigned bits);
