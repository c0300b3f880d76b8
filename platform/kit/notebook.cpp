// Notebook dialogs and their pages: the tab bar, the page stack and the four
// buttons with their hook contract.
#include "platform/kit/notebook.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/kit/app.h"
#include "platform/kit/dlu.h"
#include "platform/kit/resources.h"
#include "platform/kit/toplevel_p.h"
#include "platform/kit/widgets_p.h"

namespace {
// One of the notebook's fixed buttons: its item id and its label, where '&' marks the mnemonic.
struct NotebookButton {
  int id;
  const char* text;
};
// The row holds the buttons in this order, after a stretch, so they sit at the right.
constexpr NotebookButton kButtons[] = {
    {zNotebookDialog::OkId, "OK"},
    {zNotebookDialog::CancelId, "Cancel"},
    {zNotebookDialog::ApplyId, "&Apply"},
    {zNotebookDialog::HelpId, "Help"},
};
}  // namespace

// The frame is a dialog parented to the owner's top-level window. Every callback below first
// checks the alive token, so a callback that arrives after the object is gone does nothing.
zNotebookDialog::zNotebookDialog(zWindow* owner, const std::string& title, int sizeResourceId) : zWindow(owner) {
  QWidget* ownerWidget = owner && owner->widget() ? owner->widget()->window() : nullptr;
  auto* frame = new kit::Frame(ownerWidget, Qt::Dialog);
  attach(frame, 0, true);
  frame->setWindowTitle(QString::fromStdString(title));
  frame->setFont(kit::templateFont("Helv", 8));
  std::weak_ptr<bool> token = aliveToken();
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(6, 6, 6, 6);
  tabs_ = new QTabBar(frame);
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  stack_ = new QStackedWidget(frame);
  stack_->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(tabs_);
  layout->addWidget(stack_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (const auto& b : kButtons) {
    auto* btn = new QPushButton(QString::fromLatin1(b.text), frame);
    // No button becomes default by taking focus; only OK is default. Enter is handled by onKey
    // further down.
    btn->setAutoDefault(false);
    if (b.id == OkId) btn->setDefault(true);
    if (b.id == CancelId) kit::markCancel(btn);
    kit::setItemId(btn, b.id);
    int id = b.id;
    QObject::connect(btn, &QPushButton::clicked, btn, [this, token, id] {
      auto a = token.lock();
      if (a && *a) pressButton(id);
    });
    row->addWidget(btn);
  }
  layout->addLayout(row);
  // The template is converted to pixels using the base units of its own font and becomes the page
  // stack's minimum. With no template, or an id of 0, templateSize_ stays empty.
  if (const kit::RcDialog* d = sizeResourceId ? kit::findDialog(sizeResourceId) : nullptr) {
    kit::BaseUnits u = kit::baseUnits(kit::templateFont(d->face, d->points));
    templateSize_ = QSize(kit::dluToPixelsX(d->cx, u), kit::dluToPixelsY(d->cy, u));
    stack_->setMinimumSize(templateSize_);
  }
  // A page may need more room than its template once it is built (rows in
  // a larger table font): the notebook opens large enough for every page.
  frame->beforeShow = [this, token] {
    auto a = token.lock();
    if (a && *a) fitPages();
  };
  auto alive = [token] {
    auto a = token.lock();
    return a && *a;
  };
  // quiet_ keeps the hook silent during tab changes made by addPage, removePage and selectPage.
  // The hook is copied before it is called, so the call runs on its own copy even if the hook
  // reassigns onTabSelect_.
  QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this, alive](int index) {
    if (!alive()) return;
    if (index >= 0 && index < static_cast<int>(pages_.size())) stack_->setCurrentWidget(pages_[index]->widget());
    if (!quiet_ && onTabSelect_) {
      std::function<int()> h = onTabSelect_;
      h();
    }
  });
  frame->onKey = [this, alive](QKeyEvent* e) {
    if (!alive()) return false;
    if (e->key() == Qt::Key_Escape) {
      pressButton(CancelId);
      return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      // The focused push button, a page's own as much as the notebook's,
      // is what Enter presses; elsewhere it is OK's.
      if (QAbstractButton* b = kit::focusedPushButton(widget())) b->click();
      else pressButton(OkId);
      return true;
    }
    return false;
  };
  // A close request takes Cancel's path, so onCancel can keep the notebook open. Once the window
  // has been destroyed, nothing is pressed.
  frame->onCloseRequest = [this, alive] {
    if (alive() && !destroyed_) pressButton(CancelId);
    return false;
  };
  frame->onActivation = [this, alive](bool active) {
    if (alive()) onActivate(zActivateEvt{active});
  };
  // The first selection is announced once the notebook is on screen, after
  // every page exists.
  frame->onShown = [this, token] {
    // The first selection is announced once only, however many times the frame is shown.
    if (shownOnce_) return;
    shownOnce_ = true;
    // Queued, so it runs after the show has finished and any pages added in between exist.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, token] {
          auto a = token.lock();
          if (a && *a && onTabSelect_ && selectedPage()) {
            std::function<int()> h = onTabSelect_;
            h();
          }
        },
        Qt::QueuedConnection);
  };
}

// Any modal run is ended with result_. Each page's destructor calls removePage, which erases it
// from pages_, so the loop deletes pages back to front until none are left.
zNotebookDialog::~zNotebookDialog() {
  kit::endRunOf(*this, result_);
  // Pages go while the notebook's own members still exist.
  while (!pages_.empty()) delete pages_.back();
}

// Tabs and pages_ stay in the same order, so a tab's index is the page's index. Adding the first
// tab makes it current; quiet_ stops that change from calling onTabSelect_.
void zNotebookDialog::addPage(zDialogPage* p) {
  pages_.push_back(p);
  stack_->addWidget(p->widget());
  quiet_ = true;
  tabs_->addTab(QString::fromStdString(p->resourceCaption()));
  quiet_ = false;
  if (auto* w = widget()) w->adjustSize();
}

// The stack's minimum is raised to the largest of the template size and each page's minimum size.
// If it is already that size, nothing is resized.
void zNotebookDialog::fitPages() {
  QSize need = templateSize_;
  for (zDialogPage* p : pages_)
    if (p->widget()) need = need.expandedTo(p->widget()->minimumSize());
  if (need == stack_->minimumSize()) return;
  stack_->setMinimumSize(need);
  if (auto* w = widget()) w->adjustSize();
}

// The tab's index equals the page's position, because addPage appends to both in step.
void zNotebookDialog::removePage(zDialogPage* p) {
  auto it = std::find(pages_.begin(), pages_.end(), p);
  if (it == pages_.end()) return;
  int index = static_cast<int>(it - pages_.begin());
  pages_.erase(it);
  quiet_ = true;
  if (tabs_) tabs_->removeTab(index);
  quiet_ = false;
  if (stack_ && p->widget()) stack_->removeWidget(p->widget());
}

zDialogPage* zNotebookDialog::selectedPage() const {
  int i = tabs_ ? tabs_->currentIndex() : -1;
  return i >= 0 && i < static_cast<int>(pages_.size()) ? pages_[i] : nullptr;
}

void zNotebookDialog::selectPage(zDialogPage* p) {
  auto it = std::find(pages_.begin(), pages_.end(), p);
  if (it == pages_.end() || !tabs_) return;
  quiet_ = true;
  tabs_->setCurrentIndex(static_cast<int>(it - pages_.begin()));
  quiet_ = false;
}

// Every page must validate before any page stores, so a failure leaves all the data unchanged. The
// first invalid page is brought to the front.
bool zNotebookDialog::validateAndStorePages() {
  for (zDialogPage* p : pages_)
    if (!p->validateControls()) {
      selectPage(p);
      p->validateControls();  // puts the focus back on the field now visible
      return false;
    }
  for (zDialogPage* p : pages_) p->storeControls();
  return true;
}

// A hook that answers 0 lets the default action go ahead. Aliveness is checked after each hook,
// since a hook may delete the notebook. OK closes with 1 only once every page is valid; Apply
// stores and stays open; Help has no default action.
void zNotebookDialog::pressButton(int id) {
  std::weak_ptr<bool> token = aliveToken();
  auto alive = [token] {
    auto a = token.lock();
    return a && *a;
  };
  switch (id) {
    case OkId:
      if (onOk() == 0 && alive() && validateAndStorePages()) close(1);
      break;
    case CancelId:
      if (onCancel() == 0 && alive()) close(0);
      break;
    case ApplyId:
      if (onApply() == 0 && alive()) validateAndStorePages();
      break;
    case HelpId:
      onHelp();
      break;
  }
}

// In a modal run the run is ended with the result; otherwise the window is torn down.
void zNotebookDialog::close(int result) {
  result_ = result;
  if (widget() && kit::isModal(widget())) {
    kit::endModal(widget(), result);
    return;
  }
  destroyWindow();
}

void zNotebookDialog::endDlg(int result) { close(result); }

// result_ also holds the value the modal run returned.
int zNotebookDialog::modal() {
  result_ = kit::runOwnedModal(*this);
  return result_;
}

// The frame stays with the object: its pages stand on it.
void zNotebookDialog::destroyWindow() { kit::tearDown(*this, destroyed_, result_, false, deleteOnDestroy_); }

// Only direct children of the frame are searched, so a page's own item with the same id is never
// matched.
QWidget* zNotebookDialog::button(int id) const {
  if (!widget()) return nullptr;
  for (auto* b : widget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (kit::itemId(b) == id) return b;
  return nullptr;
}

void zNotebookDialog::setButtonText(int id, const std::string& text) {
  if (auto* b = qobject_cast<QPushButton*>(button(id))) b->setText(QString::fromStdString(text));
}
void zNotebookDialog::enableButton(int buttonId, bool on) {
  if (QWidget* b = button(buttonId)) b->setEnabled(on);
}

void zNotebookDialog::showButton(int id, bool on) {
  if (auto* b = button(id)) b->setVisible(on);
}
void zNotebookDialog::setIcon(int iconResourceId) {
  if (widget()) widget()->setWindowIcon(kit::loadIcon(iconResourceId));
}
void zNotebookDialog::centre() { kit::centreOnOwner(*this); }

// ---- zDialogPage -------------------------------------------------------------

zDialogPage::zDialogPage(zNotebookDialog* notebook, int resourceId) : zForm(notebook, resourceId), notebook_(notebook) {
  // The page is built on a frame with no parent and fixed at its built size. addPage then places
  // it in the notebook's page stack.
  auto* frame = new kit::Frame(nullptr);
  attach(frame, resourceId, true);
  buildItems(frame);
  frame->setMinimumSize(frame->size());
  notebook_->addPage(this);
}

// The page takes its tab and its stack entry out of the notebook.
zDialogPage::~zDialogPage() { notebook_->removePage(this); }
