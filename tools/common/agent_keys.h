// The names the agents' registry layout shares between the installer and
// the configuration tool and the uninstaller: the agents' key folder and
// keys, their libraries and the trap switches.
#pragma once

namespace tools {

constexpr const char* kSoftwareMicrosoft = "SOFTWARE\\Microsoft";
constexpr const char* kDriverSoftwareKey = "SOFTWARE\\Microsoft\\Kr7140si";
constexpr const char* kExtensionAgents = "SYSTEM\\CurrentControlSet\\services\\SNMP\\Parameters\\ExtensionAgents";

// One agent: its key under SOFTWARE\Microsoft (also its ExtensionAgents
// value's name), the name the configuration tool asks by, and the base name
// of the library its PathName names.
struct AgentRow {
  const char* key;
  const char* shortName;
  const char* file;
};
// The agents, in the installer's registration order; AgentId names a row.
enum AgentId { kAtmAgent, kSonetAgent, kLecAgent, kTrapAgent, kIfstackAgent };
constexpr AgentRow kAgents[] = {
    {"atmmib", "atm", "Dunmore"},   {"sonetmib", "sonet", "Brevik"},
    {"lecmib", "lec", "Calder"},    {"trapmib", "trap", "Tarrant"},
    {"ifstackmib", "ifstack", "Halvern"},
};

// The agents' libraries, which the installer copies into the system
// directory and the uninstaller alone may delete there.
constexpr const char* kAgentLibraries[] = {"Dunmore.dll", "Brevik.dll", "Halvern.dll", "Calder.dll",
                                           "Tarrant.dll"};

// The trap agent's switches, in the order they are written and asked.
constexpr const char* kTrapSwitches[] = {
    "lec-connectsuccesstrap", "lec-connectfailuretrap", "errorthresholdtrap",
    "atmlinkuptrap",          "atmlinkdowntrap",
};

}  // namespace tools
