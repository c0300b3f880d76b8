// The ELAN name fields' refusal of what plconf cannot hold as typed.
#include "applet/setup/elan_name.h"

#include <QLineEdit>
#include <algorithm>
#include <memory>
#include <string>

#include "platform/kit/edit.h"
#include "platform/win32/msgbox.h"

namespace {
void notice(zEditBase* edit, const char* text = kElanNameNotice) {
  MessageBoxA(edit->handle(), text, "Notice", MB_OK | MB_ICONEXCLAMATION);
}

// Whether the edit shows only characters its 8-bit text holds: any other
// would reach plconf and the driver as '?'.
bool holdsEveryCharacter(zEditBase* edit) {
  const auto* line = qobject_cast<const QLineEdit*>(edit->widget());
  if (!line) return true;
  const QString shown = line->text();
  return std::all_of(shown.begin(), shown.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}
}  // namespace

void guardElanName(zEditBase* edit) {
  edit->setTextLimit(kElanNameMax);
  auto accepted = std::make_shared<std::string>(edit->text());
  edit->on_change = [edit, accepted] {
    const std::string text = edit->text();
    const bool held = holdsEveryCharacter(edit);
    if (held && text.find_first_of(kElanNameRefused) == std::string::npos && (text.empty() || text[0] != ' ')) {
      *accepted = text;
      return;
    }
    edit->setText(*accepted);  // notifies again, with an accepted text
    notice(edit, held ? kElanNameNotice : kElanNameCharsetNotice);
  };
  // Said once for a text: leaving again (for Cancel, say) is then let be;
  // OK still refuses it.
  auto told = std::make_shared<std::string>();
  edit->on_focus_lost = [edit, told] {
    if (elanNameStorable(edit, false) || edit->text() == *told) return;
    *told = edit->text();
    elanNameStorable(edit, true);
  };
}

bool elanNameStorable(zEditBase* edit, bool tell) {
  const std::string text = edit->text();
  const bool held = holdsEveryCharacter(edit);
  if (held && (text.empty() || text.back() != ' ')) return true;
  if (tell) {
    notice(edit, held ? kElanNameNotice : kElanNameCharsetNotice);
    edit->setFocus();
  }
  return false;
}
