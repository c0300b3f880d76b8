// The SNMP benchmarks' stack: processes, the machine folder, snmpd's
// configuration and the in-process manager.
#include "bench/snmp_stack.h"
#include <fcntl.h>
#include <sched.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include "platform/win32/machine.h"
#include "platform/win32/registry.h"
#include "tests/snmp/snmp_fixture.h"

extern char** environ;

namespace bench {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using snmp_test::freeUdpPort;
using snmp_test::readFile;

namespace {
template <class F>
bool eventually(F condition) {
  for (int i = 0; i < 1500; ++i) {  // up to 30 s
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

fs::path program(const std::string& name) {
  fs::path p = binDir() / name;
  if (!fs::exists(p)) throw std::runtime_error(p.string() + " is not built");
  return p;
}


}  // namespace

Oid parseOid(const std::string& dotted) {
  Oid o;
  std::istringstream in(dotted[0] == '.' ? dotted.substr(1) : dotted);
  for (std::string part; std::getline(in, part, '.');) o.push_back(std::stoul(part));
  return o;
}

fs::path binDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

CpuTime cpuTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double running = 0, waiting = 0;
  in >> running >> waiting;
  return {running / 1e9, waiting / 1e9};
}

// ------------------------------------------------------------------ Child

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const fs::path& output) {
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
}

Child& Child::operator=(Child&& o) noexcept {
  if (this != &o) {
    stop();
    pid_ = o.pid_;
    exitCode_ = o.exitCode_;
    o.pid_ = -1;
  }
  return *this;
}

bool Child::running() {
  if (pid_ < 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return false;
  }
  return true;
}

void Child::stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 500 && running(); ++i) std::this_thread::sleep_for(10ms);
  if (pid_ >= 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

// ------------------------------------------------------------------ Stack

Stack::Stack(const std::string& seed) {
  char name[] = "/tmp/pelora-bench-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = name;
  fs::create_directories(root_ / "snmp" / "persist");
  fs::create_directories(root_ / "snmp" / "conf");
  std::string command = "PELORA_REG='" + program("reg").string() + "' bash '" +
                        PELORA_SOURCE_DIR_PATH "/machine/make-machine' '" +
                        PELORA_SOURCE_DIR_PATH "/machine/" + seed + "' '" + root_.string() +
                        "' >'" + (root_ / "make-machine.log").string() + "' 2>&1";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("make-machine failed: " + readFile(root_ / "make-machine.log"));
  win32::setMachineRoot(root_);
  win32::registry::useDatabase(root_ / "registry.db");
}

Stack::~Stack() {
  bare_.stop();
  service_.stop();
  snmpd_.stop();
  sim_.stop();
  win32::registry::useInMemory();
  std::error_code ec;
  if (std::getenv("PELORA_KEEP_MACHINE") == nullptr) fs::remove_all(root_, ec);
}

std::vector<std::string> Stack::environment() const {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    bool drop = false;
    for (const char* d : {"PELORA_MACHINE=", "SNMP_PERSISTENT_DIR=", "SNMPCONFPATH=", "MIBS="})
      drop = drop || v.rfind(d, 0) == 0;
    if (!drop) env.push_back(v);
  }
  env.push_back("PELORA_MACHINE=" + root_.string());
  env.push_back("SNMP_PERSISTENT_DIR=" + (root_ / "snmp" / "persist").string());
  env.push_back("SNMPCONFPATH=" + (root_ / "snmp" / "conf").string());
  env.push_back("MIBS=");
  return env;
}

void Stack::installAgent(const std::string& mib, const std::string& file) {
  snmp_test::installAgentFile(root_, program(file), mib);
}

std::string Stack::control(const std::vector<std::string>& words) {
  std::vector<std::string> argv{program("adapter-sim").string(), "ctl"};
  argv.insert(argv.end(), words.begin(), words.end());
  fs::path out = root_ / "ctl.out";
  fs::remove(out);
  {
    Child c(argv, environment(), out);
    for (int i = 0; i < 3000 && c.running(); ++i) std::this_thread::sleep_for(2ms);
  }
  return readFile(out);
}

int Stack::runTool(const std::string& tool, const std::vector<std::string>& args,
                   double seconds, std::string* output) {
  std::vector<std::string> argv{"/usr/bin/" + tool, "-v2c", "-c", "public", "-On",
                                "127.0.0.1:" + std::to_string(port_)};
  argv.insert(argv.end(), args.begin(), args.end());
  fs::path out = root_ / "tool.out";
  fs::remove(out);
  Child c(argv, environment(), out);
  double end = now() + seconds;
  while (c.running() && now() < end) std::this_thread::sleep_for(5ms);
  c.stop();
  if (output != nullptr) *output = readFile(out);
  return c.exitCode();
}

void Stack::startSimulator(const std::string& scenario) {
  std::vector<std::string> argv{program("adapter-sim").string()};
  if (!scenario.empty()) {
    std::ofstream(root_ / "scenario.json") << scenario;
    argv.insert(argv.end(), {"--scenario", (root_ / "scenario.json").string()});
  }
  sim_ = Child(argv, environment(), root_ / "adapter-sim.log");
  if (!eventually([&] {
        return !sim_.running() || control({"status"}).rfind("ok", 0) == 0;
      }) ||
      !sim_.running())
    throw std::runtime_error("adapter-sim did not start: " + readFile(root_ / "adapter-sim.log"));
}

void Stack::startSnmpd() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = freeUdpPort();
    fs::path conf = root_ / "snmp" / "snmpd.conf";
    std::ofstream(conf) << snmp_test::snmpdConf(port_, root_ / "snmp" / "agentx",
                                                 PELORA_SOURCE_DIR_PATH);
    snmpd_ = Child({"/usr/sbin/snmpd", "-f", "-C", "-c", conf.string(), "-Lf",
                    (root_ / "snmp" / "snmpd.log").string(), "-p",
                    (root_ / "snmp" / "snmpd.pid").string(), "-I", "-ifStackTable"},
                   environment(), root_ / "snmp" / "snmpd.out");
    bool up = eventually([&] {
      if (!snmpd_.running()) return true;
      Manager m(port_, 200000);
      return m.walk(parseOid("1.3.6.1.2.1.1.3"), 0, 1) == 1;
    });
    if (up && snmpd_.running()) return;
  }
  throw std::runtime_error("snmpd did not start: " + readFile(root_ / "snmp" / "snmpd.log"));
}

void Stack::startService() {
  service_ = Child({program("snmp-service").string()}, environment(), root_ / "snmp-service.log");
}

void Stack::startBare(const std::vector<long>& rows) {
  std::vector<std::string> argv{program("bare-agentx").string(),
                                "unix:" + (root_ / "snmp" / "agentx").string()};
  for (long r : rows) argv.push_back(std::to_string(r));
  bare_ = Child(argv, environment(), root_ / "bare-agentx.log");
}

bool Stack::waitForView(const std::string& prefix) {
  Oid p = parseOid(prefix);
  return eventually([&] {
    Manager m(port_, 500000);
    return m.walk(p, 0, 1) == 1;
  });
}

// ---------------------------------------------------------------- Manager

Manager::Manager(int port, long timeoutUs) {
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
  static char community[] = "public";
  s.community = reinterpret_cast<u_char*>(community);
  s.community_len = sizeof community - 1;
  s.timeout = timeoutUs;
  s.retries = 0;
  session_ = snmp_sess_open(&s);
  if (session_ == nullptr) throw std::runtime_error("cannot open a manager session");
}

Manager::~Manager() { snmp_sess_close(session_); }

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
    bool done = response->variables == nullptr;
    for (netsnmp_variable_list* v = response->variables; v != nullptr; v = v->next_variable) {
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
