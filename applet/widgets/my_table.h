// myTable, the base of every grid in the applet: right-aligned, read-only
// cells in the table font `gridFont`, a row highlight its owner may set, and
// setCellText, which rewrites a cell only when its text changes so that a
// timed refresh repaints nothing that stayed the same.
#pragma once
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

  // The owner's row highlight: an attribute of the model, and its row (0 none).
  zTableBackColorAttr* highlightAttr = nullptr;
  int highlightRow = 0;
};
