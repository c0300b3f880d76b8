// bare-agentx: the anchor of the SNMP benchmarks. A plain net-snmp AgentX
// subagent serving tables of INTEGER rows straight from memory, registered
// as snmp-service registers its views (GET and GETNEXT, no bulk), so that
// what the service adds per value shows against it.
// Usage: bare-agentx ADDRESS ROWS[xCOLUMNS]...   table t (from 1) is
// 1.3.6.1.4.1.42.9.t, its instances .c.1 to .c.ROWS for each column c from 1
// to COLUMNS (1 when not given), each answering its row number.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
volatile std::sig_atomic_t stopping = 0;
void onSignal(int) { stopping = 1; }

struct Table {
  std::vector<oid> prefix;  // the table; instances are prefix.column.row
  long rows;
  long columns;
};

// The first instance (column, row) after name (or name itself when
// inclusive) in t; false when there is none in this table.
bool nextInstance(const Table& t, const oid* name, size_t length, bool inclusive, long* column,
                  long* row) {
  const size_t p = t.prefix.size();
  *column = 1;
  *row = 1;
  int c = snmp_oid_ncompare(name, length, t.prefix.data(), p, p);
  if (c < 0 || (c == 0 && length == p)) return true;
  if (c > 0) return false;
  *column = static_cast<long>(name[p]);
  if (*column < 1) {
    *column = 1;
    return true;
  }
  if (length > p + 1) {
    long r = static_cast<long>(name[p + 1]);
    bool exact = length == p + 2;
    *row = r < 1 ? 1 : (inclusive && exact ? r : r + 1);
  }
  if (*row > t.rows) {
    ++*column;
    *row = 1;
  }
  return *column <= t.columns;
}

int handle(netsnmp_mib_handler*, netsnmp_handler_registration* reginfo,
           netsnmp_agent_request_info* reqinfo, netsnmp_request_info* requests) {
  const Table& t = *static_cast<const Table*>(reginfo->my_reg_void);
  const size_t p = t.prefix.size();
  for (netsnmp_request_info* r = requests; r != nullptr; r = r->next) {
    if (r->processed) continue;
    netsnmp_variable_list* vb = r->requestvb;
    long column = 0, row = 0;
    if (reqinfo->mode == MODE_GET) {
      bool ours = vb->name_length == p + 2 &&
                  snmp_oid_ncompare(vb->name, vb->name_length, t.prefix.data(), p, p) == 0;
      column = ours ? static_cast<long>(vb->name[p]) : 0;
      row = ours ? static_cast<long>(vb->name[p + 1]) : 0;
      if (column < 1 || column > t.columns || row < 1 || row > t.rows) {
        netsnmp_set_request_error(reqinfo, r, SNMP_NOSUCHINSTANCE);
        continue;
      }
    } else if (reqinfo->mode == MODE_GETNEXT) {
      if (!nextInstance(t, vb->name, vb->name_length, r->inclusive != 0, &column, &row))
        continue;  // unanswered: the end of this table
      std::vector<oid> instance = t.prefix;
      instance.push_back(static_cast<oid>(column));
      instance.push_back(static_cast<oid>(row));
      if (r->range_end != nullptr &&
          snmp_oid_compare(instance.data(), instance.size(), r->range_end, r->range_end_len) >= 0)
        continue;
      snmp_set_var_objid(vb, instance.data(), instance.size());
    } else {
      continue;
    }
    snmp_set_var_typed_value(vb, ASN_INTEGER, &row, sizeof row);
  }
  return SNMP_ERR_NOERROR;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bare-agentx ADDRESS ROWS...\n");
    return 2;
  }
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);
  netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
  netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET, argv[1]);
  netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_PING_INTERVAL, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
  netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
  snmp_disable_log();
  snmp_enable_stderrlog();
  init_agent("bare-agentx");

  std::vector<std::unique_ptr<Table>> tables;
  for (int i = 2; i < argc; ++i) {
    auto t = std::make_unique<Table>();
    t->prefix = {1, 3, 6, 1, 4, 1, 42, 9, static_cast<oid>(i - 1)};
    char* rest = nullptr;
    t->rows = std::strtol(argv[i], &rest, 10);
    t->columns = rest != nullptr && *rest == 'x' ? std::strtol(rest + 1, nullptr, 10) : 1;
    netsnmp_handler_registration* reg = netsnmp_create_handler_registration(
        "bare", handle, t->prefix.data(), t->prefix.size(), HANDLER_CAN_GETANDGETNEXT);
    reg->my_reg_void = t.get();
    if (netsnmp_register_handler(reg) != MIB_REGISTERED_OK) {
      std::fprintf(stderr, "bare-agentx: cannot register table %d\n", i - 1);
      return 1;
    }
    tables.push_back(std::move(t));
  }
  init_snmp("bare-agentx");
  std::fprintf(stderr, "bare-agentx: serving %zu table(s) to %s\n", tables.size(), argv[1]);
  while (!stopping) agent_check_and_process(1);
  snmp_shutdown("bare-agentx");
  return 0;
}
