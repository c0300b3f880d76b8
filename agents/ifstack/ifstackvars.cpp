// The interface stack module: start-up walk of the TCP/IP interface table,
// the layering per adapter, and the handler of the three ifStackTable rows.
#include "agents/ifstack/ifstackvars.h"
#include <algorithm>
#include <cstring>
#include <set>
#include "agents/common/iflookup.h"
#include "agents/common/instance.h"
#include "agents/common/mib_rows.h"
#include "platform/win32/device.h"

namespace {
// Interface indexes found by the walk, by link or LEC index.
std::int32_t sonetline[MAX_ADAPTERS];
std::int32_t sonetpath[MAX_ADAPTERS];
std::int32_t atmindex[MAX_ADAPTERS];
std::int32_t lecindex[IFSTACK_LECS];
std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;

int get_ifinterfaces(HANDLE tcp) {
  auto into = [](std::int32_t* slots) {
    return [slots](int number, const tcpip::IFEntry& e) {
      slots[number] = static_cast<std::int32_t>(e.if_index);
    };
  };
  // This agent compares only the first 7 characters of the SONET names.
  const IfDescription names[] = {
      {IFDESCR_SONETLINE, 7, MAX_ADAPTERS - 1, into(sonetline)},
      {IFDESCR_SONETPATH, 7, MAX_ADAPTERS - 1, into(sonetpath)},
      {IFDESCR_ATM, 3, MAX_ADAPTERS - 1, into(atmindex)},
      {IFDESCR_LEC, 21, IFSTACK_LECS - 1, into(lecindex)},
  };
  return walk_ifinterfaces(tcp, names, &ifinterfaces);
}

// The lower layer of interface i, from the first adapter i belongs to.
bool lowerOf(std::int32_t i, std::int32_t* lower) {
  for (const _IFSTACK_& a : ifstack) {
    if (i == a.atmindex) return *lower = a.sonetpath, true;
    if (i == a.sonetline) return *lower = 0, true;
    if (i == a.sonetpath) return *lower = a.sonetline, true;
    for (std::int32_t lec : a.lecindex)
      if (i == lec) return *lower = a.atmindex, true;
  }
  return false;
}

void buildPairs() {
  pairs.clear();
  // Every interface index found, in ascending order (0 means none).
  std::set<std::int32_t> known;
  for (const _IFSTACK_& a : ifstack) {
    for (std::int32_t v : {a.atmindex, a.sonetline, a.sonetpath}) known.insert(v);
    for (std::int32_t v : a.lecindex) known.insert(v);
  }
  known.erase(0);
  std::set<std::int32_t> lecs;
  for (const _IFSTACK_& a : ifstack)
    for (std::int32_t v : a.lecindex)
      if (v > 0) lecs.insert(v);
  for (std::int32_t j : lecs) pairs.emplace_back(0, j);  // nothing above a client
  for (std::int32_t i : known) {
    if (i < 0) continue;
    std::int32_t lower = 0;
    if (lowerOf(i, &lower)) pairs.emplace_back(i, lower < 0 ? 0 : lower);
  }
}
}  // namespace

_IFSTACK_ ifstack[MAX_ADAPTERS];
int ifinterfaces = 0;

using namespace mib_rows;
const variable ifstack_variables[3] = {
    {{1, 3, 6, 1, 2, 1, 31, 1, 2, 1, 1, P, P}, 13, ASN_INTEGER, IFSTACKHIGHERLAYER, ACL_NONE,
     var_ifstack},
    {{1, 3, 6, 1, 2, 1, 31, 1, 2, 1, 2, P, P}, 13, ASN_INTEGER, IFSTACKLOWERLAYER, ACL_NONE,
     var_ifstack},
    {{1, 3, 6, 1, 2, 1, 31, 1, 2, 1, 3, P, P}, 13, ASN_INTEGER, IFSTACKSTATUS, ACL_READONLY,
     var_ifstack},
};

const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ifstack_pairs() { return pairs; }

int init_ifstack() {
  std::memset(sonetline, 0, sizeof sonetline);
  std::memset(sonetpath, 0, sizeof sonetpath);
  std::memset(atmindex, 0, sizeof atmindex);
  std::memset(lecindex, 0, sizeof lecindex);
  std::memset(ifstack, 0, sizeof ifstack);
  ifinterfaces = 0;
  pairs.clear();

  HANDLE tcp = INVALID_HANDLE_VALUE;
  if (get_tcpdevice_handle(&tcp, GENERIC_READ) < 0) return -1;
  int walked = get_ifinterfaces(tcp);
  CloseHandle(tcp);
  if (walked < 0) return -1;

  for (int k = 0; k < MAX_ADAPTERS; ++k) {
    for (int j = 0; j < MAX_CLIENTS; ++j)
      ifstack[k].lecindex[j] = lecindex[k * MAX_CLIENTS + j];
    ifstack[k].atmindex = atmindex[k];
    ifstack[k].sonetline = sonetline[k];
    ifstack[k].sonetpath = sonetpath[k];
  }
  buildPairs();
  return 1;
}

const unsigned char* var_ifstack(const variable* vp, UINT* name, std::size_t* length, int exact,
                                 std::size_t* var_len, WriteMethod* write_method) {
  *write_method = nullptr;
  // The index columns are not accessible: a GETNEXT moves on to the status.
  if (vp->magic != IFSTACKSTATUS) return nullptr;
  for (const auto& [higher, lower] : pairs) {
    Candidate c(vp, {higher, lower});
    if (c.hits(name, *length, exact)) {
      c.writeTo(name, length);
      return answerNumber(1, var_len);  // active
    }
  }
  return nullptr;
}
