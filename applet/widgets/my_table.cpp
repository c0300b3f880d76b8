// The grid base: the shared look set up over the first 100 columns and every
// row, and the write that leaves unchanged cells alone.
#include "applet/widgets/my_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/kit/resources.h"

zFontSpec gridFontInit() { return zFontSpec("Arial", -11, 0, 400, 2); }

zFontSpec gridFont = gridFontInit();

myTable::myTable(zWindow* parent, int id, zTableSmallModel* model) : zTable(parent, id, model) {
  // Every row: a table the driver makes longer than 100 rows stays
  // read-only and right-aligned to its end.
  const zTableRange all{1, 1, 100, std::numeric_limits<int>::max()};
  model->add(std::make_unique<zTableTextAlignmentAttr>(all, zTableTextAlignmentAttr::Right));
  model->add(std::make_unique<zTableReadOnlyAttr>(all));
  setGridFont(::gridFont.font());
}

myTable::~myTable() = default;

void myTable::setCellText(zTableCellPos position, const char* text) {
  const zTableCell* cell = model()->cell(position);
  if (cell && std::strcmp(cell->text().c_str(), text) == 0) return;
  // The replaced cell object is handed back and goes here.
  model()->setText(position, text);
}

namespace {
void setTitles(zTableSmallModel& m, int listId, int most, void (zTableSmallModel::*set)(int, const std::string&)) {
  const std::vector<std::string> titles = kit::loadStringList(listId);
  for (int i = 0; i < static_cast<int>(titles.size()) && i < most; ++i) (m.*set)(i + 1, titles[i]);
}
}  // namespace

void myTable::setColTitles(int listId, int most) {
  setTitles(*model(), listId, most, &zTableSmallModel::setColTitle);
  for (int c = 1; c <= model()->cols(); ++c) {
    const int title = textExtent(model()->colTitle(c)).width() + kPad;
    if (colWidth(c) < title) setColWidth(c, title);
  }
}
void myTable::setRowTitles(int listId, int most) { setTitles(*model(), listId, most, &zTableSmallModel::setRowTitle); }

void myTable::setRows(int rows) {
  if (model()->rows() != rows) model()->resize(model()->cols(), rows);
}

void myTable::sizeColumn(int col, const char* sample, int pad) {
  const int title = col >= 1 ? textExtent(model()->colTitle(col)).width() + kPad : 0;
  setColWidth(col, std::max(textExtent(sample).width() + pad, title));
}

void myTable::sizeColumns(std::initializer_list<ColumnSample> columns, int pad) {
  for (const ColumnSample& c : columns) sizeColumn(c.col, c.sample, pad);
}
