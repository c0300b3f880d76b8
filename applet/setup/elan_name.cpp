// The ELAN name fields' refusal of what plconf cannot hold as typed.
#include "applet/setup/elan_name.h"

#include <memory>
#include <string>

#include "platform/kit/edit.h"
#include "platform/win32/msgbox.h"

namespace {
void notice(zEditBase* edit) { MessageBoxA(edit->handle(), kElanNameNotice, "Notice", MB_OK | MB_ICONEXCLAMATION); }
}  // namespace

void guardElanName(zEditBase* edit) {
  edit->setTextLimit(kElanNameMax);
  auto accepted = std::make_shared<std::string>(edit->text());
  edit->on_change = [edit, accepted] {
    const std::string text = edit->text();
    if (text.find_first_of(kElanNameRefused) == std::string::npos && (text.empty() || text[0] != ' ')) {
      *accepted = text;
      return;
    }
    edit->setText(*accepted);  // notifies again, with an accepted text
    notice(edit);
  };
  edit->on_focus_lost = [edit] { elanNameStorable(edit, true); };
}

bool elanNameStorable(zEditBase* edit, bool tell) {
  const std::string text = edit->text();
  if (text.empty() || text.back() != ' ') return true;
  if (tell) {
    notice(edit);
    edit->setFocus();
  }
  return false;
}
