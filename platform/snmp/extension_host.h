// The SNMP service's side of the extension-agent interface: loading the
// agents the registry names (from the system directory only) and asking one
// agent for one binding the way the service did: GET and SET as they are,
// GETNEXT within a search range, with the answers checked against the view.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "platform/snmp/snmp.h"

namespace snmp {

using Oid = std::vector<UINT>;
using Log = std::function<void(const std::string&)>;

// "1.3.6.1"
std::string oidText(const Oid& oid);
bool oidLess(const Oid& a, const Oid& b);
bool oidHasPrefix(const Oid& oid, const Oid& prefix);

// One value as the service holds it (a deep copy, owned).
struct Value {
  BYTE type = ASN_NULL;
  LONG number = 0;                 // INTEGER, Counter, Gauge, TimeTicks
  std::vector<BYTE> bytes;         // OCTET STRING, IpAddress, Opaque
  Oid object;                      // OBJECT IDENTIFIER
};

// An agent's answer to one binding.
struct Answer {
  LONG status = SNMP_ERRORSTATUS_NOERROR;
  Oid name;
  Value value;
};

// An agent's answer to a SET's bindings: its status and, with an error,
// the binding refused (from 0).
struct SetAnswer {
  LONG status = SNMP_ERRORSTATUS_NOERROR;
  std::size_t index = 0;
};

class ExtensionAgent {
 public:
  // request: the agent's optional SnmpExtensionRequest, or null.
  ExtensionAgent(std::string key, std::string file, void* library, PFNSNMPEXTENSIONQUERY query,
                 Oid view, PFNSNMPEXTENSIONREQUEST request = nullptr);
  ~ExtensionAgent();  // unloads the library
  ExtensionAgent(const ExtensionAgent&) = delete;
  ExtensionAgent& operator=(const ExtensionAgent&) = delete;

  const std::string& key() const { return key_; }
  const std::string& file() const { return file_; }
  const Oid& view() const { return view_; }

  // The calls that follow serve the SNMP request numbered request (one
  // number per request, never reused while the service runs).
  void beginRequest(DWORD request) const;

  // One binding, sent to the agent as a one-binding list.
  Answer get(const Oid& name) const;
  Answer set(const Oid& name, const Value& value) const;
  // A SET's bindings in one list, as the agent's loop serves them.
  SetAnswer set(const std::vector<std::pair<Oid, Value>>& bindings) const;
  // The next instance after start (or start itself when inclusive), before
  // end when end is not empty; nullopt is the end of this view. An error
  // status of the agent comes back as an Answer with that status.
  std::optional<Answer> next(const Oid& start, bool inclusive, const Oid& end) const;

 private:
  Answer call(BYTE kind, const Oid& name, const Value* value) const;
  std::string key_;
  std::string file_;
  void* library_;
  PFNSNMPEXTENSIONQUERY query_;
  Oid view_;
  PFNSNMPEXTENSIONREQUEST request_;
};

// Maps an agent's PathName (REG_EXPAND_SZ text) to the host file; refuses,
// with the reason in *why, a file outside the machine's system directory.
std::optional<std::string> agentFile(const std::string& pathName, std::string* why);

// Reads the SNMP service's ExtensionAgents values in order, loads each agent
// and starts it; agents that are refused, fail to load or answer FALSE to
// SnmpExtensionInit are logged and left out; each of those is also added to
// *notStarted as "key: why" when it is given.
std::vector<std::unique_ptr<ExtensionAgent>> loadExtensionAgents(const Log& log,
                                                                 std::vector<std::string>* notStarted = nullptr);

}  // namespace snmp
