// adapter-sim as a process: started in a fresh machine folder with the demo
// scenario, read and switched through dai_open/dai_req/dai_close, by many
// clients at once, with its control socket injecting faults, refusing the
// open and reading the journal, and its Tcp device answering the interface
// table once the registry binds the pseudo-adapters.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include <nlohmann/json.hpp>
#include "dai/dai_api.h"
#include "dai/dai_records.h"
#include "platform/tcpip/iftable.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "platform/win32/registry.h"
#include "tests/sim_answers.h"

namespace fs = std::filesystem;

namespace {

struct Rec {
  std::vector<std::uint8_t> b;
  Rec(dai_kind k, int link, std::size_t size, std::size_t sizeInOut = 16) : b(size, 0) {
    req_param_t h{k.prim, k.type, static_cast<std::uint8_t>(link), 0, static_cast<std::uint16_t>(size),
                  static_cast<std::uint16_t>(sizeInOut), 1, 0, 0xDEAD};
    std::memcpy(b.data(), &h, 16);
  }
  req_param_t& h() { return *reinterpret_cast<req_param_t*>(b.data()); }
  template <class T>
  T& body() {
    return *reinterpret_cast<T*>(b.data() + 16);
  }
};

class AdapterSim : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/adapter-sim-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    setenv("PELORA_MACHINE", root_.c_str(), 1);
    win32::setMachineRoot(root_);
    // A machine has a registry, empty here; the simulator refuses a folder without one.
    win32::registry::useMachineFolder();
    ASSERT_EQ(win32::registry::transaction([] { return ERROR_SUCCESS; }), ERROR_SUCCESS);
    // The program lands beside this test in <build>/bin.
    std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "adapter-sim").string();
    ASSERT_TRUE(fs::exists(program)) << program;
    program_ = program;
    pid_ = start({}, 0, scenario());
    // Up when the driver answers (the program's start-up, not simulated time).
    ASSERT_TRUE(sim_test::waitForDriver(root_, [this] { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }));
    ASSERT_EQ(ctl("journal clear"), "ok");  // the tests count their own requests
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st = 0;
      waitpid(pid_, &st, 0);
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "adapter-sim ended badly";
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // One command; its words separated by blanks.
  std::string ctl(const std::string& cmd) {
    std::vector<std::string> w(1);
    for (char c : cmd) {
      if (c == ' ')
        w.emplace_back();
      else
        w.back() += c;
    }
    return ctl(w);
  }
  std::string ctl(const std::vector<std::string>& w) {
    std::string words;
    for (const auto& x : w) words += (words.empty() ? "" : "\n") + x;
    HANDLE h = CreateFileA("\\\\.\\kr7140.ctl", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<char> reply(65000);
    DWORD got = 0;
    BOOL ok = DeviceIoControl(h, 1, words.data(), static_cast<DWORD>(words.size()), reply.data(),
                              static_cast<DWORD>(reply.size()), &got, nullptr);
    CloseHandle(h);
    EXPECT_TRUE(ok);
    return std::string(reply.data(), got);
  }

  static bool send(HANDLE h, Rec& r) { return dai_req(h, r.b.data(), nullptr) == 0; }

  // Under umask 000, so that the modes of its sockets are its own doing;
  // with at most `files` descriptors when given.
  pid_t start(const fs::path& log = {}, rlim_t files = 0, const std::string& scenarioFile = {}) {
    pid_t pid = fork();
    if (pid == 0) {
      umask(0);
      const rlimit limit{files, files};
      if (files && setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
      if (!log.empty() && !freopen(log.c_str(), "w", stderr)) _exit(127);
      if (!scenarioFile.empty())
        execl(program_.c_str(), program_.c_str(), "--stepped-clock", "--scenario", scenarioFile.c_str(),
              static_cast<char*>(nullptr));
      else
        execl(program_.c_str(), program_.c_str(), "--stepped-clock", static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  // The scenario file to serve; the demo's own when empty.
  virtual std::string scenario() { return {}; }

  fs::path root_;
  std::string program_;
  pid_t pid_ = -1;
};

// The demo with three rows in every chunked table of link 0 (its LE-ARP,
// MPS, ingress, egress, LES client and VC tables), so that a read of one
// row at a time takes several passes.
class AdapterSimTables : public AdapterSim {
 protected:
  std::string scenario() override {
    std::ifstream in(std::string(PELORA_SOURCE_DIR_PATH) + "/sim/scenarios/demo.json");
    nlohmann::json s = nlohmann::json::parse(in);
    nlohmann::json& a = s["adapters"][0];
    // Copies of the last row, each told apart by one field.
    auto third = [](nlohmann::json& list, const char* field, auto value) {
      while (list.size() < 3) {
        nlohmann::json e = list.back();
        e[field] = value(list.size());
        list.push_back(e);
      }
    };
    auto text = [](const char* prefix) { return [prefix](std::size_t i) { return prefix + std::to_string(i); }; };
    nlohmann::json& mpoa = a["lecs"][0]["mpoa"];
    third(mpoa["mps"], "mac", text("00:a0:3e:00:00:1"));
    third(mpoa["ingress"], "ip", text("10.2.0."));
    third(mpoa["egress"], "cache_id", [](std::size_t i) { return 5000 + i; });
    third(a["les"][0]["clients"], "mac", text("00:a0:3e:40:00:0"));
    const fs::path file = root_ / "tables.json";
    std::ofstream(file) << s.dump(2);
    return file.string();
  }
};

TEST_F(AdapterSim, AClientReadsTheBoardsAndSwitchesAPair) {
  HANDLE h;
  ASSERT_EQ(dai_open(0, 0, &h), 0);
  Rec bs(GET_BRDS_STATE, 0, 32);
  ASSERT_TRUE(send(h, bs));
  EXPECT_EQ(bs.body<brds_state>().nbrds, 3);
  EXPECT_EQ(bs.body<brds_state>().brds_present, 0x7);
  for (int board = 0; board < 3; ++board) {
    Rec mac(GET_BRDS_MACADDR, 0, 32, 32);
    mac.b[16] = static_cast<std::uint8_t>(board + 1);
    ASSERT_TRUE(send(h, mac));
    EXPECT_EQ(mac.b[17], 0x00);
    EXPECT_EQ(mac.b[22], board + 1);  // 00:a0:3e:10:00:0n
  }
  auto rls = [&](int board) {
    Rec r(GET_RLS_STATUS, board, 20);
    EXPECT_TRUE(send(h, r));
    return std::pair<int, int>(r.body<rls_status>().state, r.body<rls_status>().partner);
  };
  EXPECT_EQ(rls(0), (std::pair<int, int>{0, 1}));
  EXPECT_EQ(rls(1), (std::pair<int, int>{1, 0}));
  EXPECT_EQ(rls(2), (std::pair<int, int>{0, -1}));
  Rec sw(RLS_SWITCH, 0, 16);
  ASSERT_TRUE(send(h, sw));
  EXPECT_EQ(sw.h().resp_status, 0);
  EXPECT_EQ(rls(0), (std::pair<int, int>{1, 1}));
  EXPECT_EQ(rls(1), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(dai_close(0, h), 0);
}

// A pair is never switched over to a backup whose link is down, whether its
// redundant-link state has followed the link (Down) or still says Available.
TEST_F(AdapterSim, APairIsNotSwitchedToABackupWhoseLinkIsDown) {
  const struct {
    const char* name;
    std::vector<const char*> commands;
    std::pair<int, int> backup;  // its state and partner while refused
  } cases[] = {
      {"1 the backup's link down", {"link 1 down"}, {2, 0}},
      {"2 still Available, its link down", {"link 1 down", "rls 1 1 0"}, {1, 0}},
  };
  HANDLE h;
  ASSERT_EQ(dai_open(0, 0, &h), 0);
  auto rls = [&](int board) {
    Rec r(GET_RLS_STATUS, board, 20);
    EXPECT_TRUE(send(h, r));
    return std::pair<int, int>(r.body<rls_status>().state, r.body<rls_status>().partner);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* command : c.commands) ASSERT_EQ(ctl(command), "ok");
    Rec sw(RLS_SWITCH, 0, 16);
    ASSERT_TRUE(send(h, sw));
    EXPECT_EQ(sw.h().resp_status, DAI_RLS_BACKUP_NOT_AVAILABLE);
    EXPECT_EQ(rls(0), (std::pair<int, int>{0, 1}));  // the primary still carries the traffic
    EXPECT_EQ(rls(1), c.backup);
    EXPECT_EQ(ctl("switch 0"), "error: refused with " + std::to_string(DAI_RLS_BACKUP_NOT_AVAILABLE));
    ASSERT_EQ(ctl("link 1 up"), "ok");
    ASSERT_EQ(ctl("rls 1 1 0"), "ok");
  }
  // With its link up again the backup takes over.
  Rec sw(RLS_SWITCH, 0, 16);
  ASSERT_TRUE(send(h, sw));
  EXPECT_EQ(sw.h().resp_status, 0);
  EXPECT_EQ(rls(1), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(dai_close(0, h), 0);
}

TEST_F(AdapterSim, StateChangesFollowTheSteppedClock) {
  HANDLE h;
  ASSERT_EQ(dai_open(0, 2, &h), 0);
  Rec init(LEC_INIT, 0, 228, 228);
  init.h().unit = 3;
  init.body<lec_req>().mfs = 1;
  init.body<lec_req>().lecs = 1;
  ASSERT_TRUE(send(h, init));
  EXPECT_EQ(init.h().resp_status, 0);
  auto state = [&] {
    Rec r(GET_LEC_STATE, 0, 32);
    r.h().unit = 3;
    EXPECT_TRUE(send(h, r));
    return r.body<std::uint32_t>();
  };
  EXPECT_EQ(state(), 2u);
  EXPECT_EQ(ctl("advance 2.5"), "ok");
  EXPECT_EQ(state(), 4u);
  EXPECT_EQ(ctl("advance 10"), "ok");
  EXPECT_EQ(state(), 7u);
  dai_close(0, h);
}

TEST_F(AdapterSim, ManyClientsAtOnce) {
  std::atomic<int> good{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 6; ++t)
    clients.emplace_back([&, t] {
      HANDLE keep;  // like the applet's long-lived handle beside per-request ones
      if (dai_open(0, 0, &keep) != 0) return;
      for (int i = 0; i < 40; ++i) {
        HANDLE once;
        bool perRequest = (i + t) % 2 == 0;
        if (perRequest && dai_open(0, 2, &once) != 0) continue;
        Rec r(GET_RLS_STATUS, i % 3, 20);
        if (send(perRequest ? once : keep, r) && r.h().resp_status == 0) ++good;
        if (perRequest) dai_close(0, once);
      }
      dai_close(0, keep);
    });
  for (auto& c : clients) c.join();
  EXPECT_EQ(good, 240);
}

// Each open handle has its own read position in a chunked table read: a
// row count on one handle, or a new handle on a connection that a closed
// one gave back to the pool, never moves another's. Read one row a pass.
TEST_F(AdapterSimTables, EachHandleReadsItsOwnWayThroughEveryChunkedTable) {
  const struct {
    const char* name;
    dai_kind count, read;
    std::size_t rowSize;
    int unit;
  } tables[] = {
      {"1 LE-ARP", GET_LEC_TBL_NROWS, GET_LEC_TBL, LEC_TBL_ROW, 0},
      {"2 MPS", GET_MPC_MPS_TBL_NROWS, GET_MPC_MPS_TBL, MPC_MPS_TBL_ROW, 0},
      {"3 ingress", GET_MPC_INGRESS_TBL_NROWS, GET_MPC_INGRESS_TBL, MPC_INGRESS_TBL_ROW, 0},
      {"4 egress", GET_MPC_EGRESS_TBL_NROWS, GET_MPC_EGRESS_TBL, MPC_EGRESS_TBL_ROW, 0},
      {"5 LES clients", GET_LES_TBL_NROWS, GET_LES_TBL, LES_TBL_ROW, 0},
      {"6 VC table", GET_VC_TBL_NROWS, GET_VC_TBL, VC_TBL_ROW, 0},
  };
  using Row = std::vector<std::uint8_t>;
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    auto count = [&](HANDLE h) {
      Rec r(t.count, 0, 16);
      r.h().unit = static_cast<std::uint8_t>(t.unit);
      EXPECT_TRUE(send(h, r));
      EXPECT_EQ(r.h().resp_status, 0);
      return int{r.h().nrows};
    };
    auto next = [&](HANDLE h) {
      Rec r(t.read, 0, 16 + t.rowSize);
      r.h().unit = static_cast<std::uint8_t>(t.unit);
      r.h().nrows = 1;
      EXPECT_TRUE(send(h, r));
      EXPECT_EQ(r.h().nrows, 1);
      return Row(r.b.begin() + 16, r.b.end());
    };
    HANDLE a, b, other;
    ASSERT_EQ(dai_open(0, 0, &a), 0);
    ASSERT_EQ(dai_open(0, 0, &b), 0);
    ASSERT_EQ(dai_open(0, 0, &other), 0);
    const int n = count(a);
    ASSERT_GE(n, 3);
    std::vector<Row> alone;
    for (int i = 0; i < n; ++i) alone.push_back(next(a));
    for (int i = 1; i < n; ++i) ASSERT_NE(alone[i], alone[0]) << "rows told apart";

    // Two handles interleave their passes while a third counts between each.
    ASSERT_EQ(count(a), n);
    ASSERT_EQ(count(b), n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(next(a), alone[i]) << "handle a, row " << i;
      EXPECT_EQ(count(other), n);
      EXPECT_EQ(next(b), alone[i]) << "handle b, row " << i;
    }
    // A handle closed in the middle of its read leaves nothing to the next
    // handle that takes its connection: that one's first row is the first.
    ASSERT_EQ(count(a), n);
    next(a);
    EXPECT_EQ(dai_close(0, a), 0);
    HANDLE again;
    ASSERT_EQ(dai_open(0, 0, &again), 0);
    EXPECT_EQ(next(again), alone[0]);
    for (HANDLE h : {again, b, other}) EXPECT_EQ(dai_close(0, h), 0);
  }
}

TEST_F(AdapterSim, ControlFaultsRefusalAndJournal) {
  HANDLE h;
  ASSERT_EQ(dai_open(0, 0, &h), 0);
  EXPECT_EQ(ctl("fail 0x81 16 1 call"), "ok");
  EXPECT_EQ(ctl("fail 0x81 16 1 status 226"), "ok");
  Rec r(GET_RLS_STATUS, 0, 20);
  EXPECT_FALSE(send(h, r));
  EXPECT_EQ(r.h().resp_status, 0xDEAD);  // a failed call leaves the record alone
  ASSERT_TRUE(send(h, r));
  EXPECT_EQ(r.h().resp_status, 226);
  ASSERT_TRUE(send(h, r));
  EXPECT_EQ(r.h().resp_status, 0);

  std::string j = ctl("journal");
  EXPECT_EQ(j.rfind("ok\n", 0), 0u);
  EXPECT_NE(j.find(" kr7140 FAIL code=0xffff6008 in=81001000"), std::string::npos);
  EXPECT_EQ(std::count(j.begin(), j.end(), '\n'), 4);

  EXPECT_EQ(ctl("link 0 down"), "ok");
  ASSERT_TRUE(send(h, r));
  EXPECT_EQ(r.body<rls_status>().state, 2);
  EXPECT_EQ(ctl("reset"), "ok");
  ASSERT_TRUE(send(h, r));
  EXPECT_EQ(r.body<rls_status>().state, 0);
  dai_close(0, h);

  EXPECT_EQ(ctl("refuse-open on"), "ok");
  // The connection the closed handle left is not looked at until a request
  // goes on it: that request fails, and from then on the open fails too.
  ASSERT_EQ(dai_open(0, 0, &h), 0);
  EXPECT_FALSE(send(h, r));
  dai_close(0, h);
  EXPECT_EQ(dai_open(0, 0, &h), -1);
  EXPECT_EQ(ctl("refuse-open off"), "ok");
  ASSERT_EQ(dai_open(0, 0, &h), 0);
  dai_close(0, h);
  EXPECT_EQ(ctl("rls 9 1").rfind("error: ", 0), 0u);
}

TEST_F(AdapterSim, TheTcpDeviceListsBoundPseudoAdaptersAndTheClients) {
  auto walk = [&] {
    std::vector<std::string> seen;
    HANDLE tcp = CreateFileA("\\\\.\\Tcp", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    EXPECT_NE(tcp, INVALID_HANDLE_VALUE);
    tcpip::IFEntry e;
    for (std::uint32_t i = 0; tcpip::queryIfEntry(tcp, i, e); ++i) {
      seen.emplace_back(reinterpret_cast<char*>(e.if_descr), e.if_descrlen);
      if (e.if_index == 1) break;
    }
    CloseHandle(tcp);
    return seen;
  };
  EXPECT_EQ(walk(), (std::vector<std::string>{"Corventine ATM client0", "Corventine ATM client1",
                                              "MS TCP Loopback interface"}));
  // What the registration tool writes into TCP/IP's linkage.
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Linkage",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char exports[] = "\\Device\\Tcpip\\Kr7140sisonetline0\0\\Device\\Tcpip\\Kr7140sisonetpath0\0"
                         "\\Device\\Tcpip\\Kr7140siatm0\0";
  ASSERT_EQ(RegSetValueExA(key, "Export", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(exports),
                           sizeof exports),
            ERROR_SUCCESS);
  RegCloseKey(key);
  auto seen = walk();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], "Sonetline0");
  EXPECT_EQ(seen[2], "atm0");

  EXPECT_EQ(ctl({"admin", "Corventine ATM client1", "down"}), "ok");
  EXPECT_EQ(ctl("admin 99 down").rfind("error: ", 0), 0u);
  HANDLE tcp = CreateFileA("\\\\.\\Tcp", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
  tcpip::IFEntry e;
  ASSERT_TRUE(tcpip::queryIfEntry(tcp, 4, e));
  CloseHandle(tcp);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(e.if_descr), e.if_descrlen), "Corventine ATM client1");
  EXPECT_EQ(e.if_adminstatus, 2u);
}

TEST_F(AdapterSim, OneSimulatorPerMachineFolder) {
  for (const char* name : {"kr7140", "Tcp", "kr7140.ctl"})
    EXPECT_EQ(fs::status(root_ / "dev" / name).permissions(),
              fs::perms::owner_read | fs::perms::owner_write)
        << name;

  // A second one stops at once, saying why, and the first serves on.
  const fs::path log = root_ / "second.log";
  pid_t second = start(log);
  int st = -1;
  ASSERT_EQ(waitpid(second, &st, 0), second);  // one that served on ends at the test's timeout
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2);
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("adapter-sim: another adapter-sim is already serving the machine folder " +
                      root_.string()),
            std::string::npos)
      << text;
  EXPECT_EQ(ctl("status").rfind("ok\n", 0), 0u);
  EXPECT_TRUE(sim_test::driverAnswers(root_));

  // One that died leaves its sockets; nobody answers on them, so the next
  // one takes them over.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  ASSERT_TRUE(fs::exists(root_ / "dev" / "kr7140.ctl"));
  pid_ = start();
  EXPECT_TRUE(sim_test::waitForDriver(root_, [this] { return waitpid(pid_, nullptr, WNOHANG) == 0; }));
  EXPECT_EQ(ctl("status").rfind("ok\n", 0), 0u);
}

// A simulator out of file descriptors takes no new connection: `ctl` gives
// up within its bound and says which simulator did not answer.
TEST_F(AdapterSim, ControlOfASimulatorOutOfDescriptorsFailsWithinItsBound) {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  constexpr rlim_t kFiles = 64;
  pid_ = start({}, kFiles);
  ASSERT_TRUE(sim_test::waitForDriver(root_, [this] { return waitpid(pid_, nullptr, WNOHANG) == 0; }));
  // Connections it accepts and keeps, until it holds every descriptor it
  // may make (numbers below the limit; one it inherited may lie above).
  const fs::path fds = "/proc/" + std::to_string(pid_) + "/fd";
  auto held = [&] {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(fds)) n += std::stoul(e.path().filename().string()) < kFiles;
    return n;
  };
  auto address = [&](const char* name) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = (root_ / "dev" / name).string();
    std::memcpy(a.sun_path, path.c_str(), std::min(path.size() + 1, sizeof a.sun_path - 1));
    return a;
  };
  struct Clients : std::vector<int> {
    ~Clients() {
      for (int c : *this) ::close(c);
    }
  } clients;
  auto connectTo = [&](const sockaddr_un& a) {
    int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(c, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    clients.push_back(c);
  };
  const std::size_t heldAtStart = held();
  const sockaddr_un driver = address("kr7140"), control = address("kr7140.ctl");
  // Each connection once the simulator has answered on it: it holds its
  // descriptor then. (A count of descriptors alone cannot tell: an earlier
  // connection's end may free the number the next one takes.)
  auto answered = [&] {
    const char request[16] = {'P', 'D', 'I', 'O'};  // code 0, nothing in or out
    char answer[16];
    if (::send(clients.back(), request, sizeof request, MSG_NOSIGNAL) != sizeof request) return false;
    std::size_t got = 0;
    while (got < sizeof answer) {
      const ssize_t k = ::recv(clients.back(), answer + got, sizeof answer - got, 0);
      if (k <= 0) return false;
      got += static_cast<std::size_t>(k);
    }
    return true;
  };
  while (held() < kFiles) {
    connectTo(driver);
    ASSERT_TRUE(answered());
  }
  ASSERT_EQ(held(), kFiles);
  // Queued behind these, ctl's connection gets no descriptor that another
  // connection's end frees meanwhile.
  for (int i = 0; i < 8; ++i) connectTo(driver), connectTo(control);

  const fs::path log = root_ / "ctl.log";
  const auto started = std::chrono::steady_clock::now();
  pid_t ctl = fork();
  if (ctl == 0) {
    if (!freopen(log.c_str(), "w", stderr)) _exit(127);
    execl(program_.c_str(), program_.c_str(), "ctl", "status", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Its answer is its exit; a ctl that never gives up ends at the test's timeout.
  int st = -1;
  ASSERT_EQ(waitpid(ctl, &st, 0), ctl);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << st;
  // It gave up on the bound (the request went and no answer came), not at
  // once; and not at some much longer wait, however loaded the machine.
  EXPECT_GE(waited, win32::deviceWaitSeconds());
  EXPECT_LT(waited, 4.0 * win32::deviceWaitSeconds());
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("adapter-sim: the simulator serving the machine folder " + root_.string() +
                      " did not answer within 5 s"),
            std::string::npos)
      << text;
  // It is stopped only once it has let those connections go: the
  // sanitizers' runtime makes descriptors of its own to check a thread's
  // end, and a simulator stopped at its limit would fail there, however
  // well it serves. Each round is an answer on a new connection.
  for (int c : clients) ::close(c);
  clients.clear();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (held() > heldAtStart + 1) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << held() << " descriptors still held";
    connectTo(driver);
    ASSERT_TRUE(answered());
    ::close(clients.back());
    clients.clear();
  }
}

// The ctl program's exit codes as sim/README gives them: 0 ok, 1 an error
// reply (a word that is no number among them), 2 only when no simulator
// serves; numbers are decimal or 0x, seconds may have a fraction.
TEST_F(AdapterSim, TheCtlProgramAnswersWithItsExitCodes) {
  const struct {
    std::string args;
    int code;
    const char* says;
  } cases[] = {
      {"status", 0, "ok\n"},
      {"advance 1.5", 0, "ok"},
      {"advance 2x", 1, "error: not a number of seconds: 2x"},
      {"advance 1e9", 1, "error: not a number of seconds: 1e9"},
      {"advance -1", 1, "error: time only moves forward"},
      // Past this the clock would no longer move by a microsecond, nor by a second.
      {"advance " + std::string(40, '9'), 1, "error: the clock goes no further than 1000000000 seconds"},
      {"advance 999999998", 0, "ok"},  // to 999999999.5, with the 1.5 before
      {"advance 1.5", 1, "error: the clock goes no further than 1000000000 seconds"},
      {"rls 2 0x1x", 1, "error: not a number: 0x1x"},
      {"rls 2 +1", 1, "error: not a number: +1"},
      {"rls 2 010", 0, "ok"},  // decimal ten, not octal eight
      {"status", 0, "state 10 partner"},
      {"rls 2 0x0", 0, "ok"},
      {std::string(70000, 'x'), 1, "error: the command is 70000 bytes long"},
  };
  for (const auto& c : cases) {
    const std::string command = "'" + program_ + "' ctl " + c.args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int st = pclose(p);
    const std::string shown = c.args.substr(0, 40);
    EXPECT_EQ(WEXITSTATUS(st), c.code) << shown << ": " << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << shown << ": " << out;
  }
  // No machine folder at all: no simulator serves it.
  FILE* p = popen(("PELORA_MACHINE=" + root_.string() + "/none '" + program_ + "' ctl status 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  std::string out;
  while (fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(WEXITSTATUS(pclose(p)), 2) << out;
  EXPECT_NE(out.find("no simulator serves"), std::string::npos) << out;
}

// A scenario the simulator cannot take stops it before it serves, with exit
// code 2 and the field named by its path.
class AdapterSimScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/adapter-sim-scenario-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    win32::setMachineRoot(root_);
    win32::registry::useMachineFolder();
    ASSERT_EQ(win32::registry::transaction([] { return ERROR_SUCCESS; }), ERROR_SUCCESS);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The program started on the scenario: refused with exit code 2, saying
  // what `says` says, and serving nothing.
  void expectRefused(const std::string& scenario, const std::string& says) {
    const fs::path file = root_ / ("case" + std::to_string(cases_++) + ".json");
    std::ofstream(file) << scenario;
    const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "adapter-sim").string();
    // A scenario taken by mistake would serve on: the timeout ends it.
    const std::string command = "PELORA_MACHINE='" + root_.string() + "' timeout 30 '" + program +
                                "' --stepped-clock --scenario '" + file.string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2) << scenario << "\n" << out;
    EXPECT_NE(out.find("adapter-sim: " + says), std::string::npos) << scenario << "\n" << out;
    EXPECT_FALSE(fs::exists(root_ / "dev" / "kr7140")) << scenario;
  }

  fs::path root_;
  int cases_ = 0;
};

// A wrong type, a misspelt field (which would otherwise give a simulator
// without boards) or a missing one.
TEST_F(AdapterSimScenario, ABadScenarioStopsNamingTheField) {
  const struct {
    const char* scenario;
    const char* says;
  } cases[] = {
      {R"({"adapters":[{"board":0,"lecs":[{"unit":0,"elan":5}]}]})",
       "scenario: adapters[0].lecs[0].elan: must be a string, not 5"},
      {R"({"adaptors":[{"board":0}]})", "scenario: adaptors: unknown field (the fields here: package_rev, adapters)"},
      {R"({"adapters":[{"board":0,"colour":"red"}]})", "scenario: adapters[0].colour: unknown field"},
      {R"({"adapters":[{"board":0},{"board":"1"}]})", "scenario: adapters[1].board: must be an integer, not \"1\""},
      {R"({"adapters":[{"present":true}]})", "scenario: adapters[0].board: required"},
      {R"({"adapters":[{"board":0,"rls":{"role":"backup","partner":0.5}}]})",
       "scenario: adapters[0].rls.partner: must be an integer, not 0.5"},
      {R"({"adapters":[{"board":0,"lecs":[{"unit":0,"le_arp":[{"vci":40}]}]}]})",
       "scenario: adapters[0].lecs[0].le_arp[0].mac: required"},
      {R"({"adapters":[{"board":0,"lecs":[{"unit":0,"mib":{"ten":1}}]}]})",
       "scenario: adapters[0].lecs[0].mib.ten: a LEC MIB object is named by its number"},
      {R"({"adapters":[{"board":0,"aal":{"@x":1}}]})", "scenario: adapters[0].aal.@x: a word is named"},
      {R"({"adapters":[{"board":0,"sonet":{"lineCVs":"fast"}}]})", "scenario: adapters[0].sonet.lineCVs: must be a counter"},
      {R"({"adapters":[{"board":0},{"board":9}]})", "scenario: adapters[1]: board out of range 0..7"},
      {R"({"adapters":[{"board":0,"lecs":[{"unit":0},{"unit":16}]}]})",
       "scenario: adapters[0]: lecs[1]: unit out of range 0..15"},
      {R"({"adapters":[{"board":0,"vcs":[{"vci":70000}]}]})", "scenario: adapters[0]: vci out of range: 70000"},
      {R"({"adapters":[{"board":0,"mpoa_global":[1,2,3,4,5,6,7,8,9,10,11]}]})",
       "scenario: adapters[0]: mpoa_global: a list of at most 10 counters"},
      {R"({"adapters":[{"board":0},{"board":0}]})", "scenario: adapters[1]: board 0 is given twice"},
      {R"({"adapters":[{"board":0,"lecs":[{"unit":1},{"unit":1}]}]})",
       "scenario: adapters[0]: lecs[1]: unit 1 is given twice"},
      {R"({"adapters":[{"board":0,"lecs":[{"unit":0,"le_arp":[{"mac":"02:00:00:00:00:09"},{"mac":"02:00:00:00:00:09"}]}]}]})",
       "scenario: adapters[0]: lecs[0]: le_arp: MAC 02:00:00:00:00:09 is given twice"},
      {R"([1, 2])", "scenario: the scenario: must be an object"},
      {R"({"adapters":)", "scenario: not JSON"},
  };
  for (const auto& c : cases) expectRefused(c.scenario, c.says);
}

// Every counter of every kind of scenario object, each given a value of
// another type: refused naming its path, as any other field is. A counter
// is a rate or {"base", "rate"}; a word block's words and a list's entries
// are counters too.
TEST_F(AdapterSimScenario, ACounterOfAnotherTypeIsRefusedNamingIt) {
  const std::string wrong[] = {R"({"base": "x"})", R"("x")", "true", "null", "[1]", R"({"speed": 1})",
                               R"({"rate": "1"})"};
  const struct {
    const char* at;     // where the counter goes in adapter 0, % marking it
    const char* named;  // its path as the message names it
    const char* kind;   // "a counter" or "a list of counters"
  } counters[] = {
      {R"("vcs": [{"vci": 40, "tx": %}])", "vcs[0].tx", "a counter"},
      {R"("vcs": [{"vci": 40, "rx": %}])", "vcs[0].rx", "a counter"},
      {R"("vcs": [{"vci": 40, "crc": %}])", "vcs[0].crc", "a counter"},
      {R"("vcs": [{"vci": 40, "pte": %}])", "vcs[0].pte", "a counter"},
      {R"("vcs": [{"vci": 40}, {"vci": 41, "ofl": %}])", "vcs[1].ofl", "a counter"},
      {R"("lecs": [{"unit": 0, "le_arp": [{"mac": "02:00:00:00:00:01", "tx": %}]}])", "lecs[0].le_arp[0].tx", "a counter"},
      {R"("lecs": [{"unit": 3, "le_arp": [{"mac": "02:00:00:00:00:01", "rx": %}]}])", "lecs[0].le_arp[0].rx", "a counter"},
      {R"("lecs": [{"unit": 0, "pvcs": [{"mac": "02:00:00:00:00:01", "tx": %}]}])", "lecs[0].pvcs[0].tx", "a counter"},
      {R"("lecs": [{"unit": 0, "pvcs": [{"mac": "02:00:00:00:00:01", "rx": %}]}])", "lecs[0].pvcs[0].rx", "a counter"},
      {R"("lecs": [{"unit": 0, "mpoa": {"ingress": [{"ip": "10.0.0.1", "frames_sc": %}]}}])",
       "lecs[0].mpoa.ingress[0].frames_sc", "a counter"},
      {R"("lecs": [{"unit": 0, "mpoa": {"ingress": [{"ip": "10.0.0.1", "frames_lane": %}]}}])",
       "lecs[0].mpoa.ingress[0].frames_lane", "a counter"},
      {R"("lecs": [{"unit": 0, "mpoa": {"egress": [{"packets": %}]}}])", "lecs[0].mpoa.egress[0].packets", "a counter"},
      {R"("les": [{"unit": 0, "clients": [{"mac": "02:00:00:00:00:01", "cd_tx": %}]}])", "les[0].clients[0].cd_tx", "a counter"},
      {R"("les": [{"unit": 0, "clients": [{"mac": "02:00:00:00:00:01", "cd_rx": %}]}])", "les[0].clients[0].cd_rx", "a counter"},
      {R"("les": [{"unit": 0, "clients": [{"mac": "02:00:00:00:00:01", "ms_tx": %}]}])", "les[0].clients[0].ms_tx", "a counter"},
      {R"("les": [{"unit": 0, "clients": [{"mac": "02:00:00:00:00:01", "ms_rx": %}]}])", "les[0].clients[0].ms_rx", "a counter"},
      {R"("lecs_server": {"valid": %})", "lecs_server.valid", "a counter"},
      {R"("lecs_server": {"invalid": %})", "lecs_server.invalid", "a counter"},
      {R"("lecs_server": {"rejected": %})", "lecs_server.rejected", "a counter"},
      {R"("lecs_server": {"made": %})", "lecs_server.made", "a counter"},
      {R"("ip": {"arp": [{"ip": "10.0.0.1", "tx": %}]})", "ip.arp[0].tx", "a counter"},
      {R"("ip": {"arp": [{"ip": "10.0.0.1", "rx": %}]})", "ip.arp[0].rx", "a counter"},
      {R"("ip": {"pvcs": [{"ip": "10.0.0.1", "tx": %}]})", "ip.pvcs[0].tx", "a counter"},
      {R"("ip": {"pvcs": [{"ip": "10.0.0.1", "rx": %}]})", "ip.pvcs[0].rx", "a counter"},
      {R"("aal": {"tx_cells": %})", "aal.tx_cells", "a counter"},
      {R"("aal": {"@96": %})", "aal.@96", "a counter"},
      {R"("sonet": {"lineCVs": %})", "sonet.lineCVs", "a counter"},
      {R"("ip": {"stats": {"rx_unicast": %}})", "ip.stats.rx_unicast", "a counter"},
      {R"("mpoa_global": [1, %])", "mpoa_global", "a list of counters"},
      {R"("lecs": [{"unit": 0, "stats": [%]}])", "lecs[0].stats", "a list of counters"},
      {R"("lecs": [{"unit": 0, "mpoa": {"counters": [2, 3, %]}}])", "lecs[0].mpoa.counters", "a list of counters"},
  };
  std::size_t n = 0;
  for (const auto& c : counters) {
    std::string at = c.at;
    at.replace(at.find('%'), 1, wrong[n++ % std::size(wrong)]);
    expectRefused(R"({"adapters": [{"board": 0, )" + at + "}]}",
                  std::string("scenario: adapters[0].") + c.named + ": must be " + c.kind);
  }
  // A word's offset too long for a number names the word as well.
  expectRefused(R"({"adapters": [{"board": 0, "aal": {"@99999999999": 1}}]})",
                "scenario: adapters[0].aal.@99999999999: a word is named, or \"@\" and its byte offset");
}

}  // namespace
