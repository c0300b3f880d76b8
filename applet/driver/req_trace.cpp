// The request trace's header line and hex dump.
#include "applet/driver/req_trace.h"

#include <algorithm>
#include <iomanip>
#include <string>

void printReqHeader(std::ostream& out, const req_param_t& h) {
  out << "Prim:" << unsigned{h.primitive} << " Type:" << unsigned{h.type}
      << " Link:" << unsigned{h.link} << " Unit:" << unsigned{h.unit}
      << " Size:" << unsigned{h.size} << " SzIO:" << unsigned{h.sizeInOut}
      << " RowM:" << unsigned{h.row_marker} << " NRow:" << unsigned{h.nrows}
      << " Resp:" << unsigned{h.resp_status};
}

namespace {
constexpr std::size_t kPerLine = 16;

char shown(std::uint8_t b) { return b >= 32 && b <= 127 ? static_cast<char>(b) : '.'; }
}  // namespace

void printHexDump(std::ostream& out, const std::uint8_t* data, std::size_t count) {
  out << std::setw(8) << std::right << std::setfill(' ') << "Data:";
  for (std::size_t start = 0; start < count; start += kPerLine) {
    if (start > 0) out << '\n' << std::string(8, ' ');
    const std::size_t n = std::min(kPerLine, count - start);
    out << std::hex << std::setfill('0');
    for (std::size_t i = 0; i < n; ++i) {
      out << std::setw(2) << unsigned{data[start + i]};
      if (i % 4 == 3) out << ' ';
    }
    out << std::dec << std::setfill(' ');
    // A short last line pads by twice the missing positions plus two, so its
    // characters start near where a full line's do.
    if (n < kPerLine) out << std::string(2 * (kPerLine - n) + 2, ' ');
    for (std::size_t i = 0; i < n; ++i) out << shown(data[start + i]);
  }
  out << std::dec << std::setfill(' ');
}
