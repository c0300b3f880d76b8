// snmp-service's own life: an agent with a running timer is stopped and
// unloaded cleanly, and its view is served while it runs; the daemon the
// tests and the demo start listens on the loopback only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <atomic>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>
#include "platform/win32/registry.h"
#include "tests/snmp/snmp_fixture.h"

namespace {

// The sockets of a process, by inode, as /proc lists its descriptors.
std::set<std::string> socketInodes(pid_t pid) {
  std::set<std::string> inodes;
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  return inodes;
}

// Every TCP listener and UDP socket of the process ("tcp 0.0.0.0:199"),
// from the kernel's tables (addresses in hex, as /proc/net shows them).
std::vector<std::string> listeners(pid_t pid) {
  const std::set<std::string> mine = socketInodes(pid);
  std::vector<std::string> found;
  for (const char* table : {"tcp", "tcp6", "udp", "udp6"}) {
    std::ifstream in(std::string("/proc/net/") + table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      const bool tcp = table[0] == 't';
      if (!mine.count(inode) || (tcp && state != "0A")) continue;  // 0A: LISTEN
      found.push_back(std::string(table) + " " + local);
    }
  }
  return found;
}

TEST(SnmpService, TheDaemonListensOnTheLoopbackUdpPortOnly) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  snmp_test::SnmpMachine machine;
  machine.startSnmpd();
  const pid_t pid = std::stoi(snmp_test::readFile(machine.root() / "snmp" / "snmpd.pid"));
  char loopback[16];
  std::snprintf(loopback, sizeof loopback, "0100007F:%04X", machine.port());
  EXPECT_EQ(listeners(pid), std::vector<std::string>{"udp " + std::string(loopback)});
}

// A log, once it holds text (bounded: 20 s).
std::string fileOnceItSays(const std::filesystem::path& log, const std::string& text) {
  for (int i = 0; i < 1000; ++i) {
    const std::string said = snmp_test::readFile(log);
    if (said.find(text) != std::string::npos) return said;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return snmp_test::readFile(log);
}

// The service's log, once it holds text.
std::string logOnceItSays(snmp_test::SnmpMachine& machine, const std::string& text) {
  return fileOnceItSays(machine.root() / "snmp-service.log", text);
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A machine whose service serves the probe agent's view to snmpd; the view
// answers once waitForView says so.
std::unique_ptr<snmp_test::SnmpMachine> servingTheProbe() {
  auto machine = std::make_unique<snmp_test::SnmpMachine>();
  machine->installAgent("probemib", "ProbeTimer.dll");
  machine->startSnmpd();
  machine->startService();
  return machine;
}

// "serving" means the views are registered with snmpd: not before snmpd is
// there, and again after snmpd comes back; in between the log says plainly
// that the master cannot be reached and that the service keeps trying.
TEST(SnmpService, SaysServingOnlyOnceTheViewsAreRegisteredWithTheMaster) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  snmp_test::SnmpMachine machine;
  machine.installAgent("probemib", "ProbeTimer.dll");
  const std::string address = "unix:" + (machine.root() / "snmp" / "agentx").string();
  const std::string serving = "snmp-service: serving 1 agent(s) to " + address + ": probemib (1.3.6.1.4.1.42.7)\n";
  const std::string unreachable = "snmp-service: cannot reach the AgentX master at " + address +
                                  " (is snmpd running?); trying again every second\n";
  const std::string lost = "snmp-service: lost the AgentX master at " + address + "; trying again every second\n";
  machine.startService();
  std::string log = logOnceItSays(machine, unreachable);
  ASSERT_NE(log.find(unreachable), std::string::npos) << log;
  EXPECT_EQ(log.find("snmp-service: serving"), std::string::npos) << log;

  machine.startSnmpd();
  ASSERT_TRUE(machine.waitForView(".1.3.6.1.4.1.42.7", ".1.3.6.1.4.1.42.7.1.0")) << machine.serviceLog();
  log = logOnceItSays(machine, serving);
  EXPECT_GT(log.find(serving), log.find(unreachable)) << log;

  machine.stopSnmpd();
  log = logOnceItSays(machine, lost);
  ASSERT_NE(log.find(lost), std::string::npos) << log;
  machine.startSnmpd();
  ASSERT_TRUE(machine.waitForView(".1.3.6.1.4.1.42.7", ".1.3.6.1.4.1.42.7.1.0")) << machine.serviceLog();
  for (int i = 0; i < 1000 && count(machine.serviceLog(), serving) < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  log = machine.serviceLog();
  EXPECT_EQ(count(log, serving), 2u) << log;
  EXPECT_GT(log.rfind(serving), log.find(lost)) << log;
  EXPECT_EQ(count(log, unreachable), 1u) << log;  // said once, not at every try
  EXPECT_EQ(machine.stopService(), 0) << log;
}

// A master that stops answering for a while (a loaded machine, a stop
// signal) keeps its subagent: the service does not give the session up
// and register its views again, which would fail every manager meanwhile.
TEST(SnmpService, KeepsItsSessionWithAMasterThatStallsForAWhile) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  auto serving = servingTheProbe();
  snmp_test::SnmpMachine& machine = *serving;
  ASSERT_TRUE(machine.waitForView(".1.3.6.1.4.1.42.7", ".1.3.6.1.4.1.42.7.1.0")) << machine.serviceLog();
  ASSERT_EQ(count(logOnceItSays(machine, "snmp-service: serving"), "snmp-service: serving"), 1u);
  const pid_t snmpd = std::stoi(snmp_test::readFile(machine.root() / "snmp" / "snmpd.pid"));
  // The stall itself is the fault: longer than one ping's wait, well
  // inside the bound on them all.
  ASSERT_EQ(kill(snmpd, SIGSTOP), 0);
  std::this_thread::sleep_for(std::chrono::seconds(12));
  ASSERT_EQ(kill(snmpd, SIGCONT), 0);
  ASSERT_TRUE(machine.waitForView(".1.3.6.1.4.1.42.7", ".1.3.6.1.4.1.42.7.1.0")) << machine.serviceLog();
  const std::string log = machine.serviceLog();
  EXPECT_EQ(count(log, "snmp-service: serving"), 1u) << log;
  EXPECT_EQ(log.find("lost the AgentX master"), std::string::npos) << log;
  EXPECT_EQ(machine.stopService(), 0) << log;
}

TEST(SnmpService, StopsAgentTimersBeforeUnloading) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  auto serving = servingTheProbe();
  snmp_test::SnmpMachine& machine = *serving;
  ASSERT_TRUE(machine.waitForView(".1.3.6.1.4.1.42.7", ".1.3.6.1.4.1.42.7.1.0"))
      << machine.serviceLog();
  // The timer runs: its count leaves 0. A loaded machine may not have
  // fired it yet when the view first answers, so ask until it has.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string value;
  do {
    auto get = machine.run("snmpget", {".1.3.6.1.4.1.42.7.1.0"});
    ASSERT_EQ(get.lines.size(), 1u) << get.output;
    value = get.lines[0].value;
    ASSERT_EQ(value.rfind("INTEGER: ", 0), 0u) << value;
    if (value != "INTEGER: 0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  EXPECT_NE(value, "INTEGER: 0") << machine.serviceLog();
  EXPECT_EQ(machine.stopService(), 0) << machine.serviceLog();
}
// The one summary a user reads: what is served, and each agent left out
// with its reason.
TEST(SnmpService, SaysWhichAgentsItServesAndWhyAnyDidNotStart) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  snmp_test::SnmpMachine machine;
  machine.installAgent("probemib", "ProbeTimer.dll");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\strays\\Currentversion", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::string path = "C:\\keep.dll", agentKey = "SOFTWARE\\Microsoft\\strays\\Currentversion";
  RegSetValueExA(key, "PathName", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "strays", 0, REG_SZ, reinterpret_cast<const BYTE*>(agentKey.c_str()),
                 static_cast<DWORD>(agentKey.size() + 1));
  RegCloseKey(key);
  machine.startSnmpd();
  machine.startService();
  ASSERT_TRUE(machine.waitForView(".1.3.6.1.4.1.42.7", ".1.3.6.1.4.1.42.7.1.0")) << machine.serviceLog();
  const std::string log = machine.serviceLog();
  EXPECT_NE(log.find("snmp-service: serving 1 agent(s) to unix:" + (machine.root() / "snmp" / "agentx").string() +
                     ": probemib (1.3.6.1.4.1.42.7)\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("snmp-service: not started: strays: refused C:\\keep.dll: \"C:\\keep.dll\" does not exist\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(machine.stopService(), 0) << log;
}

// A second copy of the service on the same snmpd: snmpd refuses it the view
// the first copy serves. It says so, and never that it serves the view; and
// stopping it leaves the first copy's view served.
TEST(SnmpService, SaysWhichViewsTheMasterRefusedAndLeavesAnotherServiceItsViews) {
  ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
  auto serving = servingTheProbe();
  snmp_test::SnmpMachine& machine = *serving;
  ASSERT_TRUE(machine.waitForView(".1.3.6.1.4.1.42.7", ".1.3.6.1.4.1.42.7.1.0")) << machine.serviceLog();
  const std::string address = "unix:" + (machine.root() / "snmp" / "agentx").string();
  ASSERT_NE(logOnceItSays(machine, "snmp-service: serving 1 agent(s)").find("snmp-service: serving 1 agent(s)"),
            std::string::npos);

  const auto secondLog = machine.root() / "second-service.log";
  std::string log;
  {
    snmp_test::Process second({snmp_test::buildProgram("snmp-service").string()}, machine.environment(), secondLog);
    log = fileOnceItSays(secondLog, "snmp-service: serving");
    EXPECT_NE(log.find("snmp-service: probemib: snmpd refused the registration of 1.3.6.1.4.1.42.7: "
                       "its view is not served\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("snmp-service: serving 0 agent(s) to " + address + "\n"), std::string::npos) << log;
    EXPECT_EQ(second.stop(), 0) << log;
  }
  // The first copy's view is still there, its value read from the agent.
  const snmp_test::Result get = machine.run("snmpget", {".1.3.6.1.4.1.42.7.1.0"});
  ASSERT_EQ(get.lines.size(), 1u) << get.output;
  EXPECT_EQ(get.lines[0].value.rfind("INTEGER: ", 0), 0u) << get.output << "\n" << log;
  EXPECT_EQ(machine.stopService(), 0) << machine.serviceLog();
}

// A master that opens the session and then answers nothing: each AgentX
// PDU read whole, an Open answered with a session, every other left
// without an answer. Or, answering, one that answers every PDU but goes
// away (closes the connection) at a second Close. Serves one subagent
// connection until destroyed.
class SilentMaster {
 public:
  enum class Mode { silent, answersAndGoesAtASecondClose };
  explicit SilentMaster(const std::filesystem::path& path, Mode mode = Mode::silent) : mode_(mode) {
    std::filesystem::create_directories(path.parent_path());
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 4) != 0)
      throw std::runtime_error("cannot listen at " + path.string());
    thread_ = std::thread([this] { serve(); });
  }
  ~SilentMaster() {
    ::shutdown(listener_, SHUT_RDWR);
    if (peer_ >= 0) ::shutdown(peer_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    if (peer_ >= 0) ::close(peer_);
  }
  int registrationsAsked() const { return registrations_; }
  int closesAsked() const { return closes_; }

 private:
  static std::uint32_t word(const unsigned char* p, bool network) {
    return network ? std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                   : std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
  }
  static void put(std::vector<unsigned char>& out, std::uint32_t v, int bytes, bool network) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> 8 * (network ? bytes - 1 - i : i)));
  }
  bool readAll(unsigned char* p, std::size_t n) {
    for (std::size_t got = 0; got < n;) {
      const ssize_t k = ::recv(peer_, p + got, n - got, 0);
      if (k <= 0) return false;
      got += static_cast<std::size_t>(k);
    }
    return true;
  }
  void serve() {
    peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    unsigned char h[20];
    while (peer_ >= 0 && readAll(h, sizeof h)) {
      const bool network = (h[2] & 0x10) != 0;
      std::vector<unsigned char> payload(word(h + 16, network));
      if (!readAll(payload.data(), payload.size())) return;
      if (h[1] == 3) ++registrations_;
      if (h[1] == 2 && ++closes_ == 2) {
        ::shutdown(peer_, SHUT_RDWR);
        return;
      }
      if (h[1] != 1 && mode_ == Mode::silent) continue;  // only the Open is answered
      std::vector<unsigned char> r{1, 18, static_cast<unsigned char>(h[2] & 0x10), 0};
      put(r, h[1] == 1 ? 7 : word(h + 4, network), 4, network);  // the session opened, or its own
      r.insert(r.end(), h + 8, h + 16);       // its transaction and packet
      put(r, 8, 4, network);                  // payload: sysUpTime, error, index
      put(r, 0, 4, network);
      put(r, 0, 2, network);
      put(r, 0, 2, network);
      if (::send(peer_, r.data(), r.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(r.size())) return;
    }
  }
  const Mode mode_;
  int listener_ = -1;
  std::atomic<int> closes_{0};
  std::atomic<int> peer_{-1};  // set by the serving thread, shut by the destructor
  std::atomic<int> registrations_{0};
  std::thread thread_;
};

// A registration snmpd never answers is said as such, and its view is not
// named as served.
TEST(SnmpService, SaysWhichRegistrationsTheMasterLeftUnanswered) {
  snmp_test::SnmpMachine machine;
  machine.installAgent("probemib", "ProbeTimer.dll");
  machine.setEnvironment("PELORA_AGENTX_WAIT_SECONDS", "1");
  machine.setEnvironment("PELORA_AGENTX_TRIES", "1");
  const auto socket = machine.root() / "snmp" / "agentx";
  SilentMaster master(socket);
  machine.startService();
  const std::string log = logOnceItSays(machine, "snmp-service: serving");
  EXPECT_NE(log.find("snmp-service: probemib: snmpd did not answer the registration of 1.3.6.1.4.1.42.7: "
                     "its view may not be served\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("snmp-service: serving 0 agent(s) to unix:" + socket.string() + "\n"), std::string::npos)
      << log;
  EXPECT_GE(master.registrationsAsked(), 1);
  EXPECT_EQ(machine.stopService(), 0) << machine.serviceLog();
}

// Stopped while its master goes away: the service closes its session once,
// and the library's own shut-down then has no session left to close, so
// it meets no master gone in the middle of it (which fails an assertion
// of the library's, in the log a user reads).
TEST(SnmpService, StopsCleanlyWhenItsMasterGoesAwayAtTheSameMoment) {
  snmp_test::SnmpMachine machine;
  machine.installAgent("probemib", "ProbeTimer.dll");
  machine.setEnvironment("PELORA_AGENTX_WAIT_SECONDS", "1");
  machine.setEnvironment("PELORA_AGENTX_TRIES", "1");
  const auto socket = machine.root() / "snmp" / "agentx";
  SilentMaster master(socket, SilentMaster::Mode::answersAndGoesAtASecondClose);
  machine.startService();
  const std::string serving = logOnceItSays(machine, "snmp-service: serving");
  ASSERT_NE(serving.find("snmp-service: serving 1 agent(s)"), std::string::npos) << serving;
  EXPECT_EQ(machine.stopService(), 0);
  const std::string log = machine.serviceLog();
  EXPECT_EQ(master.closesAsked(), 1) << log;
  EXPECT_EQ(log.find("netsnmp_assert"), std::string::npos) << log;
  EXPECT_EQ(log.find("lock in _callback_lock"), std::string::npos) << log;
}
}  // namespace
