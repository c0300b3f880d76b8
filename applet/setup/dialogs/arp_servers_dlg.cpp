// The ATMARP server list dialog, its grid and the server entry dialog.
#include "applet/setup/dialogs/arp_servers_dlg.h"

#include <algorithm>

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
// Builds the ATMARP server list dialog over a private copy of xferBuffers.ip1577, the three-column
// grid that shows that copy, and the entry dialog that edits one slot of it in place. The list
// copies the record at construction and clamps its count; Add, Modify and Delete change only the
// copy, then refill the grid. OK assigns the copy back and Cancel drops it. The entry dialog
// writes its slot only on its own OK, and Add raises the count only after that OK.
constexpr zColor kWhite{255, 255, 255}, kBlack{0, 0, 0};

// The server count the list works with: at least one (server 0 is the
// page's own), never more than the arrays hold.
int clampedCount(int count) { return std::clamp(count, 1, MAX_ARP_SERVERS); }
}  // namespace

// ------------------------------------------------------------------ grid
ArpServersDlgARPServerAddrTBL::ArpServersDlgARPServerAddrTBL(zWindow* parent, int id)
    : GridModelHolder(3, MAX_ARP_SERVERS), myTable(parent, id, gridModel.get()) {
  // Fewer than three strings in the list leave the remaining column titles unset.
  const auto titles = kit::loadStringList(IDR_ARP_TITLES);
  for (int c = 0; c < 3 && c < static_cast<int>(titles.size()); ++c) model()->setColTitle(c + 1, titles[c]);
  // Widths come from sample text: the widest IP, a 26-digit prefix and an ESI-selector, each plus
  // 8 pixels.
  setColWidth(0, textExtent("88 ").width() + 8);
  const int rowHeight = textExtent("88").height() + 8;
  // Row 0 is the title row, so MAX_ARP_SERVERS + 1 heights are set.
  for (int r = 0; r <= MAX_ARP_SERVERS; ++r) setRowHeight(r, rowHeight);
  const char* samples[3] = {"255.255.255.255 ", "88888888888888888888888888 ", "888888888888-88 "};
  for (int c = 0; c < 3; ++c) setColWidth(c + 1, textExtent(samples[c]).width() + 8);
}

ArpServersDlgARPServerAddrTBL::~ArpServersDlgARPServerAddrTBL() = default;

void ArpServersDlgARPServerAddrTBL::fill(const IP1577XferBuffer& record) {
  // A record with no servers still shows one row, server 0.
  const int count = clampedCount(record.serverCount);
  model()->resize(3, count);
  for (int i = 0; i < count; ++i) {
    model()->setRowTitle(i + 1, std::to_string(i + 1));
    ipv4Address address;
    // IPs appear in edit form with padded octets; prefix and ESI/selector appear as stored.
    setCellText({1, i + 1}, address.reformatForEdit(record.serverIp[i].str()));
    setCellText({2, i + 1}, record.serverPrefix[i].str());
    setCellText({3, i + 1}, record.serverEsiSel[i].str());
  }
  redraw();
}

// ------------------------------------------------------------ list dialog
DArpServersDlg::DArpServersDlg(zWindow* parent, int resourceId) : zFormDialog(parent, resourceId) {
  // xferBuffers is left untouched until onOk.
  record_ = xferBuffers.ip1577;
  // Clamped so the grid and onDelete never see 0 or more servers than the arrays hold.
  record_.serverCount = clampedCount(record_.serverCount);
  tips_ = new zToolTipCtrl(this);
  tips_->setTips({{IDC_DLG_ADD, "Add a New ARP Server Address"},
                  {IDC_DLG_MODIFY, "Modify Selected ARP Server Address"},
                  {IDC_DLG_DELETE, "Delete Selected ARP Server Address"}});
  add_ = new zBitmapButton(this, IDC_DLG_ADD, IDB_ARP_ADD);
  modify_ = new zBitmapButton(this, IDC_DLG_MODIFY, IDB_ARP_MODIFY);
  delete_ = new zBitmapButton(this, IDC_DLG_DELETE, IDB_ARP_DELETE);
  new zBitmapButton(this, IDC_DLG_OK, IDB_ARP_OK);
  new zBitmapButton(this, IDC_DLG_CANCEL, IDB_ARP_CANCEL);
  setCancelItem(IDC_DLG_CANCEL);
  grid_ = new ArpServersDlgARPServerAddrTBL(this, IDC_ARP_GRID);
  grid_->fill(record_);
  grid_->on_select = [this] { updateButtons(); };
  grid_->on_range_select = [this] { updateButtons(); };
  // Row 1 starts selected, matching the current cell set next, so Modify and Delete act on server
  // 0 before any click.
  selectedRow_ = 1;
  grid_->setCurrentCell({1, 1});
  setCommandHandler(IDC_DLG_ADD, [this] { onAdd(); return 1; });
  setCommandHandler(IDC_DLG_MODIFY, [this] { onModify(); return 1; });
  setCommandHandler(IDC_DLG_DELETE, [this] { onDelete(); return 1; });
  setCommandHandler(IDC_DLG_OK, [this] { onOk(); return 1; });
  setCommandHandler(IDC_DLG_CANCEL, [this] { onCancel(); return 1; });
  repaint();
  centre();
  show();
}

DArpServersDlg::~DArpServersDlg() = default;

void DArpServersDlg::updateButtons() {
  // A negative current row counts as no selection, 0.
  selectedRow_ = static_cast<unsigned>(std::max(0, grid_->currentCell().row));
  const unsigned count = static_cast<unsigned>(record_.serverCount);
  const bool selected = selectedRow_ != 0 && selectedRow_ <= count;
  modify_->enable(selected);
  // Delete needs at least two servers, so the list never becomes empty.
  delete_->enable(selected && count >= 2);
  // onAdd checks the limit again, because a command can arrive while the button is grey.
  add_->enable(count <= MAX_ARP_SERVERS - 1);
}

void DArpServersDlg::onAdd() {
  if (record_.serverCount >= MAX_ARP_SERVERS) return;  // Add is greyed at 16
  // slot equals the count, so the entry dialog treats this as an Add and writes the next free slot
  // of record_ directly.
  DIpArpEntryDlg entry(this, record_, record_.serverCount);
  if (entry.modal() != 1) return;
  // Raised only after the entry's OK; on Cancel the entry stored nothing.
  ++record_.serverCount;
  grid_->fill(record_);
  updateButtons();
}

void DArpServersDlg::onModify() {
  if (selectedRow_ == 0 || selectedRow_ > static_cast<unsigned>(record_.serverCount)) return;
  // Rows are 1-based, slots 0-based.
  DIpArpEntryDlg entry(this, record_, static_cast<int>(selectedRow_) - 1);
  if (entry.modal() == 1) grid_->fill(record_);
}

void DArpServersDlg::onDelete() {
  const int count = record_.serverCount;
  if (count <= 1 || selectedRow_ == 0 || selectedRow_ > static_cast<unsigned>(count)) return;
  // Moves each later server up one place; e.g. count 5, row 3: slots 2 and 3 take servers 3 and 4,
  // then slot 4 is cleared.
  for (int i = static_cast<int>(selectedRow_) - 1; i <= count - 2; ++i) {
    record_.serverIp[i] = record_.serverIp[i + 1];
    record_.serverPrefix[i] = record_.serverPrefix[i + 1];
    record_.serverEsiSel[i] = record_.serverEsiSel[i + 1];
  }
  record_.serverIp[count - 1] = RWCString();
  record_.serverPrefix[count - 1] = RWCString();
  record_.serverEsiSel[count - 1] = RWCString();
  --record_.serverCount;
  grid_->fill(record_);
  updateButtons();
}

void DArpServersDlg::onOk() {
  // The whole record is assigned, so the client fields copied at construction go back with the
  // servers.
  xferBuffers.ip1577 = record_;
  endDlg(1);
}

void DArpServersDlg::onCancel() { endDlg(0); }

// ----------------------------------------------------------- entry dialog
DIpArpEntryDlg::DIpArpEntryDlg(zWindow* parent, IP1577XferBuffer& record, int slot, int resourceId)
    : zFormDialog(parent, resourceId), record_(record), slot_(std::clamp(slot, 0, MAX_ARP_SERVERS - 1)) {
  int prefill = slot_;
  // For an Add the prefill comes from the last existing server, or from slot 0 when the count is
  // 0.
  if (slot_ == record_.serverCount) prefill = std::max(0, record_.serverCount - 1);  // an Add
  ipv4Address address;
  ipText_ = address.reformatForEdit(record_.serverIp[prefill].str());
  prefixText_ = record_.serverPrefix[prefill].str();
  esiText_ = record_.serverEsiSel[prefill].str();
  ipEdit_ = new zStringEdit(this, IDC_IP_ADDRESS, &ipText_, picture::kIp, 0x280000);
  prefixEdit_ = new zStringEdit(this, IDC_ARP_PREFIX, &prefixText_, picture::kAnyPrefix, 0x2c0000);
  esiEdit_ = new zStringEdit(this, IDC_ARP_ESI, &esiText_, picture::kEsi, 0x2c0000);
  for (zEditBase* e : {ipEdit_, prefixEdit_, esiEdit_}) {
    e->setBackColor(kWhite);
    e->setTextColor(kBlack);
  }
  // Checked where typed as the page's own server address is: an octet above
  // 255 is never stored as 0 unseen.
  ipEdit_->on_focus_lost = [this] {
    IpFieldAdapter field(*ipEdit_);
    ipv4Address address;
    address.checkEdit(field, handle());
  };
  for (int id : {IDC_IP_LABEL, IDC_ARP_PREFIX_LABEL, IDC_ARP_ESI_LABEL}) new zStaticText(this, id);
  new zBitmapButton(this, IDC_DLG_OK, IDB_ARP_ENTRY_OK);
  new zBitmapButton(this, IDC_DLG_CANCEL, IDB_ARP_ENTRY_CANCEL);
  setCancelItem(IDC_DLG_CANCEL);
  setCommandHandler(IDC_DLG_OK, [this] { onOk(); return 1; });
  setCommandHandler(IDC_DLG_CANCEL, [this] { onCancel(); return 1; });
  centre();
  show();
}

DIpArpEntryDlg::~DIpArpEntryDlg() = default;

void DIpArpEntryDlg::store() {
  ipEdit_->store();
  prefixEdit_->store();
  esiEdit_->store();
  ipv4Address address;
  // The padded edit form is turned back into the stored form before it goes into the slot.
  record_.serverIp[slot_] = address.reformat(ipText_, 0);
  record_.serverPrefix[slot_] = prefixText_;
  record_.serverEsiSel[slot_] = esiText_;
}

void DIpArpEntryDlg::onOk() {
  // A failing IP keeps the entry open and writes nothing.
  if (!ipFieldStorable(*ipEdit_, handle())) return;
  store();
  endDlg(1);
}

void DIpArpEntryDlg::onCancel() { endDlg(0); }
