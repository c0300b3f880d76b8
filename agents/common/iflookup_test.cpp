// The interface look-up: strict parsing of the number after a description,
// and the walk's end on ifIndex 1 or on a failing query.
#include "agents/common/iflookup.h"
#include <gtest/gtest.h>
#include <map>
#include "agents/common/test_support.h"

namespace {

TEST(IfLookup, ParsesTheNumberAfterTheName) {
  struct {
    const char* description;
    const char* name;
    int max;
    int number;
  } const cases[] = {
      {"atm0", "atm", 7, 0},
      {"atm 7", "atm", 7, 7},
      {"atm\t3 extra text", "atm", 7, 3},
      {"atm8", "atm", 7, -1},                     // beyond the links
      {"atm", "atm", 7, -1},                      // no number
      {"atmx1", "atm", 7, -1},                    // not a number after the name
      {"atm99999999999999999999", "atm", 7, -1},  // no overflow into range
      {"Corventine ATM client 12", "Corventine ATM client", 127, 12},
      {"Corventine ATM client 127", "Corventine ATM client", 127, 127},
      {"Corventine ATM client 128", "Corventine ATM client", 127, -1},
      {"Sonetli", "Sonetline", 7, -1},             // shorter than the full name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(parse_ifnumber(c.description, std::strlen(c.name), c.max), c.number);
  }
}

class Walk : public ::testing::Test {
 protected:
  void SetUp() override { agent_use(descriptor); }
  static constexpr AgentDescriptor descriptor{.mibKey = "x", .logPrefix = "Walk Dll:"};
  agent_test::Machine machine;
  std::map<int, std::uint32_t> links;
  int run(int* count) {
    const IfDescription names[] = {
        {IFDESCR_ATM, 3, 7, [this](int n, const tcpip::IFEntry& e) { links[n] = e.if_index; }}};
    HANDLE tcp = INVALID_HANDLE_VALUE;
    EXPECT_EQ(get_tcpdevice_handle(&tcp, GENERIC_READ), 1);
    int rc = walk_ifinterfaces(tcp, names, count);
    CloseHandle(tcp);
    return rc;
  }
};

TEST_F(Walk, RecordsMatchesAndEndsAfterIfIndexOne) {
  loglevel = 4;
  agent_test::serveTcp({{3, "atm1"}, {2, "atm9"}, {4, "atmosphere"}, {1, "loopback"},
                        {5, "atm2"}});
  int count = 0;
  EXPECT_EQ(run(&count), 1);
  EXPECT_EQ(count, 4);  // the entry after ifIndex 1 is not read
  EXPECT_EQ(links, (std::map<int, std::uint32_t>{{1, 3}}));
  EXPECT_NE(machine.log().find("Walk Dll: ignoring interface 2 \"atm9\""), std::string::npos);
  EXPECT_NE(machine.log().find("interface 4 \"atmosphere\""), std::string::npos);
}

TEST_F(Walk, DescriptionIsReadNoFurtherThanItsLength) {
  // A description of 4 bytes whose buffer goes on with more digits.
  win32::registerDevice("Tcp", [](DWORD, const std::vector<std::uint8_t>& in, DWORD,
                                  std::vector<std::uint8_t>& out) {
    tcpip::TCP_REQUEST_QUERY_INFORMATION_EX q;
    std::memcpy(&q, in.data(), sizeof q);
    tcpip::IFEntry e{};
    e.if_index = q.ID.toi_entity.tei_instance == 0 ? 2 : 1;
    std::memcpy(e.if_descr, "atm12", 5);
    e.if_descrlen = 4;
    out.assign(reinterpret_cast<std::uint8_t*>(&e), reinterpret_cast<std::uint8_t*>(&e) + sizeof e);
    return true;
  });
  int count = 0;
  EXPECT_EQ(run(&count), 1);
  EXPECT_EQ(links.at(1), 1u);  // both entries read "atm1"; the last one recorded wins
}

TEST_F(Walk, FailsWithoutIfIndexOne) {
  agent_test::serveTcp({{3, "atm0"}, {2, "atm1"}});
  int count = 0;
  EXPECT_EQ(run(&count), -1);
  EXPECT_EQ(count, 2);
}

// The tables' instance order: links with an interface by ascending ifIndex
// (ties in link order), links at or past the count or the map's end unread.
TEST(IfLookup, LinksByIfIndex) {
  using Links = std::vector<std::pair<UINT, int>>;
  const struct {
    std::vector<std::int32_t> index;
    int count;
    Links want;
  } cases[] = {
      {{7, -1, 3, 0, 5}, 5, {{3, 2}, {5, 4}, {7, 0}}},
      {{7, -1, 3, 0, 5}, 3, {{3, 2}, {7, 0}}},
      {{4, 4, 2}, 3, {{2, 2}, {4, 0}, {4, 1}}},
      {{9, 8}, 0, {}},
      {{9, 8}, 40, {{8, 1}, {9, 0}}},  // a count beyond the map reads the map alone
  };
  for (const auto& c : cases) {
    Links got;
    for (const LinkIf& l : linksByIfIndex(c.index, c.count)) got.emplace_back(l.ifIndex, l.link);
    EXPECT_EQ(got, c.want) << "count " << c.count;
  }
}

TEST(IfLookupDevice, NoTcpDeviceFailsTheOpen) {
  agent_test::Machine machine;
  HANDLE tcp = INVALID_HANDLE_VALUE;
  EXPECT_EQ(get_tcpdevice_handle(&tcp, GENERIC_READ), -1);
  EXPECT_EQ(tcp, INVALID_HANDLE_VALUE);
}
}  // namespace
