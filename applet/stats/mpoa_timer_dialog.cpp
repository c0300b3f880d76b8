// The timed form dialog's timer handling.
#include "applet/stats/mpoa_timer_dialog.h"

TimerDialog::TimerDialog(zWindow* owner, int resourceId) : zFormDialog(owner, resourceId) {}

// Qualified: the derived part is gone by now, and the timer must stop
// before the form's windows do.
TimerDialog::~TimerDialog() { TimerDialog::stopTimer(); }

void TimerDialog::stopTimer() { timer_.reset(); }

void TimerDialog::startTimerWith(std::function<int()> onTick, long periodMs) {
  if (timer_) return;
  timer_ = std::make_unique<zTimer>(this, std::move(onTick), periodMs);
}
