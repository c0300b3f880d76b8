// The read memo through the frame's query loop over an in-process driver,
// on a stepped clock: one request's identical reads reach the driver once
// however long it lasts, a new request takes them over while they are less
// than a second old, a SET, a driver-changing request and a failed read (a
// failed call, or a refusal in the driver's answer) all go to the driver again, and reads outside a query (the agents' timers)
// are never memoised.

#include "agents/common/memo.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <vector>
#include "agents/common/snmp_dai.h"
#include "agents/common/test_support.h"

namespace {
using Record = std::vector<std::uint8_t>;

int driverReads = 0;      // lecState requests that reached the driver
std::int32_t lecState = 7;
bool failNext = false;           // the next call fails
std::uint16_t refuseNext = 0;  // the next answer carries this refusal
std::chrono::steady_clock::time_point clockNow{};
std::chrono::steady_clock::time_point steppedClock() { return clockNow; }
void advanceMs(int ms) { clockNow += std::chrono::milliseconds(ms); }

// One INTEGER column whose instance 1 answers get_lec_state of LEC 0 and
// accepts a SET (which itself asks nothing of the driver).
LONG write_state(RFC1157VarBind*, const unsigned char*) { return SNMP_ERRORSTATUS_NOERROR; }
const unsigned char* var_state(const variable* vp, UINT* name, std::size_t* length, int exact,
                               std::size_t* var_len, WriteMethod* write_method) {
  *write_method = write_state;
  UINT candidate[MAX_NAME];
  std::copy_n(vp->name, vp->namelen, candidate);
  candidate[vp->namelen - 1] = 1;
  int c = compare(candidate, vp->namelen, name, *length);
  if (exact ? c != 0 : c <= 0) return nullptr;
  int v = get_lec_state(0, lec_mib::lecState.type);
  if (v < 0) {
    gen_err = 1;
    return nullptr;
  }
  std::copy_n(candidate, vp->namelen, name);
  *length = vp->namelen;
  long_return = v;
  *var_len = 4;
  return reinterpret_cast<const unsigned char*>(&long_return);
}
constexpr UINT P = INDEX_PLACEHOLDER;
const variable memo_variables[] = {
    {{1, 3, 6, 1, 4, 1, 42, 5, 1, P}, 10, ASN_INTEGER, 1, ACL_READWRITE, var_state},
};
const UINT memoView[] = {1, 3, 6, 1, 4, 1, 42, 5};
const AgentDescriptor memoAgent{.mibKey = "memomib", .table = memo_variables, .view = memoView};

class Memo : public ::testing::Test {
 public:
  void SetUp() override {
    agent_use(memoAgent);
    driverReads = 0;
    lecState = 7;
    failNext = false;
    refuseNext = 0;
    advanceMs(10 * memo::kLifetimeMs);  // nothing of an earlier test is kept
    memo::setClock(steppedClock);
    win32::registerDevice("kr7140", [this](DWORD, const Record& in, DWORD, Record& out) {
      req_param_t h;
      std::memcpy(&h, in.data(), sizeof h);
      sent.push_back(h);
      if (h.primitive == lec_mib::lecState.prim && h.type == lec_mib::lecState.type) ++driverReads;
      if (failNext) {
        failNext = false;
        return false;
      }
      out = in;
      h.resp_status = refuseNext != 0 ? refuseNext : static_cast<std::uint16_t>(DAI_SUCCESS);  // done, as a driver answers
      refuseNext = 0;
      std::memcpy(out.data(), &h, sizeof h);
      if (out.size() >= sizeof h + sizeof lecState)
        std::memcpy(out.data() + sizeof h, &lecState, sizeof lecState);
      return true;
    });
  }
  void TearDown() override {
    win32::registerDevice("kr7140", {});
    memo::setClock(nullptr);
  }

  // One query of the service for instance 1: the status, *value the answer.
  LONG query(BYTE kind, LONG* value = nullptr) {
    agent_test::Request r({1, 3, 6, 1, 4, 1, 42, 5, 1, 1});
    if (kind == ASN_RFC1157_SETREQUEST) {
      r.vb.value.asnType = ASN_INTEGER;
      r.vb.value.asnValue.number = 1;
    }
    RFC1157VarBindList list{&r.vb, 1};
    AsnInteger status = 0, index = 0;
    agent_query(kind, &list, &status, &index);
    if (value != nullptr) *value = r.vb.value.asnValue.number;
    return status;
  }
  agent_test::Machine machine;
  std::vector<req_param_t> sent;
};

TEST_F(Memo, OneRequestReadsTheDriverOnceAndANewOneReadsAgain) {
  memo::beginRequest(1);
  LONG first = 0, second = 0;
  EXPECT_EQ(query(ASN_RFC1157_GETREQUEST, &first), SNMP_ERRORSTATUS_NOERROR);
  lecState = 3;  // the driver changes within the request: one state is answered
  advanceMs(3 * memo::kLifetimeMs);  // however long the request takes
  memo::beginRequest(1);
  EXPECT_EQ(query(ASN_RFC1157_GETREQUEST, &second), SNMP_ERRORSTATUS_NOERROR);
  EXPECT_EQ(driverReads, 1);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, 7);

  // The next requests are answered from the memo while its answers are less
  // than a second old (by a stepped clock: the answers above are three).
  memo::beginRequest(2);
  EXPECT_EQ(query(ASN_RFC1157_GETREQUEST, &second), SNMP_ERRORSTATUS_NOERROR);
  EXPECT_EQ(driverReads, 2);
  EXPECT_EQ(second, 3);
  lecState = 4;
  advanceMs(memo::kLifetimeMs - 1);
  memo::beginRequest(3);
  EXPECT_EQ(query(ASN_RFC1157_GETREQUEST, &second), SNMP_ERRORSTATUS_NOERROR);
  EXPECT_EQ(driverReads, 2);
  EXPECT_EQ(second, 3);
  advanceMs(1);
  memo::beginRequest(4);
  EXPECT_EQ(query(ASN_RFC1157_GETREQUEST, &second), SNMP_ERRORSTATUS_NOERROR);
  EXPECT_EQ(driverReads, 3);
  EXPECT_EQ(second, 4);
}

// Everything that must reach the driver again, though the request is the
// same one.
TEST_F(Memo, WhatGoesToTheDriverAgainWithinOneRequest) {
  // reads: the lecState reads that reach the driver for a GET, the step
  // between and a second GET.
  const struct {
    const char* name;
    void (*between)(Memo&);
    int reads;
  } cases[] = {
      // The SET's own search reads the instance once more.
      {"a SET", [](Memo& t) { EXPECT_EQ(t.query(ASN_RFC1157_SETREQUEST), 0); }, 3},
      {"a driver-changing request", [](Memo&) { EXPECT_EQ(lec_modify_status(0, 2), 1); }, 2},
      // The timer's read is live, and leaves the query's answer kept.
      {"a read outside the query (a timer's)",
       [](Memo&) { EXPECT_EQ(get_lec_state(0, lec_mib::lecState.type), 7); }, 2},
  };
  DWORD request = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    advanceMs(memo::kLifetimeMs);  // each case on a memo of its own
    memo::beginRequest(++request);
    driverReads = 0;
    query(ASN_RFC1157_GETREQUEST);
    c.between(*this);
    query(ASN_RFC1157_GETREQUEST);
    EXPECT_EQ(driverReads, c.reads);
  }
  // A driver-changing request is itself never answered from the memo.
  memo::beginRequest(++request);
  sent.clear();
  EXPECT_EQ(lec_modify_status(0, 2), 1);
  EXPECT_EQ(lec_modify_status(0, 2), 1);
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(Memo, AFailedReadIsAskedAgain) {
  const struct {
    const char* name;
    bool call;             // the call fails
    std::uint16_t status;  // or its answer refuses
  } cases[] = {{"1 a failed call", true, 0}, {"2 a refusal in the answer", false, 0xDEAD}};
  DWORD request = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    driverReads = 0;
    memo::beginRequest(++request);
    failNext = c.call;
    refuseNext = c.status;
    // (What a refusal answers is the agent's to decide: a LEC column serves
    // the value it came with.)
    const LONG first = query(ASN_RFC1157_GETREQUEST);
    if (c.call) {
      EXPECT_EQ(first, SNMP_ERRORSTATUS_GENERR);
    }
    ASSERT_EQ(driverReads, 1);  // the fault reached the driver
    // The same request, and the next one within the second, read afresh.
    LONG value = 0;
    EXPECT_EQ(query(ASN_RFC1157_GETREQUEST, &value), SNMP_ERRORSTATUS_NOERROR);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(driverReads, 2);
    memo::forget();
  }
}

}  // namespace
