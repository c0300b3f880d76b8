// The LEC page's PVC grid: titles and sizes from sample texts in the grid
// font, and the fill that writes only the cells whose text changed.
#include "applet/setup/lec_pvc_tbl.h"

#include <string>

#include "applet/model/xfer_buffers.h"
#include "applet/setup/lec_pg_ids.h"
#include "applet/setup/physical_pg.h"
#include "applet/base/addr_text.h"
#include "platform/kit/resources.h"

namespace {
constexpr int kCols = 4;
constexpr int kPad = 4;
// Widest texts of the row-title column and of columns 1 to 4.
constexpr const char* kRowTitleSample = " *199 ";
constexpr const char* kColSamples[kCols] = {"AA:AA:AA:AA:AA:AA ", "VPI/VCI ", "Encapsulation ", "Broadcast "};
}  // namespace

LECPGPvcTBL::LECPGPvcTBL(zWindow* page, int id) : myTable(page, id, pvcModel.get()) {
  const auto titles = kit::loadStringList(IDR_LEC_PVC_TITLES);
  for (int c = 0; c < kCols && c < static_cast<int>(titles.size()); ++c) model()->setColTitle(c + 1, titles[c]);
  const QSize label = textExtent(kRowTitleSample);
  setColWidth(0, label.width() + kPad);
  setRowHeight(0, label.height() + kPad);
  for (int c = 0; c < kCols; ++c) setColWidth(c + 1, textExtent(kColSamples[c]).width() + kPad);
  showOneRow();
}

LECPGPvcTBL::~LECPGPvcTBL() = default;

void LECPGPvcTBL::fill(int client) {
  const BridgedPvcList& pvcs = xferBuffers.lec[client].pvcs;
  const int n = static_cast<int>(pvcs.entries());
  model()->resize(kCols, n);
  int row = 1;
  for (const AtmBridgedPvc& p : pvcs) {
    model()->setRowTitle(row, (p.Default ? "*" : "") + std::to_string(row));
    setCellText({1, row}, formatMacAddress(p.Addr.bytes));
    setCellText({2, row}, std::to_string(setupVpi) + " / " + std::to_string(p.VC));
    setCellText({3, row}, p.Encap == 1 ? "LLC_SNAP" : "NULL");
    setCellText({4, row}, p.Bcast == 1 ? "TRUE" : "FALSE");
    ++row;
  }
  setCurrentCell({1, 1});
  if (model()->on_changed) model()->on_changed();
  redraw();
}
