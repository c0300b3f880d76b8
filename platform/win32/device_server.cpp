// DeviceServer, the socket side of the device calls: claiming the socket
// file of dev/NAME, and the event loops that answer its clients' requests
// in the framing of device_socket.h.
#include "platform/win32/device.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/win32/device_socket.h"
#include "platform/win32/machine.h"

namespace fs = std::filesystem;

namespace win32 {
using namespace devsock;

namespace {
// Someone answers on the socket file: a server is serving it.
bool answers(const fs::path& path) {
  int fd = connectTo(path);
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
  // Counts the loops down as each begins: the server is up once all run.
  std::latch running{kLoops};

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
    running.count_down();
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
  // The loops run before the name is claimed: a loop first run later, when
  // the process may be out of descriptors, would start in a process that can
  // no longer make what a thread's start may need; and a server that
  // answers at its name is then whole. The stop signal is level-triggered
  // and never read, so it wakes every loop for good.
  auto abandon = [&s, &temp](int err, const std::string& why, bool named) {
    if (s.running.try_wait()) {
      s.stopped = true;
      std::uint64_t one = 1;
      if (::write(s.wakeFd, &one, sizeof one) < 0) {
      }
      for (auto& l : s.loops) l.thread.join();
    }
    ::close(s.listenFd);
    if (s.wakeFd >= 0) ::close(s.wakeFd);
    for (auto& l : s.loops)
      if (l.epollFd >= 0) ::close(l.epollFd);
    ::unlink(temp.c_str());
    if (named) ::unlink(s.path.c_str());
    fail(err, why);
  };
  s.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  bool ready = s.wakeFd >= 0;
  for (int i = 0; i < Impl::kLoops && ready; ++i) {
    s.loops[i].epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    ready = s.loops[i].epollFd >= 0 && Impl::watch(s.loops[i].epollFd, EPOLL_CTL_ADD, s.wakeFd, nullptr, EPOLLIN);
  }
  if (!ready) abandon(errno, "cannot serve " + s.path, false);
  for (int i = 0; i < Impl::kLoops; ++i) s.loops[i].thread = std::thread([&s, i] { s.run(i); });
  s.running.wait();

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
  if (!claimed) {
    struct stat st{};
    if (claimErr == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
      abandon(EADDRINUSE, "another server is already serving " + s.path, false);
    abandon(claimErr, "cannot serve " + s.path, false);
  }
  struct stat st{};
  if (::stat(s.path.c_str(), &st) == 0) {
    s.dev = st.st_dev;
    s.ino = st.st_ino;
  }
  if (!Impl::watch(s.loops[0].epollFd, EPOLL_CTL_ADD, s.listenFd, &s, EPOLLIN))
    abandon(errno, "cannot serve " + s.path, true);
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
