// The classical-IP client's ATMARP server list: DArpServersDlg (a grid of
// up to 16 servers over a private copy of the classical-IP transfer record,
// written back only on OK) and DIpArpEntryDlg, which edits one server slot
// of that copy.
// Usage: DArpServersDlg dlg(page); if (dlg.modal() == 1) { ... server 0 of xferBuffers.ip1577 ... }
#pragma once
#include <memory>
#include <string>

#include "applet/model/xfer_buffers.h"
#include "applet/widgets/my_table.h"
#include "platform/kit/form.h"

class zBitmapButton;
class zEditBase;
class zToolTipCtrl;

// Gives a grid its model before the grid itself is built, and outlives it.
struct GridModelHolder {
  GridModelHolder(int cols, int rows) : gridModel(std::make_unique<zTableSmallModel>(cols, rows)) {}
  std::unique_ptr<zTableSmallModel> gridModel;
};

class ArpServersDlgARPServerAddrTBL : private GridModelHolder, public myTable {
 public:
  ArpServersDlgARPServerAddrTBL(zWindow* parent, int id);
  ~ArpServersDlgARPServerAddrTBL() override;
  void fill(const IP1577XferBuffer& record);
};

class DArpServersDlg : public zFormDialog {
 public:
  static constexpr int kResource = 596;
  explicit DArpServersDlg(zWindow* parent, int resourceId = kResource);
  ~DArpServersDlg() override;

  const IP1577XferBuffer& record() const { return record_; }
  unsigned selectedRow() const { return selectedRow_; }
  ArpServersDlgARPServerAddrTBL* grid() const { return grid_; }

  void updateButtons();
  void onAdd();
  void onModify();
  void onDelete();
  void onOk();
  void onCancel();

 private:
  IP1577XferBuffer record_;
  unsigned selectedRow_ = 0;
  ArpServersDlgARPServerAddrTBL* grid_ = nullptr;
  zToolTipCtrl* tips_ = nullptr;
  zBitmapButton* add_ = nullptr;
  zBitmapButton* modify_ = nullptr;
  zBitmapButton* delete_ = nullptr;
};

class DIpArpEntryDlg : public zFormDialog {
 public:
  static constexpr int kResource = 597;
  DIpArpEntryDlg(zWindow* parent, IP1577XferBuffer& record, int slot, int resourceId = kResource);
  ~DIpArpEntryDlg() override;

  void store();
  void onOk();
  void onCancel();

 private:
  IP1577XferBuffer& record_;
  int slot_;
  std::string ipText_, prefixText_, esiText_;
  zEditBase* ipEdit_ = nullptr;
  zEditBase* prefixEdit_ = nullptr;
  zEditBase* esiEdit_ = nullptr;
};
