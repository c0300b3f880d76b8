// The client-address list dialog, its placeholder grid and its entry dialog.
#include "applet/setup/dialogs/ip_client_dlg.h"

#include "applet/setup/dialogs/dialogs_ids.h"
#include "applet/widgets/fields/formatted_edit.h"
#include "applet/widgets/fields/pictures.h"
#include "applet/widgets/fields/limit_checks.h"
#include "applet/base/addr_text.h"
#include "platform/kit/bitmapbutton.h"
#include "platform/kit/controls.h"
#include "platform/kit/resources.h"
#include "platform/kit/tooltip.h"

namespace {
constexpr zColor kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr int kRows = 5;

}  // namespace

// GridModelHolder is listed before myTable among the bases, so it is built first and its
// two-column, kRows-row model already exists when myTable's constructor is handed gridModel.get().
IpClientDLGClntAddrTBL::IpClientDLGClntAddrTBL(zWindow* parent, int id)
    : GridModelHolder(2, kRows), myTable(parent, id, gridModel.get()) {
  const auto titles = kit::loadStringList(IDR_CLIENT_TITLES);
  // Titles go into columns 1 and 2 only, since column 0 holds the row numbers; a list with fewer
  // than two strings leaves the remaining columns untitled.
  for (int c = 0; c < 2 && c < static_cast<int>(titles.size()); ++c) model()->setColTitle(c + 1, titles[c]);
  setColWidth(0, textExtent("88").width() + 8);
  const int rowHeight = textExtent("88").height() + 8;
  // The loop runs from 0 through kRows, so the title row gets the same height as the five data
  // rows.
  for (int r = 0; r <= kRows; ++r) setRowHeight(r, rowHeight);
  for (int c = 1; c <= 2; ++c) setColWidth(c, textExtent("255.255.255.255").width() + 8);
}

IpClientDLGClntAddrTBL::~IpClientDLGClntAddrTBL() = default;

// The model is resized back to 2 by kRows and every row is rewritten with fixed text on each call.
// Calling fill after an accepted entry therefore shows the same placeholder rows again, not what
// was typed.
void IpClientDLGClntAddrTBL::fill() {
  model()->resize(2, kRows);
  for (int r = 1; r <= kRows; ++r) {
    model()->setRowTitle(r, std::to_string(r));
    setCellText({1, r}, "IP ADDRESS GOES HERE");
    setCellText({2, r}, "IP MASK GOES HERE");
  }
  redraw();
}

DIpClientDLG::DIpClientDLG(zWindow* parent, int resourceId) : zFormDialog(parent, resourceId) {
  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_DLG_ADD, "Add New PVC"}, {IDC_DLG_MODIFY, "Modify Selected PVC"},
                  {IDC_DLG_DELETE, "Delete Selected PVC"}});
  grid_ = new IpClientDLGClntAddrTBL(this, IDC_CLIENT_GRID);
  grid_->fill();
  new zBitmapButton(this, IDC_DLG_ADD, IDB_CLIENTS_ADD);
  new zBitmapButton(this, IDC_DLG_MODIFY, IDB_CLIENTS_MODIFY);
  new zBitmapButton(this, IDC_DLG_DELETE, IDB_CLIENTS_DELETE);
  new zBitmapButton(this, IDC_DLG_OK, IDB_CLIENTS_OK);
  new zBitmapButton(this, IDC_DLG_CANCEL, IDB_CLIENTS_CANCEL);
  setCancelItem(IDC_DLG_CANCEL);
  setCommandHandler(IDC_DLG_ADD, [this] { onAdd(); return 1; });
  setCommandHandler(IDC_DLG_MODIFY, [this] { onModify(); return 1; });
  setCommandHandler(IDC_DLG_DELETE, [] { return 1; });
  setCommandHandler(IDC_DLG_OK, [this] { endDlg(1); return 1; });
  setCommandHandler(IDC_DLG_CANCEL, [this] { endDlg(0); return 1; });
  centre();
  show();
}

DIpClientDLG::~DIpClientDLG() = default;

// Add and Modify open the same blank entry dialog. Only a result of 1, which its OK returns once
// both fields pass, refills the grid.
void DIpClientDLG::runEntry() {
  DIpClntEntryDlg entry(this);
  if (entry.modal() == 1) grid_->fill();
}

void DIpClientDLG::onAdd() { runEntry(); }
void DIpClientDLG::onModify() { runEntry(); }

DIpClntEntryDlg::DIpClntEntryDlg(zWindow* parent, int resourceId) : zFormDialog(parent, resourceId) {
  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_CLIENT_IP, "Address of 1577 Client"}});
  new zStaticText(this, IDC_CLIENT_IP_LABEL);
  new zStaticText(this, IDC_CLIENT_MASK_LABEL);
  ipEdit_ = new zStringEdit(this, IDC_CLIENT_IP, &ipText_, picture::kIp, 0x280000);
  maskEdit_ = new zStringEdit(this, IDC_CLIENT_MASK, &maskText_, picture::kIp, 0x280000);
  for (zEditBase* e : {static_cast<zEditBase*>(ipEdit_), maskEdit_}) {
    e->setBackColor(kWhite);
    e->setTextColor(kBlack);
  }
  ipEdit_->on_focus_lost = [this] { onIpChange(); };
  // The mask is an address as well: checked where typed, as the address is.
  maskEdit_->on_focus_lost = [this] {
    IpFieldAdapter field(*maskEdit_);
    ipv4Address address;
    address.checkEdit(field, handle());
  };
  new zBitmapButton(this, IDC_DLG_OK, IDB_CLIENT_ENTRY_OK);
  new zBitmapButton(this, IDC_DLG_CANCEL, IDB_CLIENT_ENTRY_CANCEL);
  setCancelItem(IDC_DLG_CANCEL);
  // Stores nothing, but takes no address it could not store.
  setCommandHandler(IDC_DLG_OK, [this] {
    // The && stops at the first field that fails, so the mask is not tested while the address is
    // unstorable, and the dialog stays open.
    if (ipFieldStorable(*ipEdit_, handle()) && ipFieldStorable(*maskEdit_, handle())) endDlg(1);
    return 1;
  });
  setCommandHandler(IDC_DLG_CANCEL, [this] { endDlg(0); return 1; });
  centre();
  show();
}

DIpClntEntryDlg::~DIpClntEntryDlg() = default;

// The adapter hands the edit line to ipv4Address::checkEdit. The local address exists only for
// that check and is discarded afterwards.
void DIpClntEntryDlg::onIpChange() {
  IpFieldAdapter field(*ipEdit_);
  ipv4Address address;
  address.checkEdit(field, handle());
}
