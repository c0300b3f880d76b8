// What every Setup page is to the notebook and its sister pages
// (DConfigPage), and the notebook's own device handle the pages' immediate
// requests go on.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/kit/notebook.h"
#include "platform/win32/types.h"

// The notebook's own device handle, open while a notebook exists.
extern HANDLE setupDevice;
extern std::uint8_t setupDeviceOpen;

// What the Setup notebook (DConfigDlg) does for its pages.
class DConfigBook {
 public:
  // The pages that show setupVpi show it again.
  virtual void followSetupVpi() = 0;

 protected:
  ~DConfigBook() = default;
};

// What every Setup page offers the notebook and its sister pages.
class DConfigPage : public zDialogPage {
 public:
  using zDialogPage::zDialogPage;
  // Writes the controls into xferBuffers (for a tabbed page: the client or
  // server whose tab is current).
  virtual void store() = 0;
  // The Physical page's VPI (setupVpi) may have changed: show it again.
  virtual void followSetupVpi() {}
  // False when a control holds what could not be stored as it stands; with
  // tell, the page says why and puts the focus there (OK then stays open).
  // Every page refuses an address field (a picture field) that its
  // picture does not accept, e.g. one filled only in part.
  virtual bool storable(bool tell);

 protected:
  // The page has changed setupVpi: the notebook's pages show it again.
  // Nothing once the notebook is no longer a Setup notebook (being taken
  // down, while focus still moves).
  void tellSetupVpi();
  // How every page's enable logic switches its items: the control attached
  // to an id (a grid or group frame stands in for its template item), else
  // the template item itself (a label or radio button with no control).
  void enableItems(std::span<const int> ids, bool on);
  void enableItems(std::initializer_list<int> ids, bool on) {
    enableItems(std::span<const int>(ids.begin(), ids.size()), on);
  }
  // A PVC whose delete the driver took and whose put-back it refused runs
  // nowhere: the page drops it from the list and says so with this box.
  void tellPvcNotRestored(unsigned vci);
};
