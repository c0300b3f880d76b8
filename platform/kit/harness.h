// The kit's test harness: runs the kit on Qt's offscreen platform with the
// stepped tick, finds items by id, clicks, types, moves focus, selects grid
// cells, scripts modal runs (dialogs, notebooks, message boxes) and grabs
// windows as images. Test-only (target kit_harness).
// Usage: auto& h = kit::test::Harness::instance();
//        h.onNextModal([&](QWidget* box) { EXPECT_EQ(h.boxText(box), "..."); h.clickId(box, IDOK); });
#pragma once
#include <QImage>
#include <QWidget>
#include <deque>
#include <functional>
#include <string>

class QScrollBar;
class zWindow;
class zTable;

namespace kit::test {

class Harness {
 public:
  static Harness& instance();  // makes the QApplication on first use

  static QWidget* find(QWidget* window, int id);  // the item with that id, or null
  static QWidget* find(zWindow* window, int id);
  static int itemId(const QWidget* w);  // its template's id, 0 when none
  void click(QWidget* w);
  bool clickId(QWidget* window, int id);  // answers whether the item exists
  void type(QWidget* w, const std::string& text);
  void key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
  void focus(QWidget* w);
  // A close request as the window manager's close box makes it.
  static void closeBox(QWidget* w);
  void selectCell(zTable* t, int col, int row);  // a click on the cell
  // The scroll bar's thumb pressed and dragged to the end of its trough.
  void dragThumbToEnd(QScrollBar* bar);
  // Whether the grid's last row stands whole in its view.
  static bool lastRowShown(const zTable* t);
  void step(int ticks = 1);                      // ticks of 100 ms
  void processEvents();

  // Scripts run, in order, one per modal run as it starts; a run that
  // finds no script is ended with -1 and counted.
  void onNextModal(std::function<void(QWidget* window)> script);
  void answerBox(int buttonId);  // the next modal run is a message box: press buttonId
  int unscriptedModals() const { return unscripted_; }
  int pendingScripts() const { return static_cast<int>(scripts_.size()); }
  // Forgets the scripts no modal run took, answering how many: they would
  // run in a later test, on the frames of one that has returned.
  int dropScripts();
  // The application's loop told to end (its main window ended) makes every
  // loop started after it return at once: a later test's modal runs would
  // end unanswered. Takes an end still queued and spends it, as the
  // program's own loop would; does nothing when none was told.
  void spendApplicationQuit();
  static bool isMessageBox(const QWidget* w);
  static std::string boxText(const QWidget* box);
  static std::string caption(const QWidget* w);

  static QImage grab(QWidget* w);
  static bool savePng(QWidget* w, const std::string& path);
  static bool isBlank(const QImage& img);  // one colour all over

 private:
  Harness();
  std::deque<std::function<void(QWidget*)>> scripts_;
  int unscripted_ = 0;
};

}  // namespace kit::test
