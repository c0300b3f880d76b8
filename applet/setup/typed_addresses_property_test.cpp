// Generated input for the classical-IP page's address fields, typed key by
// key into the real widgets of a Setup notebook: digits, dots, blanks, the
// fields' own "_", Latin-1 and a character beyond it, lengths past the
// limit and shapes one edit away from an address. Then the field is left
// and OK pressed. What OK stores is exactly the address typed, or the
// notebook refuses with the range notice and stores nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>
#include <vector>

#include "applet/base/addr_text.h"
#include "applet/base/globals.h"
#include "applet/base/shell_globals.h"
#include "applet/model/xfer_buffers.h"
#include "applet/setup/cip_ids.h"
#include "applet/setup/config_dlg.h"
#include "applet/setup/config_page.h"
#include "applet/setup/dialogs/pvc_edit_records.h"
#include "applet/setup/setup_ids.h"
#include "applet/setup/setup_testing.h"
#include "platform/testing/property_testing.h"
#include "platform/win32/msgbox.h"

namespace {
using kit::test::Harness;

constexpr char kBeyondLatin1 = '\x01';  // stands for the euro sign, typed as itself

// One key of the text: digits and dots mostly, then what an address
// field must not take silently.
rc::Gen<char> addressKey() {
  return rc::gen::weightedOneOf<char>({
      {8, rc::gen::elementOf(std::string("0123456789"))},
      {4, rc::gen::just('.')},
      {2, rc::gen::elementOf(std::string(" _/-xa,"))},
      {1, rc::gen::map(rc::gen::inRange(0xA0, 0x100), [](int c) { return static_cast<char>(c); })},
      {1, rc::gen::just(kBeyondLatin1)},
  });
}
// An address, then one key put in, taken out or changed.
rc::Gen<std::string> nearAddress() {
  return rc::gen::exec([] {
    std::string a;
    for (int i = 0; i < 4; ++i) {
      if (i) a += '.';
      a += std::to_string(*rc::gen::inRange(0, 300));
    }
    const int edit = *rc::gen::inRange(0, 4);
    const std::size_t at = *rc::gen::inRange<std::size_t>(0, a.size());
    if (edit == 1) a.insert(at, 1, *addressKey());
    else if (edit == 2) a.erase(at, 1);
    else if (edit == 3) a[at] = *addressKey();
    return a;
  });
}
rc::Gen<std::string> typedText() {
  return rc::gen::oneOf(nearAddress(), rc::gen::container<std::string>(addressKey()));
}

// The numbers of an exact address (four numbers 0-255 of one to three
// digits, a "_" only beside a number's digits, three dots) in plain dotted
// decimal; empty when the text is not one. Written apart from the fields'
// own reading, so that it judges it.
std::string exactNumbers(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  for (int n = 0; n < 4; ++n) {
    const std::size_t end = n < 3 ? text.find('.', at) : text.size();
    if (end == std::string::npos || end - at < 1 || end - at > 3) return {};
    std::string digits;
    bool after = false;
    for (std::size_t i = at; i < end; ++i) {
      const char c = text[i];
      if (c >= '0' && c <= '9') {
        if (after) return {};
        digits += c;
      } else if (c == '_') {
        after = !digits.empty();
      } else {
        return {};
      }
    }
    if (digits.empty() || std::stoi(digits) > 255) return {};
    out += (n ? "." : "") + std::to_string(std::stoi(digits));
    at = end + 1;
  }
  return out;
}

struct AddressField {
  const char* name;
  int id;
  bool picture;
  std::string (*stored)();
};

class TypedAddresses : public SetupPageTest {
 protected:
  TypedAddresses() : SetupPageTest("pelora_typed_") {}
  void SetUp() override {
    SetupPageTest::SetUp();
    primaryIpAdapter();
    start_ = xferBuffers.ip1577;
  }

  // Every key as the keyboard sends it to the focused field.
  void typeKeys(QLineEdit* e, const std::string& text) {
    for (char c : text) {
      const QChar ch = c == kBeyondLatin1 ? QChar(0x20AC) : QChar(static_cast<unsigned char>(c));
      const int key = c >= '0' && c <= '9' ? Qt::Key_0 + (c - '0') : c == '.' ? Qt::Key_Period : Qt::Key_unknown;
      h.key(e, key, Qt::NoModifier, QString(ch));
    }
  }

  // Types into the field, leaves it for the subnet mask (or the address),
  // presses OK; answers the outcome, and the notebook is gone after it.
  struct Outcome {
    bool accepted;
    bool told;
    std::string stored;
    std::string shown;
  };
  Outcome typeAndOk(const AddressField& f, const std::string& text) {
    win32::ScriptedMessageBoxes boxes;
    ipCheckCount = 0;
    xferBuffers.ip1577 = start_;
    Outcome o{};
    DConfigDlg nb(nullptr);
    h.onNextModal([&](QWidget*) {
      DConfigPage* page = nb.page(DConfigDlg::CIP);
      nb.selectPage(page);
      auto* e = qobject_cast<QLineEdit*>(Harness::find(page, f.id));
      h.focus(e);
      e->selectAll();
      typeKeys(e, text);
      h.focus(Harness::find(page, f.id == IDC_I1577_MASK ? IDC_I1577_IP : IDC_I1577_MASK));
      o.shown = e->text().toStdString();
      nb.pressButton(zNotebookDialog::OkId);
      if (nb.result() != 1) nb.pressButton(zNotebookDialog::CancelId);
    });
    o.accepted = nb.modal() == 1;
    for (const win32::ShownBox& b : boxes.shown()) o.told |= b.text == kIpRangeText;
    o.stored = f.stored();
    return o;
  }

  IP1577XferBuffer start_;
};

// The field's meaning of the keys: an exact address as typed (in a plain
// edit, as far as its 15-character limit let them in), or none.
std::string meaning(const AddressField& f, const std::string& typed) {
  std::string kept;
  for (char c : typed) kept += c == kBeyondLatin1 ? '?' : c;
  if (!f.picture && kept.size() > 15) kept.resize(15);
  return exactNumbers(kept);
}

TEST_F(TypedAddresses, OkStoresExactlyTheAddressTypedOrRefusesIt) {
  const AddressField fields[] = {
      {"client address", IDC_I1577_IP, false, [] { return xferBuffers.ip1577.clientAddr[0].str(); }},
      {"subnet mask", IDC_I1577_MASK, false, [] { return xferBuffers.ip1577.clientMask[0].str(); }},
      {"ATMARP server address", IDC_I1577_ARP_IP, true, [] { return xferBuffers.ip1577.serverIp[0].str(); }},
  };
  pelora::testing::checkProperty(60, 24, [&] {
    const AddressField& f = fields[*rc::gen::inRange(0, 3)];
    const std::string text = *typedText();
    RC_TAG(f.name);
    const Outcome o = typeAndOk(f, text);
    const std::string want = meaning(f, text);
    RC_LOG() << f.name << " typed '" << text << "', shown '" << o.shown << "'" << std::endl;
    if (text.empty()) {  // nothing typed over the selection: the field keeps its address
      RC_ASSERT(o.accepted);
      return;
    }
    if (o.accepted) {
      RC_ASSERT(!want.empty());  // taken, but what was typed is no address
      RC_ASSERT(o.stored == want);
    } else {
      RC_ASSERT(o.told);
      RC_ASSERT(want.empty());  // an address typed, refused
    }
  });
}
}  // namespace
