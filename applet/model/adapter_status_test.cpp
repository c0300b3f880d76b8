// The main window's view of each adapter: grid texts, row colour and status
// sentence by role, state, partner and backup; the switch button's face;
// the board a De-Activate goes to; the notebooks' adapter title.
#include "applet/model/adapter_status.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Three adapters with descriptions "mac1".."mac3"; each case sets what it needs.
struct Adapter {
  // Brace order is primary, backup, state, partner, autoSwitch. {} is an active primary with no
  // backup. {0, -1, 1, 0} is an inactive backup whose partner is adapter index 0.
  int primary = 1, backup = -1, state = 0, partner = -1, autoSwitch = 0;
};

// adapterCount is set to the list's length; phy entries past the list keep their defaults,
// including the unknown board state.
std::unique_ptr<AtmDevices> model(std::initializer_list<Adapter> adapters) {
  auto m = std::make_unique<AtmDevices>();
  m->adapterCount = static_cast<int>(adapters.size());
  int i = 0;
  for (const Adapter& a : adapters) {
    AtmPhy& p = m->phy[i];
    p.rlPrimaryRead = a.primary;
    // boardType stays 1 even for backups, so any case expecting "Backup" shows that the type comes
    // from rlPrimaryRead.
    p.boardType = 1;  // the edited role is not what the window shows
    p.backupAdapter = a.backup;
    p.boardStatus = static_cast<std::int16_t>(a.state);
    p.partner = static_cast<std::int16_t>(a.partner);
    p.autoSwitchBack = a.autoSwitch;
    // Descriptions follow position: index 0 gets "mac1", and that text is what the MAC column and
    // titles echo.
    p.description = "mac" + std::to_string(i + 1);
    ++i;
  }
  return m;
}

struct RowCase {
  const char* name;
  std::initializer_list<Adapter> adapters;
  // Zero-based index of the adapter being described; the expected texts use it plus one.
  int row;  // the adapter described
  const char *type, *dataLink, *mac, *status, *switchConfig;
  RowColour colour;
  const char* sentence;
};

TEST(AdapterRows, TextsColoursAndSentences) {
  // Example, case 04: partner 9 is out of range, so backup 1 becomes the helper; its state is 1,
  // giving "Backup adapter 2 is Inactive." Case 14: partner -1 yields data link "?" and MAC "mac2
  // ?", yet the sentence reads "for Adapter 0".
  const RowCase cases[] = {
      {"01 primary active, no backup", {{}}, 0, "Primary", "1", "mac1", "Active", "", kActiveColour,
       "Adapter 1: Active, no backup."},
      {"02 primary active with automatic backup", {{1, 1, 0, 1, 1}, {0, -1, 1, 0}}, 0, "Primary", "1", "mac1",
       "Active", "Auto", kActiveColour, "Adapter 1: Active, backup is adapter 2"},
      {"03 primary inactive, backed up by its active partner", {{1, 1, 1, 1}, {0, -1, 0, 0}}, 0, "Primary", " ",
       "-", "Inactive", "Manual", kInactiveColour, "Adapter 1: Inactive, backed up by adapter 2"},
      {"04 primary inactive, partner invalid, configured backup inactive", {{1, 1, 1, 9}, {0, -1, 1, -1}}, 0,
       "Primary", " ", "-", "Inactive", "Manual", kInactiveColour,
       "Adapter 1: Inactive, Backup adapter 2 is Inactive."},
      {"05 primary inactive, backup down", {{1, 1, 1, 1}, {0, -1, 2, 0}}, 0, "Primary", " ", "-", "Inactive",
       "Manual", kInactiveColour, "Adapter 1: Inactive, Backup adapter 2 is Down."},
      {"06 primary inactive, backup active for another", {{1, 1, 1, 1}, {0, -1, 0, 2}, {}}, 0, "Primary", " ",
       "-", "Inactive", "Manual", kInactiveColour, "Adapter 1: Inactive, Backup adapter 2 is Active for adapter 3"},
      {"07 primary inactive with neither partner nor backup", {{1, -1, 1, -1}}, 0, "Primary", " ", "-", "Inactive",
       "", kInactiveColour, "Adapter 1: Inactive, not backed up."},
      {"08 primary down, backup carries it", {{1, 1, 2, 1}, {0, -1, 0, 0}}, 0, "Primary", " ", "-", "Down",
       "Manual", kDownColour, "Adapter 1: Down, Backed Up by 2"},
      {"09 primary down, backup down", {{1, 1, 2, 1}, {0, -1, 2, 0}}, 0, "Primary", " ", "-", "Down", "Manual",
       kDownColour, "Adapter 1: Down, Backup Adapter 2 is Down."},
      {"10 primary down, backup inactive", {{1, 1, 2, 1}, {0, -1, 1, 0}}, 0, "Primary", " ", "-", "Down",
       "Manual", kDownColour, "Adapter 1: Down, Backup Adapter 2 is Inactive."},
      {"11 primary down without backup", {{1, -1, 2, 1}}, 0, "Primary", " ", "-", "Down", "", kDownColour,
       "Adapter 1: Down"},
      {"12 primary down, partner above 7 counts as none", {{1, 1, 2, 12}, {0}}, 0, "Primary", " ", "-", "Down",
       "Manual", kDownColour, "Adapter 1: Down"},
      {"13 backup active shows its partner's number and MAC", {{1, 1, 1, 1}, {0, -1, 0, 0}}, 1, "Backup", "1",
       "mac1", "Active", " ", kActiveColour, "Adapter 2: Active, for Adapter 1"},
      {"14 backup active without a valid partner", {{}, {0, -1, 0, -1}}, 1, "Backup", "?", "mac2 ?", "Active",
       " ", kActiveColour, "Adapter 2: Active, for Adapter 0"},
      {"15 backup available for two primaries", {{1, 1}, {0, -1, 1, -1}, {1, 1}}, 1, "Backup", " ", "-",
       "Available", " ", kInactiveColour, "Adapter 2: Available, for adapter 1, 3"},
      {"16 backup available for nobody", {{}, {0, -1, 1, -1}}, 1, "Backup", " ", "-", "Available", " ",
       kInactiveColour, "Adapter 2: Available"},
      {"17 backup down with partner", {{}, {0, 0, 2, 0}}, 1, "Backup", " ", "-", "Down", " ", kDownColour,
       "Adapter 2: Backed Up by 1"},
      {"18 backup down without partner", {{}, {0, 0, 2, -1}}, 1, "Backup", " ", "-", "Down", " ", kDownColour,
       "Adapter 2: Down"},
      {"19 a state word outside 0..2", {{1, -1, 7}}, 0, "Primary", "1", "-", "?", "", kBadColour, "Adapter 1: "},
  };
  for (const RowCase& c : cases) {
    // SCOPED_TRACE attaches the case name to each failure, so a failing row can be told apart in
    // the output.
    SCOPED_TRACE(c.name);
    auto m = model(c.adapters);
    const AdapterRow row = describeAdapter(*m, c.row);
    EXPECT_EQ(row.type, c.type);
    EXPECT_EQ(row.dataLink, c.dataLink);
    EXPECT_EQ(row.mac, c.mac);
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.switchConfig, c.switchConfig);
    EXPECT_EQ(row.colour, c.colour);
    EXPECT_EQ(row.sentence, c.sentence);
    // badState must be set exactly for the grey cases; only case 19 has one, with state 7, which
    // is neither 0..2 nor unknown.
    EXPECT_EQ(row.badState, c.colour == kBadColour);
  }
}

TEST(AdapterRows, TheRoleIsThePrimaryAsReadNotTheEditedOne) {
  // rlPrimaryRead 0 with boardType 1: the row must follow the value read from the file.
  auto m = model({{0, -1, 1, -1}});
  m->phy[0].boardType = 1;
  EXPECT_EQ(describeAdapter(*m, 0).type, "Backup");
}

struct FaceCase {
  const char* name;
  std::initializer_list<Adapter> adapters;
  int a;
  SwitchFace face;
};

// Case 05: backup index 2 is not below adapterCount 2, so the button is hidden. Case 06: the
// backup is the adapter itself, which valid() rejects.
TEST(SwitchButton, FaceByRoleStateAndPartner) {
  const FaceCase cases[] = {
      {"01 active primary with its backup", {{1, 1}, {0, -1, 1, 0}}, 0, SwitchFace::DeActivate},
      {"02 inactive primary with its backup", {{1, 1, 1, 1}, {0, -1, 0, 0}}, 0, SwitchFace::Activate},
      {"03 down primary", {{1, 1, 2, 1}, {0, -1, 0, 0}}, 0, SwitchFace::Hidden},
      {"04 primary without backup", {{}}, 0, SwitchFace::Hidden},
      {"05 backup number past the adapter count", {{1, 2}, {0}}, 0, SwitchFace::Hidden},
      {"06 primary backed up by itself", {{1, 0}}, 0, SwitchFace::Hidden},
      {"07 active backup whose primary is inactive", {{1, 1, 1, 1}, {0, -1, 0, 0}}, 1, SwitchFace::DeActivate},
      {"08 active backup whose primary is down", {{1, 1, 2, 1}, {0, -1, 0, 0}}, 1, SwitchFace::Hidden},
      {"09 available backup", {{1, 1}, {0, -1, 1, 0}}, 1, SwitchFace::Hidden},
      {"10 active backup with its partner out of range", {{1, 1, 1}, {0, -1, 0, 5}}, 1, SwitchFace::Hidden},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = model(c.adapters);
    EXPECT_EQ(switchButtonFace(*m, c.a), c.face);
  }
}

// board -1 means no switch is sent; refusal then holds the expected log text.
struct TargetCase {
  const char* name;
  std::initializer_list<Adapter> adapters;
  int a;
  int board;
  const char* refusal;
};

// Case 05: an inactive primary whose partner also runs as primary is refused with the raw partner
// number. Case 03: backup 8 is outside 0..7.
TEST(SwitchTarget, BoardOrTheReasonForNone) {
  const TargetCase cases[] = {
      {"01 active primary switches itself", {{1, 1}, {0, -1, 1, 0}}, 0, 0, ""},
      {"02 active primary without backup", {{1, -1}}, 0, -1, "Backup not specified, or bad (-1)."},
      {"03 active primary with backup 8", {{1, 8}}, 0, -1, "Backup not specified, or bad (8)."},
      {"04 inactive primary switches its partner", {{1, 1, 1, 1}, {0, -1, 0, 0}}, 0, 1, ""},
      {"05 inactive primary whose partner is a primary", {{1, 1, 1, 1}, {1}}, 0, -1,
       "Backup not found, or bad (1)."},
      {"06 inactive primary without partner", {{1, 1, 1, -1}}, 0, -1, "Backup not found, or bad (-1)."},
      {"07 backup switches itself", {{1, 1, 1, 1}, {0, -1, 0, 0}}, 1, 1, ""},
      {"08 backup whose partner is no primary", {{0}, {0, -1, 0, 0}}, 1, -1, "Primary not found, or bad (0)."},
      {"09 backup with partner past 7", {{}, {0, -1, 0, 8}}, 1, -1, "Primary not found, or bad (8)."},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = model(c.adapters);
    const SwitchTarget t = switchTarget(*m, c.a);
    EXPECT_EQ(t.board, c.board);
    EXPECT_EQ(t.refusal, c.refusal);
  }
}

TEST(AdapterTitle, ByRoleAndState) {
  // Adapter 4 is an active backup with partner 9, which is out of range, so its title ends after
  // "Backup: ".
  auto m = model({{1, 1}, {0, -1, 0, 0}, {0, -1, 1, 0}, {0, -1, 0, 9}});
  EXPECT_EQ(adapterTitleFor(*m, 0), "Adapter 1 - mac1");
  EXPECT_EQ(adapterTitleFor(*m, 1), "Adapter 2 - Backup: mac1");
  EXPECT_EQ(adapterTitleFor(*m, 2), "Adapter 3 - Backup");
  EXPECT_EQ(adapterTitleFor(*m, 3), "Adapter 4 - Backup: ");
}

}  // namespace
