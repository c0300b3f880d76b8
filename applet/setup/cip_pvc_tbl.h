// I1577PGPvcTBL: the classical-IP page's grid of routed PVCs, one row per
// entry of the working copy's RoutedPvcList: IP address, VPI/VCI (the VPI
// being edited on the Physical page) and encapsulation.
#pragma once
#include <memory>

#include "applet/model/model_lists.h"
#include "applet/widgets/my_table.h"

// The grid's model; a base, so that it is built before the grid and goes after it.
struct I1577PvcModelHolder {
  I1577PvcModelHolder() : pvcModel(std::make_unique<zTableSmallModel>(3, 10)) {}
  std::unique_ptr<zTableSmallModel> pvcModel;
};

class I1577PGPvcTBL : private I1577PvcModelHolder, public myTable {
 public:
  static constexpr int kCols = 3;
  I1577PGPvcTBL(zWindow* parent, int id);
  ~I1577PGPvcTBL() override;

  // Rows from the list; makes cell (1,1) current, which selects the first
  // row (none when the list is empty).
  void fill(const RoutedPvcList& pvcs);

 private:
  int rowHeight_ = 0;
};
