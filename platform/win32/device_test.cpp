// Device calls in-process and over the machine's socket: answers, failures
// that leave the caller's buffer alone, missing devices, a server that
// distrusts sizes, cut and trickled frames, and several threads at once.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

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

struct Buffer {
  std::uint8_t bytes[32];
  Buffer() { std::memset(bytes, 0x55, sizeof bytes); }
  bool untouched() const {
    for (auto b : bytes)
      if (b != 0x55) return false;
    return true;
  }
};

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
std::atomic<int> clientRecvs{0};
std::atomic<int> failRecvAt{-1};
thread_local bool isClient = false;

ssize_t trickleRecv(int fd, void* buf, std::size_t len) {
  return ::recv(fd, buf, len > 0 ? 1 : 0, 0);
}
ssize_t failingRecv(int fd, void* buf, std::size_t len) {
  if (isClient && clientRecvs++ == failRecvAt) return 0;  // the driver drops the line
  return ::recv(fd, buf, len, 0);
}
ssize_t realSend(int fd, const void* buf, std::size_t len) { return ::send(fd, buf, len, MSG_NOSIGNAL); }

TEST_F(Devices, TrickledFramesStillArriveWhole) {
  win32::setSocketCalls({realSend, trickleRecv});
  win32::DeviceServer server("kr7140", testDevice);
  HANDLE h = open("\\\\.\\kr7140");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  checkCalls(h);
  CloseHandle(h);
}

TEST_F(Devices, AnswerCutShortLeavesBufferAndBreaksHandle) {
  win32::setSocketCalls({realSend, failingRecv});
  win32::DeviceServer server("kr7140", testDevice);
  isClient = true;
  for (int step : {0, 1}) {  // in the answer's header, then in its body
    HANDLE h = open("\\\\.\\kr7140");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    clientRecvs = 0;
    failRecvAt = step;
    Buffer b;
    std::uint8_t in[4] = {1, 2, 3, 4};
    EXPECT_FALSE(DeviceIoControl(h, kReverse, in, 4, b.bytes, 4, nullptr, nullptr)) << step;
    EXPECT_TRUE(b.untouched()) << step;
    failRecvAt = -1;
    EXPECT_FALSE(DeviceIoControl(h, kReverse, in, 4, b.bytes, 4, nullptr, nullptr)) << step;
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
}  // namespace
