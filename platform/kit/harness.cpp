// The test harness over QTest-free event delivery: synthetic key and mouse
// events sent straight to the widgets, the stepped tick, and the modal
// observer that runs the scripts.
#include "platform/kit/harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QEventLoop>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <cstdlib>

#include "platform/kit/app.h"
#include "platform/kit/table.h"
#include "platform/kit/timer.h"
#include "platform/kit/widgets_p.h"
#include "platform/kit/window.h"

namespace kit::test {

namespace {
// QApplication keeps references to argc and argv for as long as it lives, so they sit in static
// storage here rather than on a stack frame.
char arg0[] = "kit-test";
char* argv[] = {arg0, nullptr};
int argc = 1;
}  // namespace

// The harness is built on first use and then reused by every later call in the process, so its
// QApplication and its queue of scripts are shared by all tests.
Harness& Harness::instance() {
  static Harness* h = new Harness;  // lives as long as the process, reachable
  return *h;
}

Harness::Harness() {
  // The platform is read when QApplication is constructed, so this has to run before that. A
  // platform already set by the caller is left as it is.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!QCoreApplication::instance()) new QApplication(argc, argv);  // reachable through qApp
  // Ticks then advance only through step(). Each modal run that starts takes the oldest queued
  // script; a run with no script waiting is ended at once with -1 and added to unscripted_.
  kit::setManualTick(true);
  kit::setModalObserver([this](QWidget* w) {
    if (scripts_.empty()) {
      ++unscripted_;
      kit::endModal(w, -1);
      return;
    }
    auto script = std::move(scripts_.front());
    scripts_.pop_front();
    script(w);
  });
}

// Checks the window itself first, then every descendant that findChildren returns (it searches
// recursively), and answers the first one whose item id matches.
QWidget* Harness::find(QWidget* window, int id) {
  if (!window) return nullptr;
  if (kit::itemId(window) == id) return window;
  for (QWidget* c : window->findChildren<QWidget*>())
    if (kit::itemId(c) == id) return c;
  return nullptr;
}
int Harness::itemId(const QWidget* w) { return kit::itemId(w); }
QWidget* Harness::find(zWindow* window, int id) { return window ? find(window->widget(), id) : nullptr; }

// Press and release at the widget's centre are sent straight to it with sendEvent, so they are
// delivered synchronously and no event loop has to run.
void Harness::click(QWidget* w) {
  if (!w) return;
  QPoint c = w->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

bool Harness::clickId(QWidget* window, int id) {
  QWidget* w = find(window, id);
  if (!w) return false;
  // Answers true because the item exists, even though nothing receives the click.
  if (kit::isBlockedByModal(w)) return true;  // the click is swallowed, as the user's would be
  // Push, check and radio buttons are clicked through QAbstractButton::click(), which emits
  // clicked() directly. A BitmapButton gets the synthetic mouse press and release instead.
  if (auto* b = qobject_cast<QAbstractButton*>(w); b && !dynamic_cast<kit::BitmapButton*>(w)) b->click();
  else click(w);
  return true;
}

void Harness::key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
  if (!w) return;
  QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
  QApplication::sendEvent(w, &release);
}

// Lowercase letters map to Qt's letter keys, and other characters keep their own code as the key.
// For example, 'b' gives Key_A+1 (Key_B) with no modifier and text "b", and 'B' gives Key_B with
// Shift and text "B". '\n' becomes Key_Return with text "\r".
void Harness::type(QWidget* w, const std::string& text) {
  for (char c : text) {
    int k = c;
    if (c >= 'a' && c <= 'z') k = Qt::Key_A + (c - 'a');
    else if (c == '\b') k = Qt::Key_Backspace;
    else if (c == '\r' || c == '\n') k = Qt::Key_Return;
    Qt::KeyboardModifiers mods = (c >= 'A' && c <= 'Z') ? Qt::ShiftModifier : Qt::NoModifier;
    key(w, k, mods, QString(QChar(static_cast<unsigned char>(c == '\n' ? '\r' : c))));
  }
}

// The window is shown and activated before the first setFocus. Focus is set a second time once it
// is forced active, then the events are processed so that focus-change handlers have run before
// this returns.
void Harness::focus(QWidget* w) {
  if (!w) return;
  w->window()->show();
  w->window()->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  // Offscreen windows may not be active; focusChanged still follows setFocus
  // once the window is active, so make it so.
  QApplication::setActiveWindow(w->window());
  w->setFocus(Qt::OtherFocusReason);
  processEvents();
}

// The close event goes to the QWindow, not the widget, as one from the window system would.
void Harness::closeBox(QWidget* w) {
  QWindow* window = w ? w->window()->windowHandle() : nullptr;
  if (!window) return;
  // Spontaneous, as the window system's own: code's close() is not refused.
  QCloseEvent e;
  QSpontaneKeyEvent::setSpontaneous(&e);
  QCoreApplication::sendEvent(window, &e);
}

// Only a press is sent, with no release. The cell rectangle is in the grid's coordinates and is
// mapped into the viewport, which is the widget that receives mouse input.
void Harness::selectCell(zTable* t, int col, int row) {
  if (!t || !t->widget()) return;
  QRect r = t->cellRect({col, row});
  auto* g = static_cast<kit::GridWidget*>(t->widget());
  QWidget* vp = g->viewport();
  QPoint c = vp->mapFrom(g, r.center());
  QMouseEvent press(QEvent::MouseButtonPress, c, vp->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &press);
}

// The style option is filled in from the bar's own state, so the style's subControlRect gives the
// thumb and groove the bar would draw.
void Harness::dragThumbToEnd(QScrollBar* bar) {
  if (!bar) return;
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.upsideDown = bar->invertedAppearance();
  opt.subControls = QStyle::SC_All;
  QStyle* st = bar->style();
  const QRect thumb = st->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
  const QRect groove = st->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
  const QPoint from = thumb.center();
  // The target lies one thumb length beyond the groove's far end, so the drag goes past the last
  // position and the value is pushed to its maximum.
  const QPoint to = bar->orientation() == Qt::Vertical ? QPoint(from.x(), groove.bottom() + thumb.height())
                                                       : QPoint(groove.right() + thumb.width(), from.y());
  auto send = [bar](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(bar, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The view is the viewport less a strip at its top as tall as row 0. For example, a 100 px
// viewport with a 20 px row 0 leaves 80 px. Row index rows, column 1, must lie wholly inside that
// strip-free area.
bool Harness::lastRowShown(const zTable* t) {
  auto* g = t ? dynamic_cast<const kit::GridWidget*>(t->widget()) : nullptr;
  const int rows = t ? t->model()->rows() : 0;
  if (!g || rows < 1) return false;
  const QRect view(g->viewport()->mapTo(g, QPoint(0, t->rowHeight(0))),
                   QSize(g->viewport()->width(), g->viewport()->height() - t->rowHeight(0)));
  const QRect last = t->cellRect({1, rows});
  return last.top() >= view.top() && last.bottom() <= view.bottom();
}

// Each call to kit::tick advances one tick, so step(5) stands for 500 ms of timers.
void Harness::step(int ticks) {
  for (int i = 0; i < ticks; ++i) kit::tick();
}

// Deferred deletions are flushed before and after processEvents, so objects passed to deleteLater
// are gone both when the posted events run and when this returns.
void Harness::processEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A probe loop that a zero timer ends with 0 shows whether an exit is already pending: any result
// other than -1 means none is. Otherwise the application's own exec is run once so that it takes
// the pending exit, with a queued exit(0) as a backstop.
void Harness::spendApplicationQuit() {
  processEvents();
  QEventLoop probe;
  QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
  if (probe.exec() != -1) return;  // no end was told: a loop runs as it should
  // Only the application's own loop clears an end once told.
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

void Harness::onNextModal(std::function<void(QWidget*)> script) { scripts_.push_back(std::move(script)); }
// Answers the count from before clearing, so a test can assert that every script it queued was
// used.
int Harness::dropScripts() {
  const int dropped = pendingScripts();
  scripts_.clear();
  return dropped;
}
// Queues a script that clicks buttonId in whatever window the next modal run shows.
void Harness::answerBox(int buttonId) {
  onNextModal([this, buttonId](QWidget* w) { clickId(w, buttonId); });
}
bool Harness::isMessageBox(const QWidget* w) { return w && w->objectName() == "kitMessageBox"; }
std::string Harness::boxText(const QWidget* box) {
  auto* l = box ? box->findChild<QLabel*>("kitMessageText") : nullptr;
  return l ? l->text().toStdString() : std::string();
}
std::string Harness::caption(const QWidget* w) { return w ? w->windowTitle().toStdString() : std::string(); }

QImage Harness::grab(QWidget* w) { return w ? w->grab().toImage() : QImage(); }
bool Harness::savePng(QWidget* w, const std::string& path) { return grab(w).save(QString::fromStdString(path), "PNG"); }
// Every pixel is compared with the top-left one. A null image counts as blank, and so does a 1x1
// image.
bool Harness::isBlank(const QImage& img) {
  if (img.isNull()) return true;
  QRgb first = img.pixel(0, 0);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != first) return false;
  return true;
}

}  // namespace kit::test

// Fontconfig keeps its caches for the life of the process; they are not
// the kit's leaks.
extern "C" const char* __lsan_default_suppressions() {
  // Leaks reported inside these two libraries are ignored by LeakSanitizer.
  return "leak:libfontconfig.so\nleak:libfreetype.so\n";
}
