// The Qt widgets under the kit's windows: dialog frames, the bitmap button
// and the grid's scrolling surface.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QWheelEvent>

#include "platform/kit/widgets_p.h"
#include "platform/kit/look.h"

namespace kit {

int itemId(const QWidget* w) { return w ? w->property("kitItemId").toInt() : 0; }
void setItemId(QWidget* w, int id) { w->setProperty("kitItemId", id); }

bool isPushButton(const QWidget* w) {
  // A BitmapButton is no QPushButton, so it is checked for by its own type.
  return qobject_cast<const QPushButton*>(w) || dynamic_cast<const BitmapButton*>(w);
}
void markCancel(QWidget* button) { button->setProperty("kitCancel", true); }
bool isCancel(const QWidget* w) { return w && w->property("kitCancel").toBool(); }
QAbstractButton* focusedPushButton(const QWidget* window) {
  QWidget* focus = window->focusWidget();
  // A disabled focused button yields null, so Enter falls to the default button.
  return focus && focus->isEnabled() && isPushButton(focus) ? static_cast<QAbstractButton*>(focus) : nullptr;
}
QAbstractButton* defaultPushButton(const QWidget* window) {
  for (auto* b : window->findChildren<QAbstractButton*>()) {
    auto* p = qobject_cast<QPushButton*>(b);
    // The first match in child order wins; a QPushButton's own default flag counts, while other
    // buttons need the kitDefault property.
    if (isPushButton(b) && (p ? p->isDefault() : b->property("kitDefault").toBool())) return b;
  }
  return nullptr;
}

void centreFrameOn(QWidget* w, const QRect& around, const QWidget* like) {
  QRect frame = w->frameGeometry();
  // A frame equal to the geometry means the window is not framed yet, so like's margins stand in;
  // e.g. like inside at left 105, top 130 in a frame at 100, 100 adds 5 on the left and 30 on top.
  if (frame == w->geometry() && like) {
    const QRect inside = like->geometry(), outside = like->frameGeometry();
    frame = frame.marginsAdded({inside.left() - outside.left(), inside.top() - outside.top(),
                                outside.right() - inside.right(), outside.bottom() - inside.bottom()});
  }
  const bool unframed = w->frameGeometry() == w->geometry();
  frame.moveCenter(around.center());
  w->move(frame.topLeft());  // a window's position is its frame's
  // Only kit frames can centre again once framed, and only when no real frame was known here.
  if (auto* f = dynamic_cast<Frame*>(w); f && unframed) f->centreWhenFramed(around, frame.topLeft());
}

void Frame::centreIfFramed() {
  // With nothing pending, or no frame yet, this waits for a later move.
  if (!centring_ || frameGeometry() == geometry()) return;
  const Centring c = *centring_;
  // The pending centring is cleared before centring, because the move this makes comes back here
  // through moveEvent.
  centring_.reset();
  if (pos() == c.from) centreFrameOn(this, c.around, nullptr);  // not moved since
}

void Frame::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  centreIfFramed();  // the window manager has framed it
}

Frame::Frame(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) { ensureClassicLook(); }

void Frame::setVisible(bool visible) {
  // beforeShow runs only on a change from hidden to shown.
  if (visible && !isVisible() && beforeShow) beforeShow();
  // Only the first show of an owned top-level window that no code has moved is centred; a window
  // never resized takes its size hint first.
  if (visible && !placed_ && isWindow() && parentWidget() && !testAttribute(Qt::WA_Moved)) {
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    QWidget* owner = parentWidget()->window();
    centreFrameOn(this, owner->frameGeometry(), owner);
  }
  // Any show counts as placed, so later shows keep the window where it stands.
  if (visible) placed_ = true;
  // This is read before QWidget::setVisible, after which isVisible is already true.
  const bool opening = visible && isWindow() && !isVisible();
  QWidget::setVisible(visible);
  if (visible) centreIfFramed();
  // A window that opens takes the keyboard, with or without a window
  // manager to give it: the next key is meant for the window on top.
  if (opening) activateWindow();  // a new window is on top already
}

void Frame::keyPressEvent(QKeyEvent* e) {
  // A handled key is not passed on to QWidget, which would let it travel to the parent.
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

namespace {
// The bitmap with every pixel but its background (the colour of its top-left
// pixel, as transparent bitmaps have it) passed through f.
QPixmap recoloured(const QPixmap& bitmap, QRgb (*f)(QRgb)) {
  // ARGB32 lets each scan line be read as QRgb; pixels equal to the top-left one are left as they
  // are.
  QImage img = bitmap.toImage().convertToFormat(QImage::Format_ARGB32);
  const QRgb background = img.pixel(0, 0);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (line[x] != background) line[x] = f(line[x]);
  }
  return QPixmap::fromImage(img);
}
// Unlit: the same hue at a third of its brightness, clearly off.
QRgb darkened(QRgb c) { return qRgba(qRed(c) * 3 / 10, qGreen(c) * 3 / 10, qBlue(c) * 3 / 10, qAlpha(c)); }
// Greyed: no colour, its shading kept but squeezed into the light greys.
QRgb faded(QRgb c) {
  // Grey 0 becomes 96 and 255 becomes 223, so the darkest shade is still a mid grey.
  const int g = 96 + qGray(c) / 2;
  return qRgba(g, g, g, qAlpha(c));
}
}  // namespace

const QPixmap& BitmapButton::shownBitmap() {
  // A null bitmap is returned as is, so recoloured never reads a pixel of an empty image.
  if (bitmap_.isNull()) return bitmap_;
  // Disabled is checked first, so a disabled lamp shows greyed, not unlit; both looks are built
  // once and dropped by setBitmap.
  if (!isEnabled()) {
    if (greyed_.isNull()) greyed_ = recoloured(bitmap_, faded);
    return greyed_;
  }
  // Unlit applies only to a lamp that is neither checked nor held down; an enabled plain button
  // always shows its bitmap.
  if (hasCheckState_ && !pressedLook_ && !isDown()) {
    if (unlit_.isNull()) unlit_ = recoloured(bitmap_, darkened);
    return unlit_;
  }
  return bitmap_;
}

void BitmapButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  opt.initFrom(this);
  bool pressed = isDown() || pressedLook_;
  opt.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
  // Content sits 3 px inside the bevel and shifts 1 px right and down when pressed, so it looks
  // pushed in.
  QRect r = rect().adjusted(3, 3, -3, -3);
  if (pressed) r.translate(1, 1);
  int x = r.left();
  const QPixmap& pm = shownBitmap();
  if (!pm.isNull()) {
    // The bitmap is centred vertically; the text starts 2 px after it, or at the left edge without
    // one.
    int y = r.top() + (r.height() - pm.height()) / 2;
    p.drawPixmap(x, y, pm);
    x += pm.width() + 2;
  }
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
void BitmapButton::mousePressEvent(QMouseEvent* e) {
  // A swallowed press never reaches QAbstractButton, so the button does not go down.
  if (onMouseDown && onMouseDown(e)) return;
  QAbstractButton::mousePressEvent(e);
}
void BitmapButton::mouseReleaseEvent(QMouseEvent* e) {
  if (onMouseUp && onMouseUp(e)) return;
  QAbstractButton::mouseReleaseEvent(e);
}

GridWidget::GridWidget(QWidget* parent) : QAbstractScrollArea(parent) {
  // Strong focus lets the grid take keys after a click or Tab.
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(true);
  // The viewport paints from the bars' values, so each change repaints it.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
}
void GridWidget::relayout() {
  if (!surface_) return;
  QSize ext = surface_->gridExtent();
  QSize vp = viewport()->size();
  QSize titles = surface_->titleExtent();
  QSize step = surface_->stepSize();
  // The titles stay put, so a page is what the cells' part of the view holds.
  horizontalScrollBar()->setRange(0, std::max(0, ext.width() - vp.width()));
  horizontalScrollBar()->setPageStep(std::max(step.width(), vp.width() - titles.width()));
  horizontalScrollBar()->setSingleStep(step.width());
  verticalScrollBar()->setRange(0, std::max(0, ext.height() - vp.height()));
  verticalScrollBar()->setPageStep(std::max(step.height(), vp.height() - titles.height()));
  verticalScrollBar()->setSingleStep(step.height());
  viewport()->update();
}
// One notch, one step (a row, or a character's width with Shift or a
// sideways wheel).
void GridWidget::wheelEvent(QWheelEvent* e) {
  QPoint d = e->angleDelta();
  // Any sideways delta, or Shift with a plain wheel, moves the horizontal bar.
  const bool sideways = d.x() != 0 || (e->modifiers() & Qt::ShiftModifier);
  QScrollBar* bar = sideways ? horizontalScrollBar() : verticalScrollBar();
  // Parts of notches add up: deltas of 50, 50, 50 make one notch and keep 30; division truncates
  // toward zero, so backward turns keep a negative rest.
  wheelRest_ += d.x() != 0 ? d.x() : d.y();
  const int notches = wheelRest_ / 120;
  wheelRest_ -= notches * 120;
  // A positive delta, the wheel turned away, scrolls up or left.
  bar->setValue(bar->value() - notches * bar->singleStep());
  e->accept();
}
QPoint GridWidget::offset() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }
void GridWidget::paintEvent(QPaintEvent* e) {
  if (!surface_) return;
  QPainter p(viewport());
  surface_->paintGrid(p, e->rect(), offset());
}
void GridWidget::mousePressEvent(QMouseEvent* e) {
  // The grid takes the focus first, so the keys after a click reach it.
  setFocus(Qt::MouseFocusReason);
  if (surface_) surface_->gridClick(e->position().toPoint(), offset());
}
void GridWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (surface_) surface_->gridDoubleClick(e->position().toPoint(), offset());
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
