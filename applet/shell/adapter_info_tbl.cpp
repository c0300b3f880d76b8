// The adapter grid: its construction (titles, attributes, sizes), the
// refresh from the model and the row mark.
#include "applet/shell/adapter_info_tbl.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "applet/resources/pelora_ids.h"
#include "applet/model/adapter_status.h"
#include "applet/base/applet_log.h"
#include "platform/kit/resources.h"

namespace {
// Light grey lines between cells.
constexpr zColor kGridPen{192, 192, 192};
constexpr zColor kBlack{0, 0, 0};
// The texts whose widths size columns 1 to 6.
constexpr const char* kWidthTexts[] = {"Adapter", "PrimaryX", "Data Link", "08:AA:AA:AA:AA:AAXX", "AvailableX",
                                       "Switch Config"};

// n is 1 to 8 wherever this is called, so the buffer always fits; 3 gives "[  3  ]".
std::string markedNumber(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "[  %d  ]", n);
  return text;
}
}  // namespace

MainDlgAdapterInfoTBL::MainDlgAdapterInfoTBL(zWindow* parent, int id, zTableSmallModel* model)
    : myTable(parent, id, model) {
  const auto titles = kit::loadStringList(IDR_MAIN_GRID_TITLES);
  // Titles go to columns 1 onward; titles beyond kCols are dropped, and columns past the last
  // title keep none.
  for (size_t c = 0; c < titles.size() && c < kCols; ++c) model->setColTitle(static_cast<int>(c) + 1, titles[c]);
  for (int r = 1; r <= kRows; ++r) model->setText({1, r}, std::to_string(r));
  setGridPen(kGridPen);

  // Read-only and centring cover columns 1 to 6 only; the text colour and the bold row also reach
  // the cursor column.
  const zTableRange cells{1, 1, 6, kRows};
  model->add(std::make_unique<zTableReadOnlyAttr>(cells));
  model->add(std::make_unique<zTableTextAlignmentAttr>(cells, zTableTextAlignmentAttr::Centre));
  model->add(std::make_unique<zTableTextColorAttr>(zTableRange{1, 1, kCols, kRows}, kBlack));
  // The pointer is kept so markRow moves this one attribute's range instead of adding another.
  boldAttr_ = static_cast<zTableFontAttr*>(model->add(std::make_unique<zTableFontAttr>(
      zTableRange{1, 1, kCols, 1}, zFontSpec::fromPoints("Helv", 8, 700).font())));
  model->setText({1, 1}, markedNumber(1));
  markedRow_ = 1;

  setColWidth(0, 0);  // no row titles: column 1 numbers the adapters
  // Each column is as wide as its sample text plus 4.
  for (int c = 0; c < 6; ++c) setColWidth(c + 1, textExtent(kWidthTexts[c]).width() + 4);
  // The cursor column is one unit wide, so the current cell set below stays in a visible column.
  setColWidth(kCursorCol, 1);
  const int height = textExtent("Adapter").height() + 4;
  for (int r = 1; r <= kRows; ++r) setRowHeight(r, height);

  show();
  setCurrentCell({2, 1});
}

MainDlgAdapterInfoTBL::~MainDlgAdapterInfoTBL() = default;

// Row r holds adapter index r-1. Each row's previous background attribute is removed before the
// new one is added, so repeated refreshes do not pile attributes up, and each row's sentence is
// written back into the model.
void MainDlgAdapterInfoTBL::refresh(AtmDevices& m) {
  const int rows = shownAdapters(m);
  model()->resize(kCols, rows);
  for (int i = 0; i < rows; ++i) {
    const int r = i + 1;
    const AdapterRow row = describeAdapter(m, i);
    setCellText({2, r}, row.type);
    setCellText({3, r}, row.dataLink);
    setCellText({4, r}, row.mac);
    setCellText({5, r}, row.status);
    setCellText({6, r}, row.switchConfig);
    if (row.badState) appletLog << "Bad Board status: " << m.phy[i].boardStatus << std::endl;
    zTableBackColorAttr*& colour = rowColour_[i];
    if (colour) model()->remove(colour);
    colour = static_cast<zTableBackColorAttr*>(model()->add(std::make_unique<zTableBackColorAttr>(
        zTableRange{1, r, 6, r}, zColor{row.colour.r, row.colour.g, row.colour.b})));
    m.phy[i].statusSentence = row.sentence;
  }
  redraw();
}

// Out-of-range n is ignored. The old row gets its plain number back first, unless it is the row
// being marked again.
void MainDlgAdapterInfoTBL::markRow(int n) {
  if (n < 1 || n > kRows) return;
  if (markedRow_ != n) setCellText({1, markedRow_}, std::to_string(markedRow_));
  boldAttr_->setRange({1, n, kCols, n});
  setCellText({1, n}, markedNumber(n));
  markedRow_ = n;
  redraw();
}
