// The statistics page base and the shared write rules.
#include "applet/stats/timer_page.h"

#include "applet/model/atm_devices.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/stats_globals.h"
#include "platform/kit/bitmapbutton.h"

TimerPage::TimerPage(zNotebookDialog* notebook, int resourceId) : zDialogPage(notebook, resourceId) {}

// Dropping the zTimer in the destructor means it can never call onTimer on a page that is being
// destroyed.
TimerPage::~TimerPage() { stopTimer(); }

void TimerPage::stopTimer() { timer_.reset(); }

void TimerPage::startTimer() { startTimerWith([this] { return onTimer(); }); }

// A tick refreshes without clearing while the driver may be asked, and otherwise falls back to the
// page's unready handler.
int TimerPage::onTimer() {
  if (canRefresh())
    refreshPage(false);
  else
    refreshUnready(false);
  return 0;
}

// Makes the same choice as onTimer but with clear set, so Clear also reaches a page that may not
// ask the driver.
void TimerPage::clearCounters() {
  if (canRefresh())
    refreshPage(true);
  else
    refreshUnready(true);
}

void TimerPage::startTimerWith(std::function<int()> onTick) {
  // One timer per page: starting again keeps the running timer and its old period.
  if (timer_) return;
  timer_ = std::make_unique<zTimer>(this, std::move(onTick), statRefreshPeriod);
}

bool statsDeviceReady(int adapter) {
  // Checks the range before boardPresent is indexed.
  return deviceOpen && adapter >= 0 && adapter < MAX_ADAPTERS && boardPresent[adapter];
}

void setTextIfChanged(zWindow* control, const std::string& text) {
  if (control && control->text() != text) control->setText(text);
}

void showLamp(zBitmapButton* lamp, bool enabled, bool lit) {
  if (!lamp) return;
  lamp->enable(enabled);
  lamp->setCheck(lit);
}

std::string counterText(std::uint32_t value, std::uint32_t baseline) {
  // Unsigned subtraction, then a signed cast: value 5 with baseline 10 gives 4294967291, which is
  // shown as -5.
  return std::to_string(static_cast<std::int32_t>(value - baseline));
}
