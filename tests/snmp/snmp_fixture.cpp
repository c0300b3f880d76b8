// The SNMP end-to-end fixture: processes, the machine folder, the daemon's
// configuration and the managers' output. Readiness is polled with bounded
// loops on the real processes (a first answer, never a file or a fixed wait).
#include "tests/snmp/snmp_fixture.h"
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cstdio>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include "platform/tcpip/iftable.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "platform/win32/registry.h"
#include "tests/sim_answers.h"

// environment() copies the test's own environment from here for each child, then replaces the
// machine-specific variables.
extern char** environ;

namespace snmp_test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// Bounded poll: up to 20 s in steps of 20 ms.
template <class F>
bool eventually(F condition) {
  // Up to 1000 tries 20 ms apart, so about 20 s before giving up.
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One last check after the final sleep, so a condition that turns true during that sleep still
  // counts as success.
  return condition();
}


// Builds the null-terminated array that execve expects for argv and envp. The pointers point into
// the strings of v, so v must outlive the result and stay unchanged. The const_cast is needed only
// because execve takes char* const[].
std::vector<char*> cstrings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}


// Returns the first directory in the given order that holds an executable file of that name. If
// none does, it returns an empty path, which callers read as "not installed".
fs::path findIn(const std::vector<fs::path>& dirs, const std::string& name) {
  for (const fs::path& d : dirs)
    if (access((d / name).c_str(), X_OK) == 0) return d / name;
  return {};
}

// Opens the key under HKEY_LOCAL_MACHINE, or creates it if it is missing. Throws on failure, and
// the caller must RegCloseKey the result.
HKEY createKey(const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot create " + path);
  return key;
}

// The size counts the terminating NUL, as string registry values carry it: "enable" is stored as 7
// bytes.
void setString(HKEY key, const char* name, DWORD type, const std::string& text) {
  RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
}
}  // namespace

// A file that is missing or cannot be opened reads as an empty string. The log polls rely on this
// before a process has written anything.
std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binding to port 0 on the loopback lets the kernel choose an unused port, which getsockname then
// reads back. The port is free only at that moment, because the socket is closed before snmpd
// binds it; startSnmpd retries for this reason.
int freeUdpPort() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Copies the built DLL into the machine's system32 folder and registers it in two places. For mib
// "probemib" and ProbeTimer.dll, the key SOFTWARE\Microsoft\probemib\Currentversion gets PathName
// "%SystemRoot%\system32\ProbeTimer.dll" (expandable), startup "enable" and a DWORD loglevel.
// ExtensionAgents then gets a value "probemib" naming that key path.
void installAgentFile(const fs::path& root, const fs::path& built, const std::string& mib,
                      int loglevel) {
  const std::string file = built.filename().string();
  fs::copy_file(built, root / "c" / "WINNT" / "system32" / file,
                fs::copy_options::overwrite_existing);
  std::string keyPath = "SOFTWARE\\Microsoft\\" + mib + "\\Currentversion";
  HKEY key = createKey(keyPath);
  setString(key, "PathName", REG_EXPAND_SZ, "%SystemRoot%\\system32\\" + file);
  setString(key, "startup", REG_SZ, "enable");
  DWORD level = static_cast<DWORD>(loglevel);
  RegSetValueExA(key, "loglevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level),
                 sizeof level);
  RegCloseKey(key);
  HKEY agents = createKey("SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents");
  setString(agents, mib.c_str(), REG_SZ, keyPath);
  RegCloseKey(agents);
}

// Fills the template's placeholders. Every @PORT@ and @AGENTX@ is replaced, not just the first. A
// missing or empty template throws, since snmpd could not be configured.
std::string snmpdConf(int port, const fs::path& agentx, const fs::path& sourceDir) {
  std::string text = readFile(sourceDir / "machine" / "snmpd.conf.in");
  if (text.empty()) throw std::runtime_error("no machine/snmpd.conf.in in " + sourceDir.string());
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@PORT@", std::to_string(port)},
                                    {"@AGENTX@", agentx.string()}})
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) text.replace(at, mark.size(), value);
  return text;
}

// Maps each interface's description to its if_index. It asks for entries from index 0 upward and
// stops at the first index the query refuses. If the Tcp device cannot be opened, the map comes
// back empty.
std::map<std::string, std::uint32_t> interfaceTable() {
  std::map<std::string, std::uint32_t> table;
  HANDLE tcp = CreateFileA("\\\\.\\Tcp", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
  for (std::uint32_t i = 0; tcp != INVALID_HANDLE_VALUE; ++i) {
    tcpip::IFEntry e;
    if (!tcpip::queryIfEntry(tcp, i, e)) break;
    table[std::string(tcpip::ifDescription(e))] = e.if_index;
  }
  CloseHandle(tcp);
  return table;
}

// ----------------------------------------------------------------- Process

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const fs::path& output) {
  // Both arrays are built before fork, so the child only dups and execs. In the child, stdin comes
  // from /dev/null and stdout and stderr are appended to the output file. If execve fails, the
  // child exits with 127, and stop() then reports 127.
  auto args = cstrings(argv);
  auto envp = cstrings(env);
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

// Destroying a Process stops it, so a Process held in a scope or a unique_ptr never outlives its
// owner.
Process::~Process() { stop(); }

// Reaps the child without blocking. Once reaped, it keeps the exit code (-1 if a signal ended it)
// and sets pid_ to -1, so later calls return false and stop() returns the saved code.
bool Process::running() {
  if (pid_ < 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return false;
  }
  return true;
}

// Sends SIGTERM, then waits up to 500 × 10 ms = 5 s for the child to exit by itself. The tests
// expect snmp-service to return 0 here. A child still running after that is killed with SIGKILL,
// reaped with a blocking wait, and reported as -1.
int Process::stop() {
  if (pid_ < 0) return status_;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 500 && running(); ++i) std::this_thread::sleep_for(10ms);
  if (pid_ >= 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = -1;
  }
  return status_;
}

// ------------------------------------------------------------- programs

fs::path buildProgram(const std::string& name) {
  // Beside this test program first (every binary lands in <build>/bin),
  // then under $PELORA_BINARY_DIR.
  std::error_code ec;
  // /proc/self/exe resolves to this test binary, so its folder is the build's bin folder.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::exists(self.parent_path() / name)) return self.parent_path() / name;
  if (const char* bin = std::getenv("PELORA_BINARY_DIR"))
    if (fs::exists(fs::path(bin) / "bin" / name)) return fs::path(bin) / "bin" / name;
  return {};
}

fs::path snmpdProgram() { return findIn({"/usr/sbin", "/usr/local/sbin", "/usr/bin"}, "snmpd"); }

// --------------------------------------------------------------- machine

SnmpMachine::SnmpMachine(fs::path sourceDir) : sourceDir_(std::move(sourceDir)) {
  // An explicit source folder wins over PELORA_SOURCE_DIR. Without either, or without the built
  // reg tool, no machine can be made.
  if (sourceDir_.empty())
    if (const char* source = std::getenv("PELORA_SOURCE_DIR")) sourceDir_ = source;
  fs::path reg = buildProgram("reg");
  if (sourceDir_.empty() || reg.empty()) throw std::runtime_error("no source tree or reg tool");
  // Short, so the AgentX socket path stays within a Unix socket's limit.
  char name[] = "/tmp/pelora-snmp-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = name;
  fs::create_directories(root_ / "snmp" / "persist");
  fs::create_directories(root_ / "snmp" / "conf");
  const std::string source = sourceDir_.string();
  // Runs the make-machine script with demo.reg to fill the new root. Its output goes to
  // make-machine.log, which is attached to the exception when the script fails.
  std::string command = "PELORA_REG='" + reg.string() + "' bash '" + source +
                        "/machine/make-machine' '" + source + "/machine/demo.reg' '" +
                        root_.string() + "' >'" + (root_ / "make-machine.log").string() + "' 2>&1";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("make-machine failed: " + readFile(root_ / "make-machine.log"));
  // From here on, this process's registry calls go to the machine's database. installAgent and the
  // tests write their keys there.
  useRegistry();
}

SnmpMachine::~SnmpMachine() {
  // The service is stopped before snmpd, its master, and the simulator is stopped last.
  service_.reset();
  snmpd_.reset();
  sim_.reset();
  win32::registry::useInMemory();  // let go of the database before it goes
  std::error_code ec;
  // Setting PELORA_KEEP_MACHINE keeps the folder for inspection after a failure.
  if (std::getenv("PELORA_KEEP_MACHINE") == nullptr) fs::remove_all(root_, ec);
}

void SnmpMachine::useRegistry() {
  win32::setMachineRoot(root_);
  win32::registry::useDatabase(root_ / "registry.db");
}

std::vector<std::string> SnmpMachine::environment() const {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    // The inherited copies of these four variables are dropped, so only the machine's own values
    // below reach the child.
    for (const char* drop : {"PELORA_MACHINE=", "SNMP_PERSISTENT_DIR=", "SNMPCONFPATH=", "MIBS="})
      if (v.rfind(drop, 0) == 0) v.clear();
    if (!v.empty()) env.push_back(v);
  }
  env.push_back("PELORA_MACHINE=" + root_.string());
  env.push_back("SNMP_PERSISTENT_DIR=" + (root_ / "snmp" / "persist").string());
  env.push_back("SNMPCONFPATH=" + (root_ / "snmp" / "conf").string());
  // MIBS is set empty, which stops the tools from loading MIB files.
  env.push_back("MIBS=");  // numeric OIDs only: no MIB files are read
  // The values from setEnvironment come last. They reach only processes started after the call,
  // because this list is rebuilt at every start.
  env.insert(env.end(), extraEnvironment_.begin(), extraEnvironment_.end());
  return env;
}

void SnmpMachine::setEnvironment(const std::string& name, const std::string& value) {
  // A second call with the same name adds another entry instead of replacing the first.
  extraEnvironment_.push_back(name + "=" + value);
}

void SnmpMachine::installAgent(const std::string& mib, const std::string& file, int loglevel) {
  fs::path built = buildProgram(file);
  if (built.empty()) throw std::runtime_error(file + " is not built");
  installAgentFile(root_, built, mib, loglevel);
}

void SnmpMachine::startSimulator(const std::vector<std::string>& args) {
  fs::path sim = buildProgram("adapter-sim");
  if (sim.empty()) throw std::runtime_error("adapter-sim is not built");
  std::vector<std::string> argv{sim.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  sim_ = std::make_unique<Process>(argv, environment(), root_ / "adapter-sim.log");
  // Readiness is decided by waitForDriver; the predicate lets it notice that the simulator process
  // has died.
  if (!sim_test::waitForDriver(root_, [&] { return sim_->running(); }))
    throw std::runtime_error("adapter-sim did not start: " + readFile(root_ / "adapter-sim.log"));
}

void SnmpMachine::stopSimulator() { sim_.reset(); }

std::string SnmpMachine::writeScenario(const std::string& text) const {
  const fs::path path = root_ / "scenario.json";
  // Overwrites any earlier scenario and returns its path for passing to the simulator.
  std::ofstream(path) << text;
  return path.string();
}

void SnmpMachine::startSnmpd() {
  fs::path snmpd = snmpdProgram();
  if (snmpd.empty()) throw std::runtime_error("snmpd is not installed");
  // A free port can be taken between the probe and the daemon's bind, so
  // a daemon that does not come up is tried again on another.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // A new port is chosen on each attempt, and the configuration is rewritten with it. run() also
    // targets port_.
    port_ = freeUdpPort();
    fs::path conf = root_ / "snmp" / "snmpd.conf";
    // The tests' own SNMPv3 manager: a user without authentication, read-only.
    std::ofstream(conf) << snmpdConf(port_, root_ / "snmp" / "agentx", sourceDir_)
                        << "createUser " << kV3User << "\nrouser " << kV3User << " noauth\n";
    // -f keeps snmpd in the foreground, so the pid held by Process is the daemon itself. -C -c
    // reads only this configuration, -Lf logs to snmpd.log, and -p writes the pid file the tests
    // read.
    snmpd_ = std::make_unique<Process>(
        std::vector<std::string>{snmpd.string(), "-f", "-C", "-c", conf.string(), "-Lf",
                                 (root_ / "snmp" / "snmpd.log").string(), "-p",
                                 (root_ / "snmp" / "snmpd.pid").string(),
                                 // the daemon's own interface stack would hide the agent's,
                                 // and SMUX would listen on TCP port 199 of every interface
                                 "-I", "-ifStackTable,smux"},
        environment(), root_ / "snmp" / "snmpd.out");
    // Ready means the AgentX socket exists and a get of sysUpTime succeeds. A daemon that has
    // exited ends the poll early instead of letting it spend 20 s.
    bool up = eventually([&] {
      if (!snmpd_->running()) return true;
      return fs::exists(root_ / "snmp" / "agentx") &&
             run("snmpget", {"1.3.6.1.2.1.1.3.0"}).exitCode == 0;
    });
    // The poll also returns true when snmpd has died, so the daemon must still be running to count
    // as up.
    if (up && snmpd_->running()) return;
    // Resetting kills a hung or failed daemon before the next attempt. After three failures, the
    // snmpd log is thrown.
    snmpd_.reset();
  }
  throw std::runtime_error("snmpd did not start: " + snmpdLog());
}

void SnmpMachine::stopSnmpd() { snmpd_.reset(); }

void SnmpMachine::startService(const std::vector<std::string>& extraArgs) {
  fs::path service = buildProgram("snmp-service");
  if (service.empty()) throw std::runtime_error("snmp-service is not built");
  std::vector<std::string> argv{service.string()};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  // Nothing is awaited here. Callers wait with waitForView or by polling the log.
  service_ = std::make_unique<Process>(argv, environment(), root_ / "snmp-service.log");
}

int SnmpMachine::stopService() {
  // Returns -1 if no service was started. Resetting allows a later startService to begin a fresh
  // process.
  int status = service_ ? service_->stop() : -1;
  service_.reset();
  return status;
}

pid_t SnmpMachine::servicePid() const { return service_ ? service_->pid() : -1; }
pid_t SnmpMachine::simulatorPid() const { return sim_ ? sim_->pid() : -1; }

Result SnmpMachine::run(const std::string& tool, const std::vector<std::string>& args,
                        const std::string& community, const std::string& version) {
  Result result;
  // A missing tool gives a Result with that message in output and no parsed lines.
  fs::path program = findIn({"/usr/bin", "/usr/local/bin"}, tool);
  if (program.empty()) {
    result.output = tool + " is not installed";
    return result;
  }
  std::vector<std::string> argv{program.string(), "-v" + version};
  if (version == "3")
    argv.insert(argv.end(), {"-l", "noAuthNoPriv", "-u", kV3User});
  else
    argv.insert(argv.end(), {"-c", community});
  // -On prints numeric OIDs. -t 5 -r 0 allows one 5 s try with no retries, aimed at the daemon's
  // loopback port.
  argv.insert(argv.end(), {"-On", "-t", "5", "-r", "0", "127.0.0.1:" + std::to_string(port_)});
  argv.insert(argv.end(), args.begin(), args.end());
  fs::path out = root_ / ("tool-" + std::to_string(getpid()) + ".out");
  // The file is removed first because Process appends to its output file.
  fs::remove(out);
  {
    Process p(argv, environment(), out);
    // Gives the tool up to 3000 × 10 ms = 30 s, then stops it and takes its exit code.
    for (int i = 0; i < 3000 && p.running(); ++i) std::this_thread::sleep_for(10ms);
    result.exitCode = p.stop();
  }
  result.output = readFile(out);
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    auto eq = line.find(" = ");
    // Keeps only answer lines. ".1.3.6.1.4.1.42.7.1.0 = INTEGER: 5" splits into the oid
    // ".1.3.6.1.4.1.42.7.1.0" and the value "INTEGER: 5".
    if (eq != std::string::npos && !line.empty() && line[0] == '.')
      result.lines.push_back({line.substr(0, eq), line.substr(eq + 3)});
  }
  return result;
}

Result SnmpMachine::runUntil(const std::string& expected, const std::string& tool,
                             const std::vector<std::string>& args, const std::string& community,
                             const std::string& version) {
  // Retries every 50 ms for up to 10 s. The last Result is returned even when expected never
  // appeared, so the caller must check it.
  const auto end = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    Result r = run(tool, args, community, version);
    if (r.output.find(expected) != std::string::npos || std::chrono::steady_clock::now() >= end) return r;
    std::this_thread::sleep_for(50ms);
  }
}

bool SnmpMachine::waitForView(const std::string& oid, const std::string& prefix) {
  // A getnext on the view's base must answer with an OID under prefix: .1.3.6.1.4.1.42.7 gives
  // .1.3.6.1.4.1.42.7.1.0. A service that exits ends the poll early, and the result is true only
  // if the service is still running.
  return eventually([&] {
    if (service_ && !service_->running()) return true;
    Result r = run("snmpgetnext", {oid});
    return !r.lines.empty() && r.lines[0].oid.rfind(prefix, 0) == 0;
  }) && service_ && service_->running();
}

Result SnmpMachine::control(const std::string& words) const {
  std::string settings;
  // Each extra variable goes before the command as NAME='value', so the ctl call sees the same
  // settings as the started processes.
  for (const std::string& e : extraEnvironment_) settings += e.substr(0, e.find('=') + 1) + "'" + e.substr(e.find('=') + 1) + "' ";
  const std::string command = settings + "PELORA_MACHINE='" + root_.string() + "' '" +
                              buildProgram("adapter-sim").string() + "' ctl " + words + " 2>&1";
  Result r;
  // stderr is merged into output. A popen that fails leaves the Result at its defaults.
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

// The logs are read when called, so they show only what has been written so far.
std::string SnmpMachine::serviceLog() const { return readFile(root_ / "snmp-service.log"); }
std::string SnmpMachine::snmpdLog() const { return readFile(root_ / "snmp" / "snmpd.log"); }
std::string SnmpMachine::agentLog() const {
  return readFile(root_ / "c" / "WINNT" / "system32" / "snmpdbg.log");
}

}  // namespace snmp_test
