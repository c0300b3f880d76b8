// The ELAN name fields' refusal of the characters plconf cannot hold.
#include "applet/setup/elan_name.h"

#include <memory>
#include <string>

#include "platform/kit/edit.h"
#include "platform/win32/msgbox.h"

void guardElanName(zEditBase* edit) {
  auto accepted = std::make_shared<std::string>(edit->text());
  edit->on_change = [edit, accepted] {
    const std::string text = edit->text();
    if (text.find_first_of(kElanNameRefused) == std::string::npos) {
      *accepted = text;
      return;
    }
    edit->setText(*accepted);  // notifies again, with an accepted text
    MessageBoxA(edit->handle(), kElanNameNotice, "Notice", MB_OK | MB_ICONEXCLAMATION);
  };
}
