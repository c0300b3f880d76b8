// The device socket protocol, shared by the client side of the device
// calls (device.cpp) and DeviceServer (device_server.cpp), and nothing else.
//
// The socket protocol (dev/NAME of the machine folder, SOCK_STREAM, one
// request at a time on a connection; all numbers are unsigned 32-bit
// little-endian):
//
//   request  magic 0x4F494450 ("PDIO") | code | inSize | outSize | inSize bytes
//            (magic 0x4F494448, "HDIO", on a handle's first request: a
//            pooled connection then carries a new client, whom the server
//            must not take for the handle that used it before)
//   answer   magic 0x4F494450 | ok (1 or 0) | outLen | 0 | outLen bytes
//
// inSize and outSize are at most kMaxTransfer (65535 plus a 64-byte header
// allowance); a server meeting a larger size, or a bad magic, closes the
// connection without answering. outLen is never above the request's outSize
// and is 0 when ok is 0. A client that meets a short, malformed or
// oversized answer fails the call and drops the connection; the handle's
// next request makes a new one. The caller's output buffer is written only
// after the whole answer has arrived and only when ok is 1.
#pragma once
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/device.h"

namespace win32::devsock {
constexpr std::uint32_t kMagic = 0x4F494450u;
constexpr std::uint32_t kMagicNewHandle = 0x4F494448u;

inline void putWord(std::vector<std::uint8_t>& buf, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) buf.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline std::uint32_t getWord(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A Unix socket address holds about 107 bytes of path; a longer one is
// reached through the /proc link of its already opened folder.
class SocketAddress {
 public:
  explicit SocketAddress(const std::filesystem::path& path) {
    std::string p = path.string();
    if (p.size() >= sizeof(addr_.sun_path)) {
      dirFd_ = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      p = "/proc/self/fd/" + std::to_string(dirFd_) + "/" + path.filename().string();
    }
    addr_.sun_family = AF_UNIX;
    ok_ = p.size() < sizeof(addr_.sun_path);
    if (ok_) std::memcpy(addr_.sun_path, p.c_str(), p.size() + 1);
  }
  ~SocketAddress() {
    if (dirFd_ >= 0) ::close(dirFd_);
  }
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;
  bool ok() const { return ok_; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
  socklen_t size() const { return sizeof addr_; }

 private:
  sockaddr_un addr_{};
  int dirFd_ = -1;
  bool ok_ = false;
};

// The send and receive calls in use (setSocketCalls).
SocketCalls currentCalls();

// A new connection to the socket file; -1 with errno when nobody takes it.
// Connecting waits only while the server's queue of new connections is
// full, and then at most deviceWaitSeconds() (EAGAIN after it), as every
// send and receive on the connection does.
int connectTo(const std::filesystem::path& path);
}  // namespace win32::devsock
