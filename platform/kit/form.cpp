// Forms: building a template's items as widgets (one factory per window
// class, a table), command dispatch, the bound-control machinery, and the
// top-level form dialog with its modal and modeless runs.
#include "platform/kit/form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/kit/app.h"
#include "platform/kit/dlu.h"
#include "platform/kit/look.h"
#include "platform/kit/resources.h"
#include "platform/kit/toplevel_p.h"
#include "platform/kit/widgets_p.h"

namespace {
// These style bits are tested on every template item. Each factory reads the class-specific low
// bits itself.
constexpr unsigned kDisabled = 0x08000000u, kVisible = 0x10000000u, kGroup = 0x00020000u;
constexpr unsigned kVScroll = 0x00200000u, kBorder = 0x00800000u, kTabStop = 0x00010000u;

// Compares two class names without regard to case. They are equal only when both end together, so
// "Button" does not match "Buttons".
bool sameClass(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// The low four style bits pick the widget: 2, 3, 5 and 6 make check boxes, 4 and 9 radio buttons,
// 7 a group box, and anything else a push button. AutoDefault is off, so taking focus never makes
// a button the default; only kind 1 is made default.
QWidget* makeButton(QWidget* host, const kit::RcItem& it) {
  QString text = QString::fromUtf8(it.text);
  switch (it.style & 0xF) {
    case 2: case 3: case 5: case 6:
      return new QCheckBox(text, host);
    case 4: case 9: {
      auto* r = new QRadioButton(text, host);
      r->setAutoExclusive(false);  // grouped by WS_GROUP runs below
      return r;
    }
    case 7:
      return new QGroupBox(text, host);
    default: {
      auto* b = new QPushButton(text, host);
      b->setAutoDefault(false);
      if ((it.style & 0xF) == 1) b->setDefault(true);
      return b;
    }
  }
}
// The low five bits pick the widget. 4..9 give sunken frames (a box from 7 up, a panel below).
// 0x10..0x12 give etched lines or a box. 3 and 0xE give an image label, and the rest give text
// labels aligned by kind 0, 1 or 2.
QWidget* makeStatic(QWidget* host, const kit::RcItem& it) {
  unsigned kind = it.style & 0x1F;
  if (kind >= 4 && kind <= 9) {  // rectangles and frames
    auto* f = new QFrame(host);
    f->setFrameShape(kind >= 7 ? QFrame::Box : QFrame::Panel);
    f->setFrameShadow(QFrame::Sunken);
    return f;
  }
  if (kind == 0x10 || kind == 0x11 || kind == 0x12) {  // etched rules
    auto* f = new QFrame(host);
    f->setFrameShape(kind == 0x10 ? QFrame::HLine : kind == 0x11 ? QFrame::VLine : QFrame::Box);
    f->setFrameShadow(QFrame::Sunken);
    return f;
  }
  auto* l = new QLabel(QString::fromUtf8(it.text), host);
  if (kind == 3 || kind == 0xE) {
    // The text is read as a resource number only when it starts with a digit. Otherwise the label
    // just shows the text. Icons are drawn at 32x32.
    bool isNumber = it.text[0] >= '0' && it.text[0] <= '9';
    if (isNumber) l->setPixmap(kind == 3 ? kit::loadIcon(std::atoi(it.text)).pixmap(32, 32)
                                         : kit::loadBitmap(std::atoi(it.text)));
    return l;
  }
  l->setAlignment((kind == 1 ? Qt::AlignHCenter : kind == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  l->setWordWrap(kind <= 2);
  if (it.style & 0x1000) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return l;
}
QWidget* makeEdit(QWidget* host, const kit::RcItem& it) {
  auto* e = new kit::LineEdit(QString::fromUtf8(it.text), host);
  // Read-only, password echo, alignment (the low two bits) and the frame all come from the style.
  e->setReadOnly(it.style & 0x800);
  if (it.style & 0x20) e->setEchoMode(QLineEdit::Password);
  e->setAlignment((it.style & 3) == 1 ? Qt::AlignHCenter : (it.style & 3) == 2 ? Qt::AlignRight : Qt::AlignLeft);
  e->setFrame(it.style & kBorder);
  return e;
}
QWidget* makeCombo(QWidget* host, const kit::RcItem& it) {
  auto* c = new QComboBox(host);
  // The combo is editable unless its low two style bits are both set.
  c->setEditable((it.style & 3) != 3);
  return c;
}
QWidget* makeList(QWidget* host, const kit::RcItem& it) {
  auto* l = new QListWidget(host);
  // Either of the bits in 0x808 gives multi-selection.
  l->setSelectionMode((it.style & 0x808) ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  return l;
}
QWidget* makeGroup3d(QWidget* host, const kit::RcItem& it) { return new QGroupBox(QString::fromUtf8(it.text), host); }
QWidget* makeCheck3d(QWidget* host, const kit::RcItem& it) { return new QCheckBox(QString::fromUtf8(it.text), host); }
QWidget* makeBitmapButton(QWidget* host, const kit::RcItem& it) {
  auto* b = new kit::BitmapButton(host);
  b->setText(QString::fromUtf8(it.text));
  // BS_DEFPUSHBUTTON: the button Enter presses.
  if ((it.style & 0xF) == 1) b->setProperty("kitDefault", true);
  return b;
}
QWidget* makeGrid(QWidget* host, const kit::RcItem&) { return new kit::GridWidget(host); }
QWidget* makeTabs(QWidget* host, const kit::RcItem&) {
  auto* t = new QTabBar(host);
  t->setDrawBase(true);
  t->setExpanding(false);
  return t;
}
QWidget* makeScrollBar(QWidget* host, const kit::RcItem& it) {
  return new QScrollBar((it.style & 1) ? Qt::Vertical : Qt::Horizontal, host);
}

// Pairs a class name with the function that builds its widget. Entries are matched through
// sameClass, so case does not matter.
struct ClassFactory {
  const char* cls;
  QWidget* (*make)(QWidget*, const kit::RcItem&);
};
// Window classes a template may name, the kit's own ones included.
constexpr ClassFactory kFactories[] = {
    {"Button", makeButton},           {"Static", makeStatic},
    {"Edit", makeEdit},               {"ComboBox", makeCombo},
    {"ListBox", makeList},            {"ScrollBar", makeScrollBar},
    {"zBmpBtnClass", makeBitmapButton}, {"zGroupBox3dClass", makeGroup3d},
    {"zTable", makeGrid},             {"zTabCtrl", makeTabs},
    {"SysTabControl32", makeTabs},    {"zCheckBox3dClass", makeCheck3d},
};

// A group frame is a Button of kind 7 or the 3-D group box class. buildItems lowers it behind the
// other items and wires no click command to it.
bool isGroupFrame(const kit::RcItem& it) {
  return (sameClass(it.cls, "Button") && (it.style & 0xF) == 7) || sameClass(it.cls, "zGroupBox3dClass");
}
}  // namespace

// ---- zForm -----------------------------------------------------------------

zForm::zForm(zWindow* parent, int resourceId) : zWindow(parent), resourceId_(resourceId) {
  // A missing resource throws. The base units of the template font are computed once here, and
  // dluX and dluY use them for every item.
  res_ = kit::findDialog(resourceId);
  if (!res_) throw std::runtime_error("no dialog resource " + std::to_string(resourceId));
  caption_ = res_->caption;
  kit::BaseUnits b = kit::baseUnits(kit::templateFont(res_->face, res_->points));
  baseX_ = b.x;
  baseY_ = b.y;
}

zForm::~zForm() {
  // Controls go first, while the items they stand on still exist.
  while (!controls_.empty()) delete controls_.back();
}

// With base units x 6.5 and y 13, 100 horizontal units give lround(162.5) = 163 pixels. 20
// vertical units give (260+4)/8 = 33 pixels.
int zForm::dluX(int dlu) const { return kit::dluToPixelsX(dlu, {baseX_, baseY_}); }
int zForm::dluY(int dlu) const { return kit::dluToPixelsY(dlu, {baseX_, baseY_}); }

void zForm::buildItems(QWidget* host) {
  host->setFont(kit::templateFont(res_->face, res_->points));
  host->resize(dluX(res_->cx), dluY(res_->cy));
  QButtonGroup* radios = nullptr;
  std::vector<QWidget*> frames;
  for (int i = 0; i < res_->count; ++i) {
    const kit::RcItem& it = res_->items[i];
    auto f = std::find_if(std::begin(kFactories), std::end(kFactories),
                          [&](const ClassFactory& c) { return sameClass(c.cls, it.cls); });
    // A class with no factory still gets a plain QFrame. The item then keeps its geometry, id and
    // place in the id map.
    QWidget* w = f != std::end(kFactories) ? f->make(host, it) : new QFrame(host);
    int h = dluY(it.cy);
    // The template's cy includes the open drop-down, so the combo's height is capped at its size
    // hint.
    if (qobject_cast<QComboBox*>(w)) h = std::min(h, w->sizeHint().height());  // cy includes the drop-down
    w->setGeometry(dluX(it.x), dluY(it.y), dluX(it.cx), h);
    kit::setItemId(w, it.id);
    w->setEnabled(!(it.style & kDisabled));
    w->setVisible(it.style & kVisible);
    // Tab visits only the template's tab stops; the others still take a
    // click. A radio group is one stop whichever of its buttons is marked.
    if (!(it.style & kTabStop) && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QRadioButton*>(w))
      w->setFocusPolicy(Qt::ClickFocus);
    // An item with kGroup closes the current radio run. Radios that come before the next kGroup
    // item share one exclusive QButtonGroup, even with non-radio items between them.
    if (it.style & kGroup) radios = nullptr;
    if (auto* r = qobject_cast<QRadioButton*>(w)) {
      if (!radios) {
        radios = new QButtonGroup(host);
        radios->setExclusive(true);
      }
      radios->addButton(r);
    }
    if (isGroupFrame(it)) frames.push_back(w);
    // Every button except a group frame sends its id to command() when clicked. The weak token
    // drops the call once the form is gone.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !isGroupFrame(it)) {
      int id = it.id;
      std::weak_ptr<bool> token = aliveToken();
      QObject::connect(b, &QAbstractButton::clicked, b, [this, token, id] {
        auto alive = token.lock();
        if (alive && *alive) command(id);
      });
    }
    // Items with id -1 or 0xFFFF are not registered, so item() cannot find them. When two items
    // share an id, the later one replaces the earlier.
    if (it.id != -1 && it.id != 0xFFFF) items_[it.id] = w;
    // Item 2 is marked as Cancel, so an edit field skips its focus-lost notification when the
    // focus moves onto it.
    if (it.id == 2) kit::markCancel(w);
    kit::fitText(w);
  }
  // Group frames are drawn behind the controls they frame.
  for (QWidget* f : frames) f->lower();
}

QWidget* zForm::item(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

// Linear search that returns the first control with the id, or null when none has it.
zControl* zForm::control(int id) const {
  for (zControl* c : controls_)
    if (c->id() == id) return c;
  return nullptr;
}

// The handler replaces any earlier one for the same id. An empty function falls through to
// defaultCommand.
void zForm::setCommandHandler(int id, std::function<int()> handler) { handlers_[id] = std::move(handler); }
void zForm::setCancelItem(int id) {
  if (QWidget* w = item(id)) kit::markCancel(w);
}

// The handler's return value and defaultCommand's answer are both ignored here.
void zForm::command(int id) {
  auto h = handlers_.find(id);
  if (h != handlers_.end() && h->second) {
    std::function<int()> run = h->second;  // the handler may rebind itself
    run();
    return;
  }
  defaultCommand(id);
}

bool zForm::defaultCommand(int) { return false; }

// Checks every enabled control rather than stopping at the first failure. Focus goes to the
// earliest control that fails, in creation order. The loop runs over a copy, so controls added or
// removed during a check do not disturb it.
bool zForm::validateControls() {
  zControl* firstBad = nullptr;
  std::vector<zControl*> list = controls_;
  for (zControl* c : list)
    if (c->isEnabled() && !c->validate() && !firstBad) firstBad = c;
  if (firstBad) firstBad->setFocus();
  return firstBad == nullptr;
}
// Disabled controls are stored too, and each store() result is ignored. loadControls works the
// same way.
void zForm::storeControls() {
  std::vector<zControl*> list = controls_;
  for (zControl* c : list) c->store();
}
void zForm::loadControls() {
  std::vector<zControl*> list = controls_;
  for (zControl* c : list) c->load();
}
// Nothing is stored unless every enabled control validates.
bool zForm::storeData() {
  if (!validateControls()) return false;
  storeControls();
  return true;
}

// ---- zControl --------------------------------------------------------------

namespace {
// Runs before the zWindow base is constructed. A parent that is not a form, or an id the template
// lacks, throws before anything is attached.
zForm* formOf(zWindow* parent, int id) {
  auto* f = dynamic_cast<zForm*>(parent);
  if (!f) throw std::runtime_error("control " + std::to_string(id) + " needs a dialog or page as parent");
  if (!f->item(id))
    throw std::runtime_error("dialog " + std::to_string(f->resourceId()) + " has no item " + std::to_string(id));
  return f;
}
}  // namespace

// The static_cast is sound because formOf has already checked the parent with dynamic_cast. The
// control attaches to the template's existing widget and registers with the form, whose destructor
// deletes it.
zControl::zControl(zWindow* parent, int id) : zWindow(formOf(parent, id)), form_(static_cast<zForm*>(parent)) {
  attach(form_->item(id), id, false);
  form_->controls_.push_back(this);
}

zControl::~zControl() {
  // Leaving the form's list here is what lets ~zForm's loop end.
  auto& c = form_->controls_;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// ---- zFormDialog ------------------------------------------------------------

struct FormDialogAccess {
  // Escape sends command 2. Return or Enter sends the id of the focused push button, else of the
  // default one, else 1. A close request sends 2 unless the dialog is already destroyed.
  static void wire(zFormDialog* d, kit::Frame* f) {
    std::weak_ptr<bool> token = d->aliveToken();
    auto alive = [token] {
      auto a = token.lock();
      return a && *a;
    };
    f->onKey = [d, f, alive](QKeyEvent* e) {
      if (!alive()) return false;
      if (e->key() == Qt::Key_Escape) {
        d->command(2);
        return true;
      }
      if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QAbstractButton* b = kit::focusedPushButton(f);
        if (!b) b = kit::defaultPushButton(f);
        d->command(b ? kit::itemId(b) : 1);  // no default: IDOK, as Windows sends
        return true;
      }
      return false;
    };
    f->onCloseRequest = [d, alive] {
      if (alive() && !d->destroyed_) d->command(2);
      return false;  // the dialog decides through endDlg / destroyWindow
    };
    f->onActivation = [d, alive](bool active) {
      if (alive()) d->onActivate(zActivateEvt{active});
    };
  }
};

zFormDialog::zFormDialog(zWindow* owner, int resourceId) : zForm(owner, resourceId) {
  QWidget* ownerWidget = owner && owner->widget() ? owner->widget()->window() : nullptr;
  // The frame is owned by the owner's top-level window. It is built at the template's size and
  // then fixed at that size.
  auto* frame = new kit::Frame(ownerWidget, Qt::Dialog);
  attach(frame, resourceId, true);
  frame->setWindowTitle(QString::fromStdString(resourceCaption()));
  buildItems(frame);
  frame->setFixedSize(frame->size());
  FormDialogAccess::wire(this, frame);
}

// Ends any run still in progress with the recorded result.
zFormDialog::~zFormDialog() { kit::endRunOf(*this, result_); }

int zFormDialog::modal() {
  result_ = kit::runOwnedModal(*this);
  return result_;
}

// The result is recorded even without a widget. A modal run is ended. An owned modeless dialog is
// destroyed. An ownerless one is hidden and quits the event loop.
void zFormDialog::endDlg(int result) {
  result_ = result;
  if (!widget()) return;
  if (kit::isModal(widget())) {
    kit::endModal(widget(), result);
    return;
  }
  if (parent()) {  // an owned modeless dialog goes when it ends
    destroyWindow();
    return;
  }
  widget()->hide();
  // The application's main window ending ends the message loop.
  if (zApp::instance()) zApp::instance()->quit();
  else QCoreApplication::exit(0);
}

void zFormDialog::destroyWindow() { kit::tearDown(*this, destroyed_, result_, true, deleteOnDestroy_); }

bool zFormDialog::defaultCommand(int id) {
  // For 1, a failed validation keeps the dialog open with focus on the bad control; true is still
  // answered. For 2, the dialog ends with 0 and nothing is stored.
  if (id == 1) {
    if (storeData()) endDlg(1);
    return true;
  }
  if (id == 2) {
    endDlg(0);
    return true;
  }
  return false;
}

void zFormDialog::setCaption(const std::string& text) { zWindow::setText(text); }
std::string zFormDialog::caption() const { return zWindow::text(); }

void zFormDialog::setIcon(int iconResourceId) {
  // Does nothing when the dialog has no widget.
  if (widget()) widget()->setWindowIcon(kit::loadIcon(iconResourceId));
}

void zFormDialog::centre() { kit::centreOnOwner(*this); }
