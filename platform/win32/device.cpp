// Device I/O: the handle table behind CreateFileA, DeviceIoControl and
// CloseHandle, with two kinds of device (registered in this process, or a
// Unix socket of the machine folder), and DeviceServer, the socket side.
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
//
// Opening a device handle must cost what it costs on Windows, since the
// agents open and close one per request: a closed handle's connection goes
// back to a per-process pool for its socket and the next open takes it,
// and a request costs one send and, mostly, one receive.
//  - socket calls table and framing helpers
//  - the connection pool
//  - in-process devices and the handle table
//  - the Win32 calls
//  - DeviceServer: claiming the socket, the event loop
#include "platform/win32/device.h"

#include <fcntl.h>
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
constexpr std::uint32_t kMagicNewHandle = 0x4F494448u;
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

void putWord(std::vector<std::uint8_t>& buf, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) buf.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t getWord(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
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

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Read once, and again in a forked child, since every handle asks it.
std::atomic<pid_t> processId{::getpid()};

// A connection's socket calls wait at most this long until its server has
// answered once: a server that never takes the connection (out of file
// descriptors, or stopped) must not hold its client for ever. After that a
// request waits for its answer as long as the driver takes.
constexpr int kFirstAnswerSeconds = 5;

struct Connection {
  int fd = -1;
  bool answered = false;  // the server has answered on it: its waits are no longer bounded
};

// One socket device as this process reaches it: the socket file it was
// last found at and the connections closed handles left. An endpoint lives
// as long as the process, so a handle keeps a plain pointer to it.
struct Endpoint {
  std::string folder;  // dev/ of the machine folder
  std::string name;    // as the caller spelt it
  std::string path;    // the socket file, as last found; guarded by the pool's mutex
  std::vector<Connection> idle;
};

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

// A new connection to the socket file; -1 with errno when nobody takes it.
// Connecting waits only while the server's queue of new connections is
// full, and then at most the first answer's bound (EAGAIN after it).
int connectTo(const fs::path& path, bool bounded) {
  SocketAddress addr(path);
  if (!addr.ok()) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bounded) setTimeouts(fd, kFirstAnswerSeconds);
  if (::connect(fd, addr.get(), addr.size()) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// A new connection to device e; the socket file is looked for again, its
// name matched without regard to case, when it is not where it was.
Connection connectDevice(Endpoint& e) {
  Pool& pool = Pool::pool();
  int fd = connectTo(pool.path(e), true);
  if (fd < 0 && errno == ENOENT) {
    const fs::path found = win32::inFolder(e.folder, e.name);
    pool.setPath(e, found.string());
    fd = connectTo(found, true);
  }
  return Connection{fd, false};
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
  if (!d.conn.answered) {
    setTimeouts(fd, 0);
    d.conn.answered = true;
  }
  if (ok != 1) return Outcome::refused;
  answer = buf + 16;
  answerLen = whole - 16;
  return Outcome::answered;
}

void reportTimeout(const Device& d) {
  std::fprintf(stderr, "device %s: the server at %s did not answer within %d s\n",
               d.endpoint->name.c_str(), Pool::pool().path(*d.endpoint).c_str(),
               kFirstAnswerSeconds);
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

// ---- DeviceServer

namespace win32 {
namespace {
// Someone answers on the socket file: a server is serving it.
bool answers(const fs::path& path) {
  int fd = connectTo(path, true);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // Refused or gone: nobody listens. Anything else (a backlog full for the
  // whole bound) is a live server.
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
    std::uint64_t client = 0;
    bool served = false;  // a request of `client` has been answered
    std::vector<std::uint8_t> in;  // its first inLen bytes are a frame's beginning
    std::size_t inLen = 0;
    std::vector<std::uint8_t> out;
    std::size_t sent = 0;  // of out
    bool writing = false;  // waiting for room to send rather than for a request
    // The handler's input and answer, kept from one request to the next so
    // that serving a request allocates nothing once they have grown.
    std::vector<std::uint8_t> request, answer;
  };

  struct Loop {
    int epollFd = -1;
    std::atomic<int> connections{0};
    std::thread thread;
  };

  ClientDeviceHandler handler;
  DeviceClientGone gone;
  std::atomic<std::uint64_t> nextClient{1};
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
      c->client = nextClient++;
      Connection* tag = c.get();
      {
        std::lock_guard lock(mutex);
        connections.emplace(tag, std::move(c));
      }
      ++loops[least].connections;
      if (!watch(loops[least].epollFd, EPOLL_CTL_ADD, fd, tag, EPOLLIN)) drop(tag);
    }
  }

  void endClient(Connection& c) {
    if (c.served && gone) gone(c.client);
    c.served = false;
  }

  void drop(Connection* c) {
    endClient(*c);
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
      const std::uint32_t magic = getWord(h);
      if (magic != kMagic && magic != kMagicNewHandle) return false;
      const std::uint32_t code = getWord(h + 4), inSize = getWord(h + 8), outSize = getWord(h + 12);
      if (inSize > kMaxTransfer || outSize > kMaxTransfer) return false;  // not trusted: hang up
      if (c.inLen - at - 16 < inSize) break;
      c.request.assign(h + 16, h + 16 + inSize);
      at += 16 + inSize;
      if (magic == kMagicNewHandle && c.served) {
        endClient(c);
        c.client = nextClient++;
      }
      std::vector<std::uint8_t>& out = c.answer;
      out.clear();
      bool ok = false;
      try {
        ok = handler(c.client, code, c.request, outSize, out);
      } catch (...) {
        ok = false;
      }
      c.served = true;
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
    : DeviceServer(name,
                   [h = std::move(handler)](std::uint64_t, DWORD code, const std::vector<std::uint8_t>& in,
                                            DWORD outSize, std::vector<std::uint8_t>& out) {
                     return h(code, in, outSize, out);
                   },
                   {}) {}

DeviceServer::DeviceServer(const std::string& name, ClientDeviceHandler handler, DeviceClientGone gone)
    : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.handler = std::move(handler);
  s.gone = std::move(gone);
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
