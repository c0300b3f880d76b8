// The agents' end-to-end scaffolding: a machine folder made from the demo
// seed, the simulated driver, a loopback snmpd with its own configuration
// (AgentX on a socket in the machine folder, UDP on 127.0.0.1, communities
// limited to 127.0.0.1, its own ifStackTable left out), snmp-service, and
// Debian's snmpwalk, snmpget and snmpset as the managers.
#pragma once
#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace snmp_test {

// A child process, stopped (SIGTERM, then SIGKILL) when destroyed.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::filesystem::path& output);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  bool running();
  // Stops it and answers its exit status (-1 when it did not exit normally).
  int stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

struct Line {
  std::string oid;    // numeric, with its leading dot
  std::string value;  // "INTEGER: 1"
};

struct Result {
  int exitCode = -1;
  std::string output;  // standard output and error
  std::vector<Line> lines;
};

std::string readFile(const std::filesystem::path& p);  // empty when unreadable
// A UDP port of 127.0.0.1 that nobody holds at the moment of asking.
int freeUdpPort();
// Installs an agent as the installer does, in the machine folder root whose
// registry this process uses: the built file into the system directory, its
// key with PathName, startup "enable" and loglevel, its ExtensionAgents value.
void installAgentFile(const std::filesystem::path& root, const std::filesystem::path& built,
                      const std::string& mib, int loglevel = 1);

// snmpd's configuration from the one template the demo uses too
// (machine/snmpd.conf.in of the source tree), for UDP on port and AgentX
// on the socket agentx.
std::string snmpdConf(int port, const std::filesystem::path& agentx,
                      const std::filesystem::path& sourceDir);

// The interface table as the simulator of the machine in use serves it:
// description -> ifIndex.
std::map<std::string, std::uint32_t> interfaceTable();

// The programs of this build and the daemon; empty when missing.
std::filesystem::path buildProgram(const std::string& name);
std::filesystem::path snmpdProgram();

class SnmpMachine {
 public:
  // sourceDir: the source tree (its machine/ folder); empty takes
  // $PELORA_SOURCE_DIR.
  explicit SnmpMachine(std::filesystem::path sourceDir = {});
  ~SnmpMachine();
  SnmpMachine(const SnmpMachine&) = delete;
  SnmpMachine& operator=(const SnmpMachine&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The machine's registry, for this process's own registry calls.
  void useRegistry();

  // Installs an agent as the installer does: the file into the system
  // directory, its key with PathName, startup "enable" and loglevel, and its
  // ExtensionAgents value.
  void installAgent(const std::string& mib, const std::string& file, int loglevel = 1);

  // adapter-sim with the demo scenario, or with its arguments (a scenario
  // file, the stepped clock).
  void startSimulator(const std::vector<std::string>& args = {});
  // A scenario text as a file of the machine folder: its path, for the
  // simulator's --scenario.
  std::string writeScenario(const std::string& text) const;
  void stopSimulator();
  void startSnmpd();
  // Stops snmpd (SIGTERM); startSnmpd starts it again, on another port.
  void stopSnmpd();
  void startService(const std::vector<std::string>& extraArgs = {});
  // Stops snmp-service (SIGTERM) and answers its exit status.
  int stopService();
  pid_t servicePid() const;
  pid_t simulatorPid() const;
  int port() const { return port_; }
  // This environment, pointing a child at the machine and snmpd's files.
  std::vector<std::string> environment() const;
  // NAME=VALUE in the environment of every child started from now on (a
  // program's setting, such as a short bound on a wait).
  void setEnvironment(const std::string& name, const std::string& value);

  // snmpwalk, snmpbulkwalk, snmpget, snmpgetnext, snmpset with -v2c (or
  // the version given), the community (for version 3, the read-only user
  // kV3User without authentication), numeric OIDs and the agent's address
  // before args.
  static constexpr const char* kV3User = "pelora-test";
  Result run(const std::string& tool, const std::vector<std::string>& args,
             const std::string& community = "public", const std::string& version = "2c");
  // run() until its output holds `expected`, for at most 10 s: the last
  // result. A driver state a test has just changed shows once the reads
  // the agents made within the last second have gone (their memo serves
  // the requests of that second).
  Result runUntil(const std::string& expected, const std::string& tool,
                  const std::vector<std::string>& args, const std::string& community = "public",
                  const std::string& version = "2c");
  // `adapter-sim ctl WORDS` (words as a shell would split them) on this
  // machine: its exit code and output.
  Result control(const std::string& words) const;
  // Polls (bounded) until a GETNEXT from oid answers inside prefix.
  bool waitForView(const std::string& oid, const std::string& prefix);

  std::string serviceLog() const;
  std::string snmpdLog() const;
  std::string agentLog() const;

 private:
  std::filesystem::path sourceDir_;
  std::filesystem::path root_;
  int port_ = 0;
  std::vector<std::string> extraEnvironment_;
  std::unique_ptr<Process> sim_;
  std::unique_ptr<Process> snmpd_;
  std::unique_ptr<Process> service_;
};

}  // namespace snmp_test
