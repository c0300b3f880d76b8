// Tool tips: an event filter on each tool answers the tool-tip event with
// the tool's fixed text or the getTipText hook's answer.
#include "platform/kit/tooltip.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

#include "platform/kit/form.h"

// Installed on every tool widget; it answers only tool-tip events and consumes each one, so the
// widget's own tool tip never shows.
class zToolTipCtrl::Filter : public QObject {
 public:
  explicit Filter(zToolTipCtrl* owner) : owner_(owner) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::ToolTip) return false;
    auto* w = qobject_cast<QWidget*>(o);
    auto* h = static_cast<QHelpEvent*>(e);
    // An empty answer, from an unregistered widget or an empty hook answer, hides any tip already
    // showing; the text is read as Latin-1.
    std::string text = owner_->tipFor(w);
    if (text.empty()) QToolTip::hideText();
    else QToolTip::showText(h->globalPos(), QString::fromLatin1(text.c_str()), w);
    return true;
  }

 private:
  zToolTipCtrl* owner_;
};

zToolTipCtrl::zToolTipCtrl(zWindow* page) : zWindow(page), filter_(std::make_unique<Filter>(this)) {}
zToolTipCtrl::~zToolTipCtrl() {
  for (auto& [w, t] : tools_)
    if (w) w->removeEventFilter(filter_.get());
}

// Ids resolve only when the controller's parent is a zForm; otherwise this is null and addTool by
// id adds nothing.
QWidget* zToolTipCtrl::toolWidget(int itemId) const {
  auto* f = dynamic_cast<zForm*>(parent());
  return f ? f->item(itemId) : nullptr;
}

void zToolTipCtrl::setTips(const std::vector<std::pair<int, std::string>>& table) {
  for (const auto& [id, text] : table) addTool(id, text);
}
void zToolTipCtrl::addTool(int itemId, const std::string& text) {
  if (QWidget* w = toolWidget(itemId)) {
    // Adding a widget again replaces its text; the erase runs only while the filter lives, since
    // the filter is the connection's context.
    tools_[w] = {text};
    w->installEventFilter(filter_.get());
    QObject::connect(w, &QObject::destroyed, filter_.get(), [this, w] { tools_.erase(w); });
  }
}
void zToolTipCtrl::addTool(zWindow* tool, const std::string& text) {
  if (tool && tool->widget()) {
    QWidget* w = tool->widget();
    tools_[w] = {text};
    w->installEventFilter(filter_.get());
    QObject::connect(w, &QObject::destroyed, filter_.get(), [this, w] { tools_.erase(w); });
  }
}
std::string zToolTipCtrl::tipFor(QWidget* tool) {
  auto it = tools_.find(tool);
  if (it == tools_.end()) return {};
  // A fixed text wins; an empty one defers to getTipText, given the widget's window object, or
  // null when none is attached.
  if (!it->second.text.empty()) return it->second.text;
  std::string answer;
  getTipText(zWindow::of(tool), answer);
  return answer;
}
