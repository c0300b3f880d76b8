// The Qt widgets the kit's windows stand on, with the hooks the window
// objects fill in. Private to the kit and its test harness.
#pragma once
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPixmap>
#include <QValidator>
#include <QWidget>
#include <functional>
#include <optional>

namespace kit {

// Dialog item id of a widget built from a template, 0 when none.
int itemId(const QWidget* w);
void setItemId(QWidget* w, int id);

// What a dialog's Enter presses: the push button that has the focus, else
// the default push button; null when neither is in the window.
bool isPushButton(const QWidget* w);
QAbstractButton* focusedPushButton(const QWidget* window);
QAbstractButton* defaultPushButton(const QWidget* window);
// A window's Cancel: the focus going there is no field's leaving.
void markCancel(QWidget* button);
bool isCancel(const QWidget* w);

// Moves the window w so that its frame stands centred on around. A window
// not yet shown has no frame yet; the one the window manager will give it
// is taken to be like's (the same decorations), or none without like, and a
// kit window left where this put it is centred again once its own is known.
void centreFrameOn(QWidget* w, const QRect& around, const QWidget* like);

// A top-level dialog frame or a notebook page body. Every kit window is one,
// so the first one built installs the classic look.
class Frame : public QWidget {
 public:
  explicit Frame(QWidget* parent, Qt::WindowFlags f = {});
  std::function<bool(QKeyEvent*)> onKey;     // true: handled
  std::function<bool()> onCloseRequest;      // true: let the window close now
  std::function<void(bool)> onActivation;
  std::function<void()> onShown;
  std::function<void()> beforeShow;  // each time the window is about to open
  // An owned window shown the first time where no code has placed it opens
  // centred on its owner's window.
  void setVisible(bool visible) override;
  // Centres the frame on around once the window has one (as it opens, or
  // when the window manager has framed it), if it still stands at from.
  void centreWhenFramed(const QRect& around, const QPoint& from) { centring_ = Centring{around, from}; }

 protected:
  bool placed_ = false;
  struct Centring {
    QRect around;
    QPoint from;
  };
  std::optional<Centring> centring_;
  void centreIfFramed();
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (onShown) onShown();
  }
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
};

// Limits typed and pasted text only; text set by code is never cut.
class TypingLimit : public QValidator {
 public:
  TypingLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  State validate(QString& input, int&) const override {
    return input.size() <= limit_ ? Acceptable : Invalid;
  }

 private:
  int limit_;
};

class LineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<bool(QKeyEvent*)> keyHook;  // true: handled, the edit does nothing
  std::function<void()> onFocusLost;
  void defaultKey(QKeyEvent* e) { QLineEdit::keyPressEvent(e); }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (keyHook && keyHook(e)) return;
    QLineEdit::keyPressEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    if (onFocusLost) onFocusLost();
  }
};

// A button showing a bitmap and a text; drawn pressed while down or checked.
// One that has been given a check state is a lamp with three looks: lit
// (enabled, checked: the bitmap), unlit (enabled, unchecked: the bitmap
// darkened) and greyed (disabled: the bitmap without colour, faded).
class BitmapButton : public QAbstractButton {
 public:
  explicit BitmapButton(QWidget* parent) : QAbstractButton(parent) {}
  void setBitmap(const QPixmap& p) {
    bitmap_ = p;
    unlit_ = greyed_ = QPixmap();
    update();
  }
  const QPixmap& bitmap() const { return bitmap_; }
  void setPressedLook(bool on) {
    pressedLook_ = on;
    hasCheckState_ = true;
    update();
  }
  bool pressedLook() const { return pressedLook_; }
  std::function<bool(QMouseEvent*)> onMouseDown;  // true: swallowed
  std::function<bool(QMouseEvent*)> onMouseUp;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  const QPixmap& shownBitmap();
  QPixmap bitmap_, unlit_, greyed_;
  bool pressedLook_ = false;
  bool hasCheckState_ = false;
};

// The grid's surface; zTable paints it and answers its input.
class GridSurface {
 public:
  virtual ~GridSurface() = default;
  virtual void paintGrid(QPainter& p, const QRect& area, QPoint offset) = 0;
  virtual QSize gridExtent() const = 0;
  virtual QSize titleExtent() const = 0;  // the title column's width, the title row's height
  virtual QSize stepSize() const = 0;     // one scroll step: a character's width, a row's height
  virtual void gridClick(QPoint pos, QPoint offset) = 0;  // pos in viewport coordinates
  virtual bool gridKey(QKeyEvent* e) = 0;
  virtual void gridDoubleClick(QPoint pos, QPoint offset) = 0;
};

class GridWidget : public QAbstractScrollArea {
 public:
  explicit GridWidget(QWidget* parent);
  void setSurface(GridSurface* s) {
    surface_ = s;
    relayout();
  }
  void relayout();
  QPoint offset() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  GridSurface* surface_ = nullptr;
  int wheelRest_ = 0;  // a notch is 120; smooth wheels send parts of one
};

}  // namespace kit
