// The program's own command-bar controls: the table and column grids, the font list's rows,
// the font-size box and the colour grid.
#include "controlcolorselector.h"
#include "controlcolumns.h"
#include "controlsizecombobox.h"
#include "controltable.h"
#include "fontcomboboxlistex.h"

#include <QFontDatabase>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(CommandBarControls, GridSizes) {
    CControlTable table;
    // Each grid's id, starting size, largest size and cell size.
    EXPECT_EQ(table.GetID(), 2137);
    EXPECT_EQ(table.GetItemsCount(), QSize(5, 4));
    EXPECT_EQ(table.GetItemsMax(), QSize(100, 100));
    EXPECT_EQ(table.GetItemSize(), QSize(28, 28));
    CControlColumns columns;
    EXPECT_EQ(columns.GetID(), 2140);
    EXPECT_EQ(columns.GetItemsCount(), QSize(4, 1));
    EXPECT_EQ(columns.GetItemsMax(), QSize(8, 1));
    EXPECT_EQ(columns.GetItemSize(), QSize(28, 52));
    // A clone keeps the largest size and the class.
    std::unique_ptr<CControlTable> copy(table.Clone(nullptr));
    EXPECT_EQ(copy->GetItemsMax(), QSize(100, 100));
    EXPECT_TRUE(copy->inherits("CControlTable"));
}

TEST(CommandBarControls, PointingChoosesGrowsAndStopsAtTheLargestGrid) {
    CControlTable table;
    QSignalSpy hovered(&table, &CXTPControlSelector::hovered);
    // The chosen size is the pointed column and row plus one, so (3, 2) gives 4 by 3, and hovered
    // fires only when the size changes.
    table.PointAt(3, 2);
    EXPECT_EQ(table.GetSize(), QSize(4, 3));
    EXPECT_EQ(hovered.count(), 1);
    table.PointAt(3, 2); // no change, no notification
    EXPECT_EQ(hovered.count(), 1);
    // The last column offers one more.
    table.PointAt(4, 0);
    EXPECT_EQ(table.GetItemsVisible().width(), 6);
    // Each step points at the far corner still shown, so the grid grows until it stops at 100 by
    // 100.
    for (int i = 5; i < 120; ++i)
        table.PointAt(std::min(i, table.GetItemsVisible().width() - 1),
                      std::min(i, table.GetItemsVisible().height() - 1));
    EXPECT_EQ(table.GetItemsVisible(), QSize(100, 100));
    EXPECT_EQ(table.GetSize(), QSize(100, 100));
    // A negative column selects nothing.
    table.PointAt(-1, 0);
    EXPECT_EQ(table.GetSize(), QSize(0, 0));
    // Reset brings the shown grid back to its starting 5 by 4.
    table.Reset();
    EXPECT_EQ(table.GetItemsVisible(), QSize(5, 4));

    CControlColumns columns;
    // The column grid grows the same way and stops at 8 by 1.
    for (int i = 0; i < 12; ++i)
        columns.PointAt(std::min(i, columns.GetItemsVisible().width() - 1), 0);
    EXPECT_EQ(columns.GetItemsVisible(), QSize(8, 1));
    EXPECT_EQ(columns.GetSize(), QSize(8, 1));
}

TEST(CommandBarControls, PageMiniatureLines) {
    // A 28 x 52 cell less one pixel on each side.
    const std::vector<QRect> lines = CControlColumns::PageLines(QRect(1, 1, 26, 50));
    ASSERT_FALSE(lines.empty());
    // The first line starts at (6, 9) and is 16 pixels wide. Each line sits 3 pixels below the
    // last, and every fifth one is half width. Lines stop before 8 pixels from the bottom (row
    // 43), so the tops run from 9 to 42, giving 12 lines.
    EXPECT_EQ(lines.front(), QRect(6, 9, 16, 1));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].top(), 9 + 3 * static_cast<int>(i));
        EXPECT_LT(lines[i].top(), 1 + 50 - 8);
        EXPECT_EQ(lines[i].width(), (i + 1) % 5 == 0 ? 8 : 16) << i;
    }
    EXPECT_EQ(lines.size(), 12u);
}

TEST(CommandBarControls, SizeBoxSpeaksTwips) {
    CXTPControlSizeComboBox box(32819);
    // Twips are twentieth parts of a point, so 240 shows as "12" and 210 as "10,5", with a comma.
    box.SetTwipSize(240);
    EXPECT_EQ(box.currentText(), "12");
    box.SetTwipSize(210);
    EXPECT_EQ(box.currentText(), "10,5");
    const struct {
        const char* text;
        int twips;
    } cases[] = {{"14", 280}, {"10,5", 210}, {"10.5", 210}, {" 8 ", 160}, {"0", 0}, {"abc", 0}, {"5000", 0}};
    for (const auto& c : cases) {
        box.setEditText(c.text);
        EXPECT_EQ(box.GetTwipSize(), c.twips) << c.text;
    }
    QSignalSpy sent(&box, &CXTPControlSizeComboBox::setFormatRequested);
    int height = 0;
    QObject::connect(&box, &CXTPControlSizeComboBox::setFormatRequested,
                     [&](CHARFORMAT& cf) { height = cf.yHeight; });
    // The first activation comes while the edit text is still "5000", so nothing is sent. The size
    // is taken from the edit text rather than the activated string.
    emit box.textActivated(QStringLiteral("14"));
    box.setEditText("14");
    emit box.textActivated(QStringLiteral("14"));
    EXPECT_EQ(height, 280);
    EXPECT_EQ(sent.count(), 1); // the size 5000 was not sent
}

TEST(CommandBarControls, ColorGridPicksAndMarks) {
    CXTPControlColorSelector grid(2116);
    QSignalSpy picked(&grid, &CXTPControlColorSelector::selected);
    // 0x0000FF is red in the blue-green-red byte order of a colour value.
    grid.Pick(16); // red in the third row
    EXPECT_EQ(grid.GetColor(), 0x0000FFu);
    EXPECT_EQ(picked.count(), 1);
    // An index outside the grid picks nothing and sends no signal.
    grid.Pick(400);
    EXPECT_EQ(picked.count(), 1);
    // SetColor keeps any value, even one that is not in the grid.
    grid.SetColor(0x123456);
    EXPECT_EQ(grid.GetColor(), 0x123456u);
}

TEST(CommandBarControls, CharFormatFaceIsCutTo31Bytes) {
    CHARFORMAT cf;
    // The face is cut to 31 characters here.
    SetCharFormatFace(cf, QString(40, QLatin1Char('x')));
    EXPECT_EQ(GetCharFormatFace(cf).size(), 31);
    SetCharFormatFace(cf, QStringLiteral("Arial"));
    EXPECT_EQ(GetCharFormatFace(cf), "Arial");
}

TEST(CommandBarControls, SymbolFacesShowInTheListFont) {
    const QFont listFont(QStringLiteral("DejaVu Sans"), 9);
    for (const QString& face : QFontDatabase::families()) {
        // A symbol face is shown in the list's own font unchanged. A Latin face is shown in its
        // own family at 10 points, one above the list's 9; other faces are not checked.
        const QFont f = CXTPControlFontComboBoxListEx::RowFont(face, listFont);
        if (QFontDatabase::writingSystems(face).contains(QFontDatabase::Symbol)) {
            EXPECT_EQ(f, listFont) << face.toStdString();
        } else if (QFontDatabase::writingSystems(face).contains(QFontDatabase::Latin)) {
            EXPECT_EQ(f.family(), face);
            EXPECT_EQ(f.pointSize(), 10);
        }
    }
}

} // namespace
