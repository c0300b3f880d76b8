// zWindow: the kit's window object over one Qt widget, with the hooks every
// window shares (activation, focus change) and the ownership rule: a window
// deletes its child windows and timers when it goes, and a child deleted
// first leaves its parent's list.
// Usage: derive, override onActivate / onFocusChange; show(), enable(),
// setBackColor({192,192,192}); zWindow::of(widget) finds the window object.
#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class zTimer;

struct zColor {
  int r = 0, g = 0, b = 0;
  bool operator==(const zColor&) const = default;
};

namespace kit {
// The 3-D face grey that dialogs, pages and read-only fields are filled with.
inline constexpr zColor kFaceColor{192, 192, 192};
}  // namespace kit

struct zActivateEvt {
  bool active;  // the window became active (true) or inactive
};

struct zFocusEvt {
  QWidget* widget;     // the widget that received the keyboard focus
  int id;              // its dialog item id, 0 when it has none
  class zWindow* window;  // its window object, when one is attached
};

class zWindow {
 public:
  explicit zWindow(zWindow* parent);
  virtual ~zWindow();
  zWindow(const zWindow&) = delete;
  zWindow& operator=(const zWindow&) = delete;

  QWidget* widget() const { return widget_; }
  zWindow* parent() const { return parent_; }
  int id() const { return id_; }
  static zWindow* of(const QWidget* w);
  // Window handles given to the platform calls (MessageBoxA) are the
  // window objects themselves; unknown handles answer null.
  void* handle() { return this; }
  static zWindow* fromHandle(void* h);

  void show(int flag = 1);  // 0 hides, anything else shows
  void hide() { show(0); }
  bool isVisible() const;
  void enable(bool on = true);
  void disable() { enable(false); }
  bool isEnabled() const;
  void setFocus();
  bool hasFocus() const;
  virtual void setText(const std::string& text);
  virtual std::string text() const;
  void setBackColor(zColor c);
  void setTextColor(zColor c);
  void setFont(const QFont& f);
  void repaint();
  void move(int x, int y, int w, int h);

  // Activation of a top-level window; answer 0 for the kit's default.
  virtual int onActivate(const zActivateEvt&) { return 0; }
  // Sent to every ancestor of a widget that receives the keyboard focus.
  virtual int onFocusChange(const zFocusEvt&) { return 0; }

  // Asks the window's form to run a command later (as PostMessage would).
  void postCommand(int id);

 protected:
  // Attaches the widget this object stands for; own says whether the
  // object destroys it (windows it created) or not (dialog items).
  void attach(QWidget* w, int id, bool own);
  virtual void onCommandPosted(int id);

 private:
  friend class zTimer;
  QPointer<QWidget> widget_;
  zWindow* parent_;
  int id_ = 0;
  bool ownsWidget_ = false;
  std::vector<zWindow*> children_;
  std::vector<zTimer*> timers_;
  std::shared_ptr<bool> alive_;

 public:
  // A token that turns false when the object goes: for deferred calls.
  std::weak_ptr<bool> aliveToken() const { return alive_; }
};
