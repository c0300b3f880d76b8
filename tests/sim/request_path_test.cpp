// The path of one driver request, client to simulated driver and back over
// the device socket, allocates nothing once its buffers have grown: the
// simulator plays hardware answering in microseconds for many threads at
// once, and buffers freed per request across threads' arenas cost more
// than the answers. Counted here by this program's own operator new: on
// the server's threads throughout, on a client's within its device calls
// (opening and closing a handle allocate on the caller's own thread).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>
#include <mutex>

#include "dai/dai_api.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> serverAllocations{0}, clientAllocations{0};
thread_local bool clientThread = false, inCall = false;
}  // namespace

void* operator new(std::size_t n) {
  if (counting && !clientThread) ++serverAllocations;
  if (counting && inCall) ++clientAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (counting && !clientThread) ++serverAllocations;
  if (counting && inCall) ++clientAllocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace fs = std::filesystem;

namespace {

// An adapter with 1000 routed PVCs, as a large walk meets it.
std::string largeScenario() {
  std::string pvcs;
  for (int i = 0; i < 1000; ++i) {
    if (i) pvcs += ",";
    pvcs += "{\"ip\": \"10.3." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) +
            "\", \"vci\": " + std::to_string(32 + i) + "}";
  }
  return "{\"adapters\": [{\"board\": 0, \"mac\": \"00:a0:3e:10:00:01\", "
         "\"lecs\": [{\"unit\": 0, \"pvcs\": [{\"mac\": \"00:00:00:00:00:01\", \"vci\": 20}]}], "
         "\"ip\": {\"enabled\": true, \"pvc_only\": true, \"pvcs\": [" +
         pvcs + "]}}]}";
}

struct Request {
  dai_kind kind;
  int unit;
  std::size_t size;
  int nrows;
};

// What the agents ask for one value of the ATM view and the applet for a
// statistics page, both table reads at their largest.
const Request kRequests[] = {
    {GET_BRDG_PVC_TBL_NROWS, 0, 16, 0},
    {GET_BRDG_PVC_TBL, 0, 16 + 24, 1},
    {GET_IP_PVC_TBL_NROWS, 0, 16, 0},
    {GET_IP_PVC_TBL, 0, 16 + 20 * 1000, 1000},
    {GET_RZEPH_CER_STATS, 0, 16400, 0},
    {GET_RZEPH_OFL_STATS, 0, 16400, 0},
    {DaiSigAtmMibInfo, 0, 24 + sizeof(sigAtmMib_s), 0},
    {GET_VC_TBL_NROWS, 0, 16, 0},
    {GET_VC_TBL, 0, 16 + 44 * 22, 22},
    {GET_RLS_STATUS, 0, 20, 0},
};

bool ask(HANDLE h, const Request& r, std::vector<std::uint8_t>& rec) {
  rec.assign(r.size, 0);
  req_param_t hdr{r.kind.prim, r.kind.type, 0, static_cast<std::uint8_t>(r.unit),
                  static_cast<std::uint16_t>(r.size), static_cast<std::uint16_t>(r.kind.prim == 0x21 ? 24 : 16),
                  0, static_cast<std::uint16_t>(r.nrows), 0xDEAD};
  std::memcpy(rec.data(), &hdr, sizeof hdr);
  DWORD got = 0;
  inCall = true;
  const BOOL ok = DeviceIoControl(h, DAI_IOCTL, rec.data(), static_cast<DWORD>(rec.size()), rec.data(),
                                  static_cast<DWORD>(rec.size()), &got, nullptr);
  inCall = false;
  return ok && reinterpret_cast<req_param_t*>(rec.data())->resp_status == 0;
}

TEST(RequestPath, AnswersAllocateNothingOnceWarm) {
  char tmpl[] = "/tmp/request-path-XXXXXX";
  ASSERT_TRUE(::mkdtemp(tmpl));
  const fs::path root = tmpl;
  win32::setMachineRoot(root);
  {
    sim::RealClock clock;
    sim::Driver driver(clock, largeScenario(), [] { return std::vector<std::string>{}; });
    win32::DeviceServer server("kr7140", [&driver](DWORD code, const std::vector<std::uint8_t>& in,
                                                   DWORD outSize, std::vector<std::uint8_t>& out) {
      return driver.request(code, in, outSize, out);
    });
    // Four clients at once, as the agents and the applet ask; each opens
    // and closes a handle per request, as the agents do.
    constexpr int kClients = 4, kWarm = 3, kCounted = 20;
    std::atomic<int> failed{0}, warm{0};
    std::atomic<bool> go{false};
    std::mutex warming;
    {
      // As many connections in the pool as clients ask at once, so that no
      // counted request waits for the server to take a new one; each has
      // carried every request, since its buffers at the server grow to the
      // largest it has served and a counted round may meet any of them.
      std::vector<std::uint8_t> rec;
      HANDLE at[kClients];
      for (HANDLE& h : at) {
        h = CreateFileA("\\\\.\\kr7140", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_TRUE(h != INVALID_HANDLE_VALUE);
        for (const Request& r : kRequests) ASSERT_TRUE(ask(h, r, rec));
      }
      for (HANDLE h : at) CloseHandle(h);
    }
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t)
      clients.emplace_back([&] {
        clientThread = true;
        std::vector<std::uint8_t> rec(65536);
        auto round = [&] {
          for (const Request& r : kRequests) {
            HANDLE h = CreateFileA("\\\\.\\kr7140", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE || !ask(h, r, rec)) ++failed;
            CloseHandle(h);
          }
        };
        {
          // One client at a time, as a loaded machine may run them: the
          // pool then hands each the same connection, and the counted
          // rounds meet the others.
          std::lock_guard one(warming);
          for (int i = 0; i < kWarm; ++i) round();
        }
        ++warm;
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kCounted; ++i) round();
      });
    while (warm < kClients) std::this_thread::yield();
    counting = true;
    go = true;
    for (auto& c : clients) c.join();
    counting = false;
    EXPECT_EQ(failed, 0);
    const auto requests = kClients * kCounted * std::size(kRequests);
    EXPECT_EQ(serverAllocations, 0) << "by the server over " << requests << " requests";
    EXPECT_EQ(clientAllocations, 0) << "in device calls over " << requests << " requests";
  }
  fs::remove_all(root);
}

}  // namespace
