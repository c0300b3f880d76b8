// zApp: the application object and its message loop, modal runs, cursors and
// the GUI form of the platform's message boxes.
// Usage: zApp::setInstance(std::make_unique... or new zApp(inst, 0, cmdLine, 5));
// zApp::instance()->go() runs until quit(); kit::runModal nests dialogs,
// notebooks and message boxes. While a run is up only its window and the
// windows opened from it take input (the others keep drawing their controls
// as enabled and their timers run), so runs always end newest first.
#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/win32/msgbox.h"

#include <QApplication>

namespace kit {
// The message box drawn with the kit; the form win32::MessageBoxA uses once
// a zApp exists.
int guiMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags);

// Runs window modally until endModal(window, result); answers the result.
int runModal(QWidget* window, QWidget* owner);
void endModal(QWidget* window, int result);
bool isModal(const QWidget* window);
// Whether w's window owns a running modal run, so takes no input.
bool isBlockedByModal(const QWidget* w);
int modalDepth();
// Called (queued, inside the new loop) whenever a modal run starts: the
// test harness scripts dialogs and boxes through it.
void setModalObserver(std::function<void(QWidget*)> observer);

enum class Cursor { Arrow, Wait };
void setCursor(Cursor c);
Cursor cursor();
}  // namespace kit

class zApp {
 public:
  // The kit's form of the message box is installed here, in the caller's
  // module, so the caller's MessageBoxA shows kit boxes.
  zApp(void* instance, void* previous, const char* commandLine, int show) {
    init(instance, commandLine, show);
    previousForm_ = win32::setMessageBoxForm(&kit::guiMessageBox);
  }
  // Puts the message-box form back before the widgets go.
  ~zApp() {
    win32::setMessageBoxForm(std::move(previousForm_));
    shutdown();
  }
  zApp(const zApp&) = delete;
  zApp& operator=(const zApp&) = delete;

  // The kit's application pointer.
  static zApp* instance();
  static void setInstance(zApp* a);

  void go();                 // the message loop, until quit
  void quit(int code = 0);   // posts the quit message
  void registerControlClasses() {}  // the custom item classes are always known
  void* moduleInstance() const { return instance_; }
  const std::string& commandLine() const { return commandLine_; }
  int showCommand() const { return show_; }

 private:
  void init(void* instance, const char* commandLine, int show);
  void shutdown();
  win32::MessageBoxForm previousForm_;
  std::unique_ptr<QApplication> ownApp_;
  void* instance_ = nullptr;
  std::string commandLine_;
  int show_ = 0;
};
