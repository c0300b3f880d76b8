// Device I/O: the handle table behind CreateFileA, DeviceIoControl and
// CloseHandle, with two kinds of device (registered in this process, or a
// Unix socket of the machine folder), and DeviceServer, the socket side.
//
// The socket protocol (dev/NAME of the machine folder, SOCK_STREAM, one
// connection per open handle, one request at a time on it; all numbers are
// unsigned 32-bit little-endian):
//
//   request  magic 0x4F494450 ("PDIO") | code | inSize | outSize | inSize bytes
//   answer   magic 0x4F494450 | ok (1 or 0) | outLen | 0 | outLen bytes
//
// inSize and outSize are at most kMaxTransfer (65535 plus a 64-byte header
// allowance); a server meeting a larger size, or a bad magic, closes the
// connection without answering. outLen is never above the request's outSize
// and is 0 when ok is 0. A client that meets a short, malformed or
// oversized answer fails the call and the handle stays broken. The caller's
// output buffer is written only after the whole answer has arrived and only
// when ok is 1.
//  - socket calls table and framing helpers
//  - in-process devices and the handle table
//  - the Win32 calls
//  - DeviceServer
#include "platform/win32/device.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/win32/machine.h"

namespace fs = std::filesystem;

namespace {
constexpr std::uint32_t kMagic = 0x4F494450u;
constexpr std::size_t kHeaderWords = 4;

// ---- socket calls table and framing helpers

win32::SocketCalls socketCalls{
    [](int fd, const void* buf, std::size_t len) { return ::send(fd, buf, len, MSG_NOSIGNAL); },
    [](int fd, void* buf, std::size_t len) { return ::recv(fd, buf, len, 0); },
};

std::mutex socketCallsMutex;
win32::SocketCalls currentCalls() {
  std::lock_guard lock(socketCallsMutex);
  return socketCalls;
}

bool sendAll(const win32::SocketCalls& io, int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    ssize_t k = io.send(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

bool recvAll(const win32::SocketCalls& io, int fd, std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    ssize_t k = io.recv(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

void putWord(std::vector<std::uint8_t>& buf, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) buf.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t getWord(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool recvHeader(const win32::SocketCalls& io, int fd, std::uint32_t (&words)[kHeaderWords]) {
  std::uint8_t raw[kHeaderWords * 4];
  if (!recvAll(io, fd, raw, sizeof raw)) return false;
  for (std::size_t i = 0; i < kHeaderWords; ++i) words[i] = getWord(raw + 4 * i);
  return words[0] == kMagic;
}

// A Unix socket address holds about 107 bytes of path; a longer one is
// reached through the /proc link of its already opened folder.
class SocketAddress {
 public:
  explicit SocketAddress(const fs::path& path) {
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

// ---- in-process devices and the handle table

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

struct Device {
  std::mutex mutex;  // one request at a time per handle, so frames never interleave
  std::weak_ptr<win32::DeviceHandler> local;  // in-process device, when it is one
  int fd = -1;                                // socket device, when it is one
  bool broken = false;
  ~Device() {
    if (fd >= 0) ::close(fd);
  }
};

std::mutex tableMutex;
std::map<std::string, std::shared_ptr<win32::DeviceHandler>> localDevices;
std::map<std::intptr_t, std::shared_ptr<Device>> handles;
std::intptr_t nextHandle = 0x100;  // never 0 nor INVALID_HANDLE_VALUE

std::shared_ptr<Device> findHandle(HANDLE h) {
  std::lock_guard lock(tableMutex);
  auto it = handles.find(reinterpret_cast<std::intptr_t>(h));
  return it == handles.end() ? nullptr : it->second;
}

HANDLE addHandle(std::shared_ptr<Device> d) {
  std::lock_guard lock(tableMutex);
  std::intptr_t id = nextHandle++;
  handles.emplace(id, std::move(d));
  return reinterpret_cast<HANDLE>(id);
}

int connectSocket(const std::string& name) {
  const fs::path dev = win32::machineRoot() / "dev";
  const fs::path path = win32::inFolder(dev, name);
  SocketAddress addr(path);
  if (!addr.ok()) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, addr.get(), addr.size()) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One request over a device's socket; fills reply only with a whole, valid
// answer.
bool socketCall(Device& d, DWORD code, const void* in, DWORD inSize, DWORD outSize,
                std::vector<std::uint8_t>& reply) {
  const win32::SocketCalls io = currentCalls();
  std::vector<std::uint8_t> frame;
  frame.reserve(16 + inSize);
  putWord(frame, kMagic);
  putWord(frame, code);
  putWord(frame, inSize);
  putWord(frame, outSize);
  if (inSize) frame.insert(frame.end(), static_cast<const std::uint8_t*>(in),
                           static_cast<const std::uint8_t*>(in) + inSize);
  std::uint32_t words[kHeaderWords];
  if (!sendAll(io, d.fd, frame.data(), frame.size()) || !recvHeader(io, d.fd, words) ||
      words[2] > outSize || (words[1] != 1 && words[2] != 0)) {
    d.broken = true;
    return false;
  }
  std::vector<std::uint8_t> out(words[2]);
  if (!recvAll(io, d.fd, out.data(), out.size())) {
    d.broken = true;
    return false;
  }
  if (words[1] != 1) return false;
  reply = std::move(out);
  return true;
}
}  // namespace

namespace win32 {
void setSocketCalls(const SocketCalls& calls) {
  std::lock_guard lock(socketCallsMutex);
  if (calls.send && calls.recv) {
    socketCalls = calls;
  } else {
    socketCalls = {
        [](int fd, const void* buf, std::size_t len) { return ::send(fd, buf, len, MSG_NOSIGNAL); },
        [](int fd, void* buf, std::size_t len) { return ::recv(fd, buf, len, 0); },
    };
  }
}

void registerDevice(const std::string& name, DeviceHandler handler) {
  std::lock_guard lock(tableMutex);
  if (handler)
    localDevices[upper(name)] = std::make_shared<DeviceHandler>(std::move(handler));
  else
    localDevices.erase(upper(name));
}
}  // namespace win32

// ---- the Win32 calls

HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
  static constexpr std::string_view kPrefix = "\\\\.\\";
  const std::string_view full = name ? name : "";
  if (full.size() <= kPrefix.size() || full.substr(0, kPrefix.size()) != kPrefix ||
      full.find_first_of("\\/", kPrefix.size()) != std::string_view::npos) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::string device(full.substr(kPrefix.size()));
  auto d = std::make_shared<Device>();
  {
    std::lock_guard lock(tableMutex);
    if (auto it = localDevices.find(upper(device)); it != localDevices.end()) d->local = it->second;
  }
  if (d->local.expired()) {
    d->fd = connectSocket(device);
    if (d->fd < 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  }
  return addHandle(std::move(d));
}

BOOL DeviceIoControl(HANDLE device, DWORD code, const void* in, DWORD inSize, void* out,
                     DWORD outSize, LPDWORD returned, void*) {
  auto d = findHandle(device);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if ((inSize && !in) || (outSize && !out) || inSize > win32::kMaxTransfer ||
      outSize > win32::kMaxTransfer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::uint8_t> reply;
  bool ok = false;
  {
    std::lock_guard lock(d->mutex);
    if (d->fd >= 0) {
      ok = !d->broken && socketCall(*d, code, in, inSize, outSize, reply);
    } else if (auto handler = d->local.lock()) {
      const auto* p = static_cast<const std::uint8_t*>(in);
      std::vector<std::uint8_t> input(p, p + inSize);
      try {
        ok = (*handler)(code, input, outSize, reply);
      } catch (...) {
        ok = false;
      }
      if (reply.size() > outSize) reply.resize(outSize);  // never past the caller's buffer
    }
  }
  if (!ok) {
    SetLastError(ERROR_GEN_FAILURE);
    if (returned) *returned = 0;
    return FALSE;
  }
  if (!reply.empty()) std::memcpy(out, reply.data(), reply.size());
  if (returned) *returned = static_cast<DWORD>(reply.size());
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<Device> d;
  {
    std::lock_guard lock(tableMutex);
    auto it = handles.find(reinterpret_cast<std::intptr_t>(handle));
    if (it == handles.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    d = std::move(it->second);
    handles.erase(it);
  }
  // A call still running on another thread keeps the device until it ends.
  return TRUE;
}

// ---- DeviceServer

namespace win32 {
struct DeviceServer::Impl {
  struct Connection {
    int fd;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  DeviceHandler handler;
  std::string path;
  int listenFd = -1;
  std::thread acceptThread;
  std::mutex mutex;
  std::list<Connection> connections;
  bool stopped = false;

  void serve(Connection& c) {
    const SocketCalls io = currentCalls();
    for (;;) {
      std::uint32_t words[kHeaderWords];
      if (!recvHeader(io, c.fd, words)) break;
      const std::uint32_t code = words[1], inSize = words[2], outSize = words[3];
      if (inSize > kMaxTransfer || outSize > kMaxTransfer) break;  // not trusted: hang up
      std::vector<std::uint8_t> in(inSize);
      if (!recvAll(io, c.fd, in.data(), in.size())) break;
      std::vector<std::uint8_t> out;
      bool ok = false;
      try {
        ok = handler(code, in, outSize, out);
      } catch (...) {
        ok = false;
      }
      if (!ok) out.clear();
      if (out.size() > outSize) out.resize(outSize);
      std::vector<std::uint8_t> answer;
      answer.reserve(16 + out.size());
      putWord(answer, kMagic);
      putWord(answer, ok ? 1 : 0);
      putWord(answer, static_cast<std::uint32_t>(out.size()));
      putWord(answer, 0);
      answer.insert(answer.end(), out.begin(), out.end());
      if (!sendAll(io, c.fd, answer.data(), answer.size())) break;
    }
    ::shutdown(c.fd, SHUT_RDWR);
    c.done = true;
  }

  // Joins the threads of connections that have ended (clients that open,
  // ask once and close would otherwise pile up).
  void reap() {
    for (auto it = connections.begin(); it != connections.end();) {
      if (it->done) {
        it->thread.join();
        ::close(it->fd);
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
  }

  void acceptLoop() {
    for (;;) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      std::lock_guard lock(mutex);
      if (stopped) {
        if (fd >= 0) ::close(fd);
        return;
      }
      reap();
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      auto& c = connections.emplace_back();
      c.fd = fd;
      c.thread = std::thread([this, &c] { serve(c); });
    }
  }
};

DeviceServer::DeviceServer(const std::string& name, DeviceHandler handler)
    : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  const fs::path dev = machineRoot() / "dev";
  std::error_code ec;
  fs::create_directories(dev, ec);
  const fs::path path = dev / name;
  impl_->path = path.string();
  // A socket left by a server that died is stale; anything else is not ours.
  struct stat st{};
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
  SocketAddress addr(path);
  impl_->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (impl_->listenFd < 0 || !addr.ok() || ::bind(impl_->listenFd, addr.get(), addr.size()) != 0 ||
      ::listen(impl_->listenFd, 64) != 0) {
    const int err = errno;
    if (impl_->listenFd >= 0) ::close(impl_->listenFd);
    impl_->listenFd = -1;
    throw std::system_error(err, std::generic_category(), "cannot serve " + impl_->path);
  }
  impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
}

DeviceServer::~DeviceServer() { stop(); }

void DeviceServer::stop() {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopped) return;
    impl_->stopped = true;
    ::shutdown(impl_->listenFd, SHUT_RDWR);
    for (auto& c : impl_->connections) ::shutdown(c.fd, SHUT_RDWR);
  }
  impl_->acceptThread.join();
  ::close(impl_->listenFd);
  for (auto& c : impl_->connections) {
    c.thread.join();
    ::close(c.fd);
  }
  impl_->connections.clear();
  ::unlink(impl_->path.c_str());
}

const std::string& DeviceServer::socketPath() const { return impl_->path; }
}  // namespace win32
