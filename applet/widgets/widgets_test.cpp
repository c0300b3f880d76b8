// The grid base and the shared controls on real widgets (offscreen).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QFontInfo>
#include <QScrollBar>

#include "applet/resources/pelora_ids.h"
#include "applet/widgets/my_controls.h"
#include "applet/widgets/my_table.h"
#include "applet/tests/kit_testing.h"
#include "platform/kit/app.h"
#include "platform/kit/harness.h"
#include "platform/kit/resources.h"

namespace {

class SharedControls : public KitTest {
 protected:
  zFormDialog dlg{nullptr, IDD_MAIN};
  // The model's arguments are columns then rows, as tall(2, 150) shows by having rows up to 150.
  zTableSmallModel model{7, 8};
};

TEST_F(SharedControls, SetCellTextReplacesOnlyChangedCells) {
  myTable grid(&dlg, IDC_MAIN_GRID, &model);
  // Every replaced cell tells the view to redraw; count those.
  int redraws = 0;
  // The previous handler is captured by value and still called, so the view keeps redrawing while
  // each call is counted.
  model.on_changed = [&, view = model.on_changed] {
    ++redraws;
    if (view) view();
  };
  grid.setCellText({2, 3}, "Active");
  EXPECT_EQ(redraws, 1);
  const zTableCell* first = model.cell({2, 3});
  ASSERT_NE(first, nullptr);
  // The std::string overload gives the same result: no redraw, and the cell object stays the same.
  grid.setCellText({2, 3}, std::string("Active"));
  EXPECT_EQ(redraws, 1);  // nothing to repaint
  EXPECT_EQ(model.cell({2, 3}), first);
  // A changed text, down to one byte, is a new cell and a redraw.
  struct Case {
    const char* text;
  } cases[] = {{"Down"}, {"down"}, {"down "}, {""}};
  int want = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const zTableCell* before = model.cell({2, 3});
    grid.setCellText({2, 3}, c.text);
    EXPECT_EQ(redraws, ++want);
    EXPECT_NE(model.cell({2, 3}), before);
    EXPECT_EQ(model.text({2, 3}), c.text);
  }
  // cell() returns null for a cell that was never set, so setCellText writes it.
  grid.setCellText({3, 3}, "");  // a cell that does not exist yet is made
  EXPECT_EQ(redraws, ++want);
  EXPECT_NE(model.cell({3, 3}), nullptr);
}

TEST_F(SharedControls, GridsAreRightAlignedReadOnlyInTheirFontOfTheMoment) {
  // The font is read when a grid is built, so setting it here affects only grids made after this
  // line.
  gridFont = zFontSpec::fromPoints("Arial", 8, 400, 2);
  myTable grid(&dlg, IDC_MAIN_GRID, &model);
  for (zTableCellPos p : {zTableCellPos{1, 1}, zTableCellPos{100, 100}}) {
    EXPECT_TRUE(model.isReadOnly(p));
    ASSERT_NE(model.attr<zTableTextAlignmentAttr>(p), nullptr);
    EXPECT_EQ(model.attr<zTableTextAlignmentAttr>(p)->alignment, zTableTextAlignmentAttr::Right);
  }
  // Column 101 is outside the first 100 columns that the constructor covers.
  EXPECT_FALSE(model.isReadOnly({101, 1}));
  const QFont before = grid.gridFont();
  gridFont = zFontSpec::fromPoints("Arial", 14, 700, 2);
  zFormDialog other(nullptr, IDD_MAIN);
  zTableSmallModel otherModel(2, 2);
  myTable later(&other, IDC_MAIN_GRID, &otherModel);
  EXPECT_EQ(grid.gridFont(), before);  // an open grid keeps its font
  EXPECT_EQ(later.gridFont().weight(), QFont::Bold);
  // Restores the load-time font so later tests build grids as usual.
  gridFont = gridFontInit();
}

// The horizontal extent of the dark pixels of a cell as the grid paints it.
std::pair<int, int> inkSpan(const QImage& img, const QRect& cell) {
  // left starts right of right, so left > right means no dark pixel was found. The +1 and the
  // strict bounds skip the cell's grid lines.
  int left = cell.right(), right = cell.left() - 1;
  for (int y = cell.top() + 1; y < cell.bottom(); ++y)
    for (int x = cell.left() + 1; x < cell.right(); ++x)
      if (qGray(img.pixel(x, y)) < 100) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

TEST_F(SharedControls, EveryRowOfALongGridIsRightAlignedAndRefusesEdits) {
  // 150 rows reach past 100, so rows 101 and 150 check the rows beyond the first hundred.
  zTableSmallModel tall(2, 150);
  myTable grid(&dlg, IDC_MAIN_GRID, &tall);
  grid.setColWidth(1, 120);
  dlg.show();
  auto* area = static_cast<QAbstractScrollArea*>(grid.widget());
  for (int row : {1, 100, 101, 150}) {
    SCOPED_TRACE("row " + std::to_string(row));
    grid.setCellText({1, row}, "42");
    // Scroll the row into sight, then look at it and try to edit it.
    area->verticalScrollBar()->setValue((row - 1) * grid.rowHeight(row));
    h.processEvents();
    const QRect cell = grid.cellRect({1, row});
    const auto [left, right] = inkSpan(h.grab(grid.widget()), cell);
    ASSERT_LE(left, right) << "nothing painted";
    // Ink that starts right of the cell's centre means the text is right-aligned.
    EXPECT_GT(left, cell.center().x()) << "text not on the right";
    h.selectCell(&grid, 1, row);
    ASSERT_EQ(grid.currentCell(), (zTableCellPos{1, row}));
    // F2 and a typed 7 open no editor, and the cell keeps "42", so the read-only attribute holds
    // on every row.
    h.key(grid.widget(), Qt::Key_F2);
    h.key(grid.widget(), Qt::Key_7, Qt::NoModifier, "7");
    EXPECT_EQ(grid.editor(), nullptr);
    EXPECT_EQ(tall.text({1, row}), "42");
  }
}

TEST_F(SharedControls, ToolTipsWithoutTextCountOnAcrossControls) {
  myToolTipCtrl tips(&dlg);
  tips.addTool(IDC_MAIN_SETUP);
  tips.addTool(IDC_MAIN_STATS, "Fixed");
  zFormDialog page(nullptr, IDD_MAIN);
  myToolTipCtrl other(&page);
  other.addTool(IDC_MAIN_GLOBAL);
  // tipCounter is shared by the whole process, so the expected numbers are counted from its value
  // here.
  const int base = tipCounter;
  EXPECT_EQ(tips.tipFor(dlg.item(IDC_MAIN_SETUP)), std::to_string(base + 1));
  // Each query of a tool without text takes the next number, even for the same tool.
  EXPECT_EQ(tips.tipFor(dlg.item(IDC_MAIN_SETUP)), std::to_string(base + 2));
  EXPECT_EQ(tips.tipFor(dlg.item(IDC_MAIN_STATS)), "Fixed");
  // The "Fixed" tool took no number, so the other control's tool gets base + 3.
  EXPECT_EQ(other.tipFor(page.item(IDC_MAIN_GLOBAL)), std::to_string(base + 3));
}

TEST_F(SharedControls, ALampSwallowsClicks) {
  int commands = 0;
  dlg.setCommandHandler(IDC_MAIN_SETUP, [&] { return ++commands; });
  dlg.setCommandHandler(IDC_MAIN_STATS, [&] { return ++commands; });
  new myBitmapButton(&dlg, IDC_MAIN_SETUP, IDB_SETUP);
  new zBitmapButton(&dlg, IDC_MAIN_STATS, IDB_STATS);
  dlg.show();
  // myBitmapButton returns 1 from its mouse handlers, so the click never becomes a command.
  h.click(dlg.item(IDC_MAIN_SETUP));
  EXPECT_EQ(commands, 0);
  h.click(dlg.item(IDC_MAIN_STATS));  // an ordinary bitmap button still sends
  EXPECT_EQ(commands, 1);
}

}  // namespace
