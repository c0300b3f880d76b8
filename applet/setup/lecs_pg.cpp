// The LECS page: load and store of the configuration server's record, the
// one function that greys the page with its Enable box, and the
// "Use 'Well Known Address'" box that shows the well-known address in the
// address edits without touching what they held.
#include "applet/setup/lecs_pg.h"

#include <cctype>
#include <string>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/lan_servers_ids.h"
#include "applet/setup/page_store.h"
#include "applet/widgets/fields/formatted_edit.h"
#include "applet/widgets/fields/pictures.h"
#include "platform/kit/controls.h"
#include "platform/kit/tooltip.h"

const char* lecsWellKnownPrefix = "47:00:79:00:00:00:00:00:00:00:00:00:00";
const char* lecsWellKnownEsiSel = "00:A0:3E:00:00:01-00";

// Points both texts back at the well-known address; the pointers themselves are not const, so this
// restores them if other code has pointed them elsewhere.
void initLecsWellKnownAddress() {
  lecsWellKnownPrefix = "47:00:79:00:00:00:00:00:00:00:00:00:00";
  lecsWellKnownEsiSel = "00:A0:3E:00:00:01-00";
}

namespace {

constexpr zColor kWhite{255, 255, 255};
constexpr zColor kBlack{0, 0, 0};

// The record keeps the digits alone.
constexpr std::uint32_t kHexStyle = FMT_PLACEHOLDERS | FMT_ALL_FILLED | FMT_NO_LITERALS;

// Everything the Enable box governs (the box itself stays enabled).
constexpr int kServerItems[] = {IDC_LECS_PREFIX_LABEL,    IDC_LECS_PREFIX,    IDC_LECS_ESI_LABEL,
                                IDC_LECS_ESI,             IDC_LECS_ETHER_MTU_LABEL, IDC_LECS_ETHER_MTU,
                                IDC_LECS_TR_MTU_LABEL,    IDC_LECS_TR_MTU,    IDC_LECS_WELL_KNOWN,
                                IDC_SRV_ETHERNET,         IDC_SRV_TOKEN_RING};

}  // namespace

// load runs before any control is made, so every control bound to a variable, and the select calls
// below, start from the record.
DConfigDlgLECSPG::DConfigDlgLECSPG(zNotebookDialog* notebook, int resourceId) : DConfigPage(notebook, resourceId) {
  setBackColor(kit::kFaceColor);
  load();
  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_SRV_ENABLE, "Enable LECS on current Adapter"},
                  {IDC_LECS_WELL_KNOWN, "Use 'Well Known Address' as LECS Address"}});
  wellKnown_ = 0;

  for (int id : {IDC_LECS_GROUP, IDC_LECS_MTU_GROUP, IDC_LECS_TYPE_GROUP}) new zGroupBox3d(this, id);
  for (int id : {IDC_LECS_PREFIX_LABEL, IDC_LECS_ESI_LABEL, IDC_LECS_ETHER_MTU_LABEL, IDC_LECS_TR_MTU_LABEL})
    new zStaticText(this, id);
  enableBox_ = new zCheckBox(this, IDC_SRV_ENABLE, &enable_);
  wellKnownBox_ = new zCheckBox(this, IDC_LECS_WELL_KNOWN, &wellKnown_);
  prefixEdit_ = new zStringEdit(this, IDC_LECS_PREFIX, &prefixText_, picture::kPrefix, kHexStyle);
  esiEdit_ = new zStringEdit(this, IDC_LECS_ESI, &esiText_, picture::kEsi, kHexStyle);
  etherMtu_ = new zComboBoxStatic(this, IDC_LECS_ETHER_MTU, &etherMtuIndex_);
  trMtu_ = new zComboBoxStatic(this, IDC_LECS_TR_MTU, &trMtuIndex_);
  for (zControl* c : std::initializer_list<zControl*>{prefixEdit_, esiEdit_, etherMtu_, trMtu_}) {
    c->setBackColor(kWhite);
    c->setTextColor(kBlack);
  }
  const std::pair<zComboBoxStatic*, int> lists[] = {{etherMtu_, IDR_LECS_ETHER_MTU_SIZES},
                                                    {trMtu_, IDR_LECS_TR_MTU_SIZES}};
  // Each list gets its resource sizes, then "18190" is appended last; with three resource sizes
  // that puts 18190 at index 3.
  for (auto [list, rcdata] : lists) {
    list->addResStrings(rcdata);
    list->add("18190");
  }
  // These selections must follow the fill, because the saved indexes refer to the filled entries.
  etherMtu_->select(etherMtuIndex_);
  trMtu_->select(trMtuIndex_);
  elanType_ = new zRadioController(this, {IDC_SRV_ETHERNET, IDC_SRV_TOKEN_RING}, &elanTypeButton_);
  // The page is greyed to match the loaded Enable flag before the click handler is attached.
  updateEnables();
  enableBox_->on_click = [this] { updateEnables(); };
  wellKnownBox_->on_click = [this] { onWellKnownClick(); };
  // The baseline is the record passed through derive, so it holds what the controls give for it
  // (digits only, lower case, elanType 1 or 2). store passes it to storeChanged with the edited
  // copy.
  untouched_ = xferBuffers.lecs;
  derive(untouched_);
}

DConfigDlgLECSPG::~DConfigDlgLECSPG() = default;

void DConfigDlgLECSPG::load() {
  const LECSXferBuffer& x = xferBuffers.lecs;
  enable_ = x.enabled;
  etherMtuIndex_ = x.etherMtuIndex;
  trMtuIndex_ = x.trMtuIndex;
  prefixText_ = x.prefix.str();
  esiText_ = x.esiSel.str();
  // Only 1 selects Ethernet and any other value selects Token Ring; derive writes 1 or 2 back, so
  // a stored 0 would come back as 2.
  elanTypeButton_ = x.elanType == 1 ? IDC_SRV_ETHERNET : IDC_SRV_TOKEN_RING;
}

void DConfigDlgLECSPG::store() {
  LECSXferBuffer& x = xferBuffers.lecs;
  // The copy keeps any field that derive does not set as the record has it.
  LECSXferBuffer edited = x;
  derive(edited);
  storeChanged(x, edited, untouched_, PAGE_FIELD(prefix), PAGE_FIELD(esiSel), PAGE_FIELD(elanType),
               PAGE_FIELD(etherMtuIndex), PAGE_FIELD(trMtuIndex), PAGE_FIELD(enabled));
}

void DConfigDlgLECSPG::derive(LECSXferBuffer& x) {
  // The digits in lower case, as the configuration holds them: the
  // well-known address's text is upper case.
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  // The edit is stored first so prefixText_ holds the current text and not the loaded one; with
  // kHexStyle that text is digits only, e.g. "47:00:79:…" becomes "470079…".
  prefixEdit_->store();
  x.prefix = lower(prefixText_);
  esiEdit_->store();
  x.esiSel = lower(esiText_);
  elanType_->store();
  x.elanType = static_cast<std::int16_t>(elanTypeButton_ == IDC_SRV_ETHERNET ? 1 : 2);
  x.etherMtuIndex = static_cast<std::int16_t>(etherMtu_->selection());
  x.trMtuIndex = static_cast<std::int16_t>(trMtu_->selection());
  // This reads the box itself, not enable_, so it holds whether or not the box has stored into its
  // variable.
  x.enabled = enableBox_->check() ? 1 : 0;
}

void DConfigDlgLECSPG::updateEnables() {
  // The Enable box is not in kServerItems, so it stays usable to turn the page back on.
  enableItems(kServerItems, enableBox_->check());
}

void DConfigDlgLECSPG::onWellKnownClick() {
  // On setting the box, the user's text is saved into the bound strings and only the display is
  // replaced; clearing the box reloads those strings. Edits made while the box is set are lost on
  // clearing it, and a set box stores the well-known address, because derive stores whatever the
  // edits show.
  if (wellKnownBox_->check()) {
    // Keep what the user typed, so clearing the box brings it back.
    prefixEdit_->store();
    esiEdit_->store();
    prefixEdit_->setText(lecsWellKnownPrefix);
    esiEdit_->setText(lecsWellKnownEsiSel);
  } else {
    prefixEdit_->load();
    esiEdit_->load();
  }
}
