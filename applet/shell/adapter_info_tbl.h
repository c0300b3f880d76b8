// MainDlgAdapterInfoTBL: the main window's adapter grid, one row per
// adapter (number, role, data link, MAC, status, switch configuration, and
// a one-unit column that holds the cursor out of sight), the current
// adapter's row marked in bold, each row coloured by the adapter's state.
#pragma once
#include "applet/model/atm_devices.h"
#include "applet/widgets/my_table.h"

class MainDlgAdapterInfoTBL : public myTable {
 public:
  static constexpr int kCols = 7;
  static constexpr int kRows = MAX_ADAPTERS;
  static constexpr int kCursorCol = 7;

  MainDlgAdapterInfoTBL(zWindow* parent, int id, zTableSmallModel* model);
  ~MainDlgAdapterInfoTBL() override;

  // Fills the rows from the model and stores each adapter's status sentence.
  void refresh(AtmDevices& m);
  // Moves the bold mark and the "[  n  ]" number to row n (1..8).
  void markRow(int n);
  int markedRow() const { return markedRow_; }

 private:
  int markedRow_ = 1;
  zTableFontAttr* boldAttr_ = nullptr;
  zTableBackColorAttr* rowColour_[kRows] = {};
};
