// Device I/O: the handle table behind CreateFileA, DeviceIoControl and
// CloseHandle, with two kinds of device (registered in this process, or a
// Unix socket of the machine folder, spoken to as device_socket.h says).
//
// Opening a device handle must cost what it costs on Windows, since the
// agents open and close one per request: a closed handle's connection goes
// back to a per-process pool for its socket and the next open takes it,
// and a request costs one send and, mostly, one receive.
//  - socket calls table and framing helpers
//  - the connection pool
//  - in-process devices and the handle table
//  - the Win32 calls
#include "platform/win32/device.h"

#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "platform/win32/device_socket.h"
#include "platform/win32/machine.h"
#include "platform/win32/settings.h"

namespace fs = std::filesystem;

namespace {
using namespace win32::devsock;
constexpr std::size_t kHeaderWords = 4;

// ---- socket calls table and framing helpers

ssize_t realSend(int fd, const void* buf, std::size_t len) { return ::send(fd, buf, len, MSG_NOSIGNAL); }
ssize_t realRecv(int fd, void* buf, std::size_t len) { return ::recv(fd, buf, len, 0); }

// Read on every request by every thread, so no lock: a test swaps the pair
// while no call is running.
std::atomic<decltype(win32::SocketCalls::send)> sendCall{realSend};
std::atomic<decltype(win32::SocketCalls::recv)> recvCall{realRecv};
}  // namespace

win32::SocketCalls win32::devsock::currentCalls() { return {sendCall.load(), recvCall.load()}; }

namespace {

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

// ---- the connection pool

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Read once, and again in a forked child, since every handle asks it.
std::atomic<pid_t> processId{::getpid()};

struct Connection {
  int fd = -1;
};

using Clock = std::chrono::steady_clock;

// One socket device as this process reaches it: the socket file it was
// last found at and the connections closed handles left. An endpoint lives
// as long as the process, so a handle keeps a plain pointer to it.
struct Endpoint {
  std::string folder;  // dev/ of the machine folder
  std::string name;    // as the caller spelt it
  std::string path;    // the socket file, as last found; guarded by the pool's mutex
  std::vector<Connection> idle;
  // Until then (steady clock ticks; 0: not at all) the device is taken as
  // silent: one of its calls waited its whole bound for nothing.
  std::atomic<Clock::rep> silentUntil{0};
};

// The device did not answer within the bound: for as long again its calls
// fail without waiting.
void markSilent(Endpoint& e) {
  e.silentUntil = (Clock::now() + std::chrono::seconds(win32::deviceWaitSeconds())).time_since_epoch().count();
}
bool silent(Endpoint& e) {
  const Clock::rep until = e.silentUntil.load(std::memory_order_relaxed);
  if (until == 0) return false;
  if (Clock::now().time_since_epoch().count() < until) return true;
  e.silentUntil = 0;
  return false;
}

class Pool {
 public:
  static constexpr std::size_t kMaxIdlePerPath = 16;

  Pool() {
    // A forked child must not share a connection with its parent, whose
    // frames would interleave with its own.
    ::pthread_atfork([] { pool().mutex_.lock(); }, [] { pool().mutex_.unlock(); },
                     [] {
                       processId = ::getpid();
                       Pool& p = pool();
                       for (auto& [key, e] : p.endpoints_) {
                         for (const Connection& c : e->idle) ::close(c.fd);
                         e->idle.clear();
                       }
                       p.mutex_.unlock();
                     });
  }

  // The endpoint of device NAME in the machine folder's dev/ (made on first use).
  Endpoint* endpoint(const std::string& name) {
    std::string folder = (win32::machineRoot() / "dev").string();
    std::string key = folder + '\0' + upper(name);
    std::lock_guard lock(mutex_);
    auto& e = endpoints_[key];
    if (!e) {
      e = std::make_unique<Endpoint>();
      e->path = folder + "/" + name;
      e->folder = std::move(folder);
      e->name = name;
    }
    return e.get();
  }

  // An idle connection, if one is there. Whether its server still serves
  // shows only when a request goes: a request meeting a closed connection
  // goes again on a new one (deviceCall).
  Connection take(Endpoint& e) {
    std::lock_guard lock(mutex_);
    if (e.idle.empty()) return {};
    Connection c = e.idle.back();
    e.idle.pop_back();
    return c;
  }

  void give(Endpoint& e, const Connection& c) {
    {
      std::lock_guard lock(mutex_);
      if (e.idle.size() < kMaxIdlePerPath) {
        e.idle.push_back(c);
        return;
      }
    }
    ::close(c.fd);
  }

  // The server closed a connection of the pool: it has gone or restarted,
  // so the others that wait are closed too.
  void dropIdle(Endpoint& e) {
    std::vector<Connection> idle;
    {
      std::lock_guard lock(mutex_);
      idle.swap(e.idle);
    }
    for (const Connection& c : idle) ::close(c.fd);
  }

  std::string path(const Endpoint& e) {
    std::lock_guard lock(mutex_);
    return e.path;
  }
  void setPath(Endpoint& e, std::string path) {
    std::lock_guard lock(mutex_);
    e.path = std::move(path);
  }

  static Pool& pool();

 private:
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Endpoint>> endpoints_;
};

// Built before the handle table below, so handles still open at exit can
// give their connections back to it.
Pool thePool;
Pool& Pool::pool() { return thePool; }

void setTimeouts(int fd, int seconds) {
  const timeval t{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
}

}  // namespace

int win32::deviceWaitSeconds() {
  static const int seconds = setting(kDeviceWaitSeconds);
  return seconds;
}

int win32::devsock::connectTo(const fs::path& path) {
  SocketAddress addr(path);
  if (!addr.ok()) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  setTimeouts(fd, win32::deviceWaitSeconds());
  if (::connect(fd, addr.get(), addr.size()) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

namespace {
// A new connection to device e; the socket file is looked for again, its
// name matched without regard to case, when it is not where it was.
Connection connectDevice(Endpoint& e) {
  Pool& pool = Pool::pool();
  int fd = connectTo(pool.path(e));
  if (fd < 0 && errno == ENOENT) {
    const fs::path found = win32::inFolder(e.folder, e.name);
    pool.setPath(e, found.string());
    fd = connectTo(found);
  }
  return Connection{fd};
}

// ---- in-process devices and the handle table

struct Device {
  std::mutex mutex;  // one request at a time per handle, so frames never interleave
  std::weak_ptr<win32::DeviceHandler> local;  // in-process device, when it is one
  Endpoint* endpoint = nullptr;               // socket device, when it is one
  Connection conn;  // none (fd -1) after a failure: the next request connects anew
  // The connection came from the pool or has carried an answer: a request
  // of which no byte went out meets a server that closed it meanwhile.
  bool proven = false;
  bool opened = true;  // no request of this handle has been answered yet
  pid_t owner = processId;  // a forked child's inherited handle shares the parent's connection
  // The last user of a handle gives a sound connection back to the pool of
  // the process that made it.
  ~Device() {
    if (conn.fd < 0) return;
    if (owner != processId)
      ::close(conn.fd);
    else
      Pool::pool().give(*endpoint, conn);
  }
  void disconnect() {
    if (conn.fd >= 0) ::close(conn.fd);
    conn = {};
    proven = false;
  }
};

// Shared for look-ups, so threads asking on their own handles never wait
// for one another.
std::shared_mutex tableMutex;
std::map<std::string, std::shared_ptr<win32::DeviceHandler>> localDevices;
std::map<std::intptr_t, std::shared_ptr<Device>> handles;
std::intptr_t nextHandle = 0x100;  // never 0 nor INVALID_HANDLE_VALUE

std::shared_ptr<Device> findHandle(HANDLE h) {
  std::shared_lock lock(tableMutex);
  auto it = handles.find(reinterpret_cast<std::intptr_t>(h));
  return it == handles.end() ? nullptr : it->second;
}

HANDLE addHandle(std::shared_ptr<Device> d) {
  std::lock_guard lock(tableMutex);
  std::intptr_t id = nextHandle++;
  handles.emplace(id, std::move(d));
  return reinterpret_cast<HANDLE>(id);
}

// A pooled connection, else a new one; false when nobody answers.
bool openConnection(Device& d) {
  d.conn = Pool::pool().take(*d.endpoint);
  d.proven = d.conn.fd >= 0;
  if (d.conn.fd < 0) d.conn = connectDevice(*d.endpoint);
  d.owner = processId;
  return d.conn.fd >= 0;
}

// One buffer per thread carries each request's frame out and its answer
// back, so a request allocates nothing once a thread has made its largest.
class Scratch {
 public:
  std::uint8_t* get(std::size_t n) {
    if (n > size_) {
      bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(n);
      size_ = n;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};
thread_local Scratch scratch;

enum class Outcome { answered, refused, broken, unsent, timedOut };

bool timedOut(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// One request over a device's connection; on `answered` the answer's bytes
// are at `answer` (in this thread's scratch buffer). `unsent` means the
// server had closed the connection before any byte of the request went
// out, so the request cannot have been seen.
Outcome socketCall(Device& d, DWORD code, const void* in, DWORD inSize, DWORD outSize,
                   const std::uint8_t*& answer, std::size_t& answerLen) {
  const win32::SocketCalls io = currentCalls();
  const int fd = d.conn.fd;
  const std::size_t frameLen = 16 + inSize, room = 16 + outSize;
  std::uint8_t* buf = scratch.get(std::max(frameLen, room));
  const std::uint32_t head[kHeaderWords] = {d.opened ? kMagicNewHandle : kMagic, code, inSize, outSize};
  for (std::size_t i = 0; i < kHeaderWords; ++i)
    for (int b = 0; b < 4; ++b) buf[4 * i + b] = static_cast<std::uint8_t>(head[i] >> (8 * b));
  if (inSize) std::memcpy(buf + 16, in, inSize);
  ssize_t first;
  do first = io.send(fd, buf, frameLen);
  while (first < 0 && errno == EINTR);
  if (first < 0 && (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN))
    return Outcome::unsent;
  if (first < 0 && timedOut(errno)) return Outcome::timedOut;
  if (first <= 0 || !sendAll(io, fd, buf + first, frameLen - static_cast<std::size_t>(first)))
    return timedOut(errno) ? Outcome::timedOut : Outcome::broken;
  // The server answers one request with one answer, so reading as much as
  // the largest answer can hold takes it in one call, and never a byte of
  // anything else.
  std::size_t got = 0, whole = 16;
  std::uint32_t ok = 0;
  while (got < whole) {
    ssize_t k = io.recv(fd, buf + got, room - got);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return k < 0 && timedOut(errno) ? Outcome::timedOut : Outcome::broken;
    got += static_cast<std::size_t>(k);
    if (whole == 16 && got >= 16) {
      const std::uint32_t len = getWord(buf + 8);
      ok = getWord(buf + 4);
      if (getWord(buf) != kMagic || len > outSize || (ok != 1 && len != 0)) return Outcome::broken;
      whole = 16 + len;
    }
  }
  if (got != whole) return Outcome::broken;  // bytes past the answer
  if (ok != 1) return Outcome::refused;
  answer = buf + 16;
  answerLen = whole - 16;
  return Outcome::answered;
}

void reportTimeout(const Device& d) {
  markSilent(*d.endpoint);
  std::fprintf(stderr, "device %s: the server at %s did not answer within %d s\n",
               d.endpoint->name.c_str(), Pool::pool().path(*d.endpoint).c_str(),
               win32::deviceWaitSeconds());
}

// A request whose connection the server had closed before any of it went
// goes once more on a new connection, since none of it was sent: a pooled
// connection whose server went away or restarted, or a long-held handle's.
// Nothing else is ever sent twice. A handle whose connection failed makes
// a new one at its next request, so it outlives a restart of its server.
Outcome deviceCall(Device& d, DWORD code, const void* in, DWORD inSize, DWORD outSize,
                   const std::uint8_t*& answer, std::size_t& answerLen) {
  if (d.conn.fd < 0 && !openConnection(d)) return timedOut(errno) ? Outcome::timedOut : Outcome::unsent;
  Outcome o = socketCall(d, code, in, inSize, outSize, answer, answerLen);
  if (o == Outcome::unsent && d.proven) {
    Pool::pool().dropIdle(*d.endpoint);
    d.disconnect();
    d.conn = connectDevice(*d.endpoint);
    d.owner = processId;
    if (d.conn.fd >= 0)
      o = socketCall(d, code, in, inSize, outSize, answer, answerLen);
    else if (timedOut(errno))
      o = Outcome::timedOut;
  }
  if (o == Outcome::answered || o == Outcome::refused) {
    d.proven = true;
    d.opened = false;
  } else
    d.disconnect();
  return o;
}
}  // namespace

namespace win32 {
void setSocketCalls(const SocketCalls& calls) {
  const bool real = !calls.send || !calls.recv;
  sendCall = real ? realSend : calls.send;
  recvCall = real ? realRecv : calls.recv;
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
    std::shared_lock lock(tableMutex);
    if (auto it = localDevices.find(upper(device)); it != localDevices.end()) d->local = it->second;
  }
  if (d->local.expired()) {
    d->endpoint = Pool::pool().endpoint(device);
    if (!openConnection(*d)) {
      if (timedOut(errno)) reportTimeout(*d);
      SetLastError(timedOut(errno) ? ERROR_TIMEOUT : ERROR_FILE_NOT_FOUND);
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
  if (d->endpoint) {
    if (silent(*d->endpoint)) {
      SetLastError(ERROR_TIMEOUT);
      if (returned) *returned = 0;
      return FALSE;
    }
    std::lock_guard lock(d->mutex);
    const std::uint8_t* answer = nullptr;
    std::size_t len = 0;
    const Outcome o = deviceCall(*d, code, in, inSize, outSize, answer, len);
    if (o != Outcome::answered) {
      if (o == Outcome::timedOut) reportTimeout(*d);
      SetLastError(o == Outcome::timedOut ? ERROR_TIMEOUT : ERROR_GEN_FAILURE);
      if (returned) *returned = 0;
      return FALSE;
    }
    if (len) std::memcpy(out, answer, len);
    if (returned) *returned = static_cast<DWORD>(len);
    return TRUE;
  }
  std::vector<std::uint8_t> reply;
  bool ok = false;
  {
    std::lock_guard lock(d->mutex);
    if (auto handler = d->local.lock()) {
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
  // A call still running on another thread keeps the device until it ends;
  // the last owner gives the connection back to the pool.
  return TRUE;
}
