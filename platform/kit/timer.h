// zTimer: a periodic timer owned by a window. All timers run off one 100 ms
// tick; a timer fires on the first tick after its period has passed.
// Building one starts it, deleting it stops it; deleting any timer from any
// handler is safe. Usage: t = std::make_unique<zTimer>(page, [this]{ return onTimer(); }, 1000);
// Tests: kit::setManualTick(true), then kit::tick() steps the clock by 100 ms.
#pragma once
#include <functional>

class zWindow;

namespace kit {
constexpr long kTickMs = 100;
void tick();
void setManualTick(bool manual);
int liveTimerCount();
}  // namespace kit

class zTimer {
 public:
  zTimer(zWindow* owner, std::function<int()> handler, long periodMs);
  ~zTimer();
  zTimer(const zTimer&) = delete;
  zTimer& operator=(const zTimer&) = delete;
  long period() const { return period_; }

 private:
  friend void kit::tick();
  friend class zWindow;
  zWindow* owner_;
  std::function<int()> handler_;
  long period_;
  long elapsed_ = 0;
};
