// bench_device: the cost of one driver request through dev/kr7140 of a
// machine folder served by the simulated driver, against a bare Unix-socket
// echo of the same bytes, with one client and with four; and the agents'
// open-request-close against a request on a kept handle.
// Both servers run in a child process, as the simulator runs beside the
// agents; the variants are measured in interleaved rounds and the median of
// each is compared, so the machine's noise falls on all of them alike.
//
// Where the scheduler puts a client and the server thread answering it
// decides the rate more than anything either does: a request between two
// CPUs waits for two wake-ups of a sleeping CPU (tens of microseconds in a
// virtual machine), one on a shared CPU for two context switches. Left to
// the scheduler, a run measures wherever it happened to put them, so every
// variant runs pinned, and in two placements:
//  - apart: each client on a CPU of its own, the servers on the other CPUs,
//    as an agent and the simulator run on a machine with idle CPUs; the
//    ratios without a placement in their name come from this one;
//  - on one CPU: one client and the servers on a single CPU, where the rate
//    is the CPU both sides spend per request.
// Four clients each sharing a CPU with the thread that answers it would
// measure how the machine's CPUs share their cores: on a virtual machine
// with 8 CPUs a bare echo placed so reached only about 2.6 times one client.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "bench/pin.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/driver.h"
#include "sim/scenario.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
constexpr DWORD kDaiIoctl = 0xFFFF6008u;
constexpr int kRecordSize = 32;  // GET_BRDS_STATE: header and its 16-byte body
constexpr int kFrameHeader = 16;
constexpr int kRounds = 9;
constexpr int kPerRound = 2000;  // requests per client per round
constexpr int kClients = 4;

void fillRecord(std::uint8_t (&rec)[kRecordSize]) {
  std::memset(rec, 0, sizeof rec);
  const std::uint16_t words[] = {0x81, 1};  // GET_BRDS_STATE
  std::memcpy(rec, words, sizeof words);
  rec[6] = kRecordSize;   // size
  rec[8] = kFrameHeader;  // sizeInOut
  rec[14] = 0xAD, rec[15] = 0xDE;
}

HANDLE openDevice() {
  return CreateFileA("\\\\.\\kr7140", GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool request(HANDLE h) {
  std::uint8_t rec[kRecordSize];
  fillRecord(rec);
  DWORD got = 0;
  return DeviceIoControl(h, kDaiIoctl, rec, kRecordSize, rec, kRecordSize, &got, nullptr) &&
         rec[14] == 0 && rec[15] == 0;
}

// ---- the bare echo: a thread per connection giving back what it reads

sockaddr_un echoAddress(const fs::path& root) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", (root / "echo").c_str());
  return a;
}

[[noreturn]] void serveEcho(const fs::path& root) {
  int l = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a = echoAddress(root);
  if (l < 0 || ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(l, 64) != 0) {
    std::perror("bench_device: echo");
    _exit(1);
  }
  for (;;) {
    int c = ::accept4(l, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    std::thread([c] {
      char buf[4096];
      for (ssize_t n; (n = ::recv(c, buf, sizeof buf, 0)) > 0;)
        if (::send(c, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) break;
      ::close(c);
    }).detach();
  }
}

int connectEcho(const fs::path& root) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a = echoAddress(root);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The device's frame of the same request, and an answer of the same length.
bool echoRequest(int fd) {
  std::uint8_t frame[kFrameHeader + kRecordSize] = {};
  const std::uint32_t head[4] = {0x4F494450u, kDaiIoctl, kRecordSize, kRecordSize};
  std::memcpy(frame, head, sizeof head);
  std::uint8_t rec[kRecordSize];
  fillRecord(rec);
  std::memcpy(frame + kFrameHeader, rec, sizeof rec);
  if (::send(fd, frame, sizeof frame, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof frame)) return false;
  std::size_t got = 0;
  while (got < sizeof frame) {
    ssize_t n = ::recv(fd, frame + got, sizeof frame - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// ---- the servers' process

pid_t startServers(const fs::path& root) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  std::thread([root] { serveEcho(root); }).detach();
  sim::RealClock clock;
  sim::Driver driver(clock, sim::scenarioText({}), [] { return std::vector<std::string>{}; });
  win32::DeviceServer server("kr7140", [&driver](DWORD code, const std::vector<std::uint8_t>& in,
                                                 DWORD outSize, std::vector<std::uint8_t>& out) {
    return driver.request(code, in, outSize, out);
  });
  for (;;) ::pause();
}

// Ready means answering, not a file appearing.
bool waitForServers(const fs::path& root) {
  for (int i = 0; i < 2000; ++i) {
    HANDLE h = openDevice();
    bool device = h != INVALID_HANDLE_VALUE && request(h);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    int fd = connectEcho(root);
    bool echo = fd >= 0 && echoRequest(fd);
    if (fd >= 0) ::close(fd);
    if (device && echo) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// ---- placements

struct Placement {
  std::vector<int> clients;  // client i runs on clients[i % size]
  std::vector<int> servers;  // every thread of the servers' process
};

// ---- the variants; each answers requests per second over all its clients

using Client = std::function<bool(int count)>;

double rate(int clients, const std::function<Client()>& make, const Placement& where,
            pid_t servers) {
  bench::pinProcess(servers, where.servers);
  std::vector<Client> each;
  for (int i = 0; i < clients; ++i) each.push_back(make());
  std::latch ready(clients + 1);
  std::vector<char> ok(clients, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&, i] {
      bench::pinThread(0, {where.clients[static_cast<std::size_t>(i) % where.clients.size()]});
      ready.arrive_and_wait();
      ok[i] = each[i](kPerRound);
    });
  ready.arrive_and_wait();
  const auto start = Clock::now();
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (char o : ok)
    if (!o) {
      std::fprintf(stderr, "bench_device: a request failed\n");
      std::exit(1);
    }
  return clients * kPerRound / seconds;
}

Client keptHandle() {
  auto h = std::make_shared<HANDLE>(openDevice());
  return [h](int n) {
    bool ok = *h != INVALID_HANDLE_VALUE;
    for (int i = 0; ok && i < n; ++i) ok = request(*h);
    CloseHandle(*h);
    return ok;
  };
}

// As the agents' request function does: open, one request, close.
Client openRequestClose() {
  return [](int n) {
    for (int i = 0; i < n; ++i) {
      HANDLE h = openDevice();
      if (h == INVALID_HANDLE_VALUE) return false;
      bool ok = request(h);
      CloseHandle(h);
      if (!ok) return false;
    }
    return true;
  };
}

std::function<Client()> echo(const fs::path& root) {
  return [root] {
    int fd = connectEcho(root);
    return Client([fd](int n) {
      bool ok = fd >= 0;
      for (int i = 0; ok && i < n; ++i) ok = echoRequest(fd);
      if (fd >= 0) ::close(fd);
      return ok;
    });
  };
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/bench_device.XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl;
  fs::create_directories(root / "dev");
  win32::setMachineRoot(root);
  const pid_t servers = startServers(root);
  int status = 0;
  if (!waitForServers(root)) {
    std::fprintf(stderr, "bench_device: the servers did not answer\n");
    status = 1;
  } else {
    const std::vector<int> cpus = bench::allowedCpus();
    const std::size_t half = std::max<std::size_t>(1, cpus.size() / 2);
    Placement apart{{cpus.begin(), cpus.begin() + static_cast<std::ptrdiff_t>(half)},
                    {cpus.begin() + static_cast<std::ptrdiff_t>(cpus.size() > 1 ? half : 0),
                     cpus.end()}};
    Placement oneCpu{{cpus[0]}, {cpus[0]}};
    struct Variant {
      const char* name;
      int clients;
      std::function<Client()> make;
      const Placement& where;
      std::vector<double> rates;
    };
    std::vector<Variant> variants = {
        {"apart: echo, one client", 1, echo(root), apart, {}},
        {"apart: device, kept handle, one client", 1, keptHandle, apart, {}},
        {"apart: device, open-request-close, one client", 1, [] { return openRequestClose(); },
         apart, {}},
        {"apart: echo, four clients", kClients, echo(root), apart, {}},
        {"apart: device, kept handle, four clients", kClients, keptHandle, apart, {}},
        {"apart: device, open-request-close, four clients", kClients,
         [] { return openRequestClose(); }, apart, {}},
        {"one CPU: echo, one client", 1, echo(root), oneCpu, {}},
        {"one CPU: device, kept handle, one client", 1, keptHandle, oneCpu, {}},
        {"one CPU: device, open-request-close, one client", 1, [] { return openRequestClose(); },
         oneCpu, {}},
    };
    std::printf("apart: clients on CPU %d..%d, servers on CPU %d..%d; one CPU: CPU %d\n",
                apart.clients.front(), apart.clients.back(), apart.servers.front(),
                apart.servers.back(), cpus[0]);
    for (int r = 0; r < kRounds; ++r)
      for (auto& v : variants) v.rates.push_back(rate(v.clients, v.make, v.where, servers));
    std::vector<double> m;
    for (auto& v : variants) {
      m.push_back(median(v.rates));
      std::printf("%-50s %10.0f requests/s (median of %d rounds of %d per client)\n", v.name,
                  m.back(), kRounds, kPerRound);
    }
    double load[1] = {-1};
    std::printf("load average %.2f\n", ::getloadavg(load, 1) == 1 ? load[0] : -1);
    std::printf("ratio device_request_over_echo %.3f\n", m[0] / m[1]);
    std::printf("ratio device_request_over_echo_four_clients %.3f\n", m[3] / m[4]);
    std::printf("ratio device_request_over_echo_on_one_cpu %.3f\n", m[6] / m[7]);
    std::printf("ratio open_request_close_over_kept %.3f\n", m[1] / m[2]);
    std::printf("ratio open_request_close_over_kept_four_clients %.3f\n", m[4] / m[5]);
    std::printf("ratio open_request_close_over_kept_on_one_cpu %.3f\n", m[7] / m[8]);
    std::printf("ratio four_clients_over_one_open_request_close %.3f\n", m[5] / m[2]);
    std::printf("ratio echo_four_clients_over_one %.3f\n", m[3] / m[0]);
  }
  ::kill(servers, SIGKILL);
  ::waitpid(servers, nullptr, 0);
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}
