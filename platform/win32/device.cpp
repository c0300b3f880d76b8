// Device I/O: the handle table behind CreateFileA, DeviceIoControl and
// CloseHandle, with two kinds of device (registered in this process, or a
// Unix socket of the machine folder), and DeviceServer, the socket side.
//
// The socket protocol (dev/NAME of the machine folder, SOCK_STREAM, one
// request at a time on a connection; all numbers are unsigned 32-bit
// little-endian):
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
//
// Opening a device handle must cost what it costs on Windows, since the
// agents open and close one per request: a closed handle's connection goes
// back to a per-process pool for its socket and the next open takes it.
//  - socket calls table and framing helpers
//  - the connection pool
//  - in-process devices and the handle table
//  - the Win32 calls
//  - DeviceServer: claiming the socket, the event loop
#include "platform/win32/device.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>

#include "platform/win32/machine.h"

namespace fs = std::filesystem;

namespace {
constexpr std::uint32_t kMagic = 0x4F494450u;
constexpr std::size_t kHeaderWords = 4;

// ---- socket calls table and framing helpers

ssize_t realSend(int fd, const void* buf, std::size_t len) { return ::send(fd, buf, len, MSG_NOSIGNAL); }
ssize_t realRecv(int fd, void* buf, std::size_t len) { return ::recv(fd, buf, len, 0); }

// Read on every request by every thread, so no lock: a test swaps the pair
// while no call is running.
std::atomic<decltype(win32::SocketCalls::send)> sendCall{realSend};
std::atomic<decltype(win32::SocketCalls::recv)> recvCall{realRecv};
win32::SocketCalls currentCalls() { return {sendCall.load(), recvCall.load()}; }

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

// ---- the connection pool

// An idle connection to the socket whose file had this identity when it was
// made; a socket file made anew (a restarted server) makes it stale.
struct Idle {
  int fd;
  dev_t dev;
  ino_t ino;
};

// A connection a live server keeps open shows nothing to read; end of file,
// an error or stray bytes all mean it cannot carry a request.
bool quiet(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;
}

class Pool {
 public:
  static constexpr std::size_t kMaxIdlePerPath = 16;

  Pool() {
    // A forked child must not share a connection with its parent, whose
    // frames would interleave with its own.
    ::pthread_atfork([] { pool().mutex_.lock(); }, [] { pool().mutex_.unlock(); },
                     [] {
                       Pool& p = pool();
                       for (auto& [path, idle] : p.idle_)
                         for (const Idle& c : idle) ::close(c.fd);
                       p.idle_.clear();
                       p.mutex_.unlock();
                     });
  }

  // A live idle connection to the socket with this identity, or -1.
  int take(const std::string& path, dev_t dev, ino_t ino) {
    std::vector<int> dead;
    int fd = -1;
    {
      std::lock_guard lock(mutex_);
      auto it = idle_.find(path);
      while (it != idle_.end() && !it->second.empty() && fd < 0) {
        Idle c = it->second.back();
        it->second.pop_back();
        if (c.dev == dev && c.ino == ino && quiet(c.fd))
          fd = c.fd;
        else
          dead.push_back(c.fd);
      }
    }
    for (int d : dead) ::close(d);
    return fd;
  }

  void give(const std::string& path, const Idle& c) {
    {
      std::lock_guard lock(mutex_);
      auto& idle = idle_[path];
      if (idle.size() < kMaxIdlePerPath) {
        idle.push_back(c);
        return;
      }
    }
    ::close(c.fd);
  }

  static Pool& pool();

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<Idle>> idle_;
};

// Built before the handle table below, so handles still open at exit can
// give their connections back to it.
Pool thePool;
Pool& Pool::pool() { return thePool; }

// ---- in-process devices and the handle table

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

struct Device {
  std::mutex mutex;  // one request at a time per handle, so frames never interleave
  std::weak_ptr<win32::DeviceHandler> local;  // in-process device, when it is one
  int fd = -1;                                // socket device, when it is one
  std::string path;                           // the socket's file, and the pool's key
  dev_t dev = 0;
  ino_t ino = 0;
  bool pooled = false;  // taken from the pool, and no request has gone through it yet
  bool broken = false;
  pid_t owner = ::getpid();  // a forked child's inherited handle shares the parent's connection
  // The last user of a handle gives a sound connection back to the pool of
  // the process that made it.
  ~Device() {
    if (fd < 0) return;
    if (broken || owner != ::getpid())
      ::close(fd);
    else
      Pool::pool().give(path, Idle{fd, dev, ino});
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

int connectTo(const fs::path& path) {
  SocketAddress addr(path);
  if (!addr.ok()) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, addr.get(), addr.size()) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// The socket file of device NAME (names are matched without regard to
// case), with its identity; false when there is no socket.
bool findSocket(const std::string& name, std::string& path, struct stat& st) {
  const fs::path dev = win32::machineRoot() / "dev";
  path = (dev / name).string();
  if (::stat(path.c_str(), &st) != 0) {
    path = win32::inFolder(dev, name).string();
    if (::stat(path.c_str(), &st) != 0) return false;
  }
  return S_ISSOCK(st.st_mode);
}

// A pooled connection, else a new one; false when nobody answers.
bool connectDevice(Device& d, const std::string& name) {
  struct stat st{};
  if (!findSocket(name, d.path, st)) return false;
  d.dev = st.st_dev;
  d.ino = st.st_ino;
  d.fd = Pool::pool().take(d.path, d.dev, d.ino);
  d.pooled = d.fd >= 0;
  if (d.fd < 0) d.fd = connectTo(d.path);
  return d.fd >= 0;
}

enum class Outcome { answered, refused, broken, unsent };

// One request over a device's socket; fills reply only with a whole, valid
// answer. `unsent` means the server had closed the connection before any
// byte of the request went out, so the request cannot have been seen.
Outcome socketCall(Device& d, DWORD code, const void* in, DWORD inSize, DWORD outSize,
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
  ssize_t first;
  do first = io.send(d.fd, frame.data(), frame.size());
  while (first < 0 && errno == EINTR);
  if (first < 0 && (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN))
    return Outcome::unsent;
  std::uint32_t words[kHeaderWords];
  if (first <= 0 ||
      !sendAll(io, d.fd, frame.data() + first, frame.size() - static_cast<std::size_t>(first)) ||
      !recvHeader(io, d.fd, words) || words[2] > outSize || (words[1] != 1 && words[2] != 0))
    return Outcome::broken;
  std::vector<std::uint8_t> out(words[2]);
  if (!recvAll(io, d.fd, out.data(), out.size())) return Outcome::broken;
  if (words[1] != 1) return Outcome::refused;
  reply = std::move(out);
  return Outcome::answered;
}

// A request on a connection from the pool that the server closed meanwhile
// goes once more on a new connection to the same socket, since none of it
// was sent; nothing else is ever sent twice.
bool deviceCall(Device& d, DWORD code, const void* in, DWORD inSize, DWORD outSize,
                std::vector<std::uint8_t>& reply) {
  if (d.broken) return false;
  Outcome o = socketCall(d, code, in, inSize, outSize, reply);
  if (o == Outcome::unsent && d.pooled) {
    struct stat st{};
    int fd = ::stat(d.path.c_str(), &st) == 0 && st.st_dev == d.dev && st.st_ino == d.ino
                 ? connectTo(d.path)
                 : -1;
    if (fd >= 0) {
      ::close(d.fd);
      d.fd = fd;
      o = socketCall(d, code, in, inSize, outSize, reply);
    }
  }
  d.pooled = false;
  if (o == Outcome::broken || o == Outcome::unsent) d.broken = true;
  return o == Outcome::answered;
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
  if (d->local.expired() && !connectDevice(*d, device)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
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
      ok = deviceCall(*d, code, in, inSize, outSize, reply);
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
  // A call still running on another thread keeps the device until it ends;
  // the last owner gives the connection back to the pool.
  return TRUE;
}

// ---- DeviceServer

namespace win32 {
namespace {
// Someone answers on the socket file: a server is serving it.
bool answers(const fs::path& path) {
  int fd = connectTo(path);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // Refused or gone: nobody listens. Anything else (a full backlog) is a
  // live server.
  return errno != ECONNREFUSED && errno != ENOENT;
}

// Puts the listening socket at its name without replacing a file that
// appeared there meanwhile.
bool claim(const fs::path& temp, const fs::path& path) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a link fails alike.
  if (::link(temp.c_str(), path.c_str()) != 0) return false;
  ::unlink(temp.c_str());
  return true;
}

[[noreturn]] void fail(int err, const std::string& why) {
  throw std::system_error(err, std::generic_category(), why);
}
}  // namespace

// A fixed set of event loops, each a thread with its own epoll set; the
// first also accepts, and gives each new connection to the loop with the
// fewest. Only its loop touches a connection, and nothing blocks on a
// client: a frame arrives in pieces into the connection's buffer, and an
// answer the client does not take waits in it (holding back its next
// request) until the socket takes it.
struct DeviceServer::Impl {
  static constexpr int kLoops = 4;
  static constexpr int kEvents = 64;
  static constexpr std::size_t kReadChunk = 16 * 1024;
  static constexpr std::size_t kOutLimit = 256 * 1024;

  struct Connection {
    int fd;
    int loop;
    std::vector<std::uint8_t> in;  // its first inLen bytes are a frame's beginning
    std::size_t inLen = 0;
    std::vector<std::uint8_t> out;
    std::size_t sent = 0;  // of out
    bool writing = false;  // waiting for room to send rather than for a request
  };

  struct Loop {
    int epollFd = -1;
    std::atomic<int> connections{0};
    std::thread thread;
  };

  DeviceHandler handler;
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
  int listenFd = -1, wakeFd = -1;
  Loop loops[kLoops];
  std::mutex mutex;  // guards connections
  std::map<Connection*, std::unique_ptr<Connection>> connections;
  std::atomic<bool> stopped{false};
  bool joined = false;

  static bool watch(int epollFd, int op, int fd, void* tag, std::uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = tag;
    return ::epoll_ctl(epollFd, op, fd, &ev) == 0;
  }

  void acceptAll() {
    for (;;) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE)  // out of descriptors: let others end first
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
      }
      int least = 0;
      for (int i = 1; i < kLoops; ++i)
        if (loops[i].connections < loops[least].connections) least = i;
      auto c = std::make_unique<Connection>();
      c->fd = fd;
      c->loop = least;
      Connection* tag = c.get();
      {
        std::lock_guard lock(mutex);
        connections.emplace(tag, std::move(c));
      }
      ++loops[least].connections;
      if (!watch(loops[least].epollFd, EPOLL_CTL_ADD, fd, tag, EPOLLIN)) drop(tag);
    }
  }

  void drop(Connection* c) {
    ::epoll_ctl(loops[c->loop].epollFd, EPOLL_CTL_DEL, c->fd, nullptr);
    ::close(c->fd);
    --loops[c->loop].connections;
    std::lock_guard lock(mutex);
    connections.erase(c);
  }

  // Answers every whole frame in the buffer; false when the client broke
  // the protocol and is hung up on.
  bool answerFrames(Connection& c) {
    std::size_t at = 0;
    while (c.out.size() < kOutLimit && c.inLen - at >= 16) {
      const std::uint8_t* h = c.in.data() + at;
      if (getWord(h) != kMagic) return false;
      const std::uint32_t code = getWord(h + 4), inSize = getWord(h + 8), outSize = getWord(h + 12);
      if (inSize > kMaxTransfer || outSize > kMaxTransfer) return false;  // not trusted: hang up
      if (c.inLen - at - 16 < inSize) break;
      std::vector<std::uint8_t> input(h + 16, h + 16 + inSize);
      at += 16 + inSize;
      std::vector<std::uint8_t> out;
      bool ok = false;
      try {
        ok = handler(code, input, outSize, out);
      } catch (...) {
        ok = false;
      }
      if (!ok) out.clear();
      if (out.size() > outSize) out.resize(outSize);
      putWord(c.out, kMagic);
      putWord(c.out, ok ? 1 : 0);
      putWord(c.out, static_cast<std::uint32_t>(out.size()));
      putWord(c.out, 0);
      c.out.insert(c.out.end(), out.begin(), out.end());
    }
    if (at > 0) std::memmove(c.in.data(), c.in.data() + at, c.inLen - at);
    c.inLen -= at;
    return true;
  }

  // Sends what is waiting; false when the client has gone.
  bool flush(const SocketCalls& io, Connection& c) {
    while (c.sent < c.out.size()) {
      ssize_t k = io.send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent);
      if (k < 0 && errno == EINTR) continue;
      if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (k <= 0) return false;
      c.sent += static_cast<std::size_t>(k);
    }
    c.out.clear();
    c.sent = 0;
    return true;
  }

  // Answers what has arrived, reading once per event: a request is read
  // only when every earlier answer has gone, and answers are made only
  // while little is waiting, so a client that sends and never reads holds
  // at most about kOutLimit of the server's memory.
  void serve(Connection* c) {
    const SocketCalls io = currentCalls();
    bool read = false;
    for (;;) {
      if (!flush(io, *c)) return drop(c);
      if (!c->out.empty()) break;  // the client has not taken its answers yet
      if (!answerFrames(*c)) return drop(c);
      if (!c->out.empty()) continue;
      if (read) break;
      read = true;
      if (c->in.size() < c->inLen + kReadChunk) c->in.resize(c->inLen + kReadChunk);
      ssize_t k = io.recv(c->fd, c->in.data() + c->inLen, kReadChunk);
      if (k == 0 || (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        return drop(c);
      if (k < 0) break;
      c->inLen += static_cast<std::size_t>(k);
    }
    const bool writing = !c->out.empty();
    if (writing != c->writing &&
        !watch(loops[c->loop].epollFd, EPOLL_CTL_MOD, c->fd, c, writing ? EPOLLOUT : EPOLLIN))
      return drop(c);
    c->writing = writing;
  }

  void run(int loop) {
    epoll_event events[kEvents];
    for (;;) {
      int n = ::epoll_wait(loops[loop].epollFd, events, kEvents, -1);
      if (stopped) return;
      for (int i = 0; i < n; ++i) {
        if (events[i].data.ptr == this)
          acceptAll();
        else if (events[i].data.ptr)
          serve(static_cast<Connection*>(events[i].data.ptr));
      }
    }
  }
};

DeviceServer::DeviceServer(const std::string& name, DeviceHandler handler)
    : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.handler = std::move(handler);
  const fs::path dev = machineRoot() / "dev";
  makeOwnerOnlyFolders(dev);
  const fs::path path = dev / name;
  s.path = path.string();
  // The socket appears at its name only once it accepts: bound under a
  // temporary name beside it, made owner-only, then renamed.
  static std::atomic<unsigned> serial{0};
  const fs::path temp =
      dev / ("." + name + "." + std::to_string(::getpid()) + "." + std::to_string(serial++));
  SocketAddress addr(temp);
  ::unlink(temp.c_str());
  s.listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s.listenFd < 0 || !addr.ok() || ::bind(s.listenFd, addr.get(), addr.size()) != 0 ||
      ::chmod(temp.c_str(), 0600) != 0 || ::listen(s.listenFd, 128) != 0) {
    const int err = errno;
    if (s.listenFd >= 0) ::close(s.listenFd);
    ::unlink(temp.c_str());
    fail(err, "cannot serve " + s.path);
  }
  // A socket file nobody answers on was left by a server that died; a live
  // server keeps its own, and anything that is not a socket is not ours.
  // Servers starting at once take turns, so that none removes as stale a
  // file another has just put in its place.
  const int dirFd = ::open(dev.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (dirFd >= 0 && ::flock(dirFd, LOCK_EX) != 0 && errno == EINTR) {
  }
  bool claimed = false;
  for (int attempt = 0; attempt < 3 && !claimed; ++attempt) {
    claimed = claim(temp, path);
    if (claimed || errno != EEXIST) break;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (!S_ISSOCK(st.st_mode) || answers(path)) break;
    ::unlink(path.c_str());
  }
  const int claimErr = errno;
  if (dirFd >= 0) ::close(dirFd);
  errno = claimErr;
  if (!claimed) {
    const int err = errno;
    ::close(s.listenFd);
    ::unlink(temp.c_str());
    struct stat st{};
    if (err == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
      fail(EADDRINUSE, "another server is already serving " + s.path);
    fail(err, "cannot serve " + s.path);
  }
  struct stat st{};
  if (::stat(s.path.c_str(), &st) == 0) {
    s.dev = st.st_dev;
    s.ino = st.st_ino;
  }
  // The stop signal is level-triggered and never read, so it wakes every
  // loop for good.
  s.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  bool ready = s.wakeFd >= 0;
  for (int i = 0; i < Impl::kLoops && ready; ++i) {
    s.loops[i].epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    ready = s.loops[i].epollFd >= 0 && Impl::watch(s.loops[i].epollFd, EPOLL_CTL_ADD, s.wakeFd, nullptr, EPOLLIN);
  }
  ready = ready && Impl::watch(s.loops[0].epollFd, EPOLL_CTL_ADD, s.listenFd, &s, EPOLLIN);
  if (!ready) {
    const int err = errno;
    ::close(s.listenFd);
    if (s.wakeFd >= 0) ::close(s.wakeFd);
    for (auto& l : s.loops)
      if (l.epollFd >= 0) ::close(l.epollFd);
    ::unlink(s.path.c_str());
    fail(err, "cannot serve " + s.path);
  }
  for (int i = 0; i < Impl::kLoops; ++i) s.loops[i].thread = std::thread([&s, i] { s.run(i); });
}

DeviceServer::~DeviceServer() { stop(); }

void DeviceServer::stop() {
  Impl& s = *impl_;
  if (s.joined) return;
  s.joined = true;
  // The name goes first, so nobody connects to a server that is leaving;
  // only our own file, should another have taken the name.
  struct stat st{};
  if (::stat(s.path.c_str(), &st) == 0 && st.st_dev == s.dev && st.st_ino == s.ino)
    ::unlink(s.path.c_str());
  s.stopped = true;
  std::uint64_t one = 1;
  if (::write(s.wakeFd, &one, sizeof one) < 0) {
  }
  for (auto& l : s.loops) l.thread.join();
  for (auto& [tag, c] : s.connections) ::close(c->fd);
  s.connections.clear();
  for (auto& l : s.loops) ::close(l.epollFd);
  ::close(s.listenFd);
  ::close(s.wakeFd);
}

const std::string& DeviceServer::socketPath() const { return impl_->path; }
}  // namespace win32
