// `update`: registers each adapter link's SONET-line, SONET-path and ATM
// pseudo-adapters with the network and TCP/IP configuration of the registry.
#pragma once
#include <cstdio>

namespace update {

// The whole program: the question goes to MessageBoxA, progress and errors
// to out, the "press any key" wait reads in. Answers the exit code: the
// number of links registered, 1 when declined or out of memory, -1 on the
// other failures.
int run(std::FILE* in, std::FILE* out);

}  // namespace update
