// zWindow: the widget map, ownership of children and timers, the common
// setters, and the focus-change fan-out to every ancestor.
#include "platform/kit/window.h"

#include <QApplication>
#include <QMetaObject>
#include <QPalette>
#include <algorithm>
#include <unordered_map>

#include "platform/kit/look.h"
#include "platform/kit/timer.h"
#include "platform/kit/widgets_p.h"

namespace {
std::unordered_map<const QWidget*, zWindow*>& windowMap() {
  static std::unordered_map<const QWidget*, zWindow*> m;
  return m;
}

// One listener per application: tells every ancestor window of the widget
// that received the focus, innermost first.
void watchFocus() {
  static QPointer<QApplication> watched;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || watched == app) return;
  watched = app;
  QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
    if (!now) return;
    zFocusEvt e{now, kit::itemId(now), zWindow::of(now)};
    std::vector<std::weak_ptr<bool>> tokens;
    std::vector<zWindow*> ancestors;
    for (QWidget* w = now; w; w = w->parentWidget())
      if (zWindow* z = zWindow::of(w)) {
        ancestors.push_back(z);
        tokens.push_back(z->aliveToken());
      }
    for (size_t i = 0; i < ancestors.size(); ++i) {
      auto alive = tokens[i].lock();
      if (alive && *alive) ancestors[i]->onFocusChange(e);
    }
  });
}
}  // namespace

zWindow::zWindow(zWindow* parent) : parent_(parent), alive_(std::make_shared<bool>(true)) {
  if (parent_) parent_->children_.push_back(this);
  watchFocus();
}

zWindow::~zWindow() {
  *alive_ = false;
  while (!timers_.empty()) delete timers_.back();  // a timer leaves the list itself
  while (!children_.empty()) delete children_.back();
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  if (widget_) {
    windowMap().erase(widget_.data());
    if (ownsWidget_) delete widget_.data();
  }
}

zWindow* zWindow::of(const QWidget* w) {
  auto it = windowMap().find(w);
  return it == windowMap().end() ? nullptr : it->second;
}

zWindow* zWindow::fromHandle(void* h) {
  if (!h) return nullptr;
  for (const auto& [w, z] : windowMap())
    if (z == h) return z;
  return nullptr;
}

void zWindow::attach(QWidget* w, int id, bool own) {
  if (widget_) windowMap().erase(widget_.data());
  widget_ = w;
  id_ = id;
  ownsWidget_ = own;
  if (w) {
    windowMap()[w] = this;
    QObject::connect(w, &QObject::destroyed, [w] { windowMap().erase(w); });
  }
}

void zWindow::show(int flag) {
  if (widget_) widget_->setVisible(flag != 0);
}
bool zWindow::isVisible() const { return widget_ && !widget_->isHidden(); }
void zWindow::enable(bool on) {
  if (widget_) widget_->setEnabled(on);
}
bool zWindow::isEnabled() const { return widget_ && widget_->isEnabled(); }
void zWindow::setFocus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}
bool zWindow::hasFocus() const { return widget_ && widget_->hasFocus(); }

void zWindow::setText(const std::string& text) {
  if (widget_) widget_->setWindowTitle(QString::fromStdString(text));
}
std::string zWindow::text() const { return widget_ ? widget_->windowTitle().toStdString() : std::string(); }

void zWindow::setBackColor(zColor c) {
  if (!widget_) return;
  QPalette p = widget_->palette();
  QColor q(c.r, c.g, c.b);
  p.setColor(QPalette::Window, q);
  // A dialog's or page's colour is its own, not its fields': they keep their
  // white (a palette role set here would reach every child).
  const bool field = !dynamic_cast<kit::Frame*>(widget_.data());
  // A greyed field shows the face grey whatever colour it has while enabled,
  // so a white edit or list does not look editable when it is not.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    if (field) p.setColor(group, QPalette::Base, q);
    p.setColor(group, QPalette::Button, q);
  }
  if (field) p.setColor(QPalette::Disabled, QPalette::Base, kit::kFaceGrey);
  p.setColor(QPalette::Disabled, QPalette::Button, kit::kFaceGrey);
  widget_->setPalette(p);
  widget_->setAutoFillBackground(true);
}

// Greyed text keeps the greyed colour: only the enabled groups take it.
void zWindow::setTextColor(zColor c) {
  if (!widget_) return;
  QPalette p = widget_->palette();
  QColor q(c.r, c.g, c.b);
  for (auto group : {QPalette::Active, QPalette::Inactive})
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(group, role, q);
  widget_->setPalette(p);
}

void zWindow::setFont(const QFont& f) {
  if (widget_) widget_->setFont(f);
}

void zWindow::repaint() {
  if (widget_) widget_->update();
}

void zWindow::move(int x, int y, int w, int h) {
  if (widget_) widget_->setGeometry(x, y, w, h);
}

void zWindow::postCommand(int id) {
  std::weak_ptr<bool> token = alive_;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, token, id] {
        auto alive = token.lock();
        if (alive && *alive) onCommandPosted(id);
      },
      Qt::QueuedConnection);
}

void zWindow::onCommandPosted(int id) {
  if (parent_) parent_->onCommandPosted(id);
}
