// The grid: zTableSmallModel (cells, column and row titles, attributes over
// ranges of cells) and zTable, the view on a "zTable" dialog item (grid-line
// pen, column widths, row heights, the grid font, the current cell).
// Cells and ranges are numbered from 1 (column, row). Moving the current
// cell, by the user or by code, fires on_select and on_range_select.
// Usage: zTableSmallModel* m = new zTableSmallModel(7, 8);  t = new zTable(dlg, 101, m);
//        m->add(std::make_unique<zTableReadOnlyAttr>(zTableRange{1, 1, 6, 8}));
//        auto old = m->setText({2, 1}, "Primary");  t->setCurrentCell({7, 1});
#pragma once
#include <QColor>
#include <QFont>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/form.h"

struct zTableCellPos {
  int col = 0, row = 0;
  bool operator==(const zTableCellPos&) const = default;
};
struct zTableRange {
  int col1 = 1, row1 = 1, col2 = 1, row2 = 1;
  bool contains(zTableCellPos p) const { return p.col >= col1 && p.col <= col2 && p.row >= row1 && p.row <= row2; }
};

class zTableCell {
 public:
  explicit zTableCell(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class zTableAttr {
 public:
  explicit zTableAttr(zTableRange r) : range_(r) {}
  virtual ~zTableAttr() = default;
  const zTableRange& range() const { return range_; }
  void setRange(zTableRange r) { range_ = r; }

 private:
  zTableRange range_;
};
class zTableTextAlignmentAttr : public zTableAttr {
 public:
  static constexpr int Left = 1, Right = 2, Centre = 4;
  zTableTextAlignmentAttr(zTableRange r, int alignment) : zTableAttr(r), alignment(alignment) {}
  int alignment;
};
class zTableReadOnlyAttr : public zTableAttr {
 public:
  using zTableAttr::zTableAttr;
};
class zTableTextColorAttr : public zTableAttr {
 public:
  zTableTextColorAttr(zTableRange r, zColor c) : zTableAttr(r), color(c) {}
  zColor color;
};
class zTableBackColorAttr : public zTableAttr {
 public:
  zTableBackColorAttr(zTableRange r, zColor c) : zTableAttr(r), color(c) {}
  zColor color;
};
class zTableFontAttr : public zTableAttr {
 public:
  zTableFontAttr(zTableRange r, QFont f) : zTableAttr(r), font(std::move(f)) {}
  QFont font;
};

// The cells of its range, row by row, drawn as one cell that shows the text
// of the range's first cell: a note across a row of narrow columns.
class zTableSpanAttr : public zTableAttr {
 public:
  using zTableAttr::zTableAttr;
};

class zTableSmallModel {
 public:
  zTableSmallModel(int cols, int rows);
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Keeps titles, attributes and the cells that still fit.
  void resize(int cols, int rows);

  const zTableCell* cell(zTableCellPos p) const;
  // Puts a new text cell at p and hands back the cell it replaced, if any.
  std::unique_ptr<zTableCell> setText(zTableCellPos p, const std::string& text);
  std::string text(zTableCellPos p) const;
  void setColTitle(int col, const std::string& t);
  void setRowTitle(int row, const std::string& t);
  std::string colTitle(int col) const;  // the default is empty
  std::string rowTitle(int row) const;  // the default is the row's number

  zTableAttr* add(std::unique_ptr<zTableAttr> a);
  void remove(zTableAttr* a);  // destroys it
  // The attribute of kind T that applies to p: the last one added covering it.
  template <class T>
  const T* attr(zTableCellPos p) const {
    for (auto it = attrs_.rbegin(); it != attrs_.rend(); ++it)
      if (auto* t = dynamic_cast<const T*>(it->get()); t && t->range().contains(p)) return t;
    return nullptr;
  }
  bool isReadOnly(zTableCellPos p) const { return attr<zTableReadOnlyAttr>(p) != nullptr; }
  std::function<void()> on_changed;  // the view redraws

 private:
  // The cell's place in cells_, kOutside for one outside the table.
  static constexpr std::size_t kOutside = static_cast<std::size_t>(-1);
  std::size_t slot(zTableCellPos p) const;
  int cols_, rows_;
  // Row by row, cols_ a row: a refresh finds its cells in constant time.
  std::vector<std::unique_ptr<zTableCell>> cells_;
  std::map<int, std::string> colTitles_, rowTitles_;
  std::vector<std::unique_ptr<zTableAttr>> attrs_;
};

class zTable : public zControl {
 public:
  // The view does not own the model unless adopt is set.
  zTable(zWindow* parent, int id, zTableSmallModel* model, bool adopt = false);
  ~zTable() override;
  zTableSmallModel* model() const { return model_; }

  void setGridPen(zColor c, Qt::PenStyle style = Qt::SolidLine);
  void setColWidth(int col, int px);  // col 0: the row-title column
  // A column never set has a width that follows the grid's font.
  int colWidth(int col) const;
  void setRowHeight(int row, int px);  // row 0: the title row
  int rowHeight(int row) const;
  void setGridFont(const QFont& f);  // the previous font is dropped
  // Makes the grid no taller than its title row and the whole rows it has
  // room for (at least one), so that no half-cut row ends its view.
  void fitWholeRows();
  // Makes a grid too low for its title row and one whole row (a larger
  // font) that high: the items below it on its window move down as much,
  // and the window grows to match.
  void showOneRow();
  const QFont& gridFont() const { return font_; }
  QSize textExtent(const std::string& text) const;

  // Clamped to the table; an empty table has no current cell ({0, 0}).
  void setCurrentCell(zTableCellPos p);
  zTableCellPos currentCell() const { return current_; }
  // Scrolls the view so that the current cell stands whole in it.
  void scrollToCurrent();
  // Asks for a relayout and repaint; the requests of one batch of changes
  // (everything done before the event loop runs again) make one relayout.
  void redraw();
  int layouts() const { return layouts_; }  // relayouts done so far
  std::function<void()> on_select;
  std::function<void()> on_range_select;

  // The cell under a point of the grid widget (for clicks and the harness).
  std::optional<zTableCellPos> cellAt(QPoint widgetPos) const;
  QRect cellRect(zTableCellPos p) const;  // in widget coordinates

  // In-place editing of the current cell (double click, F2 or typing);
  // refused on read-only cells. Enter keeps the text, Esc drops it.
  bool beginEdit(const std::string& initial = {}, bool keepText = true);
  QWidget* editor() const;
  void endEdit(bool keep);

 private:
  class Surface;
  void measureFont();
  int chromeHeight() const;  // the frame, the scroll bar across and the title row
  zTableSmallModel* model_;
  std::unique_ptr<zTableSmallModel> owned_;
  std::unique_ptr<Surface> surface_;
  QFont font_;
  // Measured once per font: a refresh asks for row heights by the thousand.
  int fontHeight_ = 0;
  int defaultTitleWidth_ = 0;
  int defaultColWidth_ = 64;
  QColor gridColor_{192, 192, 192};
  Qt::PenStyle gridStyle_ = Qt::SolidLine;
  std::map<int, int> colWidths_, rowHeights_;
  zTableCellPos current_;
  bool layoutPending_ = false;
  int layouts_ = 0;
  QPointer<QWidget> editor_;
  zTableCellPos editing_;
};
