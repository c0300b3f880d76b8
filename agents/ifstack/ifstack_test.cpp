// Halvern: the layering built from the interface table and the walk over
// ifStackTable through the agent's exports.
#include <gtest/gtest.h>
#include <algorithm>
#include "agents/common/test_support.h"
#include "agents/ifstack/ifstackvars.h"

extern "C" BOOL SnmpExtensionInit(DWORD, HANDLE*, AsnObjectIdentifier*);
extern "C" BOOL SnmpExtensionQuery(BYTE, RFC1157VarBindList*, AsnInteger*, AsnInteger*);

namespace {
using Oid = std::vector<UINT>;
using Pairs = std::vector<std::pair<UINT, UINT>>;
const Oid kView = {1, 3, 6, 1, 2, 1, 31, 1, 2};
const Oid kEndOfView = {1, 3, 6, 1, 2, 1, 31, 1, 3};

// Each test builds its own agent_test::Machine, and start() then serves the interface table given
// to it as the Tcp device's answer.
class Halvern : public ::testing::Test {
 protected:
  agent_test::Machine machine;

  BOOL start(std::vector<agent_test::Interface> table) {
    agent_test::serveTcp(std::move(table));
    agent_test::enableAgent("ifstackmib");
    AsnObjectIdentifier view{};
    // SnmpExtensionInit prints while it starts, so its standard output is captured and thrown
    // away.
    testing::internal::CaptureStdout();
    BOOL ok = SnmpExtensionInit(0, nullptr, &view);
    testing::internal::GetCapturedStdout();
    if (ok) {
      EXPECT_EQ(Oid(view.ids, view.ids + view.idLength), kView);
    }
    return ok;
  }

  // GETNEXT: status and the name answered.
  std::pair<LONG, Oid> next(const Oid& name) {
    agent_test::Request r(name);
    RFC1157VarBindList list{&r.vb, 1};
    AsnInteger status = -1, index = 0;
    SnmpExtensionQuery(ASN_RFC1157_GETNEXTREQUEST, &list, &status, &index);
    // Only a name inside the view carries a value: the status column answers 1 (active) for every
    // pair.
    if (status == 0 && r.name() != kEndOfView) {
      EXPECT_EQ(r.vb.value.asnType, ASN_INTEGER);
      EXPECT_EQ(r.vb.value.asnValue.number, 1);
    }
    return {status, r.name()};
  }

  // Walks from the view's start to the end of the view.
  Pairs walk() {
    Pairs pairs;
    Oid name = kView;
    // The guard caps the walk at 1000 GETNEXTs, so a name that never reaches kEndOfView fails the
    // test instead of looping forever.
    for (int guard = 0; guard < 1000; ++guard) {
      auto [status, got] = next(name);
      EXPECT_EQ(status, 0);
      // Each name answered must sort strictly after the name asked.
      EXPECT_TRUE(std::lexicographical_compare(name.begin(), name.end(), got.begin(), got.end()));
      if (got == kEndOfView) return pairs;
      // The 13 sub-identifiers are the view's 9, then entry 1, then column 3 (the status), then
      // the higher and the lower ifIndex; positions 11 and 12 become the pair.
      EXPECT_EQ(got.size(), 13u);
      EXPECT_EQ(Oid(got.begin(), got.begin() + 11), (Oid{1, 3, 6, 1, 2, 1, 31, 1, 2, 1, 3}));
      pairs.emplace_back(got[11], got[12]);
      name = got;
    }
    ADD_FAILURE() << "walk did not end";
    return pairs;
  }
};

TEST(HalvernTable, SortedWithoutDuplicates) {
  agent_test::expectSortedTable(ifstack_variables);
}

TEST_F(Halvern, OneAdapterStack) {
  ASSERT_TRUE(start({{6, "Corventine ATM client 1"},
                     {5, "Corventine ATM client 0"},
                     {4, "atm0"},
                     {3, "Sonetpath0"},
                     {2, "Sonetline0"},
                     {1, "MS TCP Loopback interface"}}));
  // LECs 5 and 6 have nothing above them, which gives (0,5) and (0,6). Sonetline 2 is the bottom
  // layer, which gives (2,0). Path 3 lies over the line, atm 4 over the path, and both clients
  // over atm 4. The loopback, index 1, makes no pair.
  EXPECT_EQ(walk(), (Pairs{{0, 5}, {0, 6}, {2, 0}, {3, 2}, {4, 3}, {5, 4}, {6, 4}}));
}

TEST_F(Halvern, IndexColumnsMoveOnToTheStatus) {
  ASSERT_TRUE(start({{3, "Corventine ATM client 0"}, {2, "atm0"}, {1, "lo"}}));
  // This names column 1 (higherLayer) at index (0,3); its handler answers nothing, so the GETNEXT
  // lands on column 3 with the same index.
  Oid higherOfFirst = {1, 3, 6, 1, 2, 1, 31, 1, 2, 1, 1, 0, 3};
  auto [status, got] = next(higherOfFirst);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(got, (Oid{1, 3, 6, 1, 2, 1, 31, 1, 2, 1, 3, 0, 3}));
  // The index columns themselves answer nothing to a GET.
  agent_test::Request r(higherOfFirst);
  RFC1157VarBindList list{&r.vb, 1};
  AsnInteger s = 0, i = 0;
  SnmpExtensionQuery(ASN_RFC1157_GETREQUEST, &list, &s, &i);
  EXPECT_EQ(s, SNMP_ERRORSTATUS_NOSUCHNAME);
}

TEST_F(Halvern, ClientsGroupSixteenToAnAdapter) {
  // LEC index 16 is adapter 1's first client; missing layers answer 0.
  ASSERT_TRUE(start({{9, "Corventine ATM client 16"},
                     {8, "Corventine ATM client 4"},
                     {7, "atm1"},
                     {6, "atm0"},
                     {300, "Sonetline1"},
                     {1, "lo"}}));
  // No SONET path was found for either adapter, so both ATM interfaces answer a lower layer of 0.
  EXPECT_EQ(walk(), (Pairs{{0, 8}, {0, 9}, {6, 0}, {7, 0}, {8, 6}, {9, 7}, {300, 0}}));
}

TEST_F(Halvern, StartupFailsWithoutTheStack) {
  agent_test::enableAgent("ifstackmib");
  AsnObjectIdentifier view{};
  EXPECT_EQ(SnmpExtensionInit(0, nullptr, &view), FALSE);  // no Tcp device
  EXPECT_EQ(start({{2, "atm0"}}), FALSE);                  // no entry with ifIndex 1
}

TEST_F(Halvern, EmptyStackIsAnEmptyView) {
  // With the loopback alone no pair exists, and the first GETNEXT already answers kEndOfView.
  ASSERT_TRUE(start({{1, "lo"}}));
  EXPECT_TRUE(walk().empty());
}
}  // namespace
