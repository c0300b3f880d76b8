// The SNMP benchmarks' stack over the end-to-end tests' machine, and the
// in-process manager.
#include "bench/snmp_stack.h"
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bench {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using snmp_test::readFile;

namespace {
// Polls every 20 ms, up to 1500 times, then checks once more so that a condition turning true
// during the last sleep still counts. Each check's own time is added to the 30 s; with waitForView
// that is up to half a second per try.
template <class F>
bool eventually(F condition) {
  for (int i = 0; i < 1500; ++i) {  // up to 30 s
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

}  // namespace

// Drops one leading dot and converts each dot-separated part with stoul, so ".1.3.6" gives {1, 3,
// 6}. An empty or non-numeric part ("1..3") throws from stoul.
Oid parseOid(const std::string& dotted) {
  Oid o;
  std::istringstream in(dotted[0] == '.' ? dotted.substr(1) : dotted);
  for (std::string part; std::getline(in, part, '.');) o.push_back(std::stoul(part));
  return o;
}

// Only differences between two calls mean anything, since the steady clock's epoch is arbitrary.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Even counts average the two middle values: {3, 1, 2, 4} sorts to 1, 2, 3, 4, with m = 2, giving
// (2 + 3) / 2 = 2.5. An empty vector gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The first two fields of schedstat are nanoseconds spent running and waiting on a run queue. When
// the file cannot be read, both stay 0.
CpuTime cpuTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double running = 0, waiting = 0;
  in >> running >> waiting;
  return {running / 1e9, waiting / 1e9};
}

// A thread that ends between the listing and the read fails the read and is skipped. A process
// that is gone leaves the iterator empty, and the sum is zero.
CpuTime processCpuTime(pid_t pid) {
  CpuTime sum;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    double running = 0, waiting = 0;
    if (!(in >> running >> waiting)) continue;
    sum.running += running / 1e9;
    sum.waiting += waiting / 1e9;
  }
  return sum;
}

// ------------------------------------------------------------------ Stack

Stack::Stack() : SnmpMachine(PELORA_SOURCE_DIR_PATH) {}

// The output file is removed first so that an earlier tool's text is never read back. The loop
// polls every 5 ms until the tool ends or the deadline passes, and stop() is called either way to
// give the code.
int Stack::runTool(const std::string& tool, const std::vector<std::string>& args,
                   double seconds, std::string* output) {
  std::vector<std::string> argv{"/usr/bin/" + tool, "-v2c", "-c", "public", "-On",
                                "127.0.0.1:" + std::to_string(port())};
  argv.insert(argv.end(), args.begin(), args.end());
  fs::path out = root() / "tool.out";
  fs::remove(out);
  snmp_test::Process c(argv, environment(), out);
  double end = now() + seconds;
  while (c.running() && now() < end) std::this_thread::sleep_for(5ms);
  const int code = c.stop();
  if (output != nullptr) *output = readFile(out);
  return code;
}

// Every agent is installed before anything starts, and the view is awaited only once the
// simulator, snmpd and the service have all been started.
bool Stack::serve(const std::vector<std::pair<std::string, std::string>>& agents,
                  const std::string& view) {
  for (const auto& [mib, file] : agents) installAgent(mib, file);
  startSimulator();
  startSnmpd();
  startService();
  return waitForView(view);
}

// Each row's oid is the subtree that serveAllViews waits on for that agent.
const AgentView kAgentViews[4] = {
    {"sonet", "sonetmib", "Brevik.dll", "1.3.6.1.2.1.10.39"},
    {"lec", "lecmib", "Calder.dll", "1.3.6.1.4.1.353.5.3.1"},
    {"atm", "atmmib", "Dunmore.dll", "1.3.6.1.2.1.37.1"},
    {"ifstack", "ifstackmib", "Halvern.dll", "1.3.6.1.2.1.31.1.2"},
};

// The views are awaited one after another, each with its own bound. The result points into
// kAgentViews.
const AgentView* Stack::serveAllViews() {
  for (const AgentView& v : kAgentViews) installAgent(v.mib, v.file);
  startSimulator();
  startSnmpd();
  startService();
  for (const AgentView& v : kAgentViews)
    if (!waitForView(v.oid)) return &v;
  return nullptr;
}

// One spinning child per online CPU. PR_SET_PDEATHSIG kills a child when its parent dies. The
// getppid check catches a parent that died before the prctl took effect. The alarm's default
// action ends a child after `seconds`. A failed fork is skipped, so count() can be less than the
// cores.
BusyCores::BusyCores(unsigned seconds) {
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  const pid_t parent = getpid();
  for (long i = 0; i < cores; ++i) {
    const pid_t p = fork();
    if (p == 0) {
      // Ends with the benchmark, however that ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(0);
      alarm(seconds);
      volatile unsigned long n = 0;
      for (;;) n = n + 1;
    }
    if (p > 0) hogs_.push_back(p);
  }
}

// Every child is signalled before any is reaped, so they all stop at once rather than one per
// waitpid.
BusyCores::~BusyCores() {
  for (pid_t p : hogs_) kill(p, SIGKILL);
  for (pid_t p : hogs_) waitpid(p, nullptr, 0);
}

double loadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// This OID is the view that must answer after the restart.
bool Stack::restartWithVcs(int vcs) {
  return restartWith(routedPvcScenario(vcs), "1.3.6.1.2.1.37.1.7.1.3");
}

// snmpd keeps running throughout. The service is stopped before the simulator and started only
// after the new one.
bool Stack::restartWith(const std::string& scenario, const std::string& view) {
  stopService();
  stopSimulator();
  startSimulator(scenario);
  startService();
  return waitForView(view);
}

// With no text the base's demo simulator starts. Otherwise the text is written to a file and
// passed as --scenario.
void Stack::startSimulator(const std::string& scenario) {
  if (scenario.empty()) return SnmpMachine::startSimulator();
  SnmpMachine::startSimulator({"--scenario", writeScenario(scenario)});
}

// bare-agentx attaches to snmpd's AgentX socket under root()/snmp/agentx. Assigning bare_ ends any
// previous instance.
void Stack::startBare(const std::vector<std::string>& tables) {
  const fs::path bare = snmp_test::buildProgram("bare-agentx");
  if (bare.empty()) throw std::runtime_error("bare-agentx is not built");
  std::vector<std::string> argv{bare.string(), "unix:" + (root() / "snmp" / "agentx").string()};
  argv.insert(argv.end(), tables.begin(), tables.end());
  bare_ = std::make_unique<snmp_test::Process>(argv, environment(), root() / "bare-agentx.log");
}

// Each try opens a fresh Manager with a 0.5 s timeout and walks at most one value. Success means
// that one value lies inside prefix.
bool Stack::waitForView(const std::string& prefix) {
  Oid p = parseOid(prefix);
  return eventually([&] {
    Manager m(port(), 500000);
    return m.walk(p, 0, 1) == 1;
  });
}

std::string routedPvcScenario(int vcs) {
  std::string pvcs;
  for (int i = 0; i < vcs; ++i) {
    if (i) pvcs += ",";
    pvcs += "{\"ip\": \"10.3." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1) +
            "\", \"vci\": " + std::to_string(32 + i) + "}";
  }
  return "{\"adapters\": [{\"board\": 0, \"mac\": \"00:a0:3e:10:00:01\", "
         "\"ip\": {\"enabled\": true, \"pvc_only\": true, \"pvcs\": [" +
         pvcs + "]}}]}";
}

// Only the first "le_arp" list in demo.json is replaced, up to the first ']' after it. A missing
// or unreadable file also lands on the throw. Entry 300 gets MAC 00:a0:3e:21:01:2c and VCI 600.
std::string leArpScenario(int entries) {
  std::ifstream in(std::string(PELORA_SOURCE_DIR_PATH) + "/sim/scenarios/demo.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  // The demo's first client's LE-ARP list, replaced by one of that length.
  const std::string mark = "\"le_arp\": [";
  const auto at = s.find(mark);
  if (at == std::string::npos) throw std::runtime_error("the demo scenario has no LE-ARP list");
  const auto end = s.find(']', at + mark.size());
  std::string list;
  for (int i = 0; i < entries; ++i) {
    char entry[200];
    std::snprintf(entry, sizeof entry,
                  "%s{\"mac\": \"00:a0:3e:21:%02x:%02x\", \"atm\": "
                  "\"47:00:79:00:00:00:00:00:00:00:00:00:00:00:a0:3e:21:%02x:%02x:00\", "
                  "\"vci\": %d, \"tx\": 1, \"rx\": 1}",
                  i ? ", " : "", i / 256, i % 256, i / 256, i % 256, 300 + i);
    list += entry;
  }
  return s.substr(0, at + mark.size()) + list + s.substr(end);
}

// ---------------------------------------------------------------- Manager

Manager::Manager(int port, long timeoutUs) {
  // A function-local static, so the library is set up once per process however many Managers are
  // made.
  static bool initialised = [] {
    setenv("MIBS", "", 1);  // numeric OIDs only: no MIB files are read
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    snmp_disable_log();
    init_snmp("pelora-bench");
    return true;
  }();
  (void)initialised;
  netsnmp_session s;
  snmp_sess_init(&s);
  std::string peer = "udp:127.0.0.1:" + std::to_string(port);
  s.peername = const_cast<char*>(peer.c_str());
  s.version = SNMP_VERSION_2c;
  // The community is static so the pointer given to the session stays valid. Its length leaves out
  // the terminating NUL.
  static char community[] = "public";
  s.community = reinterpret_cast<u_char*>(community);
  s.community_len = sizeof community - 1;
  s.timeout = timeoutUs;
  // With no retries, timeoutUs bounds each request's whole wait.
  s.retries = 0;
  session_ = snmp_sess_open(&s);
  if (session_ == nullptr) throw std::runtime_error("cannot open a manager session");
}

Manager::~Manager() { snmp_sess_close(session_); }

// name starts at the subtree root and advances to the last accepted varbind, so each request
// continues where the previous one stopped.
long Manager::walk(const Oid& subtree, int repetitions, long limit) {
  std::vector<oid> root(subtree.begin(), subtree.end());
  std::vector<oid> name = root;
  long values = 0;
  for (;;) {
    netsnmp_pdu* pdu = snmp_pdu_create(repetitions > 0 ? SNMP_MSG_GETBULK : SNMP_MSG_GETNEXT);
    if (repetitions > 0) {
      pdu->non_repeaters = 0;
      // With a limit, ask for no more than remain, so that nothing past it
      // is computed.
      pdu->max_repetitions = limit > 0 ? std::min<long>(repetitions, limit - values) : repetitions;
    }
    snmp_add_null_var(pdu, name.data(), name.size());
    netsnmp_pdu* response = nullptr;
    int rc = snmp_sess_synch_response(session_, pdu, &response);
    if (rc != STAT_SUCCESS || response == nullptr || response->errstat != SNMP_ERR_NOERROR) {
      if (response != nullptr) snmp_free_pdu(response);
      return -1;
    }
    // A response with no varbinds ends the walk.
    bool done = response->variables == nullptr;
    for (netsnmp_variable_list* v = response->variables; v != nullptr; v = v->next_variable) {
      // The walk ends on an exception value, on a name outside the subtree, or on a name not past
      // the previous one; without that last check an agent repeating a name would loop forever.
      if (v->type == SNMP_ENDOFMIBVIEW || v->type == SNMP_NOSUCHOBJECT ||
          v->type == SNMP_NOSUCHINSTANCE ||
          snmp_oidtree_compare(root.data(), root.size(), v->name, v->name_length) != 0 ||
          snmp_oid_compare(name.data(), name.size(), v->name, v->name_length) >= 0) {
        done = true;
        break;
      }
      name.assign(v->name, v->name + v->name_length);
      ++values;
      if (limit > 0 && values >= limit) {
        done = true;
        break;
      }
    }
    snmp_free_pdu(response);
    if (done) return values;
  }
}

}  // namespace bench
