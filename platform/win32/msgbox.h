// Message boxes: one call answering which button was pressed. The form is
// chosen once: the GUI form (installed by the kit), the text form for console
// programs, or a scripted responder for tests.
#pragma once
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include "platform/win32/types.h"

using HWND = void*;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0x0;
constexpr UINT MB_TASKMODAL = 0x2000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);

namespace win32 {
using MessageBoxForm = std::function<int(HWND owner, const std::string& text,
                                         const std::string& caption, UINT flags)>;
// Installs the form every MessageBoxA call uses (the kit installs its GUI
// form) and answers the one it replaces; an empty form puts the text form
// back, which is also the form until one is installed.
MessageBoxForm setMessageBoxForm(MessageBoxForm form);
// The text form: shows caption, text and the buttons on stdout and reads the
// answer from stdin; at end of input it answers the cancelling button.
int textMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags);
// The same on the given streams. An answer is a button's name or its first
// letter in any case; an empty line takes the default; anything else asks
// again.
int textMessageBoxOn(std::FILE* in, std::FILE* out, const std::string& text,
                     const std::string& caption, UINT flags);

// True once a box met the end of its input: no answer will ever come, so a
// program that goes on after a "No" should stop instead.
bool messageBoxInputEnded();

// The scripted responder for tests: answers from a queue (the default button
// when the queue is empty) and records every box shown.
struct ShownBox {
  std::string text;
  std::string caption;
  UINT flags;
  int answer;
};
class ScriptedMessageBoxes {
 public:
  ScriptedMessageBoxes();   // installs itself
  ~ScriptedMessageBoxes();  // puts the previous form back
  void answer(int button) { answers_.push_back(button); }
  const std::vector<ShownBox>& shown() const { return shown_; }

 private:
  std::deque<int> answers_;
  std::vector<ShownBox> shown_;
  MessageBoxForm previous_;
};
// The button pressed when the user just confirms (Enter): the first of the
// box's buttons unless MB_DEFBUTTON2 or MB_DEFBUTTON3 names another.
int defaultButton(UINT flags);
}  // namespace win32
