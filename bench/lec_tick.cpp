// bench_lec_tick: the CPU of one LEC statistics tick, as the applet's GUI
// thread spends it, over the simulated driver served on its device socket
// (the driver's own CPU runs on the server's thread and is not counted).
// Each tick advances the driver's clock a second, so the two packet counts
// of every LE-ARP row change: every tick rewrites two cells a row, and the
// cost should grow with the rows, not with their square. Beside each tick
// the bare table read (the request layer alone, the same rows) shows what
// is the driver's conversation and what is the page's and the kit's.
// Prints per size the CPU per tick and per row, then
// `ratio lec_tick_900_over_225 VALUE`; `bench_lec_tick ROWS` runs one size.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "applet/driver/info_queries.h"
#include "bench/failure.h"
#include "applet/model/atm_devices.h"
#include "dai/dai_api.h"
#include "applet/base/applet_log.h"
#include "applet/base/shell_globals.h"
#include "applet/stats/lec_grids.h"
#include "applet/stats/lec_page.h"
#include "applet/stats/stats_globals.h"
#include "applet/stats/stats_ids.h"
#include "platform/kit/app.h"
#include "platform/kit/notebook.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "sim/clock.h"
#include "sim/driver.h"

namespace fs = std::filesystem;

namespace {

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One client in state 7 with `rows` switched LE-ARP entries whose packet
// counts climb.
std::string scenario(int rows) {
  std::string arp;
  for (int i = 0; i < rows; ++i) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "%s{\"mac\":\"00:20:48:%02x:%02x:%02x\",\"vci\":%d,\"atm\":\"%040d\",\"tx\":%d,\"rx\":%d}",
                  i ? "," : "", (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF, 100 + i, i, 10 + i % 7, 3 + i % 5);
    arp += buf;
  }
  return R"({"adapters":[{"board":0,"mac":"00:a0:3e:00:00:01","lecs":[{"unit":0,"state":7,"elan":"bench",)"
         R"("le_arp":[)" +
         arp + "]}]}]}";
}

struct Result {
  int rows = 0;
  double tick = 0;  // CPU seconds per tick
  double read = 0;  // CPU seconds per bare table read
};

// The least CPU of `runs` timed calls of f, each after advancing the clock:
// on a shared machine the other processes only ever add to a run.
template <class F>
double leastCpu(int runs, sim::SteppedClock& clock, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    clock.advance(1);
    const double start = threadCpuSeconds();
    f();
    t.push_back(threadCpuSeconds() - start);
  }
  return *std::min_element(t.begin(), t.end());
}

Result measure(int rows) {
  Result r;
  r.rows = rows;
  sim::SteppedClock clock;
  sim::Driver driver(clock, scenario(rows), [] { return std::vector<std::string>{}; });
  win32::DeviceServer server("kr7140", [&driver](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                                                std::vector<std::uint8_t>& out) {
    return driver.request(code, in, outSize, out);
  });
  deviceOpen = dai_open(0, 0, &hDevice) == 0 ? 1 : 0;
  if (!deviceOpen) {
    bench::fail("cannot open the device");
  }
  boardPresent[0] = 1;

  auto* notebook = new zNotebookDialog(nullptr, "Statistics", IDD_STATS_LEC);
  auto* page = new DStatsDlgLECPG(notebook, IDD_STATS_LEC, 0);
  notebook->show();
  QApplication::processEvents();
  // The tick as the page's timer runs it, and the repaint that follows.
  auto tick = [&] {
    page->onTimer();
    QApplication::processEvents();
  };
  for (int i = 0; i < 3; ++i) tick();  // warm: the grid has all its rows
  if (page->leArpGrid()->model()->rows() != rows) {
    bench::fail("the grid shows " + std::to_string(page->leArpGrid()->model()->rows()) + " rows, not " + std::to_string(rows));
  }
  lecInfo bare(hDevice, 0, 0);
  const int runs = rows >= 900 ? 25 : 51;
  r.tick = leastCpu(runs, clock, tick);
  r.read = leastCpu(runs, clock, [&] { bare.getLecTable(); });
  delete notebook;
  QApplication::processEvents();
  dai_close(0, hDevice);
  deviceOpen = 0;
  return r;
}

}  // namespace

// The machine folder of the run, removed however the run ends.
struct TempMachine {
  fs::path root;
  ~TempMachine() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

static int benchMain(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  char tmpl[] = "/tmp/bench-lec-tick-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  TempMachine machine{tmpl};
  const fs::path& root = machine.root;
  fs::create_directories(root / "dev");
  win32::setMachineRoot(root.string());
  QApplication qt(argc, argv);
  zApp app(nullptr, nullptr, "control", 5);
  zApp::setInstance(&app);
  // The page writes a line per request; a real log would only add its own cost.
  appletLog.detach();
  statRefreshPeriod = 1000;
  atmDevices.adapterCount = 1;
  atmDevices.clientCount[0] = 1;

  // `bench_lec_tick ROWS` measures that size alone (to run under a profiler).
  if (argc > 1) {
    const Result r = measure(std::atoi(argv[1]));
    std::printf("%d rows: tick %.3f ms, read %.3f ms\n", r.rows, r.tick * 1e3, r.read * 1e3);
    return 0;
  }
  std::vector<Result> results;
  for (int rows : {100, 225, 900}) results.push_back(measure(rows));
  std::printf("%-6s %12s %12s %14s %14s\n", "rows", "tick ms", "read ms", "tick us/row", "kit+page us/row");
  for (const Result& r : results)
    std::printf("%-6d %12.3f %12.3f %14.3f %14.3f\n", r.rows, r.tick * 1e3, r.read * 1e3, r.tick * 1e6 / r.rows,
                (r.tick - r.read) * 1e6 / r.rows);
  std::printf("ratio lec_tick_900_over_225 %.2f\n", results[2].tick / results[1].tick);
  std::printf("ratio lec_tick_900_over_read_900 %.2f\n", results[2].tick / results[2].read);
  zApp::setInstance(nullptr);
  return 0;
}

int main(int argc, char** argv) {
  return bench::guarded("bench_lec_tick", [&] { return benchMain(argc, argv); });
}
