// `Garrow`: installs the SNMP agents: copies their files into the system
// directory and the support files into the Windows folder, and registers
// them with the SNMP service.
#pragma once
#include <cstdio>

namespace garrow {

// The whole program: questions and results through MessageBoxA, the source
// folder prompted on out and read from in. Answers the exit code: 1 when
// declined, -1 after an error, else the final box's answer.
int run(std::FILE* in, std::FILE* out);

}  // namespace garrow
