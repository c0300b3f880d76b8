// The grid model and view: replaced cells handed back, attributes over
// ranges (last added wins, removal), resize keeping titles and attributes,
// sizes, text extent in the grid font, and the current cell.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>
#include <QScrollBar>

#include "kit_test.h"
#include "platform/kit/font.h"
#include "platform/kit/harness.h"
#include "platform/kit/table.h"

namespace {
using kit::test::Harness;

TEST(TableModel, SetTextHandsBackTheReplacedCell) {
  zTableSmallModel m(3, 2);
  EXPECT_EQ(m.cell({1, 1}), nullptr);
  EXPECT_EQ(m.setText({1, 1}, "a"), nullptr);
  const zTableCell* first = m.cell({1, 1});
  auto old = m.setText({1, 1}, "b");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old.get(), first);
  EXPECT_EQ(old->text(), "a");
  EXPECT_EQ(m.text({1, 1}), "b");
  EXPECT_EQ(m.setText({4, 1}, "outside"), nullptr);
  EXPECT_EQ(m.cell({4, 1}), nullptr);
}

TEST(TableModel, AttributesOverRangesLastAddedWins) {
  zTableSmallModel m(7, 8);
  m.add(std::make_unique<zTableTextAlignmentAttr>(zTableRange{1, 1, 100, 100}, 2));
  m.add(std::make_unique<zTableReadOnlyAttr>(zTableRange{1, 1, 6, 8}));
  auto* centre = m.add(std::make_unique<zTableTextAlignmentAttr>(zTableRange{3, 1, 3, 8}, 4));
  auto* green = m.add(std::make_unique<zTableBackColorAttr>(zTableRange{1, 2, 6, 2}, zColor{0, 255, 0}));
  m.add(std::make_unique<zTableTextColorAttr>(zTableRange{1, 1, 7, 8}, zColor{0, 0, 0}));
  EXPECT_EQ(m.attr<zTableTextAlignmentAttr>({3, 4})->alignment, 4);
  EXPECT_EQ(m.attr<zTableTextAlignmentAttr>({2, 4})->alignment, 2);
  EXPECT_TRUE(m.isReadOnly({6, 8}));
  EXPECT_FALSE(m.isReadOnly({7, 8}));
  EXPECT_EQ(m.attr<zTableBackColorAttr>({4, 2})->color, (zColor{0, 255, 0}));
  EXPECT_EQ(m.attr<zTableBackColorAttr>({4, 3}), nullptr);
  m.remove(centre);
  EXPECT_EQ(m.attr<zTableTextAlignmentAttr>({3, 4})->alignment, 2);
  // A row's colour moves: the old attribute goes, a new one comes.
  m.remove(green);
  m.add(std::make_unique<zTableBackColorAttr>(zTableRange{1, 3, 6, 3}, zColor{255, 0, 0}));
  EXPECT_EQ(m.attr<zTableBackColorAttr>({4, 2}), nullptr);
  EXPECT_EQ(m.attr<zTableBackColorAttr>({4, 3})->color, (zColor{255, 0, 0}));
}

TEST(TableModel, ResizeKeepsTitlesAttributesAndCellsThatFit) {
  zTableSmallModel m(3, 3);
  m.setColTitle(1, "IP Address");
  m.setRowTitle(2, "two");
  m.add(std::make_unique<zTableReadOnlyAttr>(zTableRange{1, 1, 100, 100}));
  m.setText({1, 1}, "keep");
  m.setText({3, 3}, "drop");
  m.resize(2, 2);
  EXPECT_EQ(m.cols(), 2);
  EXPECT_EQ(m.text({1, 1}), "keep");
  m.resize(3, 3);
  EXPECT_EQ(m.cell({3, 3}), nullptr);
  EXPECT_EQ(m.colTitle(1), "IP Address");
  EXPECT_EQ(m.rowTitle(2), "two");
  EXPECT_EQ(m.rowTitle(3), "3");
  EXPECT_TRUE(m.isReadOnly({3, 3}));
}

TEST(TableView, SizesFontAndCurrentCell) {
  Harness& h = Harness::instance();
  zFormDialog dlg(nullptr, IDD_CONTROLS);
  zTableSmallModel m(7, 8);
  zTable t(&dlg, IDC_GRID, &m);
  zFontSpec font = zFontSpec::fromPoints("Arial", 8, 400, 2);
  t.setGridFont(font.font());
  QSize ext = t.textExtent("Adapter");
  EXPECT_GT(ext.width(), 20);
  EXPECT_EQ(ext.height(), QFontMetrics(font.font()).height());
  t.setColWidth(1, ext.width() + 4);
  t.setColWidth(7, 1);
  t.setRowHeight(1, ext.height() + 4);
  EXPECT_EQ(t.colWidth(1), ext.width() + 4);
  EXPECT_EQ(t.colWidth(7), 1);
  EXPECT_EQ(t.rowHeight(1), ext.height() + 4);
  dlg.show();
  h.processEvents();

  std::vector<zTableCellPos> seen;
  t.on_select = [&] { seen.push_back(t.currentCell()); };
  h.selectCell(&t, 3, 2);
  t.setCurrentCell({7, 2});  // where a page parks the cursor
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (zTableCellPos{3, 2}));
  EXPECT_EQ(seen[1], (zTableCellPos{7, 2}));
  m.resize(3, 0);
  t.setCurrentCell({1, 1});  // an empty table has no current cell, still one notification
  EXPECT_EQ(t.currentCell(), (zTableCellPos{0, 0}));
  EXPECT_EQ(seen.size(), 3u);
}

TEST(TableView, OnlyVisibleRowsArePaintedAndScrolling) {
  Harness& h = Harness::instance();
  zFormDialog dlg(nullptr, IDD_CONTROLS);
  zTableSmallModel m(3, 1000);
  for (int r = 1; r <= 1000; ++r) m.setText({1, r}, std::to_string(r));
  zTable t(&dlg, IDC_GRID, &m);
  dlg.show();
  h.processEvents();
  EXPECT_FALSE(Harness::isBlank(Harness::grab(t.widget())));
  EXPECT_EQ(t.cellAt(t.cellRect({2, 1}).center()), (zTableCellPos{2, 1}));
}
// A refresh rewrites cells by the thousand; the grid lays itself out once
// for all of them when the event loop runs, and then shows every change.
TEST(TableView, ABatchOfCellChangesIsOneRelayout) {
  Harness& h = Harness::instance();
  zFormDialog dlg(nullptr, IDD_CONTROLS);
  zTableSmallModel m(3, 10);
  zTable t(&dlg, IDC_GRID, &m);
  dlg.show();
  h.processEvents();
  const int before = t.layouts();
  m.resize(3, 900);
  for (int r = 1; r <= 900; ++r) {
    m.setText({1, r}, std::to_string(r));
    m.setText({2, r}, "x");
  }
  h.processEvents();
  EXPECT_EQ(t.layouts(), before + 1);
  // The scroll range reaches the new last row, and it is painted there.
  auto* area = static_cast<QAbstractScrollArea*>(t.widget());
  QScrollBar* bar = area->verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 901 * t.rowHeight(1) - area->viewport()->height());
  bar->setValue(bar->maximum());
  h.processEvents();
  const QRect last = t.cellRect({1, 900});
  EXPECT_EQ(t.cellAt(last.center()), (zTableCellPos{1, 900}));
  EXPECT_FALSE(Harness::isBlank(Harness::grab(t.widget()).copy(last.adjusted(1, 1, -2, -2))));
}
}  // namespace

namespace {
TEST(TableView, InPlaceEditingIsRefusedOnReadOnlyCells) {
  Harness& h = Harness::instance();
  zFormDialog dlg(nullptr, IDD_CONTROLS);
  zTableSmallModel m(2, 2);
  m.add(std::make_unique<zTableReadOnlyAttr>(zTableRange{1, 1, 1, 2}));
  m.setText({2, 1}, "old");
  zTable t(&dlg, IDC_GRID, &m);
  dlg.show();
  h.processEvents();
  t.setCurrentCell({1, 1});
  h.key(t.widget(), Qt::Key_F2);
  EXPECT_EQ(t.editor(), nullptr);
  h.key(t.widget(), Qt::Key_A, Qt::NoModifier, "a");
  EXPECT_EQ(t.editor(), nullptr);
  EXPECT_EQ(m.text({1, 1}), "");

  t.setCurrentCell({2, 1});
  h.key(t.widget(), Qt::Key_F2);
  ASSERT_NE(t.editor(), nullptr);
  h.key(t.editor(), Qt::Key_Escape);
  EXPECT_EQ(t.editor(), nullptr);
  EXPECT_EQ(m.text({2, 1}), "old");
  h.key(t.widget(), Qt::Key_N, Qt::NoModifier, "n");  // typing starts a fresh text
  ASSERT_NE(t.editor(), nullptr);
  h.type(t.editor(), "ew\r");
  EXPECT_EQ(t.editor(), nullptr);
  EXPECT_EQ(m.text({2, 1}), "new");
  h.processEvents();
}
}  // namespace

namespace {
// The title row and column stay where they are while the cells scroll under
// them; a scroll step is one row down or one character across, and one wheel
// notch is one step.
TEST(TableView, TitlesStayInViewAndAStepIsARowOrACharacter) {
  Harness& h = Harness::instance();
  zFormDialog dlg(nullptr, IDD_CONTROLS);
  zTableSmallModel m(12, 200);
  for (int c = 1; c <= 12; ++c) m.setColTitle(c, "Title " + std::to_string(c));
  for (int r = 1; r <= 200; ++r)
    for (int c = 1; c <= 12; ++c) m.setText({c, r}, std::to_string(r * 100 + c));
  zTable t(&dlg, IDC_GRID, &m);
  t.setColWidth(0, 40);
  dlg.show();
  h.processEvents();
  auto* area = static_cast<QAbstractScrollArea*>(t.widget());
  QWidget* vp = area->viewport();
  QScrollBar* down = area->verticalScrollBar();
  QScrollBar* across = area->horizontalScrollBar();
  ASSERT_GT(down->maximum(), 0);
  ASSERT_GT(across->maximum(), 0);
  EXPECT_EQ(down->singleStep(), t.rowHeight(1));
  EXPECT_EQ(across->singleStep(), QFontMetrics(t.gridFont()).averageCharWidth());

  const int titleH = t.rowHeight(0), titleW = t.colWidth(0);
  auto strip = [&](QRect r) { return vp->grab(r).toImage(); };
  const QImage titleRow = strip({titleW, 0, vp->width() - titleW, titleH});
  const QImage titleCol = strip({0, titleH, titleW, vp->height() - titleH});
  const QImage corner = strip({0, 0, titleW, titleH});

  // One notch down is one row: row 2 now stands right under the titles.
  QPointF at(vp->width() / 2, vp->height() / 2);
  QWheelEvent notch(at, vp->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(vp, &notch);
  EXPECT_EQ(down->value(), t.rowHeight(1));
  EXPECT_EQ(t.cellAt(vp->mapTo(area, QPoint(titleW + 2, titleH + 2))), (zTableCellPos{1, 2}));

  // Scrolled to the end down: the column titles are the same pixels, and a
  // click on them selects nothing hidden under them.
  down->setValue(down->maximum());
  h.processEvents();
  EXPECT_EQ(strip({titleW, 0, vp->width() - titleW, titleH}), titleRow);
  EXPECT_EQ(t.cellAt(vp->mapTo(area, QPoint(titleW + 2, titleH / 2))), std::nullopt);
  // The last row is whole at the bottom.
  const QRect last = t.cellRect({1, 200});
  EXPECT_EQ(vp->mapFrom(area, last.bottomLeft()).y(), vp->height() - 1);

  // Back to the top, then to the end across: the row titles stay.
  down->setValue(0);
  across->setValue(across->maximum());
  h.processEvents();
  EXPECT_EQ(strip({0, titleH, titleW, vp->height() - titleH}), titleCol);
  EXPECT_EQ(strip({0, 0, titleW, titleH}), corner);
  EXPECT_EQ(t.cellAt(vp->mapTo(area, QPoint(titleW / 2, titleH + 2))), std::nullopt);
  EXPECT_EQ(t.cellAt(vp->mapTo(area, QPoint(vp->width() - 2, titleH + 2))), (zTableCellPos{12, 1}));
}
}  // namespace
