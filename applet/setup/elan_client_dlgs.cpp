// The ELAN-client dialogs "Add ELAN Client" and "Insert ELAN Client(s)",
// the ELAN-client buffer and the client exchange lists.
#include "applet/setup/elan_client_dlgs.h"

#include "applet/setup/lan_servers_ids.h"
#include "applet/base/addr_text.h"
#include "applet/widgets/fields/formatted_edit.h"
#include "applet/widgets/fields/pictures.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/controls.h"

// Zero-initialised at start-up. DElandlg shows it as its proposal, and on OK it receives what was
// typed.
esiSelector elanClientBuffer{};
ClientExchangeLists clientExchange;

void initElanClientBuffer() { elanClientBuffer = esiSelector{}; }
void initClientExchangeLists() { clientExchange.clear(); }
void exitClientExchangeLists() { clientExchange.clear(); }

// The selection is emptied too, so positions left from an earlier pick do not outlive the
// candidates they pointed into.
void ClientExchangeLists::clear() {
  clients.clear();
  lesIndexes.clear();
  kinds.clear();
  selection.clear();
}

// Keeps the three candidate lists the same length, so one index names a client, its LES index and
// its kind. The selection is left alone; callers append to it themselves.
void ClientExchangeLists::append(const esiSelector& client, int les, bool isStatic) {
  clients.append(client);
  lesIndexes.append(les);
  kinds.append(isStatic);
}

namespace {
constexpr zColor kWhite{255, 255, 255};
constexpr zColor kBlack{0, 0, 0};
// The text keeps its colons and dash, which is the form parseEsiSelector
// reads.
constexpr std::uint32_t kEsiStyle = FMT_PLACEHOLDERS | FMT_ALL_FILLED;
}  // namespace

// text_ is filled from elanClientBuffer before the edit is bound to it, and load() puts it into
// the control. OK and Cancel end the modal loop with 1 and 0, so a caller reads elanClientBuffer
// only after a 1.
DElandlg::DElandlg(zWindow* parent, int resourceId) : zFormDialog(parent, resourceId) {
  setBackColor(kit::kFaceColor);
  new zStaticText(this, IDC_ELAN_ESI_LABEL);
  text_ = formatEsiSelector(elanClientBuffer.bytes);
  edit_ = new zStringEdit(this, IDC_ELAN_ESI, &text_, picture::kEsi, kEsiStyle);
  edit_->load();
  edit_->setBackColor(kWhite);
  edit_->setTextColor(kBlack);
  new zBitmapButton(this, IDC_ELAN_OK, IDB_ELAN_ADD_OK);
  new zBitmapButton(this, IDC_ELAN_CANCEL, IDB_ELAN_ADD_CANCEL);
  setCancelItem(IDC_ELAN_CANCEL);
  setCommandHandler(IDC_ELAN_OK, [this] { onOk(); return 1; });
  setCommandHandler(IDC_ELAN_CANCEL, [this] { endDlg(0); return 1; });
  centre();
  show();
}

DElandlg::~DElandlg() = default;

void DElandlg::onOk() {
  // Two hex digits per selector byte: OK does nothing until the field is completely filled.
  if (!hexFieldFilled(*edit_, 2 * ESI_SEL_BYTES)) return;
  // Copies the control's text into text_ first; without this, parsing would read the proposed
  // value rather than the typed one.
  edit_->store();
  parseEsiSelector(text_.c_str(), elanClientBuffer.bytes);
  endDlg(1);
}

DMvClientDLG::DMvClientDLG(zWindow* parent, int resourceId) : zFormDialog(parent, resourceId) {
  setBackColor(kit::kFaceColor);
  new zStaticText(this, IDC_ELAN_AVAILABLE_LABEL);
  list_ = new zMultiList(this, IDC_ELAN_AVAILABLE);
  const ClientExchangeLists& x = clientExchange;
  // List positions equal indexes into the exchange lists. The LES index is zero-based and shown
  // one-based, so index 0 reads "... - LES 1".
  for (std::size_t i = 0; i < x.clients.entries(); ++i)
    list_->insert(static_cast<int>(i), std::string(formatEsiSelector(x.clients.at(i).bytes)) + " - LES " +
                                           std::to_string(x.lesIndexes.at(i) + 1));
  new zBitmapButton(this, IDC_ELAN_OK, IDB_ELAN_INSERT_OK);
  new zBitmapButton(this, IDC_ELAN_CANCEL, IDB_ELAN_INSERT_CANCEL);
  setCancelItem(IDC_ELAN_CANCEL);
  setCommandHandler(IDC_ELAN_OK, [this] { onOk(); return 1; });
  setCommandHandler(IDC_ELAN_CANCEL, [this] { endDlg(0); return 1; });
  // The dialog's starting size becomes its minimum, so it cannot be shrunk below its layout.
  if (QWidget* w = widget()) w->setMinimumSize(w->size());
  centre();
  show();
}

DMvClientDLG::~DMvClientDLG() = default;

void DMvClientDLG::onOk() {
  // A copy is taken because the shared lists are cleared and rebuilt from it. Afterwards they hold
  // only the picked candidates, in pick order. With candidates 0 to 3 and picks 1 and 3, clients
  // has two entries and selection holds {1, 3}. Cancel leaves them as they were.
  ClientExchangeLists all = clientExchange;
  clientExchange.clear();
  for (int pos : list_->selectedItems()) {
    // The list box shows exactly the candidates, so each position names one.
    if (pos < 0 || static_cast<std::size_t>(pos) >= all.clients.entries()) continue;
    // selection keeps the candidate's original position, while the rebuilt lists get a new,
    // compact index.
    clientExchange.selection.append(pos);
    const auto i = static_cast<std::size_t>(pos);
    clientExchange.append(all.clients.at(i), all.lesIndexes.at(i), all.kinds.at(i));
  }
  endDlg(1);
}
