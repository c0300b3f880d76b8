// The classical-IP PVC grid: titles and sizes from sample texts, and the
// rows written from the routed PVC list.
#include "applet/setup/cip_pvc_tbl.h"

#include <sstream>
#include <string>

#include "applet/setup/cip_ids.h"
#include "applet/setup/physical_pg.h"
#include "applet/base/addr_text.h"
#include "platform/kit/resources.h"

// The model belongs to the base I1577PvcModelHolder, which is built before myTable, so
// pvcModel.get() is valid here; at most kCols titles are set, and any further titles in the list
// are ignored.
I1577PGPvcTBL::I1577PGPvcTBL(zWindow* parent, int id) : myTable(parent, id, pvcModel.get()) {
  const auto titles = kit::loadStringList(IDR_I1577_PVC_TITLES);
  for (std::size_t c = 0; c < titles.size() && c < kCols; ++c)
    model()->setColTitle(static_cast<int>(c) + 1, titles[c]);
  // Column widths come from sample texts plus 8; column 2 keeps its default width.
  setColWidth(0, textExtent("99").width() + 8);
  setColWidth(1, textExtent("888.888.888.888").width() + 8);
  setColWidth(3, textExtent("Encapsulation").width() + 8);
  // One row height, from "99" plus 4, is used for every row, row 0 included.
  rowHeight_ = textExtent("99").height() + 4;
  for (int r = 0; r <= model()->rows(); ++r) setRowHeight(r, rowHeight_);
  showOneRow();
}

I1577PGPvcTBL::~I1577PGPvcTBL() = default;

void I1577PGPvcTBL::fill(const RoutedPvcList& pvcs) {
  // Rows follow the list one to one; the resize can add rows, so each row gets the saved height
  // again.
  const int rows = static_cast<int>(pvcs.entries());
  model()->resize(kCols, rows);
  for (int row = 1; row <= rows; ++row) setRowHeight(row, rowHeight_);
  int r = 1;
  for (const AtmRoutedPvc& p : pvcs) {
    std::ostringstream ip;
    writeIpv4Address(ip, p.Addr.octets);
    setCellText({1, r}, ip.str());
    // Every row shows the same VPI, setupVpi, beside the entry's own VCI, e.g. "3 / 91".
    setCellText({2, r}, std::to_string(setupVpi) + " / " + std::to_string(p.VC));
    setCellText({3, r}, p.Encap == 1 ? "LLC_SNAP" : "NULL");
    ++r;
  }
  setCurrentCell({1, 1});
  redraw();
  repaint();
}
