// LECPGPvcTBL: the LEC page's grid of one client's bridged PVCs (MAC
// address, VPI/VCI, encapsulation, broadcast; "*" before the default PVC's
// row number), filled from the client's list in xferBuffers.
#pragma once
#include <memory>

#include "applet/widgets/my_table.h"

namespace lecpg {
// The grid's table model, made before the grid that shows it.
struct PvcModelHolder {
  std::unique_ptr<zTableSmallModel> pvcModel = std::make_unique<zTableSmallModel>(4, 10);
};
}  // namespace lecpg

class LECPGPvcTBL : private lecpg::PvcModelHolder, public myTable {
 public:
  LECPGPvcTBL(zWindow* page, int id);
  ~LECPGPvcTBL() override;

  // One row per PVC of the client; the current cell goes to (1, 1), which
  // notifies the page's selection handler.
  void fill(int client);
};
