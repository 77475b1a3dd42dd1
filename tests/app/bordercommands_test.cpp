// The border commands' argument tables: from the lines present at the caret to the engine
// call, and to the checked state, for table cells and for paragraphs.
#include "bordercommands.h"

#include <gtest/gtest.h>

namespace {

// Expected engine arguments: D draws a line, R removes it, and K leaves it as it is.
constexpr int D = 15, R = 0, K = -1;

TEST(BorderCommands, CellArguments) {
    // The six values are top, bottom, left, right, inside horizontal and inside vertical, in that
    // order, and any nonzero value counts as a line present.
    const CellBorders none{0, 0, 0, 0, 0, 0};
    const CellBorders topBottom{15, 15, 0, 0, 0, 0};
    const CellBorders outer{15, 15, 15, 15, 0, 0};
    const CellBorders all{15, 15, 15, 15, 15, 15};
    const CellBorders inner{0, 0, 0, 0, 15, 15};
    const CellBorders innerH{0, 0, 0, 0, 15, 0};
    const struct {
        int id;
        CellBorders present;
        CellBorders expected;
    } cases[] = {
        {ID_BORDER_OUTSIDE, topBottom, {D, D, D, D, K, K}},
        {ID_BORDER_OUTSIDE, outer, {R, R, R, R, K, K}},
        {ID_BORDER_OUTSIDE, all, {R, R, R, R, K, K}},
        {ID_BORDER_ALL, outer, {D, D, D, D, D, D}},
        {ID_BORDER_ALL, all, {R, R, R, R, R, R}},
        {ID_BORDER_TOP, none, {D, K, K, K, K, K}},
        {ID_BORDER_TOP, topBottom, {R, K, K, K, K, K}},
        {ID_BORDER_BOTTOM, topBottom, {K, R, K, K, K, K}},
        {ID_BORDER_LEFT, none, {K, K, D, K, K, K}},
        {ID_BORDER_RIGHT, outer, {K, K, K, R, K, K}},
        {ID_BORDER_INSIDE_HORZ, innerH, {K, K, K, K, R, K}},
        {ID_BORDER_INSIDE_VERT, innerH, {K, K, K, K, K, D}},
        {ID_BORDER_INSIDE, innerH, {K, K, K, K, D, D}},
        {ID_BORDER_INSIDE, inner, {K, K, K, K, R, R}},
        {ID_BORDER_NONE, all, {R, R, R, R, R, R}},
        {ID_BORDER_NONE, none, {R, R, R, R, R, R}},
        {1234, all, {K, K, K, K, K, K}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CellBorderArguments(c.id, c.present), c.expected);
    }
}

TEST(BorderCommands, CellChecks) {
    // Presence is any nonzero width, so 1 here works like the 15 above.
    const CellBorders outer{1, 1, 1, 1, 0, 0};
    const CellBorders all{1, 1, 1, 1, 1, 1};
    const CellBorders none{0, 0, 0, 0, 0, 0};
    const CellBorders top{1, 0, 0, 0, 0, 0};
    EXPECT_TRUE(CellBorderChecked(ID_BORDER_OUTSIDE, outer));
    EXPECT_FALSE(CellBorderChecked(ID_BORDER_ALL, outer));
    EXPECT_TRUE(CellBorderChecked(ID_BORDER_ALL, all));
    // The inside command is checked only when both inner lines are present.
    EXPECT_TRUE(CellBorderChecked(ID_BORDER_INSIDE, all));
    EXPECT_FALSE(CellBorderChecked(ID_BORDER_INSIDE, outer));
    EXPECT_TRUE(CellBorderChecked(ID_BORDER_NONE, none));
    EXPECT_FALSE(CellBorderChecked(ID_BORDER_NONE, top));
    EXPECT_TRUE(CellBorderChecked(ID_BORDER_TOP, top));
    EXPECT_FALSE(CellBorderChecked(ID_BORDER_BOTTOM, top));
    EXPECT_TRUE(CellBorderChecked(ID_BORDER_INSIDE_VERT, all));
}

TEST(BorderCommands, ParagraphArguments) {
    // The paragraph bits are top 0x10, bottom 0x20, left 0x40, right 0x80 and inside 0x10000;
    // outer is the four edges together, and all adds the inside bit.
    const unsigned top = 0x10, outer = 0xF0, all = 0x100F0;
    const struct {
        int id;
        unsigned bits;
        unsigned mask;
        bool on;
    } cases[] = {
        {ID_BORDER_OUTSIDE, top, 0xF0, true},
        {ID_BORDER_OUTSIDE, outer, 0xF0, false},
        {ID_BORDER_ALL, outer, 0x100F0, true},
        {ID_BORDER_ALL, all, 0x100F0, false},
        {ID_BORDER_TOP, top, 0x10, false},
        {ID_BORDER_TOP, 0, 0x10, true},
        {ID_BORDER_BOTTOM, top, 0x20, true},
        {ID_BORDER_LEFT, 0x40, 0x40, false},
        {ID_BORDER_RIGHT, 0, 0x80, true},
        {ID_BORDER_INSIDE_HORZ, 0, 0x10000, true},
        {ID_BORDER_INSIDE_VERT, all, 0x10000, false},
        {ID_BORDER_INSIDE, 0x10000, 0x10000, false},
        {ID_BORDER_NONE, top, 0x100F0, false},
        {ID_BORDER_NONE, 0, 0x100F0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ParaBorderCall call = ParaBorderArguments(c.id, c.bits);
        EXPECT_EQ(call.mask, c.mask);
        EXPECT_EQ(call.on, c.on);
    }
    // An unknown id yields an empty mask.
    EXPECT_EQ(ParaBorderArguments(99, 0).mask, 0u);
}

TEST(BorderCommands, ParagraphChecks) {
    EXPECT_TRUE(ParaBorderChecked(ID_BORDER_OUTSIDE, 0xF0));
    EXPECT_FALSE(ParaBorderChecked(ID_BORDER_OUTSIDE, 0x70));
    EXPECT_FALSE(ParaBorderChecked(ID_BORDER_ALL, 0xF0));
    EXPECT_TRUE(ParaBorderChecked(ID_BORDER_ALL, 0x100F0));
    EXPECT_TRUE(ParaBorderChecked(ID_BORDER_NONE, 0));
    EXPECT_FALSE(ParaBorderChecked(ID_BORDER_NONE, 0x10000));
    EXPECT_TRUE(ParaBorderChecked(ID_BORDER_LEFT, 0x40));
    // A paragraph has a single inside bit, so all three inside commands are checked by that same
    // bit.
    for (int id : {ID_BORDER_INSIDE_HORZ, ID_BORDER_INSIDE_VERT, ID_BORDER_INSIDE}) {
        EXPECT_TRUE(ParaBorderChecked(id, 0x10000));
        EXPECT_FALSE(ParaBorderChecked(id, 0xF0));
    }
}

} // namespace
