// A benchmark that fails says why and ends with status 1, but only after
// its stack is taken down: the failure unwinds to main instead of exiting,
// so the simulator, snmpd and the services it started stop, and their
// machine folder goes with them.
#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>

namespace bench {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string& what) { throw Failure(what); }

// Runs a benchmark's body: its status, or 1 once a failure has unwound it.
template <typename Body>
int guarded(const char* program, Body&& body) {
  try {
    return body();
  } catch (const Failure& f) {
    std::fprintf(stderr, "%s: %s\n", program, f.what());
    return 1;
  }
}

}  // namespace bench
