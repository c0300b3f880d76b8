// `Iskel`: removes the SNMP agents: their files, their registry keys, their
// ExtensionAgents values and the support files in the Windows folder.
#pragma once
#include <string>

namespace iskel {

// The file an agent's PathName names: the text between its first two "%"
// expanded as an environment variable, a backslash, and the rest after the
// second "%". A PathName without two "%" names its file as it stands.
std::string agentFilePath(const std::string& pathName);

// The whole program; answers the exit code: 1 when declined, -1 when
// SOFTWARE\Microsoft cannot be opened or when anything installed is left
// after the run, else the final box's answer.
int run();

}  // namespace iskel
