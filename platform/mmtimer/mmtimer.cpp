// The timer engine: a table of timers ordered by due time, one thread that
// sleeps until the next is due and runs callbacks without holding the lock,
// and the clock, real (monotonic) or stepped by a test's ManualClock.
#include "platform/mmtimer/mmtimer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {
struct Timer {
  UINT delay;
  bool periodic;
  LPTIMECALLBACK callback;
  DWORD_PTR user;
  std::uint64_t due;
};

std::uint64_t realNow() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class Engine {
 public:
  static Engine& get() {
    static Engine engine;
    return engine;
  }

  ~Engine() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      timers_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  UINT add(UINT delay, LPTIMECALLBACK cb, DWORD_PTR user, bool periodic) {
    std::lock_guard lock(mutex_);
    UINT id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    timers_[id] = Timer{delay, periodic, cb, user, nowLocked() + delay};
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_all();
    return id;
  }

  bool kill(UINT id) {
    std::unique_lock lock(mutex_);
    if (!timers_.erase(id)) return false;
    // A callback of this timer that is running on another thread ends before
    // kill answers, so its code and data may go away afterwards.
    if (std::this_thread::get_id() != runningThread_) done_.wait(lock, [&] { return running_ != id; });
    wake_.notify_all();
    return true;
  }

  void killAll() {
    std::unique_lock lock(mutex_);
    timers_.clear();
    if (std::this_thread::get_id() != runningThread_) done_.wait(lock, [&] { return running_ == 0; });
  }

  std::size_t count() {
    std::lock_guard lock(mutex_);
    return timers_.size();
  }

  std::uint64_t now() {
    std::lock_guard lock(mutex_);
    return nowLocked();
  }

  void setManual(bool on, std::uint64_t start) {
    std::lock_guard lock(mutex_);
    const std::uint64_t before = nowLocked();
    manual_ = on;
    manualNow_ = start;
    const std::uint64_t after = nowLocked();
    for (auto& [id, t] : timers_) t.due = after + (t.due > before ? t.due - before : 0);
    wake_.notify_all();
  }

  void setManualNow(std::uint64_t ms) {
    std::lock_guard lock(mutex_);
    manualNow_ = ms;
  }

  // Fires, in due order, each timer due at or before target; the clock
  // stands at each due time while its callback runs.
  void advanceTo(std::uint64_t target) {
    for (;;) {
      std::unique_lock lock(mutex_);
      auto next = earliest();
      if (next == timers_.end() || next->second.due > target) {
        manualNow_ = target;
        return;
      }
      manualNow_ = std::max(manualNow_, next->second.due);
      fireLocked(lock, next->first);
    }
  }

  bool fire(UINT id) {
    std::unique_lock lock(mutex_);
    if (!timers_.count(id)) return false;
    fireLocked(lock, id);
    return true;
  }

 private:
  std::uint64_t nowLocked() const { return manual_ ? manualNow_ : realNow(); }

  std::map<UINT, Timer>::iterator earliest() {
    auto best = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (best == timers_.end() || it->second.due < best->second.due) best = it;
    return best;
  }

  // Reschedules or retires the timer, then runs its callback unlocked.
  void fireLocked(std::unique_lock<std::mutex>& lock, UINT id) {
    Timer& t = timers_.at(id);
    const Timer copy = t;
    if (t.periodic) {
      t.due += t.delay;
      // Far behind (a stalled thread): start again from now rather than burst.
      if (const std::uint64_t now = nowLocked(); t.due + t.delay <= now) t.due = now + t.delay;
    } else {
      timers_.erase(id);
    }
    running_ = id;
    runningThread_ = std::this_thread::get_id();
    lock.unlock();
    copy.callback(id, 0, copy.user, 0, 0);
    lock.lock();
    running_ = 0;
    runningThread_ = {};
    done_.notify_all();
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      auto next = earliest();
      if (manual_ || next == timers_.end()) {
        wake_.wait(lock);
        continue;
      }
      const std::uint64_t now = nowLocked();
      if (next->second.due > now) {
        wake_.wait_for(lock, std::chrono::milliseconds(next->second.due - now));
        continue;
      }
      fireLocked(lock, next->first);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::map<UINT, Timer> timers_;
  UINT nextId_ = 1;
  UINT running_ = 0;
  std::thread::id runningThread_;
  bool manual_ = false;
  std::uint64_t manualNow_ = 0;
  bool quit_ = false;
  std::thread thread_;
};
}  // namespace

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (!callback || delay == 0) return 0;
  return Engine::get().add(delay, callback, user, (flags & TIME_PERIODIC) != 0);
}

MMRESULT timeKillEvent(UINT timerId) {
  return Engine::get().kill(timerId) ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

DWORD timeGetTime() { return static_cast<DWORD>(Engine::get().now()); }

MMRESULT timeGetSystemTime(MMTIME* time, UINT size) {
  if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  time->wType = TIME_MS;
  time->u.ms = timeGetTime();
  return TIMERR_NOERROR;
}

namespace mmtimer {
void killAll() { Engine::get().killAll(); }
std::size_t activeTimers() { return Engine::get().count(); }

ManualClock::ManualClock(std::uint64_t startMs) { Engine::get().setManual(true, startMs); }
ManualClock::~ManualClock() { Engine::get().setManual(false, 0); }
void ManualClock::set(std::uint64_t ms) { Engine::get().setManualNow(ms); }
void ManualClock::advance(std::uint64_t ms) { Engine::get().advanceTo(now() + ms); }
bool ManualClock::fire(UINT timerId) { return Engine::get().fire(timerId); }
std::uint64_t ManualClock::now() const { return Engine::get().now(); }
}  // namespace mmtimer
