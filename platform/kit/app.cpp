// The application object, the modal-run stack, cursors, and the message box
// drawn with the kit.
#include "platform/kit/app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/kit/look.h"
#include "platform/kit/widgets_p.h"
#include "platform/kit/window.h"

namespace {
zApp* gApp = nullptr;

struct ModalRun {
  QPointer<QWidget> window;
  QPointer<QWidget> blocked;  // the owner's top-level window, which takes no input meanwhile
  QEventLoop* loop = nullptr;
  int result = 0;
  bool ended = false;
};
std::vector<ModalRun*>& runs() {
  static std::vector<ModalRun*> r;
  return r;
}
std::function<void(QWidget*)>& observer() {
  static std::function<void(QWidget*)> o;
  return o;
}
kit::Cursor gCursor = kit::Cursor::Arrow;

bool isInput(const QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: case QEvent::Wheel: case QEvent::KeyPress: case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: case QEvent::Shortcut: case QEvent::ContextMenu:
    case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd:
      return true;
    case QEvent::Close:  // the window manager's close box, not code closing it
      return e->spontaneous();
    default:
      return false;
  }
}

// The owner of a modal run takes no input, as a disabled window would, yet
// keeps drawing its controls as enabled: greying a whole dialog's labels
// while a box is up would make them unreadable for nothing.
// A close request to such an owner is refused, as the close box of a
// disabled window does nothing: the window that owns a running modal run
// stays until that run has ended, so the run always has a window to end in.
class OwnerInputBlock : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!o->isWidgetType() || !isInput(e)) return false;
    if (!kit::isBlockedByModal(static_cast<QWidget*>(o))) return false;
    if (e->type() == QEvent::Close) e->ignore();  // a swallowed close event left accepted still closes
    // The dialog the user has to answer keeps the keyboard, as a click on a
    // disabled owner leaves it with its modal popup.
    if (e->type() == QEvent::Close || e->type() == QEvent::MouseButtonPress) raiseTopRun();
    return true;
  }

 private:
  // The dialog the user has to answer first comes to the front.
  static void raiseTopRun() {
    for (auto it = runs().rbegin(); it != runs().rend(); ++it)
      if ((*it)->window && !(*it)->ended) {
        (*it)->window->raise();
        (*it)->window->activateWindow();
        return;
      }
  }
};
void watchOwners() {
  static QPointer<QCoreApplication> watched;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || watched == app) return;
  watched = app;
  app->installEventFilter(new OwnerInputBlock(app));  // goes with the application
}

// Ends a run whose window goes away by any road other than endModal (hidden
// by code, destroyed), so that the loop never waits on a window nobody sees.
class RunWatch : public QObject {
 public:
  RunWatch(ModalRun* run, QObject* parent) : QObject(parent), run_(run) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == run_->window && e->type() == QEvent::Hide && !e->spontaneous()) end();
    return false;
  }
  void end() {
    if (run_->ended) return;
    run_->ended = true;
    run_->loop->quit();
  }

 private:
  ModalRun* run_;
};

char gArg0[] = "pelora";
char* gArgv[] = {gArg0, nullptr};
int gArgc = 1;
}  // namespace

namespace kit {

int runModal(QWidget* window, QWidget* owner) {
  ModalRun run;
  run.window = window;
  QEventLoop loop;
  run.loop = &loop;
  runs().push_back(&run);
  watchOwners();
  if (owner && owner->window() != window) run.blocked = owner->window();
  window->setEnabled(true);
  window->show();
  window->raise();
  window->activateWindow();
  RunWatch watch(&run, nullptr);
  window->installEventFilter(&watch);
  QObject::connect(window, &QObject::destroyed, &watch, [&watch] { watch.end(); });
  if (observer()) {
    QPointer<QWidget> w = window;
    QMetaObject::invokeMethod(
        &loop, [w] { if (w && observer()) observer()(w); }, Qt::QueuedConnection);
  }
  if (!run.ended) loop.exec();
  runs().erase(std::remove(runs().begin(), runs().end(), &run), runs().end());
  if (run.window) {
    run.window->removeEventFilter(&watch);
    if (!run.ended) run.window->hide();
  }
  // The keyboard goes back to the owner, as it does to a re-enabled window.
  if (run.blocked && run.blocked->isVisible() && !isBlockedByModal(run.blocked)) run.blocked->activateWindow();
  return run.result;
}

void endModal(QWidget* window, int result) {
  for (ModalRun* r : runs())
    if (r->window == window && !r->ended) {
      r->result = result;
      r->ended = true;
      if (window) window->hide();
      r->loop->quit();
      return;
    }
}

bool isModal(const QWidget* window) {
  return std::any_of(runs().begin(), runs().end(), [&](ModalRun* r) { return r->window == window && !r->ended; });
}
namespace {
// Whether top is run's window or a window opened from it (its dialogs,
// popups and boxes are Qt children of it).
bool ownedBy(const QWidget* top, const QWidget* runWindow) {
  for (const QWidget* w = top; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
    if (w == runWindow) return true;
  return false;
}
}  // namespace

// Runs nest, so they must end last first. Only the newest run's window and
// the windows opened from it take input: any other window could start a
// second, independent run whose loop would keep the first one's caller
// waiting after its dialog had closed. An owner whose run has ended but
// whose loop is still inside a newer one stays blocked too.
bool isBlockedByModal(const QWidget* w) {
  const QWidget* top = w ? w->window() : nullptr;
  if (!top) return false;
  if (std::any_of(runs().begin(), runs().end(), [&](ModalRun* r) { return r->blocked == top; })) return true;
  for (auto it = runs().rbegin(); it != runs().rend(); ++it)
    if ((*it)->window && !(*it)->ended) return !ownedBy(top, (*it)->window);
  return false;
}
int modalDepth() { return static_cast<int>(runs().size()); }
void setModalObserver(std::function<void(QWidget*)> o) { observer() = std::move(o); }

void setCursor(Cursor c) {
  if (c == gCursor) return;
  gCursor = c;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (c == Cursor::Wait) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}
Cursor cursor() { return gCursor; }

namespace {
struct BoxButton {
  int id;
  const char* text;
};
struct BoxKind {
  UINT type;
  std::vector<BoxButton> buttons;
  int escape;  // the answer of Esc and the close box, 0 when they do nothing
};
const BoxKind kBoxKinds[] = {
    {MB_OK, {{IDOK, "OK"}}, IDOK},
    {MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDCANCEL},
    {MB_YESNOCANCEL, {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}, IDCANCEL},
    {MB_YESNO, {{IDYES, "&Yes"}, {IDNO, "&No"}}, 0},
};
struct BoxIcon {
  UINT flag;
  QStyle::StandardPixmap pixmap;
};
const BoxIcon kBoxIcons[] = {
    {MB_ICONHAND, QStyle::SP_MessageBoxCritical},
    {MB_ICONQUESTION, QStyle::SP_MessageBoxQuestion},
    {MB_ICONEXCLAMATION, QStyle::SP_MessageBoxWarning},
    {MB_ICONINFORMATION, QStyle::SP_MessageBoxInformation},
};
}  // namespace

int guiMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
  // The default button: the first, or the second under MB_DEFBUTTON2.
  const BoxKind* found = &kBoxKinds[0];
  for (const auto& k : kBoxKinds)
    if (k.type == (flags & 0xF)) found = &k;
  size_t defIndex = (flags & MB_DEFBUTTON2) && found->buttons.size() > 1 ? 1 : 0;
  int defaultId = found->buttons[defIndex].id;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return defaultId;
  const BoxKind* kind = found;
  QWidget* ownerWidget = nullptr;
  if (zWindow* z = zWindow::fromHandle(owner)) ownerWidget = z->widget();
  if (!ownerWidget) ownerWidget = QApplication::activeWindow();

  // On the heap, as a child of its owner: an owner that goes takes the box
  // with it (ending the run) instead of deleting a frame on this stack.
  QPointer<Frame> guard = new Frame(ownerWidget, Qt::Dialog);
  Frame* box = guard.data();
  box->setObjectName("kitMessageBox");
  box->setWindowTitle(QString::fromStdString(caption));
  auto* layout = new QVBoxLayout(box);
  auto* row = new QHBoxLayout;
  for (const auto& ic : kBoxIcons)
    if ((flags & 0xF0) == ic.flag) {
      auto* icon = new QLabel(box);
      icon->setPixmap(box->style()->standardIcon(ic.pixmap).pixmap(32, 32));
      row->addWidget(icon);
    }
  auto* label = new QLabel(QString::fromStdString(text), box);
  label->setObjectName("kitMessageText");
  row->addWidget(label, 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (const auto& b : kind->buttons) {
    auto* btn = new QPushButton(QString::fromLatin1(b.text), box);
    setItemId(btn, b.id);
    int id = b.id;
    QObject::connect(btn, &QPushButton::clicked, box, [box, id] { endModal(box, id); });
    if (id == defaultId) {
      btn->setDefault(true);
      btn->setFocus();
    }
    buttons->addWidget(btn);
  }
  buttons->addStretch();
  layout->addLayout(buttons);
  int escape = kind->escape;
  box->onKey = [box, escape, defaultId](QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
      if (escape) endModal(box, escape);
      return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      endModal(box, defaultId);
      return true;
    }
    return false;
  };
  box->onCloseRequest = [box, escape] {
    if (escape) endModal(box, escape);
    return false;
  };
  const int answer = runModal(box, ownerWidget);
  delete guard.data();
  return answer;
}

}  // namespace kit

void zApp::init(void* instance, const char* commandLine, int show) {
  instance_ = instance;
  commandLine_ = commandLine ? commandLine : "";
  show_ = show;
  if (!QCoreApplication::instance()) ownApp_ = std::make_unique<QApplication>(gArgc, gArgv);
}

void zApp::shutdown() {
  if (gApp == this) gApp = nullptr;
  ownApp_.reset();
}

zApp* zApp::instance() { return gApp; }
void zApp::setInstance(zApp* a) { gApp = a; }

void zApp::go() { QCoreApplication::exec(); }
void zApp::quit(int code) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}
