// Serving the loaded agents' views to snmpd as an AgentX subagent: one
// registration per view, requests mapped as the Windows service mapped them
// and the error statuses mapped through one table.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "platform/snmp/extension_host.h"

namespace snmp {

// The error status a manager sees for an agent's status, by request kind.
struct StatusMapping {
  LONG agent;     // SNMP_ERRORSTATUS_*
  int onGet;      // net-snmp error or exception for GET and GETNEXT
  int onSet;      // net-snmp error for SET
};
const StatusMapping& mapStatus(LONG agentStatus);

class AgentxService {
 public:
  // address: net-snmp's form ("unix:PATH", "tcp:localhost:705").
  AgentxService(const std::string& address, const Log& log);
  ~AgentxService();  // unregisters and shuts the subagent down
  AgentxService(const AgentxService&) = delete;
  AgentxService& operator=(const AgentxService&) = delete;

  // Registers each agent's view; the agents must outlive the service.
  // serving runs each time the master has answered every view's
  // registration (at the first connection and after each reconnection),
  // with the agents whose views it accepted; each view it refused or left
  // unanswered is told through the log first. While there is no master the
  // service says so once through the log and keeps trying every second.
  using Serving = std::function<void(const std::vector<const ExtensionAgent*>& served)>;
  void serve(const std::vector<std::unique_ptr<ExtensionAgent>>& agents, Serving serving);
  // Handles what arrives for up to one second.
  void poll();

  struct Registration;  // one view's registration with snmpd
  // The subagent's session with the master, as the library reports it.
  struct Master {
    bool up = false;
    unsigned opened = 0;      // sessions opened so far
    void* session = nullptr;  // the library's session while up
    const std::vector<std::unique_ptr<Registration>>* registrations = nullptr;
  };

 private:
  void registerViews();
  void reportMaster();

  std::string address_;
  Log log_;
  std::vector<std::unique_ptr<Registration>> registrations_;
  Serving serving_;
  Master master_;
  unsigned announced_ = 0;  // the session last announced as serving
  bool saidDown_ = false;
};

}  // namespace snmp
