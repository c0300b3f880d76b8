// The AgentX side of snmp-service over net-snmp's subagent library: GET and
// SET per binding, GETNEXT within the AgentX search range (snmpd's master
// sends each GETBULK repetition as a GETNEXT of its own, under the
// request's transaction, whatever a registration offers), SET in one phase
// (the bindings applied remembered until the transaction's last phase),
// the agents told where each SNMP request begins, and the status table.
#include "platform/snmp/agentx.h"
#include "platform/win32/settings.h"
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/agent/agent_callbacks.h>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace snmp {

struct AgentxService::Registration {
  const ExtensionAgent* agent = nullptr;
  // What snmpd answered this view's registration in the current session.
  enum class Outcome { pending, accepted, refused, unanswered } outcome = Outcome::pending;
  const Log* log = nullptr;
  netsnmp_handler_registration* handler = nullptr;
  // The bindings each SET transaction has applied, by AgentX transaction:
  // every phase arrives as a request of its own, so nothing else carries
  // them from TestSet to the CleanupSet or UndoSet that follows.
  std::map<long, std::vector<Oid>> applied;
  // The AgentX session and transaction (one SNMP request: all its
  // bindings and GETBULK repetitions) the agent last served.
  bool served = false;
  long session = 0;
  long transactionId = 0;
  DWORD request = 0;  // the number the agent knows that request by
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
    {SNMP_ERRORSTATUS_INCONSISTENTVALUE, SNMP_ERR_GENERR, SNMP_ERR_INCONSISTENTVALUE},
    {SNMP_ERRORSTATUS_RESOURCEUNAVAILABLE, SNMP_ERR_GENERR, SNMP_ERR_RESOURCEUNAVAILABLE},
};

// How long the master may leave a request of the service (its opening,
// the registrations, a ping) unanswered before the session is given up:
// kMasterTries tries of kMasterWaitSeconds each. A master that is gone is
// looked for again every kReconnectSeconds.
constexpr win32::Setting kMasterWaitSeconds{"PELORA_AGENTX_WAIT_SECONDS", 5, 1, 3600};
constexpr win32::Setting kMasterTries{"PELORA_AGENTX_TRIES", 6, 1, 100};
constexpr win32::Setting kReconnectSeconds{"PELORA_AGENTX_RECONNECT_SECONDS", 1, 1, 3600};

// Transactions whose last phase never came (the master went away) are
// forgotten beyond this many.
constexpr std::size_t kOpenTransactions = 64;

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
  if (a.status == SNMP_ERRORSTATUS_NOSUCHNAME && a.value.type == SNMP_EXCEPTION_NOSUCHOBJECT) {
    netsnmp_set_request_error(reqinfo, r, SNMP_NOSUCHOBJECT);
  } else if (a.status != SNMP_ERRORSTATUS_NOERROR) {
    netsnmp_set_request_error(reqinfo, r, mapStatus(a.status).onGet);
  } else if (!setValue(r->requestvb, a.value)) {
    netsnmp_set_request_error(reqinfo, r, SNMP_ERR_GENERR);
  }
}

// A GET binding the agent failed (genErr). snmpd marks each binding of a
// GET noSuchInstance while a subagent answers it, and an error answer
// leaves the marks, which snmpd's v1 translation turns into noSuchName;
// and snmpd sends all of this service's bindings of one SNMP request in one
// AgentX request, whatever agent each goes to. So:
// - the AgentX request's first binding gets a plain value and the answer
//   one binding more, which snmpd refuses with genErr on that first binding
//   after taking the values: every version is told genErr on it (a failed
//   request answers with the request's own bindings, so the plain value is
//   never seen), and later failures of the request get plain values too;
// - any other binding gets the error itself, on its own index (one value
//   per binding): v2c and v3 managers are told genErr on it, v1 ones
//   noSuchName (snmpd's translation).
// Answers whether the request's first binding failed so.
bool failGet(netsnmp_agent_request_info* reqinfo, netsnmp_request_info* r, bool firstFailed) {
  netsnmp_variable_list* vb = r->requestvb;
  netsnmp_pdu* pdu = reqinfo->asp != nullptr ? reqinfo->asp->pdu : nullptr;
  const bool first = pdu != nullptr && pdu->variables == vb;
  if (!first && !firstFailed) {
    netsnmp_set_request_error(reqinfo, r, SNMP_ERR_GENERR);
    return false;
  }
  long none = 0;
  snmp_set_var_typed_value(vb, ASN_INTEGER, &none, sizeof none);
  if (first && snmp_varlist_add_variable(&pdu->variables, vb->name, vb->name_length, ASN_NULL,
                                         nullptr, 0) == nullptr)
    netsnmp_set_request_error(reqinfo, r, SNMP_ERR_GENERR);
  return true;
}

// The AgentX transaction a SET phase belongs to.
long transaction(const netsnmp_agent_request_info* reqinfo) {
  return reqinfo->asp != nullptr && reqinfo->asp->pdu != nullptr ? reqinfo->asp->pdu->transid : 0;
}

// RESERVE1: the agent's one SET phase, all of the view's bindings in one
// query as the agent's own loop takes them (a row's columns may come in
// any order), which stops at the first refusal; the bindings before it are
// kept as applied for the transaction's last phase.
void reserve(AgentxService::Registration& reg, netsnmp_agent_request_info* reqinfo,
             netsnmp_request_info* requests) {
  std::vector<netsnmp_request_info*> asked;
  std::vector<std::pair<Oid, Value>> bindings;
  for (netsnmp_request_info* r = requests; r != nullptr; r = r->next) {
    if (r->processed) continue;
    asked.push_back(r);
    bindings.emplace_back(toOid(r->requestvb->name, r->requestvb->name_length),
                          fromVarbind(r->requestvb));
  }
  if (asked.empty()) return;
  const SetAnswer a = reg.agent->set(bindings);
  std::size_t applied = asked.size();
  if (a.status != SNMP_ERRORSTATUS_NOERROR) {
    applied = std::min(a.index, asked.size() - 1);
    netsnmp_set_request_error(reqinfo, asked[applied], mapStatus(a.status).onSet);
  }
  if (applied == 0) return;
  if (reg.applied.size() >= kOpenTransactions) reg.applied.erase(reg.applied.begin());
  auto& kept = reg.applied[transaction(reqinfo)];
  for (std::size_t i = 0; i < applied; ++i) kept.push_back(std::move(bindings[i].first));
}

// COMMIT ends the transaction as the manager was told; FREE or UNDO after
// applied bindings means snmpd answers an error for changes that stay.
void finish(AgentxService::Registration& reg, netsnmp_agent_request_info* reqinfo) {
  auto it = reg.applied.find(transaction(reqinfo));
  if (it == reg.applied.end()) return;
  if (reqinfo->mode != MODE_SET_COMMIT) {
    std::string names;
    for (const Oid& name : it->second) names += (names.empty() ? "" : ", ") + oidText(name);
    (*reg.log)(reg.agent->key() + ": SET of " + names +
               " stays applied: the agent cannot undo it");
  }
  reg.applied.erase(it);
}

// Tells the agent which SNMP request a PDU serves: the master sends every
// GETBULK repetition as a GETNEXT of its own, all under the request's
// transaction, so the transaction, not the AgentX PDU, is the request.
void beginRequest(AgentxService::Registration& reg, const netsnmp_agent_request_info* reqinfo) {
  static DWORD serial = 0;
  const netsnmp_pdu* pdu = reqinfo->asp != nullptr ? reqinfo->asp->pdu : nullptr;
  const long session = pdu != nullptr ? pdu->sessid : 0;
  const long id = pdu != nullptr ? pdu->transid : 0;
  if (!reg.served || session != reg.session || id != reg.transactionId) {
    reg.served = true;
    reg.session = session;
    reg.transactionId = id;
    reg.request = ++serial;
  }
  // Said for every PDU, so the agent knows the request is still going on.
  reg.agent->beginRequest(reg.request);
}

int handle(netsnmp_mib_handler*, netsnmp_handler_registration* reginfo,
           netsnmp_agent_request_info* reqinfo, netsnmp_request_info* requests) {
  auto* reg = static_cast<AgentxService::Registration*>(reginfo->my_reg_void);
  const ExtensionAgent& agent = *reg->agent;
  beginRequest(*reg, reqinfo);
  switch (reqinfo->mode) {
    case MODE_SET_RESERVE1:
      reserve(*reg, reqinfo, requests);
      return SNMP_ERR_NOERROR;
    case MODE_SET_COMMIT:
    case MODE_SET_FREE:
    case MODE_SET_UNDO:
      finish(*reg, reqinfo);
      return SNMP_ERR_NOERROR;
    default:
      break;
  }
  // The AgentX request's first binding failed (failGet): kept across this
  // service's registrations, each called with its own bindings of it.
  static const void* firstFailedIn = nullptr;
  for (netsnmp_request_info* r = requests; r != nullptr; r = r->next) {
    if (r->processed) continue;
    netsnmp_variable_list* vb = r->requestvb;
    Oid name = toOid(vb->name, vb->name_length);
    switch (reqinfo->mode) {
      case MODE_GET: {
        Answer a = agent.get(name);
        const bool first = reqinfo->asp != nullptr && reqinfo->asp->pdu != nullptr &&
                           reqinfo->asp->pdu->variables == vb;
        if (first) firstFailedIn = nullptr;
        if (a.status != SNMP_ERRORSTATUS_GENERR)
          answerGet(reqinfo, r, a);
        else if (failGet(reqinfo, r, firstFailedIn == reqinfo->asp))
          firstFailedIn = reqinfo->asp;
        break;
      }
      case MODE_GETNEXT: {
        // snmpd never sends a name before a view (it sends the view's start,
        // inclusive): such a name is the subagent library moving on past
        // another view's end, outside the range snmpd gave, and this agent
        // is not asked. The library then answers endOfMibView.
        if (r->inclusive == 0 && oidLess(name, agent.view())) break;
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
      default:
        break;
    }
  }
  return SNMP_ERR_NOERROR;
}
}  // namespace

// The library's AgentX client calls, which its installed headers leave out.
extern "C" int agentx_register(netsnmp_session* ss, oid start[], size_t startlen, int priority, int range_subid,
                               oid range_ubound, int timeout, u_char flags, const char* contextName);
extern "C" int agentx_close_session(netsnmp_session* ss, int why);
extern "C" void agentx_unregister_callbacks(netsnmp_session* ss);

namespace {
constexpr int kCloseShutdown = 5;  // AgentX's reasonShutdown

// The library opens the session with the master and closes it when the
// master goes away. Left to itself it would then send the registrations
// and drop snmpd's answers; marked as attached, the views are left to
// registerViews, which reads each answer.
int onMasterSession(int, int minor, void* serverarg, void* clientarg) {
  auto* master = static_cast<AgentxService::Master*>(clientarg);
  master->up = minor == SNMPD_CALLBACK_INDEX_START;
  master->session = master->up ? serverarg : nullptr;
  if (!master->up) return SNMPERR_SUCCESS;
  ++master->opened;
  for (const auto& reg : *master->registrations) {
    netsnmp_subtree* tree =
        netsnmp_subtree_find(reg->handler->rootoid, reg->handler->rootoid_len, nullptr, "");
    if (tree != nullptr) tree->flags |= SUBTREE_ATTACHED;
    reg->outcome = AgentxService::Registration::Outcome::pending;
  }
  return SNMPERR_SUCCESS;
}
}  // namespace

const StatusMapping& mapStatus(LONG agentStatus) {
  for (const StatusMapping& m : kStatuses)
    if (m.agent == agentStatus) return m;
  return mapStatus(SNMP_ERRORSTATUS_GENERR);  // anything unknown is genErr
}

AgentxService::AgentxService(const std::string& address, const Log& log) : address_(address), log_(log) {
  netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
  netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET, address.c_str());
  // The library would warn at every try; reportMaster says it once.
  netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_NO_CONNECTION_WARNINGS, 1);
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
  // Keep trying every second while the master is not there yet, and after
  // it goes away; set after init_agent, which sets its own default. The
  // same period pings a master that is there.
  netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL,
                     win32::setting(kReconnectSeconds));
  // A ping is missed only once the master has answered none of its tries:
  // a master slowed down by a loaded machine or stopped for a while keeps
  // its session, where dropping it would fail every manager's request
  // until the views are registered again. These are the defaults of the
  // session with the master, the only one the service opens.
  netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_TIMEOUT, win32::setting(kMasterWaitSeconds));
  netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_RETRIES, win32::setting(kMasterTries) - 1);
}

void AgentxService::serve(const std::vector<std::unique_ptr<ExtensionAgent>>& agents, Serving serving) {
  serving_ = std::move(serving);
  master_.registrations = &registrations_;
  for (int minor : {SNMPD_CALLBACK_INDEX_START, SNMPD_CALLBACK_INDEX_STOP})
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, minor, onMasterSession, &master_);
  for (const auto& agent : agents) {
    auto view = toNetsnmp(agent->view());
    auto reg = std::make_unique<Registration>();
    reg->agent = agent.get();
    reg->log = &log_;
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
  init_snmp("snmp-service");  // the first try to reach the master
  reportMaster();
}

// Registers each view of a session just opened, one at a time, reading
// snmpd's answer: a view is served only once snmpd has accepted it. The
// master goes away in the middle when the library says so.
void AgentxService::registerViews() {
  using Outcome = Registration::Outcome;
  for (const auto& reg : registrations_) {
    if (reg->outcome != Outcome::pending) continue;
    auto* session = static_cast<netsnmp_session*>(master_.session);
    const netsnmp_handler_registration* h = reg->handler;
    session->s_snmp_errno = SNMPERR_SUCCESS;
    const int registered = agentx_register(session, h->rootoid, h->rootoid_len, h->priority, h->range_subid,
                                           h->range_ubound, h->timeout, 0, h->contextName);
    if (!master_.up) return;
    // An answer clears the session's error; a refusal is an answer.
    reg->outcome = registered == 1                               ? Outcome::accepted
                   : session->s_snmp_errno == SNMPERR_SUCCESS ? Outcome::refused
                                                                : Outcome::unanswered;
    const std::string said = reg->agent->key() + ": snmpd ";
    if (reg->outcome == Outcome::refused)
      log_(said + "refused the registration of " + oidText(reg->agent->view()) + ": its view is not served");
    else if (reg->outcome == Outcome::unanswered)
      log_(said + "did not answer the registration of " + oidText(reg->agent->view()) +
           ": its view may not be served");
  }
}

void AgentxService::reportMaster() {
  if (master_.up && master_.opened != announced_) {
    registerViews();
    if (!master_.up) return;  // said below at the next poll
    announced_ = master_.opened;
    saidDown_ = false;
    std::vector<const ExtensionAgent*> served;
    for (const auto& reg : registrations_)
      if (reg->outcome == Registration::Outcome::accepted) served.push_back(reg->agent);
    if (serving_) serving_(served);
  } else if (!master_.up && !saidDown_) {
    saidDown_ = true;
    const int every = win32::setting(kReconnectSeconds);
    const std::string again =
        "trying again every " + (every == 1 ? std::string("second") : std::to_string(every) + " seconds");
    log_(announced_ == 0 ? "cannot reach the AgentX master at " + address_ + " (is snmpd running?); " + again
                         : "lost the AgentX master at " + address_ + "; " + again);
  }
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
  reportMaster();
}

AgentxService::~AgentxService() {
  // Closing the session first takes back exactly the registrations snmpd
  // accepted from it: snmpd undoes an unregistration by name, whoever made
  // the registration, so the unregistrations below would otherwise take a
  // view refused here from the subagent that serves it.
  // The library's own shut-down would close the session a second time, from
  // within its shut-down callbacks, where a master gone at that moment makes
  // it unregister a callback of the running list (a failed assertion of
  // net-snmp's); its callbacks go first, so it closes nothing again.
  if (master_.up) {
    auto* session = static_cast<netsnmp_session*>(master_.session);
    agentx_unregister_callbacks(session);
    agentx_close_session(session, kCloseShutdown);
  }
  for (int minor : {SNMPD_CALLBACK_INDEX_START, SNMPD_CALLBACK_INDEX_STOP})
    snmp_unregister_callback(SNMP_CALLBACK_APPLICATION, minor, onMasterSession, &master_, 1);
  for (auto it = registrations_.rbegin(); it != registrations_.rend(); ++it)
    netsnmp_unregister_handler((*it)->handler);
  registrations_.clear();
  snmp_shutdown("snmp-service");
}

}  // namespace snmp
