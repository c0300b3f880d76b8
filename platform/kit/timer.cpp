// The one tick that drives every zTimer: a 100 ms Qt timer, or the test's
// hand. A tick fires each due timer once, from a snapshot, skipping timers
// deleted by an earlier handler of the same tick.
#include "platform/kit/timer.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/kit/window.h"

namespace {
struct TickState {
  std::vector<zTimer*> timers;
  std::unique_ptr<QTimer> qt;
  bool manual = false;
};
TickState& state() {
  static TickState s;
  return s;
}

void syncSource() {
  TickState& s = state();
  bool want = !s.manual && !s.timers.empty() && QCoreApplication::instance();
  if (want && !s.qt) {
    s.qt = std::make_unique<QTimer>();
    s.qt->setInterval(static_cast<int>(kit::kTickMs));
    QObject::connect(s.qt.get(), &QTimer::timeout, [] { kit::tick(); });
    s.qt->start();
  } else if (!want && s.qt) {
    s.qt.reset();
  }
}
}  // namespace

namespace kit {
void tick() {
  std::vector<zTimer*> snapshot = state().timers;
  for (zTimer* t : snapshot) {
    auto& live = state().timers;
    if (std::find(live.begin(), live.end(), t) == live.end()) continue;
    t->elapsed_ += kTickMs;
    if (t->elapsed_ < t->period_) continue;
    t->elapsed_ = 0;
    // A copy, so a handler that deletes its own timer does not free itself.
    std::function<int()> h = t->handler_;
    if (h) h();  // may delete t or any other timer
  }
}
void setManualTick(bool manual) {
  state().manual = manual;
  syncSource();
}
int liveTimerCount() { return static_cast<int>(state().timers.size()); }
}  // namespace kit

zTimer::zTimer(zWindow* owner, std::function<int()> handler, long periodMs)
    : owner_(owner), handler_(std::move(handler)), period_(periodMs) {
  state().timers.push_back(this);
  if (owner_) owner_->timers_.push_back(this);
  syncSource();
}

zTimer::~zTimer() {
  auto& t = state().timers;
  t.erase(std::remove(t.begin(), t.end(), this), t.end());
  if (owner_) {
    auto& o = owner_->timers_;
    o.erase(std::remove(o.begin(), o.end(), this), o.end());
  }
  syncSource();
}
