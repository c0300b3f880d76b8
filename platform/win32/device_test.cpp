// Device calls in-process and over the machine's socket: answers, failures
// that leave the caller's buffer alone, missing devices, a server that
// distrusts sizes, cut and trickled frames, and several threads at once.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/win32/device.h"
#include "platform/win32/machine.h"

namespace fs = std::filesystem;

namespace {
constexpr DWORD kReverse = 1;  // answers the input reversed
constexpr DWORD kRefuse = 2;   // fails the call
constexpr DWORD kFlood = 3;    // tries to answer more than was asked

bool testDevice(DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                std::vector<std::uint8_t>& out) {
  switch (code) {
    case kReverse:
      out.assign(in.rbegin(), in.rend());
      if (out.size() > outSize) out.resize(outSize);
      return true;
    case kFlood:
      out.assign(outSize + 100, 0xEE);
      return true;
    default:
      return false;
  }
}

sockaddr_un unixAddress(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strcpy(a.sun_path, path.c_str());
  return a;
}

// A socket file nobody answers on, as a server that died leaves it.
void leaveDeadSocket(const fs::path& path) {
  int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a = unixAddress(path);
  ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::close(dead);
}

struct Buffer {
  std::uint8_t bytes[32];
  Buffer() { std::memset(bytes, 0x55, sizeof bytes); }
  bool untouched() const {
    for (auto b : bytes)
      if (b != 0x55) return false;
    return true;
  }
};

bool reverses(HANDLE h, std::uint8_t tag) {
  std::uint8_t rec[3] = {tag, 2, 3};
  DWORD got = 0;
  return DeviceIoControl(h, kReverse, rec, 3, rec, 3, &got, nullptr) && got == 3 && rec[2] == tag;
}

// The checks every device form must pass, whatever carries the frames.
void checkCalls(HANDLE h) {
  std::uint8_t rec[4] = {1, 2, 3, 4};
  DWORD got = 99;
  ASSERT_TRUE(DeviceIoControl(h, kReverse, rec, 4, rec, 4, &got, nullptr));  // in and out alike
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(rec[0], 4);
  EXPECT_EQ(rec[3], 1);

  Buffer b;
  EXPECT_FALSE(DeviceIoControl(h, kRefuse, rec, 4, b.bytes, sizeof b.bytes, &got, nullptr));
  EXPECT_TRUE(b.untouched());

  ASSERT_TRUE(DeviceIoControl(h, kFlood, rec, 4, b.bytes, 8, &got, nullptr));
  EXPECT_EQ(got, 8u);
  EXPECT_EQ(b.bytes[7], 0xEE);
  EXPECT_EQ(b.bytes[8], 0x55);  // nothing past the asked size
}

class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/device_test.XXXXXX";
    root_ = mkdtemp(tmpl);
    win32::setMachineRoot(root_);
  }
  void TearDown() override {
    win32::setSocketCalls({});
    win32::registerDevice("local", {});
    fs::remove_all(root_);
  }
  static HANDLE open(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  fs::path root_;
};

TEST_F(Devices, InProcessDevice) {
  win32::registerDevice("Local", testDevice);
  HANDLE h = open("\\\\.\\LOCAL");  // names are not case-sensitive
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  checkCalls(h);
  win32::registerDevice("local", {});  // the device goes away under an open handle
  Buffer b;
  std::uint8_t in[2] = {1, 2};
  EXPECT_FALSE(DeviceIoControl(h, kReverse, in, 2, b.bytes, 2, nullptr, nullptr));
  EXPECT_TRUE(b.untouched());
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
}

TEST_F(Devices, MissingDevicesAndBadHandles) {
  EXPECT_EQ(open("\\\\.\\kr7140"), INVALID_HANDLE_VALUE);  // no socket
  EXPECT_EQ(open("kr7140"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(open("\\\\.\\dev\\..\\x"), INVALID_HANDLE_VALUE);
  {
    win32::DeviceServer server("kr7140", testDevice);
  }  // stopped: nobody listens any more
  EXPECT_EQ(open("\\\\.\\kr7140"), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  Buffer b;
  EXPECT_FALSE(DeviceIoControl(INVALID_HANDLE_VALUE, kReverse, b.bytes, 1, b.bytes, 1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Devices, SocketDevice) {
  win32::DeviceServer server("kr7140", testDevice);
  EXPECT_EQ(server.socketPath(), (root_ / "dev" / "kr7140").string());
  HANDLE h = open("\\\\.\\KR7140");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  checkCalls(h);
  std::vector<std::uint8_t> big(win32::kMaxTransfer, 7);
  DWORD got = 0;
  EXPECT_TRUE(DeviceIoControl(h, kReverse, big.data(), big.size(), big.data(), big.size(), &got, nullptr));
  EXPECT_EQ(got, win32::kMaxTransfer);
  big.push_back(0);
  EXPECT_FALSE(DeviceIoControl(h, kReverse, big.data(), big.size(), big.data(), 4, &got, nullptr));

  server.stop();  // the driver unloads under an open handle
  Buffer b;
  EXPECT_FALSE(DeviceIoControl(h, kReverse, b.bytes, 4, b.bytes, 4, &got, nullptr));
  EXPECT_TRUE(b.untouched());
  EXPECT_TRUE(CloseHandle(h));
}

TEST_F(Devices, LongMachinePathStillServes) {
  fs::path deep = root_ / std::string(60, 'm') / std::string(60, 'n');
  win32::setMachineRoot(deep);
  win32::DeviceServer server("kr7140", testDevice);
  HANDLE h = open("\\\\.\\kr7140");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  checkCalls(h);
  CloseHandle(h);
}

// The server reads sizes from the wire; a frame claiming more than the cap
// gets the connection closed, not a huge allocation or an answer.
TEST_F(Devices, ServerHangsUpOnOversizedFrame) {
  win32::DeviceServer server("kr7140", testDevice);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, server.socketPath().c_str());
  const std::uint32_t frames[2][4] = {
      {0x4F494450u, kReverse, 0x7FFFFFFFu, 4},
      {0x4F494450u, kReverse, 4, 0xFFFFFFFFu},
  };
  for (const auto& frame : frames) {
    int c = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::send(c, frame, sizeof frame, 0), static_cast<ssize_t>(sizeof frame));
    char byte;
    EXPECT_EQ(::recv(c, &byte, 1, 0), 0);  // closed without an answer
    ::close(c);
  }
}

// Socket faults: a client on this thread only, so the server's own calls
// stay real.
thread_local bool isClient = false;
std::atomic<int> clientBytesLeft{-1};  // what the client may still receive before the line drops
std::atomic<int> clientSends{0}, clientRecvs{0};

ssize_t trickleRecv(int fd, void* buf, std::size_t len) {
  return ::recv(fd, buf, len > 0 ? 1 : 0, 0);
}
ssize_t cuttingRecv(int fd, void* buf, std::size_t len) {
  if (!isClient || clientBytesLeft < 0) return ::recv(fd, buf, len, 0);
  if (clientBytesLeft == 0) return 0;  // the driver drops the line
  ssize_t k = ::recv(fd, buf, std::min<std::size_t>(len, clientBytesLeft), 0);
  if (k > 0) clientBytesLeft -= static_cast<int>(k);
  return k;
}
ssize_t realSend(int fd, const void* buf, std::size_t len) { return ::send(fd, buf, len, MSG_NOSIGNAL); }
ssize_t countingSend(int fd, const void* buf, std::size_t len) {
  if (isClient) ++clientSends;
  return ::send(fd, buf, len, MSG_NOSIGNAL);
}
ssize_t countingRecv(int fd, void* buf, std::size_t len) {
  if (isClient) ++clientRecvs;
  return ::recv(fd, buf, len, 0);
}

TEST_F(Devices, TrickledFramesStillArriveWhole) {
  win32::setSocketCalls({realSend, trickleRecv});
  win32::DeviceServer server("kr7140", testDevice);
  HANDLE h = open("\\\\.\\kr7140");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  checkCalls(h);
  CloseHandle(h);
}

// A connection that breaks mid-answer fails its call and leaves the buffer
// alone; the handle's next request goes on a new connection.
TEST_F(Devices, AnswerCutShortLeavesBufferAndTheNextRequestConnectsAnew) {
  win32::setSocketCalls({realSend, cuttingRecv});
  win32::DeviceServer server("kr7140", testDevice);
  isClient = true;
  // The answer is 20 bytes: cut before it, in its header, after the header, in its body.
  for (int cut : {0, 8, 16, 19}) {
    HANDLE h = open("\\\\.\\kr7140");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    clientBytesLeft = cut;
    Buffer b;
    std::uint8_t in[4] = {1, 2, 3, 4};
    EXPECT_FALSE(DeviceIoControl(h, kReverse, in, 4, b.bytes, 4, nullptr, nullptr)) << cut;
    EXPECT_TRUE(b.untouched()) << cut;
    clientBytesLeft = -1;
    EXPECT_TRUE(reverses(h, 9)) << cut;
    CloseHandle(h);
  }
  isClient = false;
}

TEST_F(Devices, ThreadsShareHandlesWithoutMixingFrames) {
  win32::DeviceServer server("kr7140", testDevice);
  HANDLE shared = open("\\\\.\\kr7140");
  ASSERT_NE(shared, INVALID_HANDLE_VALUE);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      HANDLE own = t % 2 ? open("\\\\.\\kr7140") : shared;
      for (int i = 0; i < 200; ++i) {
        std::vector<std::uint8_t> in(2 + (i * 7 + t) % 300, static_cast<std::uint8_t>(t));
        in.back() = static_cast<std::uint8_t>(i);
        std::vector<std::uint8_t> out(in.size());
        DWORD got = 0;
        if (!DeviceIoControl(own, kReverse, in.data(), in.size(), out.data(), out.size(), &got, nullptr) ||
            got != in.size() || out.front() != static_cast<std::uint8_t>(i) ||
            out.back() != static_cast<std::uint8_t>(t))
          ++failures;
      }
      if (own != shared) CloseHandle(own);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, 0);
  CloseHandle(shared);
}

TEST_F(Devices, ManyShortLivedConnections) {
  // Agents open, ask once and close; the server must keep up without piling
  // up threads.
  win32::DeviceServer server("kr7140", testDevice);
  for (int i = 0; i < 300; ++i) {
    HANDLE h = open("\\\\.\\kr7140");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::uint8_t rec[2] = {1, 2};
    ASSERT_TRUE(DeviceIoControl(h, kReverse, rec, 2, rec, 2, nullptr, nullptr));
    CloseHandle(h);
  }
}

// ---- the connection pool, against a bare server that counts what it sees

// Speaks the device framing on dev/NAME, answering the input reversed, and
// counts connections and whole requests read.
class CountingServer {
 public:
  explicit CountingServer(const fs::path& path) {
    listen_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = unixAddress(path);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0)
      throw std::runtime_error("cannot listen on " + path.string());
    acceptor_ = std::thread([this] {
      for (int c; (c = ::accept(listen_, nullptr, nullptr)) >= 0;) {
        std::lock_guard lock(mutex_);
        ++accepted_;
        fds_.push_back(c);
        threads_.emplace_back([this, c] { serve(c); });
      }
    });
  }
  ~CountingServer() {
    ::shutdown(listen_, SHUT_RDWR);
    acceptor_.join();
    ::close(listen_);
    hangUpAll();
  }
  // Every connection is hung up, and gone, when this returns.
  void hangUpAll() {
    std::lock_guard lock(mutex_);
    for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
    for (auto& t : threads_) t.join();
    for (int fd : fds_) ::close(fd);
    fds_.clear();
    threads_.clear();
  }
  int accepted() {
    std::lock_guard lock(mutex_);
    return accepted_;
  }
  int requests() const { return requests_; }
  std::atomic<bool> hangUpAfterRead{false};  // read a request, then close without answering
  std::atomic<int> answerDelayMs{0};

 private:
  static bool readAll(int fd, std::uint8_t* p, std::size_t n) {
    for (ssize_t k; n > 0; p += k, n -= static_cast<std::size_t>(k))
      if ((k = ::recv(fd, p, n, 0)) <= 0) return false;
    return true;
  }
  void serve(int fd) {
    for (;;) {
      std::uint32_t h[4];
      if (!readAll(fd, reinterpret_cast<std::uint8_t*>(h), sizeof h)) return;
      std::vector<std::uint8_t> in(h[2]);
      if (!readAll(fd, in.data(), in.size())) return;
      ++requests_;
      if (hangUpAfterRead) return ::shutdown(fd, SHUT_RDWR), void();
      if (int ms = answerDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      std::vector<std::uint8_t> out(in.rbegin(), in.rend());
      if (out.size() > h[3]) out.resize(h[3]);
      // Answers carry the plain magic whichever a request had (a handle's
      // first says it is new).
      const std::uint32_t a[4] = {0x4F494450u, 1, static_cast<std::uint32_t>(out.size()), 0};
      out.insert(out.begin(), reinterpret_cast<const std::uint8_t*>(a),
                 reinterpret_cast<const std::uint8_t*>(a) + sizeof a);
      if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return;
    }
  }
  int listen_ = -1;
  std::thread acceptor_;
  std::mutex mutex_;
  int accepted_ = 0;
  std::vector<int> fds_;
  std::vector<std::thread> threads_;
  std::atomic<int> requests_{0};
};

class Pool : public Devices {
 protected:
  void SetUp() override {
    Devices::SetUp();
    fs::create_directories(root_ / "dev");
    startServer();
  }
  void TearDown() override {
    server_.reset();
    Devices::TearDown();
  }
  void startServer() { server_ = std::make_unique<CountingServer>(root_ / "dev" / "kr7140"); }
  // The driver goes away: its connections close and its socket file goes.
  void stopServer() {
    server_.reset();
    fs::remove(root_ / "dev" / "kr7140");
  }
  std::unique_ptr<CountingServer> server_;
};

TEST_F(Pool, OpenAndCloseReuseOneConnection) {
  for (int i = 0; i < 50; ++i) {
    HANDLE h = open("\\\\.\\kr7140");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(reverses(h, static_cast<std::uint8_t>(i)));
    CloseHandle(h);
  }
  EXPECT_EQ(server_->accepted(), 1);
  EXPECT_EQ(server_->requests(), 50);
}

TEST_F(Pool, HandlesOpenAtOnceNeverShareAConnection) {
  HANDLE a = open("\\\\.\\kr7140"), b = open("\\\\.\\kr7140");
  EXPECT_TRUE(reverses(a, 1));
  EXPECT_TRUE(reverses(b, 2));
  EXPECT_EQ(server_->accepted(), 2);
  CloseHandle(a);
  CloseHandle(b);
  // Two threads opening, asking and closing at once: answers never cross,
  // and the two pooled connections carry everything.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        HANDLE h = open("\\\\.\\kr7140");
        if (!reverses(h, static_cast<std::uint8_t>(t * 100 + i % 100))) ++wrong;
        CloseHandle(h);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(server_->accepted(), 2);
}

// A handle a forked child inherited shares its parent's connection; closing
// it in the child must not hand that connection to the child's own pool.
TEST_F(Pool, AForkedChildNeverTakesItsParentsConnection) {
  HANDLE h = open("\\\\.\\kr7140");
  ASSERT_TRUE(reverses(h, 1));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CloseHandle(h);
    HANDLE mine = open("\\\\.\\kr7140");
    _exit(reverses(mine, 2) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(server_->accepted(), 2);
  EXPECT_TRUE(reverses(h, 3));
  CloseHandle(h);
}

TEST_F(Pool, AConnectionTheServerClosedIsReplaced) {
  HANDLE h = open("\\\\.\\kr7140");
  ASSERT_TRUE(reverses(h, 1));
  CloseHandle(h);
  server_->hangUpAll();  // while the connection waits in the pool
  h = open("\\\\.\\kr7140");
  EXPECT_TRUE(reverses(h, 2));
  CloseHandle(h);
  EXPECT_EQ(server_->accepted(), 2);
  EXPECT_EQ(server_->requests(), 2);
}

// The server hangs up between the open that took a pooled connection and
// the request: none of it was sent, so it goes once on a new connection.
std::function<void()> beforeFirstSend;
ssize_t hookedSend(int fd, const void* buf, std::size_t len) {
  if (auto f = std::exchange(beforeFirstSend, nullptr)) f();
  return ::send(fd, buf, len, MSG_NOSIGNAL);
}

TEST_F(Pool, ARequestIsSentAgainOnlyWhenNoneOfItWent) {
  HANDLE h = open("\\\\.\\kr7140");
  ASSERT_TRUE(reverses(h, 1));
  CloseHandle(h);
  win32::setSocketCalls({hookedSend, [](int fd, void* b, std::size_t n) { return ::recv(fd, b, n, 0); }});
  h = open("\\\\.\\kr7140");
  beforeFirstSend = [this] { server_->hangUpAll(); };
  EXPECT_TRUE(reverses(h, 2));
  CloseHandle(h);
  EXPECT_EQ(server_->requests(), 2);
  EXPECT_EQ(server_->accepted(), 2);

  // Read by the server, then no answer: it may have acted, so the call
  // fails and the request is not repeated.
  server_->hangUpAfterRead = true;
  h = open("\\\\.\\kr7140");
  Buffer b;
  std::uint8_t in[3] = {1, 2, 3};
  EXPECT_FALSE(DeviceIoControl(h, kReverse, in, 3, b.bytes, 3, nullptr, nullptr));
  EXPECT_TRUE(b.untouched());
  CloseHandle(h);
  EXPECT_EQ(server_->requests(), 3);
  server_->hangUpAfterRead = false;
  h = open("\\\\.\\kr7140");  // the broken connection was not pooled
  EXPECT_TRUE(reverses(h, 4));
  CloseHandle(h);
  EXPECT_EQ(server_->accepted(), 3);
}

// A driver restarted under open handles and idle connections: each next
// request reaches the new server, once.
TEST_F(Pool, EveryHandleReachesARestartedServer) {
  HANDLE held = open("\\\\.\\kr7140");
  ASSERT_TRUE(reverses(held, 1));
  HANDLE h = open("\\\\.\\kr7140");
  ASSERT_TRUE(reverses(h, 2));
  CloseHandle(h);  // its connection waits in the pool
  stopServer();
  startServer();
  EXPECT_TRUE(reverses(held, 3));  // long held, used before the restart
  h = open("\\\\.\\kr7140");
  EXPECT_TRUE(reverses(h, 4));  // from the pool
  CloseHandle(h);
  EXPECT_EQ(server_->requests(), 2);

  stopServer();
  EXPECT_FALSE(reverses(held, 5));  // no driver: the request fails
  EXPECT_EQ(open("\\\\.\\kr7140"), INVALID_HANDLE_VALUE);
  startServer();
  EXPECT_TRUE(reverses(held, 6));  // and the handle still serves once it is back
  EXPECT_EQ(server_->requests(), 1);
  CloseHandle(held);
}

// A request costs one send and one receive, as on a bare socket.
TEST_F(Pool, ARequestIsOneSendAndOneReceive) {
  win32::setSocketCalls({countingSend, countingRecv});
  isClient = true;
  clientSends = clientRecvs = 0;
  for (int i = 0; i < 20; ++i) {
    HANDLE h = open("\\\\.\\kr7140");
    EXPECT_TRUE(reverses(h, static_cast<std::uint8_t>(i)));
    CloseHandle(h);
  }
  isClient = false;
  EXPECT_EQ(clientSends, 20);
  EXPECT_EQ(clientRecvs, 20);
}

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// A server that stops answering must not hold its client for ever, on a
// connection it has answered on as on a new one; once one call has waited
// its bound, the device's next calls fail without waiting (the server sees
// none of them) until the bound has passed again.
TEST_F(Pool, EveryAnswerIsAwaitedWithinTheBoundAndASilentDeviceOnlyOnce) {
  HANDLE h = open("\\\\.\\kr7140");
  ASSERT_TRUE(reverses(h, 1));
  HANDLE other = open("\\\\.\\kr7140");  // a connection of its own, not yet answered on
  server_->answerDelayMs = 6500;

  ::testing::internal::CaptureStderr();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(reverses(h, 2));
  const double waited = secondsSince(start);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_GE(waited, 4.5);
  EXPECT_LT(waited, 8.0);
  EXPECT_NE(said.find((root_ / "dev" / "kr7140").string()), std::string::npos) << said;
  EXPECT_NE(said.find("did not answer within 5 s"), std::string::npos) << said;

  const int seen = server_->requests();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(reverses(other, 3));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // said once, for the wait
  EXPECT_EQ(server_->requests(), seen);

  server_->answerDelayMs = 0;
  bool back = false;
  for (start = std::chrono::steady_clock::now(); !back && secondsSince(start) < 30;) {
    back = reverses(other, 4);
    if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(back);
  CloseHandle(h);
  CloseHandle(other);
}

// ---- the server: clients that misbehave, one server per socket, modes

int connectRaw(const std::string& path) {
  int c = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a = unixAddress(path);
  if (::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(c);
    return -1;
  }
  return c;
}

// More clients stopped mid-frame than the server has threads, and one that
// floods requests without reading an answer: four well-behaved clients are
// still answered, each its own.
TEST_F(Devices, ClientsThatStopMidFrameHarmNoOther) {
  win32::DeviceServer server("kr7140", testDevice);
  std::vector<int> stalled;
  const std::uint32_t half[3] = {0x4F494450u, kReverse, 100};  // header cut short
  for (int i = 0; i < 12; ++i) {
    stalled.push_back(connectRaw(server.socketPath()));
    ASSERT_GE(stalled.back(), 0);
    const std::size_t cut = i % 2 ? sizeof half : 6;  // in the header, or before the body
    ASSERT_EQ(::send(stalled.back(), half, cut, 0), static_cast<ssize_t>(cut));
  }
  int flood = connectRaw(server.socketPath());
  ASSERT_GE(flood, 0);
  std::thread flooder([flood] {
    std::vector<std::uint8_t> frame(16 + 60000, 9);
    const std::uint32_t head[4] = {0x4F494450u, kReverse, 60000, 60000};
    std::memcpy(frame.data(), head, sizeof head);
    for (int i = 0; i < 200; ++i)
      if (::send(flood, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) break;  // blocks once full
  });
  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 4; ++t)
    clients.emplace_back([&, t] {
      HANDLE h = open("\\\\.\\kr7140");
      for (int i = 0; i < 100; ++i)
        if (!reverses(h, static_cast<std::uint8_t>(t * 50 + i % 50))) ++wrong;
      CloseHandle(h);
    });
  for (auto& c : clients) c.join();
  EXPECT_EQ(wrong, 0);
  ::shutdown(flood, SHUT_RDWR);  // frees the flooder's send
  flooder.join();
  ::close(flood);
  for (int fd : stalled) ::close(fd);
}

TEST_F(Devices, OneServerPerSocket) {
  fs::create_directories(root_ / "dev");
  const fs::path path = root_ / "dev" / "kr7140";
  {
    win32::DeviceServer first("kr7140", testDevice);
    try {
      win32::DeviceServer second("kr7140", testDevice);
      ADD_FAILURE() << "a second server started while the first answers";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), EADDRINUSE);
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
    HANDLE h = open("\\\\.\\kr7140");  // the first still serves
    EXPECT_TRUE(reverses(h, 7));
    CloseHandle(h);
  }
  EXPECT_FALSE(fs::exists(path));  // a stopped server takes its name away

  // A socket file nobody answers on, left by a server that died, is replaced.
  ASSERT_NO_FATAL_FAILURE(leaveDeadSocket(path));
  {
    win32::DeviceServer server("kr7140", testDevice);
    HANDLE h = open("\\\\.\\kr7140");
    EXPECT_TRUE(reverses(h, 8));
    CloseHandle(h);
  }
  // Anything else at the name is not ours: left alone, and no server.
  std::ofstream(path) << "keep";
  EXPECT_THROW(win32::DeviceServer("kr7140", testDevice), std::system_error);
  EXPECT_TRUE(fs::is_regular_file(path));
}

// Two servers starting at once over a socket file a dead server left: one
// serves, the other refuses; never both, the first unreachable.
TEST_F(Devices, TwoServersStartingOverAStaleSocketNeverBothServe) {
  fs::create_directories(root_ / "dev");
  const fs::path path = root_ / "dev" / "kr7140";
  for (int round = 0; round < 200; ++round) {
    ASSERT_NO_FATAL_FAILURE(leaveDeadSocket(path));
    std::atomic<int> ready{0};
    std::unique_ptr<win32::DeviceServer> servers[2];
    std::thread starters[2];
    for (int i = 0; i < 2; ++i)
      starters[i] = std::thread([&, i] {
        ++ready;
        while (ready < 2) {
        }
        try {
          servers[i] = std::make_unique<win32::DeviceServer>("kr7140", testDevice);
        } catch (const std::system_error&) {
        }
      });
    for (auto& t : starters) t.join();
    ASSERT_EQ(!!servers[0] + !!servers[1], 1) << "servers serving in round " << round;
    servers[0].reset();
    servers[1].reset();
    ASSERT_FALSE(fs::exists(path));
  }
}

// A listening socket nobody accepts on, as a server out of descriptors
// leaves it: a connection waiting in its queue, then one finding the queue
// full, each fails within the bound and says which server did not answer.
TEST_F(Devices, AServerThatTakesNoConnectionFailsItsClientsWithinTheBound) {
  fs::create_directories(root_ / "dev");
  const fs::path path = root_ / "dev" / "kr7140";
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a = unixAddress(path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  HANDLE queued = open("\\\\.\\kr7140");
  ASSERT_NE(queued, INVALID_HANDLE_VALUE);
  const struct {
    const char* name;
    std::function<bool()> call;
  } cases[] = {
      {"the first request on a queued connection", [&] { return reverses(queued, 1); }},
      {"an open finding the queue full",
       [&] {
         HANDLE h = open("\\\\.\\kr7140");
         return h != INVALID_HANDLE_VALUE && CloseHandle(h);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.call());
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_GE(waited, 4.5);
    EXPECT_LT(waited, 6.0);
    EXPECT_NE(said.find(path.string()), std::string::npos) << said;
  }
  CloseHandle(queued);
  ::close(listener);
}

// Owner-only whatever the umask, and nothing left under a temporary name.
TEST_F(Devices, SocketsAreOwnerOnly) {
  const mode_t old = ::umask(0);
  {
    win32::DeviceServer server("kr7140", testDevice);
    ::umask(old);
    EXPECT_EQ(fs::status(server.socketPath()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_ / "dev")) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"kr7140"});
  }
  ::umask(old);
}
}  // namespace
