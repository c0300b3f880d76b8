// snmp-service: the SNMP service of this machine. Loads the extension agents
// the registry names, serves their views to snmpd over AgentX until SIGTERM
// or SIGINT, then unregisters them and unloads them in reverse order.
// Usage: snmp-service [--agentx ADDRESS]   (default unix:<machine>/snmp/agentx)
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "platform/snmp/agentx.h"
#include "platform/snmp/extension_host.h"
#include "platform/win32/machine.h"
#include "platform/win32/program.h"
#include "platform/win32/registry.h"
#include "platform/mmtimer/mmtimer.h"

namespace {
volatile std::sig_atomic_t stopping = 0;
void onSignal(int) { stopping = 1; }

constexpr win32::Program kService{
    "snmp-service",
    "usage: snmp-service [--agentx ADDRESS]\n"
    "       snmp-service --help | --version\n",
    "The SNMP service of the machine folder ($PELORA_MACHINE): loads the extension agents that the\n"
    "registry's ExtensionAgents values name and serves their views to snmpd over AgentX until\n"
    "SIGINT or SIGTERM. ADDRESS is snmpd's agentXSocket (default unix:MACHINE/snmp/agentx).\n"
    "Its messages go to stderr, and the agents write lines on their driver requests to stdout\n"
    "and stderr: redirect both to a file (snmp-service >snmp-service.log 2>&1).\n",
    true};

void log(const std::string& line) {
  std::fprintf(stderr, "snmp-service: %s\n", line.c_str());
  std::fflush(stderr);
}
}  // namespace

int main(int argc, char** argv) {
  if (auto code = win32::standardOption(kService, argc, argv)) return *code;
  std::string address = "unix:" + (win32::machineRoot() / "snmp" / "agentx").string();
  for (int i = 1; i < argc; ++i) {
    if (!win32::optionValue(argc, argv, i, "--agentx", address))
      return win32::usageError(kService, std::string("unknown option or missing value: ") + argv[i]);
  }
  if (auto why = win32::registry::requireMachine()) {
    log(*why);
    return 1;
  }
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> notStarted;
  auto agents = snmp::loadExtensionAgents(log, &notStarted);
  for (const auto& line : notStarted) log("not started: " + line);
  if (agents.empty() && notStarted.empty())
    log("no agent is registered: install them with Garrow.exe and switch them on with Fenwick.exe");
  {
    snmp::AgentxService service(address, log);
    // One plain summary, whatever the lines before it said, once snmpd has
    // answered every view: a manager's query of those it names is answered
    // from then on.
    service.serve(agents, [&](const std::vector<const snmp::ExtensionAgent*>& accepted) {
      std::string served;
      for (const auto* agent : accepted)
        served += (served.empty() ? "" : ", ") + agent->key() + " (" + snmp::oidText(agent->view()) + ")";
      log("serving " + std::to_string(accepted.size()) + " agent(s) to " + address + (served.empty() ? "" : ": " + served));
    });
    while (!stopping) service.poll();
    log("stopping");
    mmtimer::killAll();  // no agent callback may run once its library is gone
  }
  while (!agents.empty()) agents.pop_back();  // unload in reverse order
  return 0;
}
