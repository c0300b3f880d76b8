// The modal run, centring and tear-down of top-level dialogs and notebooks.
#include "platform/kit/toplevel_p.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>

#include "platform/kit/app.h"
#include "platform/kit/widgets_p.h"
#include "platform/kit/window.h"

namespace kit {

int runOwnedModal(zWindow& w) {
  // Without a widget nothing runs and the answer is 0.
  if (!w.widget()) return 0;
  QWidget* owner = w.parent() && w.parent()->widget() ? w.parent()->widget() : nullptr;
  return runModal(w.widget(), owner);
}

void centreOnOwner(zWindow& w) {
  QWidget* widget = w.widget();
  if (!widget) return;
  // A laid-out window takes its layout's size first, so the centring uses the size it will open
  // with.
  if (widget->layout()) widget->adjustSize();
  // This takes the owner's top-level window, so a window under a page centres on the whole dialog;
  // without an owner it uses the screen's free area and assumes no frame.
  QWidget* owner = w.parent() && w.parent()->widget() ? w.parent()->widget()->window() : nullptr;
  if (owner) centreFrameOn(widget, owner->frameGeometry(), owner);
  else if (widget->screen()) centreFrameOn(widget, widget->screen()->availableGeometry(), nullptr);
}

void endRunOf(const zWindow& w, int result) {
  if (w.widget() && isModal(w.widget())) endModal(w.widget(), result);
}

void tearDown(zWindow& w, bool& destroyed, int result, bool deleteWidget, bool deleteObject) {
  if (destroyed) return;
  // The flag is set before any step, so a call made again while ending the run or hiding returns
  // at once.
  destroyed = true;
  if (QWidget* widget = w.widget()) {
    endRunOf(w, result);
    widget->hide();
    if (deleteWidget) widget->deleteLater();
  }
  if (deleteObject) {
    zWindow* self = &w;
    std::weak_ptr<bool> token = w.aliveToken();
    // The delete is queued, so it comes after the current handler returns; the token skips it when
    // the object has gone meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, token] {
          auto a = token.lock();
          if (a && *a) delete self;
        },
        Qt::QueuedConnection);
  }
}

}  // namespace kit
