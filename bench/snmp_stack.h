// The SNMP benchmarks' stack: a machine folder from a seed, adapter-sim,
// a loopback snmpd, snmp-service with the agents installed, bare-agentx,
// and a manager in this process (net-snmp's library) that walks a subtree
// by GETNEXT or GETBULK. Readiness is an answer, never a file.
#pragma once
#include <sys/types.h>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

using Oid = std::vector<unsigned long>;
Oid parseOid(const std::string& dotted);

// A child process, stopped (SIGTERM, then SIGKILL) when destroyed.
class Child {
 public:
  Child() = default;
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const std::filesystem::path& output);
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&& o) noexcept : pid_(o.pid_), exitCode_(o.exitCode_) { o.pid_ = -1; }
  Child& operator=(Child&& o) noexcept;
  bool running();
  void stop();
  pid_t pid() const { return pid_; }
  // After it ended: its exit code, -1 when it did not exit normally.
  int exitCode() const { return exitCode_; }

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

class Stack {
 public:
  explicit Stack(const std::string& seed = "demo.reg");
  ~Stack();
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Installs an agent as the installer does (file, key, ExtensionAgents).
  void installAgent(const std::string& mib, const std::string& file);
  // Runs a net-snmp tool (-v2c -c public -On and the agent's address before
  // args, nothing else) to its end, at most `seconds`: its exit code.
  int runTool(const std::string& tool, const std::vector<std::string>& args, double seconds,
              std::string* output);
  // adapter-sim with a scenario text (empty: the demo), answering.
  void startSimulator(const std::string& scenario = "");
  void stopSimulator() { sim_.stop(); }
  void startSnmpd();
  void startService();
  void stopService() { service_.stop(); }
  void startBare(const std::vector<long>& rows);
  void stopBare() { bare_.stop(); }
  int port() const { return port_; }
  pid_t servicePid() const { return service_.pid(); }
  pid_t barePid() const { return bare_.pid(); }
  std::vector<std::string> environment() const;
  // `adapter-sim ctl WORDS...` on this machine: its output.
  std::string control(const std::vector<std::string>& words);
  // Polls (bounded) until a GETNEXT of prefix answers inside it.
  bool waitForView(const std::string& prefix);

 private:
  std::filesystem::path root_;
  int port_ = 0;
  Child sim_, snmpd_, service_, bare_;
};

// A v2c manager session on the stack's snmpd.
class Manager {
 public:
  Manager(int port, long timeoutUs = 30000000);
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;
  // Walks the subtree by GETNEXT (repetitions 0) or GETBULK: the values
  // answered inside it, -1 on an error or no answer. limit > 0 stops after
  // that many values and asks for none past them.
  long walk(const Oid& subtree, int repetitions = 0, long limit = 0);

 private:
  void* session_;
};

std::filesystem::path binDir();
double now();  // seconds, steady
double median(std::vector<double> v);
// A process's main thread: seconds on a CPU and waiting for one, so far.
struct CpuTime {
  double running = 0;
  double waiting = 0;
};
CpuTime cpuTime(pid_t pid);

}  // namespace bench
