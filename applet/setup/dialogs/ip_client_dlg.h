// The classical-IP client-address list: DIpClientDLG, a grid of five
// placeholder rows with Add and Modify, and DIpClntEntryDlg, the entry of
// one address and mask. Neither stores anything anywhere; the page hides
// the button that opens them.
// Usage: DIpClientDLG dlg(page); dlg.modal();
#pragma once
#include <string>

#include "applet/setup/dialogs/arp_servers_dlg.h"
#include "platform/kit/form.h"

class zToolTipCtrl;
class zEditBase;
class zStringEdit;

class IpClientDLGClntAddrTBL : private GridModelHolder, public myTable {
 public:
  IpClientDLGClntAddrTBL(zWindow* parent, int id);
  ~IpClientDLGClntAddrTBL() override;
  void fill();
};

class DIpClientDLG : public zFormDialog {
 public:
  static constexpr int kResource = 595;
  explicit DIpClientDLG(zWindow* parent, int resourceId = kResource);
  ~DIpClientDLG() override;

  IpClientDLGClntAddrTBL* grid() const { return grid_; }
  void onAdd();
  void onModify();

 private:
  void runEntry();
  IpClientDLGClntAddrTBL* grid_ = nullptr;
  zToolTipCtrl* tips_ = nullptr;
};

class DIpClntEntryDlg : public zFormDialog {
 public:
  static constexpr int kResource = 598;
  explicit DIpClntEntryDlg(zWindow* parent, int resourceId = kResource);
  ~DIpClntEntryDlg() override;
  void onIpChange();

 private:
  std::string ipText_, maskText_;
  zStringEdit* ipEdit_ = nullptr;
  zEditBase* maskEdit_ = nullptr;
  zToolTipCtrl* tips_ = nullptr;
};
