// Brevik's entry module: the three exports of the extension agent over the
// SONET module, with this agent's registry key, view, texts and its
// 15-minute interval timer.
#include "agents/common/common.h"
#include "agents/sonet/sonetvars.h"

namespace {
const UINT OID_Prefix[] = {1, 3, 6, 1, 2, 1, 10, 39};

const AgentDescriptor sonetAgent{
    .mibKey = "sonetmib",
    .table = Sonet_variables,
    .view = OID_Prefix,
    .logPrefix = "Sonet Dll:",
    .texts =
        {
            .openFailed = "Sonet Dll:error opening registry for reading",
            .readFailed = "Sonet Dll:error reading registry for startup option",
            .wrongType = "Sonet Dll:wrong type for startup option in registry",
            .enabled = "Sonet Dll:Sonet dll enabled",
            .disabled = nullptr,
            .badOption = nullptr,
            .beforeInit = "Sonet Dll: Before Calling init_sonet.",
            .initFailed = "Sonet Dll:Initialisation failed for SONET MIB.SONET MIB queries will "
                          "not be supported",
            .timerFailed = "Sonet Dll:timeSetEvent failed SONET MIB.",
            .initOk = "Sonet Dll:Initialisation successful for SONET MIB.",
            .queryFailed = "Sonet Dll:Query failed for oid:%s",
        },
    .moduleInit = init_sonet,
    .startTimer = start_sonet_timer,
};
}  // namespace

SNMP_AGENT_EXPORTS(sonetAgent)
