// Halvern's entry module: the three exports of the extension agent over the
// interface stack module, with this agent's registry key, view and texts.
#include "agents/common/common.h"
#include "agents/ifstack/ifstackvars.h"

namespace {
const UINT OID_Prefix[] = {1, 3, 6, 1, 2, 1, 31, 1, 2};

const AgentDescriptor ifstackAgent{
    .mibKey = "ifstackmib",
    .table = ifstack_variables,
    .view = OID_Prefix,
    .logPrefix = "Ifstack Dll:",
    .texts =
        {
            .openFailed = "Ifstack Dll:error opening registry for reading",
            .readFailed = "Ifstack Dll:error reading registry for startup option",
            .wrongType = "Ifstack Dll:wrong type for startup option in registry",
            .enabled = "Ifstack Dll:Ifstack dll enabled",
            .disabled = "Ifstack Dll:Ifstack dll disabled",
            .badOption = "Ifstack Dll:Ifstack dll disabled",
            .beforeInit = nullptr,
            .initFailed = nullptr,
            .timerFailed = nullptr,
            .initOk = nullptr,
            .queryFailed = "Ifstack Dll:Query failed for oid:%s",
        },
    .moduleInit = init_ifstack,
    .startTimer = nullptr,
};
}  // namespace

SNMP_AGENT_EXPORTS(ifstackAgent)
