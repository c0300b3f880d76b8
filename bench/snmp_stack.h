// The SNMP benchmarks' stack: the end-to-end tests' machine (the demo
// machine folder, adapter-sim, a loopback snmpd, snmp-service with the agents
// installed) with bare-agentx beside it, and a manager in this process
// (net-snmp's library) that walks a subtree by GETNEXT or GETBULK.
#pragma once
#include <sys/types.h>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/snmp/snmp_fixture.h"

namespace bench {

using Oid = std::vector<unsigned long>;
Oid parseOid(const std::string& dotted);

// The end-to-end tests' machine (the demo machine folder, adapter-sim,
// snmpd, snmp-service) with what the benchmarks add: bare-agentx, a
// scenario text for the simulator, net-snmp tools with their own timeouts.
class Stack : public snmp_test::SnmpMachine {
 public:
  Stack();
  // Runs a net-snmp tool (-v2c -c public -On and the agent's address before
  // args, nothing else) to its end, at most `seconds`: its exit code.
  int runTool(const std::string& tool, const std::vector<std::string>& args, double seconds,
              std::string* output);
  // Installs the agents ({mib key, file}), starts the demo simulator, snmpd
  // and snmp-service, and waits (bounded) for view to answer: false when it
  // does not.
  bool serve(const std::vector<std::pair<std::string, std::string>>& agents,
             const std::string& view);
  // Restarts adapter-sim with routedPvcScenario(vcs) and snmp-service, and
  // waits (bounded) for the VCL table to answer: false when it does not.
  bool restartWithVcs(int vcs);
  // Restarts adapter-sim with a scenario text and snmp-service, and waits
  // (bounded) for view to answer: false when it does not.
  bool restartWith(const std::string& scenario, const std::string& view);
  // adapter-sim with a scenario text (empty: the demo), answering.
  void startSimulator(const std::string& scenario = "");
  // bare-agentx serving one table per text, "ROWS" or "ROWSxCOLUMNS".
  void startBare(const std::vector<std::string>& tables);
  void stopBare() { bare_.reset(); }
  pid_t barePid() const { return bare_ ? bare_->pid() : -1; }
  // `adapter-sim ctl WORDS` on this machine: its output.
  std::string ctl(const std::string& words) const { return control(words).output; }
  // Polls (bounded) until a GETNEXT of prefix answers inside it.
  bool waitForView(const std::string& prefix);
  // Installs the four agents of kAgentViews, starts the demo simulator,
  // snmpd and snmp-service, and waits (bounded) for each view: the first
  // view not served, or null when all are.
  const struct AgentView* serveAllViews();

 private:
  std::unique_ptr<snmp_test::Process> bare_;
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

// A one-adapter scenario whose classical-IP client has vcs routed PVCs
// (VCIs from 32): an ATM view of vcs VCs.
std::string routedPvcScenario(int vcs);
// The demo scenario with its first LAN Emulation Client's LE-ARP table of
// that many entries (MACs 00:a0:3e:21:xx:xx, VCIs from 300).
std::string leArpScenario(int entries);

// The four agents and their views, as the demo machine serves them.
struct AgentView {
  const char* name;
  const char* mib;
  const char* file;
  const char* oid;
};
extern const AgentView kAgentViews[4];

// Every core kept busy while it lives, by one child process per core; each
// child ends with this process too, and by itself after `seconds`, so none
// outlives a killed run.
class BusyCores {
 public:
  explicit BusyCores(unsigned seconds = 600);
  ~BusyCores();
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;
  std::size_t count() const { return hogs_.size(); }

 private:
  std::vector<pid_t> hogs_;
};

double loadAverage();  // over the last minute; -1 when it cannot be read
double now();  // seconds, steady
double median(std::vector<double> v);
// A process's main thread: seconds on a CPU and waiting for one, so far.
struct CpuTime {
  double running = 0;
  double waiting = 0;
};
CpuTime cpuTime(pid_t pid);
// The same summed over every thread the process has now.
CpuTime processCpuTime(pid_t pid);

}  // namespace bench
