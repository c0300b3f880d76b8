// myTable, the base of every grid in the applet: right-aligned, read-only
// cells in the table font `gridFont`, a row highlight its owner may set, and
// setCellText, which rewrites a cell only when its text changes so that a
// timed refresh repaints nothing that stayed the same. The set-up the
// grids' constructors share (titles from a resource list, columns sized to a
// sample text in the grid's own font) is here, so that it follows the font.
#pragma once
#include <initializer_list>
#include <string>

#include "platform/kit/font.h"
#include "platform/kit/table.h"

// The font every grid is made from when it is built.
extern zFontSpec gridFont;
// "Arial", character height 11, weight 400, variable pitch: the font at load.
zFontSpec gridFontInit();

class myTable : public zTable {
 public:
  myTable(zWindow* parent, int id, zTableSmallModel* model);
  ~myTable() override;

  void setCellText(zTableCellPos position, const char* text);
  void setCellText(zTableCellPos position, const std::string& text) { setCellText(position, text.c_str()); }

  // Column (or row) titles 1, 2, ... from an RCDATA string list, no more
  // than most; a column is never narrower than its title.
  void setColTitles(int listId, int most);
  void setRowTitles(int listId, int most);
  // The model resized to rows (its columns kept) when it has another count.
  void setRows(int rows);
  // A column as wide as its widest text (the sample or its title) in the
  // grid's font, plus pad pixels: widths follow the font the grid has.
  struct ColumnSample {
    int col;
    const char* sample;
  };
  static constexpr int kPad = 8;
  void sizeColumn(int col, const char* sample, int pad = kPad);
  void sizeColumns(std::initializer_list<ColumnSample> columns, int pad = kPad);

  // The owner's row highlight: an attribute of the model, and its row (0 none).
  zTableBackColorAttr* highlightAttr = nullptr;
  int highlightRow = 0;
};
