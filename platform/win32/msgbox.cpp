// Message boxes: the one MessageBoxA call, the form it goes to, the text
// form for console programs and the scripted responder for tests.
#include "platform/win32/msgbox.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <atomic>
#include <mutex>
#include <optional>

namespace {
struct Button {
  int id;
  const char* name;
};
constexpr Button kOk{IDOK, "OK"};
constexpr Button kCancel{IDCANCEL, "Cancel"};
constexpr Button kYes{IDYES, "Yes"};
constexpr Button kNo{IDNO, "No"};

// The buttons of each box type, in the order they stand in the box.
struct ButtonSet {
  UINT type;
  Button buttons[3];
  int count;
};
constexpr ButtonSet kButtonSets[] = {
    {MB_OK, {kOk}, 1},
    {MB_OKCANCEL, {kOk, kCancel}, 2},
    {MB_YESNOCANCEL, {kYes, kNo, kCancel}, 3},
    {MB_YESNO, {kYes, kNo}, 2},
};

const ButtonSet& buttonsOf(UINT flags) {
  for (const auto& set : kButtonSets)
    if (set.type == (flags & MB_TYPEMASK)) return set;
  return kButtonSets[0];
}

// The button that declines: Cancel, else No, else the box's only OK.
int cancellingOf(const ButtonSet& set) {
  for (int declining : {IDCANCEL, IDNO})
    for (int i = 0; i < set.count; ++i)
      if (set.buttons[i].id == declining) return declining;
  return set.buttons[0].id;
}

std::atomic<bool> inputEnded{false};

const char* nameOf(const ButtonSet& set, int id) {
  for (int i = 0; i < set.count; ++i)
    if (set.buttons[i].id == id) return set.buttons[i].name;
  return "";
}

// Said before asking again, so that an answer that is no button here is
// not met by the bare prompt alone.
std::string hint(const ButtonSet& set, int def) {
  if (set.count == 1) return std::string("(press Enter for ") + set.buttons[0].name + ")\n";
  std::string names;
  for (int i = 0; i < set.count; ++i)
    names += std::string(i == 0 ? "" : i + 1 == set.count ? " or " : ", ") + set.buttons[i].name;
  return "(answer " + names + ", or its first letter, or press Enter for " + nameOf(set, def) + ")\n";
}

// One whole line, however long, without its line end: a long answer is one
// answer, never split into several. None at the end of the input.
std::optional<std::string> readAnswer(std::FILE* in) {
  std::string line;
  int c = 0;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
  if (c == EOF && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

struct IconWord {
  UINT icon;
  const char* word;
};
constexpr IconWord kIconWords[] = {
    {MB_ICONERROR, "Error"},
    {MB_ICONQUESTION, "Question"},
    {MB_ICONWARNING, "Warning"},
    {MB_ICONINFORMATION, "Information"},
};

std::mutex formMutex;
win32::MessageBoxForm currentForm;
}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
  win32::MessageBoxForm form;
  {
    std::lock_guard lock(formMutex);
    form = currentForm;
  }
  // The form runs outside the lock: a GUI box may lead to another box.
  const std::string t = text ? text : "", c = caption ? caption : "Error";
  return form ? form(owner, t, c, flags) : win32::textMessageBox(owner, t, c, flags);
}

namespace win32 {
MessageBoxForm setMessageBoxForm(MessageBoxForm form) {
  std::lock_guard lock(formMutex);
  MessageBoxForm previous = std::move(currentForm);
  currentForm = std::move(form);
  return previous;
}

bool messageBoxInputEnded() { return inputEnded; }

int defaultButton(UINT flags) {
  const ButtonSet& set = buttonsOf(flags);
  const int index = static_cast<int>((flags & MB_DEFMASK) >> 8);
  return set.buttons[index < set.count ? index : 0].id;
}

int textMessageBox(HWND, const std::string& text, const std::string& caption, UINT flags) {
  return textMessageBoxOn(stdin, stdout, text, caption, flags);
}

int textMessageBoxOn(std::FILE* in, std::FILE* out, const std::string& text,
                     const std::string& caption, UINT flags) {
  const ButtonSet& set = buttonsOf(flags);
  const int def = defaultButton(flags);
  std::string prompt;
  for (int i = 0; i < set.count; ++i) {
    if (i) prompt += " / ";
    prompt += set.buttons[i].id == def ? std::string("[") + set.buttons[i].name + "]" : set.buttons[i].name;
  }
  std::string heading = "== " + caption + " ==";
  for (const auto& icon : kIconWords)
    if ((flags & MB_ICONMASK) == icon.icon) heading += std::string(" (") + icon.word + ")";
  std::fprintf(out, "%s\n%s\n", heading.c_str(), text.c_str());
  for (bool again = false;; again = true) {
    if (again) std::fputs(hint(set, def).c_str(), out);
    std::fprintf(out, "%s? ", prompt.c_str());
    std::fflush(out);
    auto line = readAnswer(in);
    if (!line) {
      // No one is there to answer: take the choice that changes nothing,
      // never the default (which may be Yes), and never ask again.
      inputEnded = true;
      std::fputc('\n', out);
      return cancellingOf(set);
    }
    std::string answer = *line;
    answer.erase(0, answer.find_first_not_of(" \t"));
    answer.erase(answer.find_last_not_of(" \t") + 1);
    if (answer.empty()) return def;
    for (int i = 0; i < set.count; ++i) {
      const Button& b = set.buttons[i];
      if (strcasecmp(answer.c_str(), b.name) == 0 ||
          (answer.size() == 1 && std::tolower(answer[0]) == std::tolower(b.name[0])))
        return b.id;
    }
  }
}

ScriptedMessageBoxes::ScriptedMessageBoxes() {
  previous_ = setMessageBoxForm([this](HWND, const std::string& text, const std::string& caption, UINT flags) {
    int answer = defaultButton(flags);
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    shown_.push_back({text, caption, flags, answer});
    return answer;
  });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
  setMessageBoxForm(std::move(previous_));
  inputEnded = false;
}
}  // namespace win32
