// The simulator's sense of time: seconds since an arbitrary start. The
// program runs on the monotonic clock; tests step a clock by hand so that
// state changes and counter growth are exact and repeatable.
#pragma once
#include <atomic>
#include <chrono>
#include <memory>

namespace sim {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

class RealClock final : public Clock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class SteppedClock final : public Clock {
 public:
  double now() const override { return t_.load(); }
  void advance(double seconds) { t_.store(t_.load() + seconds); }

 private:
  std::atomic<double> t_{0.0};
};

}  // namespace sim
