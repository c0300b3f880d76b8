// The AgentX side of snmp-service over net-snmp's subagent library: GET and
// SET per binding, GETNEXT within the AgentX search range (GETBULK arrives as
// GETNEXTs because the views are registered without the bulk capability),
// SET in one phase, and the status table.
#include "platform/snmp/agentx.h"
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <algorithm>
#include <cstdlib>

namespace snmp {

struct AgentxService::Registration {
  const ExtensionAgent* agent;
  const Log* log;
  netsnmp_handler_registration* handler = nullptr;
};

namespace {
const StatusMapping kStatuses[] = {
    {SNMP_ERRORSTATUS_NOERROR, SNMP_ERR_NOERROR, SNMP_ERR_NOERROR},
    {SNMP_ERRORSTATUS_TOOBIG, SNMP_ERR_TOOBIG, SNMP_ERR_TOOBIG},
    // A v1 manager sees noSuchName again: the master maps these back.
    {SNMP_ERRORSTATUS_NOSUCHNAME, SNMP_NOSUCHINSTANCE, SNMP_ERR_NOTWRITABLE},
    {SNMP_ERRORSTATUS_BADVALUE, SNMP_ERR_BADVALUE, SNMP_ERR_WRONGVALUE},
    {SNMP_ERRORSTATUS_READONLY, SNMP_ERR_READONLY, SNMP_ERR_NOTWRITABLE},
    {SNMP_ERRORSTATUS_GENERR, SNMP_ERR_GENERR, SNMP_ERR_GENERR},
};

constexpr const char* kAppliedTag = "pelora-set-applied";

Oid toOid(const oid* ids, size_t length) { return Oid(ids, ids + length); }

std::vector<oid> toNetsnmp(const Oid& name) { return std::vector<oid>(name.begin(), name.end()); }

Value fromVarbind(const netsnmp_variable_list* vb) {
  Value v;
  v.type = vb->type;
  switch (vb->type) {
    case ASN_INTEGER:
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
      v.number = static_cast<LONG>(*vb->val.integer);
      break;
    case ASN_OCTET_STR:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
      v.bytes.assign(vb->val.string, vb->val.string + vb->val_len);
      break;
    case ASN_OBJECT_ID:
      v.object.assign(vb->val.objid, vb->val.objid + vb->val_len / sizeof(oid));
      break;
    default:
      break;
  }
  return v;
}

// Puts an agent's value into the answer; false when its type has no form.
bool setValue(netsnmp_variable_list* vb, const Value& v) {
  switch (v.type) {
    case ASN_INTEGER: {
      long n = v.number;
      return snmp_set_var_typed_value(vb, ASN_INTEGER, &n, sizeof n) == 0;
    }
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS: {
      u_long n = static_cast<DWORD>(v.number);
      return snmp_set_var_typed_value(vb, v.type, &n, sizeof n) == 0;
    }
    case ASN_OCTET_STR:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
      return snmp_set_var_typed_value(vb, v.type, v.bytes.data(), v.bytes.size()) == 0;
    case ASN_OBJECT_ID: {
      auto ids = toNetsnmp(v.object);
      return snmp_set_var_typed_value(vb, ASN_OBJECT_ID, ids.data(), ids.size() * sizeof(oid)) ==
             0;
    }
    default:
      return false;
  }
}

void answerGet(netsnmp_agent_request_info* reqinfo, netsnmp_request_info* r,
               const Answer& a) {
  if (a.status != SNMP_ERRORSTATUS_NOERROR) {
    netsnmp_set_request_error(reqinfo, r, mapStatus(a.status).onGet);
  } else if (!setValue(r->requestvb, a.value)) {
    netsnmp_set_request_error(reqinfo, r, SNMP_ERR_GENERR);
  }
}

int handle(netsnmp_mib_handler*, netsnmp_handler_registration* reginfo,
           netsnmp_agent_request_info* reqinfo, netsnmp_request_info* requests) {
  auto* reg = static_cast<AgentxService::Registration*>(reginfo->my_reg_void);
  const ExtensionAgent& agent = *reg->agent;
  for (netsnmp_request_info* r = requests; r != nullptr; r = r->next) {
    if (r->processed) continue;
    netsnmp_variable_list* vb = r->requestvb;
    Oid name = toOid(vb->name, vb->name_length);
    switch (reqinfo->mode) {
      case MODE_GET:
        answerGet(reqinfo, r, agent.get(name));
        break;
      case MODE_GETNEXT: {
        Oid end = r->range_end != nullptr ? toOid(r->range_end, r->range_end_len) : Oid{};
        auto a = agent.next(name, r->inclusive != 0, end);
        if (!a) break;  // unanswered: the end of this view
        if (a->status != SNMP_ERRORSTATUS_NOERROR) {
          netsnmp_set_request_error(reqinfo, r, mapStatus(a->status).onGet);
          break;
        }
        auto ids = toNetsnmp(a->name);
        snmp_set_var_objid(vb, ids.data(), ids.size());
        if (!setValue(vb, a->value)) netsnmp_set_request_error(reqinfo, r, SNMP_ERR_GENERR);
        break;
      }
      case MODE_SET_RESERVE1: {
        // The agent has one SET phase, so it runs here and its status is
        // the manager's answer; the later phases have nothing to do.
        Answer a = agent.set(name, fromVarbind(vb));
        if (a.status != SNMP_ERRORSTATUS_NOERROR)
          netsnmp_set_request_error(reqinfo, r, mapStatus(a.status).onSet);
        else
          netsnmp_request_add_list_data(r, netsnmp_create_data_list(kAppliedTag, nullptr, nullptr));
        break;
      }
      case MODE_SET_FREE:
      case MODE_SET_UNDO:
        if (netsnmp_request_get_list_data(r, kAppliedTag) != nullptr)
          (*reg->log)(agent.key() + ": SET of " + oidText(name) +
                      " stays applied: the agent cannot undo it");
        break;
      default:
        break;
    }
  }
  return SNMP_ERR_NOERROR;
}
}  // namespace

const StatusMapping& mapStatus(LONG agentStatus) {
  for (const StatusMapping& m : kStatuses)
    if (m.agent == agentStatus) return m;
  return kStatuses[std::size(kStatuses) - 1];  // anything unknown is genErr
}

AgentxService::AgentxService(const std::string& address, const Log& log) : log_(log) {
  netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
  netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET, address.c_str());
  // Keep trying while the master is not there yet, and after it goes away.
  netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
  // The service speaks numeric OIDs only: no MIB file is read, so the
  // parser has nothing to warn about.
  setenv("MIBS", "", 1);
  netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIB_WARNINGS, 0);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
  snmp_disable_log();
  snmp_enable_stderrlog();
  init_agent("snmp-service");
}

void AgentxService::serve(const std::vector<std::unique_ptr<ExtensionAgent>>& agents) {
  for (const auto& agent : agents) {
    auto view = toNetsnmp(agent->view());
    auto reg = std::make_unique<Registration>(Registration{agent.get(), &log_});
    netsnmp_handler_registration* handler = netsnmp_create_handler_registration(
        agent->key().c_str(), handle, view.data(), view.size(),
        HANDLER_CAN_GETANDGETNEXT | HANDLER_CAN_SET);
    handler->my_reg_void = reg.get();
    if (netsnmp_register_handler(handler) != MIB_REGISTERED_OK) {
      log_(agent->key() + ": cannot register " + oidText(agent->view()));
      continue;
    }
    reg->handler = handler;
    registrations_.push_back(std::move(reg));
  }
  init_snmp("snmp-service");
}

void AgentxService::poll() {
  // agent_check_and_process blocks without a timeout; select with one so
  // the caller can notice a stop request.
  int fds = 0;
  int block = 1;
  fd_set readers;
  FD_ZERO(&readers);
  timeval timeout{1, 0};
  snmp_select_info(&fds, &readers, &timeout, &block);
  if (block || timeout.tv_sec >= 1) timeout = {1, 0};
  int count = select(fds, &readers, nullptr, nullptr, &timeout);
  if (count > 0)
    snmp_read(&readers);
  else if (count == 0)
    snmp_timeout();
  run_alarms();
  netsnmp_check_outstanding_agent_requests();
}

AgentxService::~AgentxService() {
  for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it)
    netsnmp_unregister_handler((*it)->handler);
  registrations_.clear();
  snmp_shutdown("snmp-service");
}

}  // namespace snmp
