// A test-only extension agent with a fast periodic timer, built with the
// agents' frame: it shows that snmp-service stops an agent's timers before
// it unloads the agent (a tick after the unload would run unmapped code).
#include <atomic>
#include "agents/common/common.h"
#include "platform/mmtimer/mmtimer.h"

namespace {
std::atomic<long> ticks{0};

void tick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { ++ticks; }

const unsigned char* var_probe(const variable* vp, UINT* name, std::size_t* length, int exact,
                               std::size_t* var_len, WriteMethod* write_method) {
  *write_method = nullptr;
  int c = compare(vp->name, vp->namelen, name, *length);
  if (exact ? c != 0 : c <= 0) return nullptr;
  std::copy_n(vp->name, vp->namelen, name);
  *length = vp->namelen;
  long_return = ticks.load();
  *var_len = 4;
  return reinterpret_cast<const unsigned char*>(&long_return);
}

const variable probe_variables[] = {
    {{1, 3, 6, 1, 4, 1, 42, 7, 1, 0}, 10, ASN_INTEGER, 1, ACL_READONLY, var_probe},
};
const UINT probeView[] = {1, 3, 6, 1, 4, 1, 42, 7};

int init_probe() { return 1; }
bool start_probe_timer() { return timeSetEvent(2, 1, tick, 0, TIME_PERIODIC) != 0; }

const AgentDescriptor probeAgent{
    .mibKey = "probemib",
    .table = probe_variables,
    .view = probeView,
    .logPrefix = "Probe Dll:",
    .texts = {.queryFailed = "Probe Dll:Query failed for oid:%s"},
    .moduleInit = init_probe,
    .startTimer = start_probe_timer,
};
}  // namespace

SNMP_AGENT_EXPORTS(probeAgent)
