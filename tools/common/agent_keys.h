// The names the agents' registry layout shares between the installer and
// the configuration tool and the uninstaller: the agents' key folder, their
// libraries and the trap switches.
#pragma once

namespace tools {

constexpr const char* kSoftwareMicrosoft = "SOFTWARE\\Microsoft";
constexpr const char* kDriverSoftwareKey = "SOFTWARE\\Microsoft\\Kr7140si";
constexpr const char* kExtensionAgents = "SYSTEM\\CurrentControlSet\\services\\SNMP\\Parameters\\ExtensionAgents";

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
