// Dunmore's entry module: the three exports of the extension agent over the
// ATM module, with this agent's registry key, view and texts.
#include "agents/atm/atmvars.h"
#include "agents/common/common.h"

namespace {
const UINT OID_Prefix[] = {1, 3, 6, 1, 2, 1, 37, 1};

const AgentDescriptor atmAgent{
    .mibKey = "atmmib",
    .table = Atm_variables,
    .view = OID_Prefix,
    .logPrefix = "Atm Dll:",
    .texts =
        {
            .openFailed = "Atm Dll:error opening registry for reading",
            .readFailed = "Atm Dll:error reading registry for startup option",
            .wrongType = "Atm Dll:wrong type for startup option in registry",
            .enabled = "Atm Dll:Atm dll enabled",
            .disabled = "Atm Dll:Atm dll disabled",
            .badOption = "Atm Dll:bad option in startup.Atm Dll disabled ",
            .beforeInit = nullptr,
            .initFailed =
                "Atm Dll:Initialisation failed for ATM MIB.ATM MIB queries will not be supported",
            .timerFailed = nullptr,
            .initOk = "Atm Dll:Initialisation successful for ATM MIB.",
            .queryFailed = "Atm Dll:Query failed for oid:%s",
        },
    .moduleInit = init_atm,
    .startTimer = nullptr,
};
}  // namespace

SNMP_AGENT_EXPORTS(atmAgent)
