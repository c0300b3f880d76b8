// The request trace: one header line per record and a hex dump of its input
// bytes, written around every send while the "DAI calls" switch is on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ostream>
#include "dai/dai_api.h"

// "Prim:129 Type:16 Link:1 Unit:0 Size:20 SzIO:16 RowM:1 NRow:0 Resp:57005",
// no end-of-line.
void printReqHeader(std::ostream& out, const req_param_t& header);

// 16 bytes a line: "   Data:" then the bytes in hex, a blank after each
// fourth, then their printable characters; further lines indented by 8. No
// end-of-line after the last line. Leaves the stream decimal, blank-filled.
void printHexDump(std::ostream& out, const std::uint8_t* data, std::size_t count);
