// Calder's entry module: the three exports of the extension agent over the
// LAN Emulation Client module, with this agent's registry key, view, texts
// and its 60-second admin-status timer.
#include "agents/common/common.h"
#include "agents/lec/lecvars.h"

namespace {
const UINT OID_Prefix[] = {1, 3, 6, 1, 4, 1, 353, 5, 3, 1};

const AgentDescriptor lecAgent{
    .mibKey = "lecmib",
    .table = lec_variables,
    .view = OID_Prefix,
    .logPrefix = "Lec Dll:",
    .texts =
        {
            .openFailed = "Lec Dll:error opening registry for reading",
            .readFailed = "Lec Dll:error reading registry for startup option",
            .wrongType = "Lec Dll:wrong type for startup option in registry",
            .enabled = "Lec Dll:Lec dll enabled",
            .disabled = nullptr,
            .badOption = nullptr,
            .beforeInit = nullptr,
            .initFailed = "Lec Dll:Initialisation failed for LEC MIB.LEC MIB queries will not "
                          "be supported",
            .timerFailed = nullptr,
            .initOk = "Lec Dll:Initialisation successful for LEC MIB.",
            .queryFailed = "Lec Dll:Query failed for oid:%s",
        },
    .moduleInit = init_lec,
    .startTimer = start_lec_timer,
};
}  // namespace

SNMP_AGENT_EXPORTS(lecAgent)
