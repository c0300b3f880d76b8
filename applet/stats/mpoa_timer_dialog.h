// TimerDialog, a form dialog with one refresh timer: the dialog's own
// start and refresh hooks, and a stop that the destructor runs before the
// form goes, so a dialog never ticks while it is being destroyed.
// Usage: class D : public TimerDialog { void startTimer() override {
//   startTimerWith([this]{ return onTimer(); }, period); } };
#pragma once
#include <functional>
#include <memory>

#include "platform/kit/form.h"
#include "platform/kit/timer.h"

class TimerDialog : public zFormDialog {
 public:
  TimerDialog(zWindow* owner, int resourceId);
  ~TimerDialog() override;

  virtual void startTimer() {}
  virtual void stopTimer();
  virtual void refreshNow() {}

  const zTimer* timer() const { return timer_.get(); }

 protected:
  // Builds the timer when there is none; nothing while one runs.
  void startTimerWith(std::function<int()> onTick, long periodMs);

 private:
  std::unique_ptr<zTimer> timer_;
};
