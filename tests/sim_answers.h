// Readiness of a simulator started by a test: it is up when its driver
// device answers a request (GET_BRDS_STATE on dev/kr7140, the socket it
// serves last), not when a file appears. Raw socket calls, so the test
// process's own device handles and machine folder are left alone.
#pragma once
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

namespace sim_test {

inline bool driverAnswers(const std::filesystem::path& machine) {
  const std::string path = (machine / "dev" / "kr7140").string();
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (path.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  timeval limit{5, 0};  // a server that accepts but never answers is not up
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  // Frame: magic, control code, in and out sizes; then a 32-byte record
  // asking GET_BRDS_STATE (primitive 0x81, type 1, size 32, sizeInOut 16).
  std::uint8_t frame[48] = {};
  const std::uint32_t head[4] = {0x4F494450u, 0xFFFF6008u, 32, 32};
  std::memcpy(frame, head, sizeof head);
  frame[16] = 0x81, frame[18] = 1, frame[22] = 32, frame[24] = 16;
  std::uint8_t answer[48];
  std::size_t got = 0;
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::send(fd, frame, sizeof frame, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof frame);
  while (ok && got < sizeof answer) {
    ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
    ok = n > 0;
    if (ok) got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  std::uint32_t status[2];
  if (ok) std::memcpy(status, answer, sizeof status);
  return ok && status[0] == head[0] && status[1] == 1;
}

// Polls until the simulator answers or `alive` says its process has ended;
// bounded (about 20 s) so that a broken start fails the test.
inline bool waitForDriver(const std::filesystem::path& machine, const std::function<bool()>& alive) {
  for (int i = 0; i < 2000; ++i) {
    if (driverAnswers(machine)) return true;
    if (!alive()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace sim_test
