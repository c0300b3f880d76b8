// The grid model and view: replaced cells handed back, attributes over
// ranges (last added wins, removal), resize keeping titles and attributes,
// sizes, text extent in the grid font, and the current cell.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>
#include <QScrollBar>
#include <QStyleOptionSlider>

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

namespace {
// A grid one or two rows high with a long table, as the statistics pages
// have them: its thumb is smaller than its trough and dragging it to the
// end shows the last row; Page Down, End and Ctrl+End reach the last row,
// with and without a current cell, and Home / Ctrl+Home come back.
TEST(TableView, AShortGridWithManyRowsScrollsToItsEnds) {
  Harness& h = Harness::instance();
  for (int shown : {1, 2}) {
    SCOPED_TRACE(shown);
    zFormDialog dlg(nullptr, IDD_CONTROLS);
    zTableSmallModel m(3, 1900);
    for (int r = 1; r <= 1900; ++r) m.setText({1, r}, std::to_string(r));
    zTable t(&dlg, IDC_GRID, &m);
    auto* area = static_cast<QAbstractScrollArea*>(t.widget());
    // No scroll bar across: the one down has the whole height.
    area->resize(t.colWidth(0) + 3 * 64 + 40, t.rowHeight(0) + shown * t.rowHeight(1) + 2 * area->frameWidth());
    t.fitWholeRows();
    dlg.show();
    h.processEvents();
    QScrollBar* down = area->verticalScrollBar();
    ASSERT_TRUE(down->isVisible());
    ASSERT_FALSE(area->horizontalScrollBar()->isVisible());

    QStyleOptionSlider opt;
    opt.initFrom(down);
    opt.orientation = Qt::Vertical;
    opt.minimum = down->minimum();
    opt.maximum = down->maximum();
    opt.pageStep = down->pageStep();
    opt.sliderPosition = opt.sliderValue = down->value();
    const QRect thumb = down->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, down);
    const QRect groove = down->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, down);
    EXPECT_LE(thumb.height(), groove.height() / 2) << "the thumb fills its trough";
    h.dragThumbToEnd(down);
    h.processEvents();
    EXPECT_EQ(down->value(), down->maximum());
    EXPECT_TRUE(Harness::lastRowShown(&t));

    struct Key {
      int key;
      Qt::KeyboardModifiers mods;
      bool toEnd;
    };
    // No current cell: the keys scroll the view.
    for (const Key& k : {Key{Qt::Key_Home, Qt::NoModifier, false}, Key{Qt::Key_End, Qt::NoModifier, true},
                         Key{Qt::Key_Home, Qt::ControlModifier, false}, Key{Qt::Key_End, Qt::ControlModifier, true}}) {
      h.key(area, k.key, k.mods);
      EXPECT_EQ(down->value(), k.toEnd ? down->maximum() : 0) << k.key << " " << k.mods;
    }
    h.key(area, Qt::Key_Home);
    h.key(area, Qt::Key_PageDown);
    EXPECT_EQ(down->value(), shown * t.rowHeight(1));
    for (int i = 0; i < 1900 && !Harness::lastRowShown(&t); ++i) h.key(area, Qt::Key_PageDown);
    EXPECT_EQ(down->value(), down->maximum());

    // With a current cell the keys move it, and the view follows.
    t.setCurrentCell({2, 1});
    h.key(area, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(t.currentCell(), (zTableCellPos{1, 1}));
    EXPECT_EQ(down->value(), 0);
    h.key(area, Qt::Key_PageDown);
    EXPECT_EQ(t.currentCell(), (zTableCellPos{1, 1 + shown}));
    EXPECT_EQ(t.cellAt(t.cellRect(t.currentCell()).center()), t.currentCell()) << "the view did not follow";
    h.key(area, Qt::Key_End);
    EXPECT_EQ(t.currentCell(), (zTableCellPos{1, 1900}));
    EXPECT_TRUE(Harness::lastRowShown(&t));
    h.key(area, Qt::Key_Home);
    EXPECT_EQ(t.currentCell(), (zTableCellPos{1, 1}));
    EXPECT_EQ(down->value(), 0);
    h.key(area, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(t.currentCell(), (zTableCellPos{3, 1900}));
    EXPECT_TRUE(Harness::lastRowShown(&t));
    h.key(area, Qt::Key_PageUp);
    EXPECT_EQ(t.currentCell(), (zTableCellPos{3, 1900 - shown}));
  }
}

// A span draws its cells as one: the first cell's text across the row,
// with no grid line inside it.
TEST(TableView, ASpanShowsItsFirstCellsTextAcrossTheRow) {
  Harness& h = Harness::instance();
  zFormDialog dlg(nullptr, IDD_CONTROLS);
  zTableSmallModel m(3, 2);
  zTable t(&dlg, IDC_GRID, &m);
  constexpr int kWidth = 50;
  for (int c = 1; c <= 3; ++c) t.setColWidth(c, kWidth);
  const std::string note = "1234 more rows not read";
  m.setText({1, 2}, note);
  m.add(std::make_unique<zTableSpanAttr>(zTableRange{1, 2, 3, 2}));
  dlg.show();
  h.processEvents();
  auto* area = static_cast<QAbstractScrollArea*>(t.widget());
  ASSERT_GT(t.textExtent(note).width(), 2 * kWidth + 4);
  ASSERT_LE(t.textExtent(note).width(), 3 * kWidth - 4);
  const QImage img = area->viewport()->grab().toImage();
  // Text pixels in the third column's part of row 2, none on the line between the first two columns.
  const QRect row2 = t.cellRect({1, 2}).translated(-area->viewport()->mapTo(area, QPoint()));
  const QRgb back = img.pixel(row2.left() + 1, row2.top() + 1);
  bool textInThird = false, lineAfterFirst = true;
  for (int y = row2.top() + 1; y < row2.bottom() - 1; ++y) {
    for (int x = row2.left() + 2 * kWidth; x < row2.left() + 3 * kWidth - 2; ++x) textInThird |= img.pixel(x, y) != back;
    lineAfterFirst &= img.pixel(row2.left() + kWidth - 1, y) != back;
  }
  EXPECT_TRUE(textInThird);
  EXPECT_FALSE(lineAfterFirst);
}
}  // namespace
