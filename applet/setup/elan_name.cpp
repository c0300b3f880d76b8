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
  if (text.empty() || text.back() != ' ') return true;
  if (tell) {
    notice(edit);
    edit->setFocus();
  }
  return false;
}
