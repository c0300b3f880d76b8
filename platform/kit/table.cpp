// The grid's model and view: cells and attributes in the model; the view
// paints only the rows and columns in sight and moves the current cell.
#include "platform/kit/table.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <stdexcept>

#include "platform/kit/widgets_p.h"

// ---- model ------------------------------------------------------------------

zTableSmallModel::zTableSmallModel(int cols, int rows)
    : cols_(std::max(0, cols)), rows_(std::max(0, rows)), cells_(static_cast<std::size_t>(cols_) * rows_) {}

// Cells keep their column and row, and their index is recomputed with the new width. Going from 3
// columns and 2 rows to 2 and 3 moves the four cells of columns 1-2, destroys column 3 and leaves
// row 3 empty. Titles and attribute ranges are left as they were. on_changed fires even when the
// size does not change.
void zTableSmallModel::resize(int cols, int rows) {
  cols = std::max(0, cols);
  rows = std::max(0, rows);
  if (cols != cols_ || rows != rows_) {
    std::vector<std::unique_ptr<zTableCell>> kept(static_cast<std::size_t>(cols) * rows);
    for (int r = 0; r < std::min(rows, rows_); ++r)
      for (int c = 0; c < std::min(cols, cols_); ++c)
        kept[static_cast<std::size_t>(r) * cols + c] = std::move(cells_[static_cast<std::size_t>(r) * cols_ + c]);
    cells_ = std::move(kept);
    cols_ = cols;
    rows_ = rows;
  }
  if (on_changed) on_changed();
}

// Maps the 1-based position to a 0-based, row-major index: with 7 columns, column 2 of row 3 is
// (3-1)*7 + (2-1) = 15.
std::size_t zTableSmallModel::slot(zTableCellPos p) const {
  if (p.col < 1 || p.row < 1 || p.col > cols_ || p.row > rows_) return kOutside;
  return static_cast<std::size_t>(p.row - 1) * cols_ + (p.col - 1);
}

const zTableCell* zTableSmallModel::cell(zTableCellPos p) const {
  const std::size_t i = slot(p);
  return i == kOutside ? nullptr : cells_[i].get();
}

// Outside the table nothing changes and on_changed does not fire. Otherwise the caller owns the
// returned cell, which is null if the slot was never set.
std::unique_ptr<zTableCell> zTableSmallModel::setText(zTableCellPos p, const std::string& text) {
  const std::size_t i = slot(p);
  if (i == kOutside) return nullptr;
  std::unique_ptr<zTableCell> old = std::move(cells_[i]);
  cells_[i] = std::make_unique<zTableCell>(text);
  if (on_changed) on_changed();
  return old;
}

std::string zTableSmallModel::text(zTableCellPos p) const {
  const zTableCell* c = cell(p);
  return c ? c->text() : std::string();
}
// Any column number is accepted, and titles outlive a resize that drops their column.
void zTableSmallModel::setColTitle(int col, const std::string& t) {
  colTitles_[col] = t;
  if (on_changed) on_changed();
}
void zTableSmallModel::setRowTitle(int row, const std::string& t) {
  rowTitles_[row] = t;
  if (on_changed) on_changed();
}
std::string zTableSmallModel::colTitle(int col) const {
  auto it = colTitles_.find(col);
  return it == colTitles_.end() ? std::string() : it->second;
}
std::string zTableSmallModel::rowTitle(int row) const {
  auto it = rowTitles_.find(row);
  return it == rowTitles_.end() ? std::to_string(row) : it->second;
}
zTableAttr* zTableSmallModel::add(std::unique_ptr<zTableAttr> a) {
  attrs_.push_back(std::move(a));
  if (on_changed) on_changed();
  return attrs_.back().get();
}
// Destroys the attribute, so the pointer add returned must not be used again; an unknown pointer
// only fires on_changed.
void zTableSmallModel::remove(zTableAttr* a) {
  std::erase_if(attrs_, [a](const std::unique_ptr<zTableAttr>& p) { return p.get() == a; });
  if (on_changed) on_changed();
}

// ---- view -------------------------------------------------------------------

class zTable::Surface : public kit::GridSurface {
 public:
  explicit Surface(zTable* t) : t_(t) {}

  // Sums the widths of columns 0 to col-1, the title column included, so colX(1) is the title
  // column's width. Each call costs one step per column.
  int colX(int col) const {  // left edge of col in content coordinates
    int x = 0;
    for (int c = 0; c < col; ++c) x += t_->colWidth(c);
    return x;
  }
  int rowY(int row) const {
    int y = 0;
    for (int r = 0; r < row; ++r) y += t_->rowHeight(r);
    return y;
  }
  QSize gridExtent() const override {
    // colX of one past the last column (and rowY of one past the last row) gives the whole
    // content, titles included.
    return {colX(t_->model_->cols() + 1), rowY(t_->model_->rows() + 1)};
  }
  // The title row and column stay in view: content under them is hidden.
  QSize titles() const { return {t_->colWidth(0), t_->rowHeight(0)}; }
  QSize titleExtent() const override { return titles(); }
  QSize stepSize() const override {
    // One average character across and row 1's height down, each at least 1 pixel so a step is
    // never zero.
    return {std::max(1, QFontMetrics(t_->font_).averageCharWidth()), std::max(1, t_->rowHeight(1))};
  }
  // p in viewport coordinates; off the view's scroll offset.
  std::optional<zTableCellPos> hit(QPoint p, QPoint off) const {
    // A point over a title gives no cell. This is tested before the scroll offset is added,
    // because the titles do not scroll.
    if (p.x() < titles().width() || p.y() < titles().height()) return std::nullopt;
    p += off;
    int col = -1, row = -1;
    // Zero-width columns and rows never match. A point past the last column or row leaves -1 and
    // gives no cell.
    for (int c = 0, x = 0; c <= t_->model_->cols(); x += t_->colWidth(c), ++c)
      if (p.x() >= x && p.x() < x + t_->colWidth(c)) col = c;
    for (int r = 0, y = 0; r <= t_->model_->rows(); y += t_->rowHeight(r), ++r)
      if (p.y() >= y && p.y() < y + t_->rowHeight(r)) row = r;
    if (col < 1 || row < 1) return std::nullopt;
    return zTableCellPos{col, row};
  }

  // The body cells are painted with the whole scroll offset, then the column titles scrolled only
  // across and the row titles only down, then the corner, which never scrolls. Each pass is
  // clipped, and the later passes paint over body cells that scrolled beneath the titles. The 1 <<
  // 24 sides make the rectangles reach past any area.
  void paintGrid(QPainter& p, const QRect& area, QPoint off) override {
    QPalette pal = t_->widget()->palette();
    p.fillRect(area, pal.color(QPalette::Base));
    const QSize tt = titles();
    // Cells under the scroll offset, then the titles over them.
    const QRect cells = area.intersected(QRect(tt.width(), tt.height(), 1 << 24, 1 << 24));
    p.save();
    p.setClipRect(cells);
    paintRange(p, cells, off, 1, 1, pal);
    p.restore();
    const QRect colTitles = area.intersected(QRect(tt.width(), 0, 1 << 24, tt.height()));
    p.save();
    p.setClipRect(colTitles);
    paintRange(p, colTitles, {off.x(), 0}, 1, 0, pal, true);
    p.restore();
    const QRect rowTitles = area.intersected(QRect(0, tt.height(), tt.width(), 1 << 24));
    p.save();
    p.setClipRect(rowTitles);
    paintRange(p, rowTitles, {0, off.y()}, 0, 1, pal, false, true);
    p.restore();
    if (area.intersects(QRect(QPoint(0, 0), tt)) && tt.width() > 0 && tt.height() > 0)
      paintCell(p, QRect(QPoint(0, 0), tt), 0, 0, pal);
  }

  // Paints the cells of columns from col0 and rows from row0 (only the title
  // row or column when asked) that meet area, shifted by off.
  void paintRange(QPainter& p, const QRect& area, QPoint off, int col0, int row0, const QPalette& pal,
                  bool titleRowOnly = false, bool titleColOnly = false) {
    const zTableSmallModel& m = *t_->model_;
    // area in content coordinates, so it can be compared with colX and rowY positions.
    QRect view = area.translated(off);
    const int lastRow = titleRowOnly ? 0 : m.rows();
    const int lastCol = titleColOnly ? 0 : m.cols();
    // y grows through every row, including those before row0, so the positions agree with rowY.
    // Since y only grows, the first row below the view ends the loop.
    for (int r = 0, y = 0; r <= lastRow; y += t_->rowHeight(r), ++r) {
      int h = t_->rowHeight(r);
      if (r < row0) continue;
      if (y > view.bottom()) break;
      if (y + h < view.top()) continue;
      // Reset for each row: a span over several rows is painted once per row, each time at that
      // row's height.
      const zTableSpanAttr* spanned = nullptr;  // painted whole already in this row
      for (int c = 0, x = 0; c <= lastCol; x += t_->colWidth(c), ++c) {
        int w = t_->colWidth(c);
        if (c < col0) continue;
        if (x > view.right()) break;
        if (x + w < view.left() || w <= 0) continue;
        if (const auto* span = c >= 1 && r >= 1 ? m.attr<zTableSpanAttr>({c, r}) : nullptr) {
          // Later columns of a span already painted in this row are skipped.
          if (span == spanned) continue;
          spanned = span;
          // The span's columns are clamped to the table, and the strip is painted as one rectangle
          // with cell (first, r)'s text and attributes. With a 40-pixel title column and 64-pixel
          // columns, a span over columns 2-4 gives left = 104 and width colX(5) - 104 = 192.
          const int first = std::max(1, span->range().col1), last = std::min(m.cols(), span->range().col2);
          const int left = colX(first);
          paintCell(p, QRect(left - off.x(), y - off.y(), colX(last + 1) - left, h), first, r, pal);
          continue;
        }
        paintCell(p, QRect(x - off.x(), y - off.y(), w, h), c, r, pal);
      }
    }
  }

  // Title cells take the button colours; the corner's text is empty. A body cell takes, of each
  // attribute kind, the last one added that covers it. An alignment of 2 is right, 4 is centred
  // and any other value is left. The font is set again for every cell, so a font attribute does
  // not leak into the next cell.
  void paintCell(QPainter& p, const QRect& cell, int c, int r, const QPalette& pal) {
    const zTableSmallModel& m = *t_->model_;
    std::string text;
    int align = Qt::AlignLeft;
    QColor fg = pal.color(QPalette::Text);
    p.setFont(t_->font_);
    if (r == 0 || c == 0) {
      p.fillRect(cell, pal.color(QPalette::Button));
      text = r == 0 ? (c == 0 ? std::string() : m.colTitle(c)) : m.rowTitle(r);
      align = Qt::AlignHCenter;
      fg = pal.color(QPalette::ButtonText);
    } else {
      zTableCellPos pos{c, r};
      if (auto* b = m.attr<zTableBackColorAttr>(pos)) p.fillRect(cell, QColor(b->color.r, b->color.g, b->color.b));
      if (auto* a = m.attr<zTableTextAlignmentAttr>(pos))
        align = a->alignment == 2 ? Qt::AlignRight : a->alignment == 4 ? Qt::AlignHCenter : Qt::AlignLeft;
      if (auto* col = m.attr<zTableTextColorAttr>(pos)) fg = QColor(col->color.r, col->color.g, col->color.b);
      if (auto* f = m.attr<zTableFontAttr>(pos)) p.setFont(f->font);
      text = m.text(pos);
    }
    p.setPen(fg);
    // Leaves 2 pixels free on each side; the text is read as Latin-1.
    p.drawText(cell.adjusted(2, 0, -2, 0), align | Qt::AlignVCenter, QString::fromLatin1(text.c_str()));
    p.setPen(QPen(t_->gridColor_, 1, t_->gridStyle_));
    // Only the right and bottom edges are drawn: the left and top lines of a cell come from its
    // neighbours.
    p.drawLine(cell.topRight(), cell.bottomRight());
    p.drawLine(cell.bottomLeft(), cell.bottomRight());
    if (c >= 1 && r >= 1 && t_->current_ == zTableCellPos{c, r}) {
      p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
      p.drawRect(cell.adjusted(1, 1, -2, -2));
    }
  }

  void gridClick(QPoint pos, QPoint off) override {
    if (auto c = hit(pos, off)) t_->setCurrentCell(*c);
  }
  // The edit is refused on a read-only cell, but the cell still becomes current.
  void gridDoubleClick(QPoint pos, QPoint off) override {
    if (auto c = hit(pos, off)) {
      t_->setCurrentCell(*c);
      t_->beginEdit();
    }
  }
  // The whole rows the view shows under the title row, at least one.
  int rowsShown() const {
    auto* g = static_cast<kit::GridWidget*>(t_->widget());
    // A 200-pixel viewport with a 20-pixel title row and 18-pixel rows shows (200-20)/18 = 10
    // rows.
    return std::max(1, (g->viewport()->height() - titles().height()) / std::max(1, t_->rowHeight(1)));
  }

  // Page Up/Down by the rows shown, Home/End to the first and last row,
  // with Ctrl to the first and last cell; without a current cell the same
  // keys scroll the view.
  bool scrollKey(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    auto* g = static_cast<kit::GridWidget*>(t_->widget());
    QScrollBar* down = g->verticalScrollBar();
    QScrollBar* across = g->horizontalScrollBar();
    zTableCellPos c = t_->current_;
    // A column below 1 means there is no current cell, as setCurrentCell leaves it for an empty
    // table.
    const bool hasCell = c.col >= 1;
    const int rows = t_->model_->rows();
    switch (e->key()) {
      case Qt::Key_PageDown:
        if (!hasCell) {
          down->triggerAction(QAbstractSlider::SliderPageStepAdd);
          return true;
        }
        c.row += rowsShown();
        break;
      case Qt::Key_PageUp:
        if (!hasCell) {
          down->triggerAction(QAbstractSlider::SliderPageStepSub);
          return true;
        }
        c.row -= rowsShown();
        break;
      case Qt::Key_Home:
        if (!hasCell) {
          down->setValue(0);
          if (ctrl) across->setValue(0);
          return true;
        }
        c.row = 1;
        if (ctrl) c.col = 1;
        break;
      case Qt::Key_End:
        if (!hasCell) {
          down->setValue(down->maximum());
          if (ctrl) across->setValue(across->maximum());
          return true;
        }
        c.row = rows;
        if (ctrl) c.col = t_->model_->cols();
        break;
      default:
        return false;
    }
    // Only the row is clamped here, to 1..rows (at least 1); setCurrentCell clamps the column.
    // PageDown from row 3 with 10 rows shown asks for row 13, and a table of 8 rows stops at 8.
    t_->setCurrentCell({c.col, std::clamp(c.row, 1, std::max(1, rows))});
    t_->scrollToCurrent();
    return true;
  }

  // Scroll keys come first. Printable text without Ctrl or Alt starts an edit that replaces the
  // cell's text with the typed text. The arrow keys are bounded only at 1 here, and setCurrentCell
  // keeps the upper bound.
  bool gridKey(QKeyEvent* e) override {
    if (scrollKey(e)) return true;
    zTableCellPos c = t_->current_;
    if (c.col < 1) return false;
    if (e->key() == Qt::Key_F2) return t_->beginEdit();
    if (!e->text().isEmpty() && e->text()[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      return t_->beginEdit(e->text().toLatin1().toStdString(), false);
    switch (e->key()) {
      case Qt::Key_Left: --c.col; break;
      case Qt::Key_Right: ++c.col; break;
      case Qt::Key_Up: --c.row; break;
      case Qt::Key_Down: ++c.row; break;
      default: return false;
    }
    c.col = std::max(1, c.col);
    c.row = std::max(1, c.row);
    t_->setCurrentCell(c);
    t_->scrollToCurrent();
    return true;
  }

 private:
  zTable* t_;
};

namespace {
kit::GridWidget* gridOf(QWidget* w, int id) {
  auto* g = dynamic_cast<kit::GridWidget*>(w);
  // The dialog item must be a grid widget; anything else throws.
  if (!g) throw std::runtime_error("item " + std::to_string(id) + " is not a grid");
  return g;
}
}  // namespace

// A null model throws before owned_ takes it. Any handler the model already had in on_changed is
// replaced, so the model serves this one view. The token makes a change reported after the view is
// gone do nothing. The font is measured before the surface is attached, so the first paint has
// sizes.
zTable::zTable(zWindow* parent, int id, zTableSmallModel* model, bool adopt)
    : zControl(parent, id), model_(model), surface_(std::make_unique<Surface>(this)) {
  if (!model_) throw std::runtime_error("a grid needs a model");
  if (adopt) owned_.reset(model);
  kit::GridWidget* g = gridOf(widget(), id);
  font_ = g->font();
  measureFont();
  g->setSurface(surface_.get());
  std::weak_ptr<bool> token = aliveToken();
  model_->on_changed = [this, token] {
    auto a = token.lock();
    if (a && *a) redraw();
  };
}

// A pending edit is dropped rather than written. A model that is not adopted outlives the view, so
// its handler is cleared. The surface is taken off the widget before surface_ is destroyed.
zTable::~zTable() {
  endEdit(false);
  if (model_) model_->on_changed = nullptr;
  if (auto* g = dynamic_cast<kit::GridWidget*>(widget())) g->setSurface(nullptr);
}

void zTable::setGridPen(zColor c, Qt::PenStyle style) {
  gridColor_ = QColor(c.r, c.g, c.b);
  gridStyle_ = style;
  redraw();
}
void zTable::setColWidth(int col, int px) {
  // Negative widths become 0; a zero-width column is neither painted nor hit.
  colWidths_[col] = std::max(0, px);
  redraw();
}
int zTable::colWidth(int col) const {
  auto it = colWidths_.find(col);
  if (it != colWidths_.end()) return it->second;
  return col == 0 ? defaultTitleWidth_ : defaultColWidth_;
}
void zTable::setRowHeight(int row, int px) {
  rowHeights_[row] = std::max(0, px);
  redraw();
}
int zTable::rowHeight(int row) const {
  auto it = rowHeights_.find(row);
  // Every row that was never set, the title row included, is the font height plus 4 pixels.
  return it != rowHeights_.end() ? it->second : fontHeight_ + 4;
}
void zTable::setGridFont(const QFont& f) {
  font_ = f;
  measureFont();
  redraw();
}
int zTable::chromeHeight() const {
  auto* g = dynamic_cast<kit::GridWidget*>(widget());
  const QSize ext = surface_->gridExtent();
  // The frame counts on both sides.
  const int frame = 2 * g->frameWidth();
  // The scroll bar across is there when the columns are wider than the view.
  const int across = ext.width() > g->width() - frame ? g->horizontalScrollBar()->sizeHint().height() : 0;
  return frame + across + rowHeight(0);
}

// Ensures one whole row first, then trims the rest. With a height of 200, 24 pixels of chrome and
// 18-pixel rows, (200-24)/18 = 9 rows give a height of 24 + 162 = 186.
void zTable::fitWholeRows() {
  auto* g = dynamic_cast<kit::GridWidget*>(widget());
  if (!g) return;
  showOneRow();
  const int chrome = chromeHeight();
  const int row = std::max(1, rowHeight(1));
  const int rows = std::max(1, (g->height() - chrome) / row);
  g->resize(g->width(), chrome + rows * row);
}

void zTable::showOneRow() {
  auto* g = dynamic_cast<kit::GridWidget*>(widget());
  if (!g) return;
  // With 24 pixels of chrome, 18-pixel rows and a height of 30, grow = 12; a grid already high
  // enough is left alone.
  const int grow = chromeHeight() + std::max(1, rowHeight(1)) - g->height();
  if (grow <= 0) return;
  const int bottom = g->geometry().bottom();
  if (QWidget* window = g->parentWidget()) {
    // Only direct children that start below the grid's bottom move, so items beside the grid stay
    // put. The minimum height is raised so the window cannot be shrunk back.
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w != g && w->geometry().top() > bottom) w->move(w->x(), w->y() + grow);
    window->setMinimumHeight(std::max(window->minimumHeight(), window->height() + grow));
    window->resize(window->width(), window->height() + grow);
  }
  g->resize(g->width(), g->height() + grow);
}

void zTable::measureFont() {
  QFontMetrics m(font_);
  fontHeight_ = m.height();
  // Room for four digits plus an 8-pixel margin.
  defaultTitleWidth_ = m.horizontalAdvance("9999") + 8;
  // 64 pixels at the small fonts; ten characters once the font is larger.
  defaultColWidth_ = std::max(64, 10 * m.averageCharWidth());
}
QSize zTable::textExtent(const std::string& text) const {
  QFontMetrics m(font_);
  return {m.horizontalAdvance(QString::fromLatin1(text.c_str())), m.height()};
}

// The handlers fire even when the cell does not change. Each handler is run from a copy, so it may
// reassign itself. If on_select leaves the table no longer alive, on_range_select is skipped.
void zTable::setCurrentCell(zTableCellPos p) {
  if (model_->cols() < 1 || model_->rows() < 1) {
    current_ = {0, 0};
  } else {
    current_ = {std::clamp(p.col, 1, model_->cols()), std::clamp(p.row, 1, model_->rows())};
  }
  redraw();
  std::weak_ptr<bool> token = aliveToken();
  auto alive = [token] {
    auto a = token.lock();
    return a && *a;
  };
  if (on_select) {
    std::function<void()> f = on_select;
    f();
  }
  if (alive() && on_range_select) {
    std::function<void()> f = on_range_select;
    f();
  }
}

namespace {
// The in-place editor: Enter keeps, Esc drops, leaving it keeps.
class CellEditor : public QLineEdit {
 public:
  CellEditor(QWidget* parent, std::function<void(bool)> done) : QLineEdit(parent), done_(std::move(done)) {}
  // done_ is moved out before the call, so a second finish (such as the focus loss when the editor
  // hides) does nothing.
  void finish(bool keep) {
    if (!done_) return;
    auto d = std::move(done_);
    done_ = nullptr;
    d(keep);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return finish(true);
    if (e->key() == Qt::Key_Escape) return finish(false);
    QLineEdit::keyPressEvent(e);
  }
  // Leaving the editor, for instance by clicking elsewhere, keeps the text.
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    finish(true);
  }

 private:
  std::function<void(bool)> done_;
};
}  // namespace

// Refused when there is no grid, an editor is already open, there is no current cell or the cell
// is read-only. editing_ records the target, so the text lands there even if the current cell
// moves. keepText starts from the cell's text, otherwise from initial. cellRect is in widget
// coordinates and is mapped into the viewport, which is the editor's parent.
bool zTable::beginEdit(const std::string& initial, bool keepText) {
  auto* g = dynamic_cast<kit::GridWidget*>(widget());
  if (!g || editor_ || current_.col < 1 || model_->isReadOnly(current_)) return false;
  editing_ = current_;
  std::weak_ptr<bool> token = aliveToken();
  auto* e = new CellEditor(g->viewport(), [this, token](bool keep) {
    auto a = token.lock();
    if (a && *a) endEdit(keep);
  });
  e->setFont(font_);
  e->setFrame(false);
  e->setText(QString::fromLatin1((keepText ? model_->text(current_) : initial).c_str()));
  QRect r = cellRect(current_);
  e->setGeometry(QRect(g->viewport()->mapFrom(g, r.topLeft()), r.size()));
  e->show();
  e->setFocus(Qt::OtherFocusReason);
  editor_ = e;
  return true;
}

QWidget* zTable::editor() const { return editor_; }

// editor_ is cleared before hide, so the focus-out finish that hiding can cause reaches here and
// returns at once. deleteLater is used because this may run inside the editor's own key handler.
void zTable::endEdit(bool keep) {
  if (!editor_) return;
  QWidget* e = editor_;
  editor_ = nullptr;
  std::string text = static_cast<QLineEdit*>(e)->text().toLatin1().toStdString();
  e->hide();
  e->deleteLater();
  if (keep) model_->setText(editing_, text);  // the replaced cell goes here
  if (widget()) widget()->setFocus(Qt::OtherFocusReason);
}

// Only the first request of a batch posts a relayout. It runs queued, after the current event is
// handled, and does nothing if the table is gone by then.
void zTable::redraw() {
  if (layoutPending_) return;
  auto* g = dynamic_cast<kit::GridWidget*>(widget());
  if (!g) return;
  // Once the batch is done: a tick that rewrites a thousand cells then
  // sums the row heights once, not once a cell.
  layoutPending_ = true;
  std::weak_ptr<bool> token = aliveToken();
  QMetaObject::invokeMethod(
      g,
      [this, token] {
        auto a = token.lock();
        if (!a || !*a) return;
        layoutPending_ = false;
        if (auto* grid = dynamic_cast<kit::GridWidget*>(widget())) {
          ++layouts_;
          grid->relayout();
        }
      },
      Qt::QueuedConnection);
}

// Widget coordinates are mapped into the viewport, then hit adds the scroll offset.
std::optional<zTableCellPos> zTable::cellAt(QPoint widgetPos) const {
  auto* g = dynamic_cast<kit::GridWidget*>(widget());
  if (!g) return std::nullopt;
  QPoint vp = g->viewport()->mapFrom(g, widgetPos);
  return surface_->hit(vp, g->offset());
}
void zTable::scrollToCurrent() {
  auto* g = dynamic_cast<kit::GridWidget*>(widget());
  if (!g || current_.col < 1) return;
  // The scroll range follows the rows only once the pending relayout is done.
  if (layoutPending_) {
    layoutPending_ = false;
    ++layouts_;
    g->relayout();
  }
  const QSize tt = surface_->titles();
  const QSize cells = g->viewport()->size() - tt;
  QScrollBar* down = g->verticalScrollBar();
  QScrollBar* across = g->horizontalScrollBar();
  // The cell's place in the scrolled part of the view (the titles stay put).
  const int top = surface_->rowY(current_.row) - tt.height(), h = rowHeight(current_.row);
  const int left = surface_->colX(current_.col) - tt.width(), w = colWidth(current_.col);
  if (top < down->value()) down->setValue(top);
  else if (top + h > down->value() + cells.height()) down->setValue(top + h - cells.height());
  if (left < across->value()) across->setValue(left);
  else if (left + w > across->value() + cells.width()) across->setValue(left + w - cells.width());
}

// The result is not clipped: a cell scrolled out of sight gets a rectangle outside the viewport.
QRect zTable::cellRect(zTableCellPos p) const {
  auto* g = dynamic_cast<kit::GridWidget*>(widget());
  if (!g) return {};
  QRect r(surface_->colX(p.col), surface_->rowY(p.row), colWidth(p.col), rowHeight(p.row));
  r.translate(-g->offset());
  return QRect(g->viewport()->mapTo(g, r.topLeft()), r.size());
}
