// Device I/O: "\\.\NAME" opens the device NAME, either one registered in this
// process (unit tests) or the Unix socket dev/NAME of the machine folder,
// served by the simulated driver. A failed call leaves the caller's buffers
// untouched. Handles may be used from several threads at once; opening one
// reuses a connection that a closed handle left (see device.cpp).
#pragma once
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <sys/types.h>
#include "platform/win32/types.h"

// Opens "\\.\NAME"; INVALID_HANDLE_VALUE when no device answers.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flags, HANDLE templ);
// One synchronous request. in and out may be the same buffer. FALSE when the
// device refuses the request or is gone; then nothing is written to out.
BOOL DeviceIoControl(HANDLE device, DWORD code, const void* in, DWORD inSize, void* out,
                     DWORD outSize, LPDWORD returned, void* overlapped);
// Harmless on INVALID_HANDLE_VALUE (answers FALSE).
BOOL CloseHandle(HANDLE handle);

constexpr LONG ERROR_GEN_FAILURE = 31;

namespace win32 {
// The largest input or output of one request (a 16-bit length plus room for
// a header); larger requests are refused, by the client and by the server.
constexpr DWORD kMaxTransfer = 65535 + 64;

// Each wait of a device call (connecting, sending, the answer) lasts at
// most this many seconds (the setting kDeviceWaitSeconds), then the call
// fails with ERROR_TIMEOUT and a line on standard error naming the server:
// a server that takes no connection (out of file descriptors) or has
// stopped must not hold its client for ever. For as long again after that,
// the device's calls in this process fail at once with ERROR_TIMEOUT, so a
// caller that reads it many times in a row waits for it once.
int deviceWaitSeconds();

// The lowest socket calls, replaceable so a test can cut a frame short or
// fail any step; a table with empty members restores the real calls.
struct SocketCalls {
  ssize_t (*send)(int fd, const void* buf, std::size_t len);
  ssize_t (*recv)(int fd, void* buf, std::size_t len);
};
void setSocketCalls(const SocketCalls& calls);

// What serves a device: given the control code, the input bytes and the
// output size, fills out (at most outSize bytes) and answers true, or answers
// false to fail the call.
using DeviceHandler =
    std::function<bool(DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                       std::vector<std::uint8_t>& out)>;

// A server's handler that tells its clients apart: `client` names the open
// handle a request came on, and is never reused while the server runs.
using ClientDeviceHandler =
    std::function<bool(std::uint64_t client, DWORD code, const std::vector<std::uint8_t>& in,
                       DWORD outSize, std::vector<std::uint8_t>& out)>;
// Told when a client has gone (its handle closed, its connection ended),
// so that what the server kept for it can go too.
using DeviceClientGone = std::function<void(std::uint64_t client)>;

// Registers NAME in this process; it takes precedence over the socket.
// An empty handler unregisters it.
void registerDevice(const std::string& name, DeviceHandler handler);

// Serves NAME on the Unix socket dev/NAME of the machine folder until
// stop(); many clients at once from a fixed set of threads, so the handler
// must guard shared state. The socket (owner-only) appears only once it
// accepts. Throws std::system_error when the socket cannot be made, with
// EADDRINUSE when another server answers on it. The framing is described in
// device_socket.h.
class DeviceServer {
 public:
  DeviceServer(const std::string& name, DeviceHandler handler);
  DeviceServer(const std::string& name, ClientDeviceHandler handler, DeviceClientGone gone);
  ~DeviceServer();
  DeviceServer(const DeviceServer&) = delete;
  DeviceServer& operator=(const DeviceServer&) = delete;
  void stop();
  const std::string& socketPath() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
}  // namespace win32
