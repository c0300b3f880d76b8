// The MPOA page: construction over dialog 609, the tick that refills the
// address list and the four grids in order (the VCC grid lists only what
// the first three entered), Clear, the client tabs, the Counters button,
// the cross-highlighting selection rules and the grids' layout.
// Divisions: construction and timer; tick and Clear; tabs and Counters;
// selection; layout.
#include "applet/stats/mpoa_page.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "applet/model/atm_devices.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/mpoa_counters_dlg.h"
#include "applet/stats/mpoa_grids.h"
#include "applet/stats/mpoa_ids.h"
#include "dai/dai_replies.h"
#include "platform/kit/controls.h"

bool mpoaSelectArmed = true;
std::int32_t mpoaLayoutMemo[4] = {};

namespace {

constexpr zColor kHighlight{0, 255, 255};
constexpr int kGap = 2;  // pixels between a grid and the next title

// The grids in page order, with their items and their kind in the list.
struct GridRow {
  int title, grid, kind;
};
constexpr GridRow kGridRows[DStatsDlgMPOAPG::kGrids] = {
    {IDC_MPOA_MPS_TITLE, IDC_MPOA_MPS_GRID, MpoaMps},
    {IDC_MPOA_INGRESS_TITLE, IDC_MPOA_INGRESS_GRID, MpoaIngress},
    {IDC_MPOA_EGRESS_TITLE, IDC_MPOA_EGRESS_GRID, MpoaEgress},
    {IDC_MPOA_VCC_TITLE, IDC_MPOA_VCC_GRID, MpoaVcc},
};

bool runsMpoa(std::uint32_t state) { return state == 7 || state == 8; }

}  // namespace

// ------------------------------------------------- construction and timer

DStatsDlgMPOAPG::DStatsDlgMPOAPG(zNotebookDialog* notebook, int resourceId, int adapter)
    : TimerPage(notebook, resourceId), adapter_(static_cast<std::int16_t>(adapter)) {
  setBackColor(kit::kFaceColor);
  if (statsDeviceReady(adapter_)) {
    lec_ = std::make_unique<lecInfo>(hDevice, static_cast<std::uint8_t>(adapter_), 0);
    mpc_ = std::make_unique<mpcInfo>(hDevice, static_cast<std::uint8_t>(adapter_), 0);
  }

  tabs_ = new zTabCtrl(this, IDC_MPOA_TABS);
  const int clients =
      adapter_ >= 0 && adapter_ < MAX_ADAPTERS ? std::clamp(atmDevices.clientCount[adapter_], 0, MAX_CLIENTS) : 0;
  for (int i = 1; i <= clients; ++i) {
    char title[16];
    std::snprintf(title, sizeof title, clients > 7 ? "%d" : "LEC %d", i);
    tabs_->addTab(title, i);
  }
  tabs_->on_select = [this] { onTabSelect(); };

  for (int i = 0; i < kGrids; ++i) titles_[i] = new zStaticText(this, kGridRows[i].title);
  grids_[0] = new MPOAPGMPS_TBL(this, IDC_MPOA_MPS_GRID, &list_, mpc_.get());
  grids_[1] = new MPOAPGingressTBL(this, IDC_MPOA_INGRESS_GRID, &list_, mpc_.get());
  grids_[2] = new MPOAPGegressTBL(this, IDC_MPOA_EGRESS_GRID, &list_, mpc_.get());
  grids_[3] = new MPOAPGVCCTBL(this, IDC_MPOA_VCC_GRID, &list_, adapter_);
  counters_ = new zPushButton(this, IDC_MPOA_COUNTERS);
  setCommandHandler(IDC_MPOA_COUNTERS, [this] { return onCounters(); });
  grids_[0]->on_select = [this] { onMpsSelect(); };
  grids_[1]->on_select = [this] { onIngressSelect(); };
  grids_[2]->on_select = [this] { onEgressSelect(); };
  grids_[3]->on_select = [this] { onVccSelect(); };

  tabs_->selectId(1);
  lecMode(adapter_, client_);
  const QRect grid = grids_[0]->widget()->geometry();
  rightMargin_ = std::max(widget()->width() - grid.x() - grid.width(), 0);
  // The page is never so low that a grid cannot show its title row and one
  // whole row: the template's height leaves them a scroll bar's height short.
  int least = layoutTop();
  for (int i = 0; i < kGrids; ++i)
    least += titles_[i]->widget()->height() + 1 + gridHeightFor(i, 1) + kGap;
  if (widget()->minimumHeight() < least) widget()->setMinimumHeight(least);
  if (widget()->height() < least) widget()->resize(widget()->width(), least);
  // A new page is placed whatever an earlier page left in the memo.
  applyLayout();
}

DStatsDlgMPOAPG::~DStatsDlgMPOAPG() {
  stopTimer();
  // The grids go with the window tree, after this object's members.
  for (MpoaGrid* g : grids_) g->on_select = nullptr;
}

bool DStatsDlgMPOAPG::canRefresh() { return statsDeviceReady(adapter_) && lecMode(adapter_, client_) == RunsMpoa; }

int DStatsDlgMPOAPG::lecMode(int adapter, int client) {
  if (!lec_) return NoClient;
  const std::uint8_t* reply = lec_->getLecState(static_cast<std::uint8_t>(adapter), static_cast<std::uint8_t>(client));
  if (!reply) return NoClient;
  mpc_lec_state s;
  std::memcpy(&s, reply, sizeof s);
  if (s.state == 0) return NoClient;
  return runsMpoa(s.state) ? RunsMpoa : NoMpoa;
}

// --------------------------------------------------------- tick and Clear

void DStatsDlgMPOAPG::refreshGrids(bool clear) {
  for (MpoaGrid* g : grids_)
    if (!g->refresh(adapter_, client_, clear)) g->empty();
}

void DStatsDlgMPOAPG::emptyGrids() {
  for (MpoaGrid* g : grids_) g->empty();
}

void DStatsDlgMPOAPG::refreshPage(bool clear) {
  // A tick drops the address list's stale entries first and lays the grids
  // out after; a clear does neither.
  if (!clear) list_.shrink();
  refreshGrids(clear);
  if (!clear) layoutTables();
}

void DStatsDlgMPOAPG::refreshUnready(bool clear) {
  emptyGrids();
  if (!clear) layoutTables();
}

// ------------------------------------------------------- tabs and Counters

int DStatsDlgMPOAPG::onTabSelect() {
  const int chosen = tabs_->selectedId() - 1;
  if (chosen == client_) return 0;
  client_ = static_cast<std::int16_t>(chosen);
  removeAllHighlights();
  for (MpoaGrid* g : grids_) g->repaint();
  return 0;
}

void DStatsDlgMPOAPG::enableControls(bool on) {
  for (int i = 0; i < kGrids; ++i) {
    grids_[i]->enable(on);
    titles_[i]->enable(on);
  }
  counters_->enable(on);
}

int DStatsDlgMPOAPG::onCounters() {
  enableControls(false);
  stopTimer();
  {
    DMPOACountersDlg dlg(this, IDD_MPOA_COUNTERS, adapter_, client_);
    dlg.modal();
  }
  enableControls(true);
  startTimer();
  return 0;
}

// --------------------------------------------------------------- selection

int DStatsDlgMPOAPG::onMpsSelect() {
  highlightRelated(grids_[0], MpoaMps);
  return 0;
}
int DStatsDlgMPOAPG::onIngressSelect() {
  highlightRelated(grids_[1], MpoaIngress);
  return 0;
}
int DStatsDlgMPOAPG::onEgressSelect() {
  highlightRelated(grids_[2], MpoaEgress);
  return 0;
}
int DStatsDlgMPOAPG::onVccSelect() {
  highlightRelated(grids_[3], MpoaVcc);
  return 0;
}

void DStatsDlgMPOAPG::removeHighlight(MpoaGrid* g) {
  if (g->highlightAttr) g->model()->remove(g->highlightAttr);
  g->highlightAttr = nullptr;
  g->highlightRow = 0;
}

void DStatsDlgMPOAPG::removeAllHighlights() {
  for (MpoaGrid* g : grids_)
    if (g->highlightRow) removeHighlight(g);
}

void DStatsDlgMPOAPG::paintRow(MpoaGrid* g, int row) {
  const int cols = g->model()->cols();
  g->highlightAttr = static_cast<zTableBackColorAttr*>(
      g->model()->add(std::make_unique<zTableBackColorAttr>(zTableRange{1, row, cols, row}, kHighlight)));
  g->highlightRow = row;
}

void DStatsDlgMPOAPG::highlightRelated(MpoaGrid* g, int kind) {
  const zTableCellPos at = g->currentCell();
  const int cols = g->model()->cols();
  const int rows = g->model()->rows();
  // An empty grid has no cell to park on; parking would notify again.
  if (rows == 0) {
    removeHighlight(g);
    return;
  }
  if (at.row == 0) {
    mpoaSelectArmed = false;
    g->setCurrentCell({cols, 1});
    return;
  }
  if (at.col < cols) {
    g->setCurrentCell({cols, at.row});
    return;
  }
  if (!mpoaSelectArmed) {
    mpoaSelectArmed = true;
    return;
  }
  if (at.row == g->highlightRow) {
    removeAllHighlights();
    return;
  }
  const int e = list_.findByRow(at.row, kind);
  if (e < 0) {
    removeHighlight(g);
    if (rows >= at.row) paintRow(g, at.row);
    return;
  }
  const AtmAddrList::Entry& entry = list_.entry(static_cast<std::uint32_t>(e));
  const std::int32_t related[kGrids] = {entry.mpsRow, entry.ingressRow, entry.egressRow, entry.vccRow};
  for (int i = 0; i < kGrids; ++i) {
    MpoaGrid* other = grids_[i];
    if (other->highlightRow == related[i]) continue;
    removeHighlight(other);
    if (related[i] != 0 && other->model()->rows() >= related[i]) paintRow(other, related[i]);
  }
}

// ------------------------------------------------------------------ layout

void DStatsDlgMPOAPG::layoutTables() {
  const int height = widget()->height();
  if (height == mpoaLayoutMemo[0] && widget()->width() == laidWidth_ &&
      grids_[0]->model()->rows() == mpoaLayoutMemo[1] && grids_[1]->model()->rows() == mpoaLayoutMemo[2] &&
      grids_[2]->model()->rows() == mpoaLayoutMemo[3])
    return;
  applyLayout();
}

int DStatsDlgMPOAPG::gridHeightFor(int grid, int rows) const {
  const auto* area = static_cast<const QAbstractScrollArea*>(grids_[grid]->widget());
  const int chrome = 2 * area->frameWidth() + area->horizontalScrollBar()->sizeHint().height();
  return chrome + grids_[grid]->rowHeight(0) + rows * grids_[grid]->rowHeight(1);
}

int DStatsDlgMPOAPG::layoutTop() const {
  const QRect tabs = tabs_->widget()->geometry();
  const QRect button = counters_->widget()->geometry();
  return std::max(tabs.bottom(), button.bottom()) + 1 + kGap;
}

void DStatsDlgMPOAPG::applyLayout() {
  const int height = widget()->height();
  const int width = widget()->width();
  // A quarter each of what the titles leave; a grid whose rows fit in less
  // takes only that, and the VCC grid takes what is left. No grid gets less
  // than its title row and one whole row.
  const int top = layoutTop();
  int titles = 0;
  for (const zStaticText* t : titles_) titles += t->widget()->height() + 1 + kGap;
  const int share = (height - top - titles) / kGrids;
  int gridHeight[kGrids] = {};
  for (int i = 0; i < 3; ++i) {
    const int r = grids_[i]->model()->rows();
    mpoaLayoutMemo[i + 1] = r;
    const int all = gridHeightFor(i, std::max(r, 1));
    gridHeight[i] = all <= share ? all : std::max(share, gridHeightFor(i, 1));
  }
  mpoaLayoutMemo[0] = height;
  laidWidth_ = width;

  int y = top;
  for (int i = 0; i < kGrids; ++i) {
    const QRect t = titles_[i]->widget()->geometry();
    titles_[i]->move(t.x(), y, t.width(), t.height());
    y += t.height() + 1;
    const QRect g = grids_[i]->widget()->geometry();
    const int h = i < 3 ? gridHeight[i] : std::max(height - y - kGap, gridHeightFor(i, 1));
    grids_[i]->move(g.x(), y, std::max(width - g.x() - rightMargin_, 0), h);
    y += h + kGap;
  }
  // A relayout, not only a repaint: the scroll bars follow the new sizes.
  for (int i = 0; i < kGrids; ++i) grids_[i]->redraw();
  for (int i = 1; i < kGrids; ++i) titles_[i]->repaint();
  widget()->update();
}
