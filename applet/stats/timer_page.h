// TimerPage, the base of every statistics page: a notebook page with one
// refresh timer that only the page on top runs, and the rules the pages
// share: the tick rule, and writes to texts and lamps only on change.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/kit/notebook.h"
#include "platform/kit/timer.h"

class zBitmapButton;

class TimerPage : public zDialogPage {
 public:
  TimerPage(zNotebookDialog* notebook, int resourceId);
  // Stops the timer first, so a page never ticks while it goes.
  ~TimerPage() override;

  // Builds the page's timer when it has none; it runs onTimer.
  virtual void startTimer();
  void stopTimer();
  // The tick: the page's refresh while it may ask the driver. Answers 0.
  int onTimer();
  // The page takes its current counters as the new baseline: the same
  // refresh, clearing.
  void clearCounters();

  const zTimer* timer() const { return timer_.get(); }

 protected:
  // Builds the timer with the period statRefreshPeriod has now; nothing
  // when one runs.
  void startTimerWith(std::function<int()> onTick);

  // Whether the page may ask the driver now (for most pages
  // statsDeviceReady of its adapter).
  virtual bool canRefresh() { return false; }
  // One refresh of what the page shows; with clear, the counters shown
  // become the new baseline.
  virtual void refreshPage(bool clear) {}
  // What the page does on a tick or a clear while it may not ask; nothing
  // for most pages.
  virtual void refreshUnready(bool clear) {}

 private:
  std::unique_ptr<zTimer> timer_;
};

// The longest text a statistics read-out field takes.
constexpr int kStatsTextLimit = 30;

// The tick rule: the main dialog's device is open and the adapter present.
bool statsDeviceReady(int adapter);

// Writes text only when the control shows another.
void setTextIfChanged(zWindow* control, const std::string& text);

// A lamp's two looks: enabled or greyed, lit (checked) or not.
void showLamp(zBitmapButton* lamp, bool enabled, bool lit);

// A counter as shown: value less baseline, signed, 32-bit wrap-around.
std::string counterText(std::uint32_t value, std::uint32_t baseline);
