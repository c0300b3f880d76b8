// The Qt widgets under the kit's windows: dialog frames, the bitmap button
// and the grid's scrolling surface.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

#include "platform/kit/widgets_p.h"

namespace kit {

int itemId(const QWidget* w) { return w ? w->property("kitItemId").toInt() : 0; }
void setItemId(QWidget* w, int id) { w->setProperty("kitItemId", id); }

void Frame::keyPressEvent(QKeyEvent* e) {
  if (onKey && onKey(e)) return;
  QWidget::keyPressEvent(e);
}
void Frame::closeEvent(QCloseEvent* e) {
  if (onCloseRequest && !onCloseRequest()) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}
void Frame::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange && onActivation) onActivation(isActiveWindow());
  QWidget::changeEvent(e);
}

void BitmapButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  opt.initFrom(this);
  bool pressed = isDown() || pressedLook_;
  opt.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
  QRect r = rect().adjusted(3, 3, -3, -3);
  if (pressed) r.translate(1, 1);
  int x = r.left();
  if (!bitmap_.isNull()) {
    QPixmap pm = bitmap_;
    if (!isEnabled()) pm = style()->generatedIconPixmap(QIcon::Disabled, bitmap_, &opt);
    int y = r.top() + (r.height() - pm.height()) / 2;
    p.drawPixmap(x, y, pm);
    x += pm.width() + 2;
  }
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
void BitmapButton::mousePressEvent(QMouseEvent* e) {
  if (onMouseDown && onMouseDown(e)) return;
  QAbstractButton::mousePressEvent(e);
}
void BitmapButton::mouseReleaseEvent(QMouseEvent* e) {
  if (onMouseUp && onMouseUp(e)) return;
  QAbstractButton::mouseReleaseEvent(e);
}

GridWidget::GridWidget(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(true);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
}
void GridWidget::relayout() {
  if (!surface_) return;
  QSize ext = surface_->gridExtent();
  QSize vp = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, ext.width() - vp.width()));
  horizontalScrollBar()->setPageStep(vp.width());
  verticalScrollBar()->setRange(0, std::max(0, ext.height() - vp.height()));
  verticalScrollBar()->setPageStep(vp.height());
  viewport()->update();
}
QPoint GridWidget::offset() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }
void GridWidget::paintEvent(QPaintEvent* e) {
  if (!surface_) return;
  QPainter p(viewport());
  surface_->paintGrid(p, e->rect(), offset());
}
void GridWidget::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  if (surface_) surface_->gridClick(e->position().toPoint() + offset());
}
void GridWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (surface_) surface_->gridDoubleClick(e->position().toPoint() + offset());
}
void GridWidget::keyPressEvent(QKeyEvent* e) {
  if (surface_ && surface_->gridKey(e)) return;
  QAbstractScrollArea::keyPressEvent(e);
}
void GridWidget::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  relayout();
}

}  // namespace kit
