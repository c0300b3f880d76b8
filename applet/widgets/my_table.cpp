// The grid base: the shared look set up over the first 100 columns and every
// row, and the write that leaves unchanged cells alone.
#include "applet/widgets/my_table.h"

#include <cstring>
#include <limits>
#include <memory>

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
