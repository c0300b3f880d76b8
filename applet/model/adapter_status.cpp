// The main window's texts and colours per adapter, by run-time role and
// state word; see the header. Divisions: rows; the switch button; titles.
#include "applet/model/adapter_status.h"

#include <algorithm>

namespace {

// Checks only against MAX_ADAPTERS and not against the model's adapterCount, so 7 passes even when
// three adapters are shown.
bool isAdapter(int n) { return n >= 0 && n < MAX_ADAPTERS; }
// Callers add 1 before calling, so displayed adapter numbers are one-based.
std::string num(int n) { return std::to_string(n); }

// ---------------------------------------------------------------- rows

void describePrimary(const AtmDevices& m, int i, AdapterRow& row) {
  const AtmPhy& phy = m.phy[i];
  const int b = phy.backupAdapter, st = phy.boardStatus, p = phy.partner;
  row.type = "Primary";
  // Blank when no backup is configured; otherwise autoSwitchBack chooses between "Auto" and
  // "Manual".
  row.switchConfig = b < 0 ? "" : phy.autoSwitchBack ? "Auto" : "Manual";
  // A primary shows its own data link (i + 1) only when active, or when the state is outside 1..2.
  row.dataLink = st == 1 || st == 2 ? " " : num(i + 1);
  switch (st) {
    case 0:
      row.status = "Active";
      row.sentence += b < 0 ? "Active, no backup." : "Active, backup is adapter " + num(b + 1);
      row.colour = kActiveColour;
      break;
    case 1: {
      row.status = "Inactive";
      // The adapter carrying this one is the partner if it is in range, otherwise the configured
      // backup, otherwise none. Example: partner 9 with backup 1 gives h = 1.
      const int h = isAdapter(p) ? p : isAdapter(b) ? b : -1;
      if (h < 0) {
        row.sentence += "Inactive, not backed up.";
      } else if (m.phy[h].boardStatus == 0 && m.phy[h].partner == i) {
        row.sentence += "Inactive, backed up by adapter " + num(h + 1);
      } else {
        row.sentence += "Inactive, Backup adapter " + num(h + 1);
        const int hs = m.phy[h].boardStatus;
        // 1 reads Inactive, 0 reads Active for the helper's own partner, and any other value,
        // kBoardStateUnknown included, reads Down.
        row.sentence += hs == 1   ? " is Inactive."
                        : hs != 0 ? " is Down."
                                  : " is Active for adapter " + num(m.phy[h].partner + 1);
      }
      row.colour = kInactiveColour;
      break;
    }
    default: {  // 2
      row.status = "Down";
      // Both a configured backup and an in-range partner are needed, but the sentence names the
      // partner, not the backup.
      if (b < 0 || !isAdapter(p)) {
        row.sentence += "Down";
      } else {
        const int ps = m.phy[p].boardStatus;
        // Partner state 0 means backed up, 2 means down, and every other value, including unknown,
        // reads Inactive.
        row.sentence += ps == 0 ? "Down, Backed Up by " + num(p + 1)
                                : "Down, Backup Adapter " + num(p + 1) + (ps == 2 ? " is Down." : " is Inactive.");
      }
      row.colour = kDownColour;
      break;
    }
  }
}

void describeBackup(const AtmDevices& m, int i, AdapterRow& row) {
  const AtmPhy& phy = m.phy[i];
  const int b = phy.backupAdapter, st = phy.boardStatus, p = phy.partner;
  row.type = "Backup";
  row.switchConfig = " ";
  row.dataLink = " ";
  switch (st) {
    case 0:
      row.status = "Active";
      // The data link is checked and falls back to "?", but the sentence prints p + 1 unchecked,
      // so partner -1 reads "for Adapter 0".
      row.dataLink = isAdapter(p) ? num(p + 1) : "?";
      row.sentence += "Active, for Adapter " + num(p + 1);
      row.colour = kActiveColour;
      break;
    case 1: {
      row.status = "Available";
      row.sentence += "Available";
      bool first = true;
      // Lists, in ascending order, every shown adapter that runs as primary and names i as its
      // backup. With none, the sentence stays "Available".
      for (int l = 0; l < shownAdapters(m); ++l) {
        if (!runsAsPrimary(m.phy[l]) || m.phy[l].backupAdapter != i) continue;
        row.sentence += (first ? ", for adapter " : ", ") + num(l + 1);
        first = false;
      }
      row.colour = kInactiveColour;
      break;
    }
    default:  // 2
      row.status = "Down";
      // Needs both b and p to be non-negative; p is not range-checked here.
      row.sentence += b < 0 || p < 0 ? "Down" : "Backed Up by " + num(p + 1);
      row.colour = kDownColour;
      break;
  }
}

}  // namespace

// The role comes from the value read from the file, never from the edited boardType.
bool runsAsPrimary(const AtmPhy& phy) { return phy.rlPrimaryRead != 0; }

// A negative count shows no rows, and a count above MAX_ADAPTERS shows MAX_ADAPTERS rows.
int shownAdapters(const AtmDevices& m) { return std::clamp<int>(m.adapterCount, 0, MAX_ADAPTERS); }

// Builds the row in two stages: the MAC column from the state and role, then the role helpers for
// states 0..2 or the fixed columns for any other state.
AdapterRow describeAdapter(const AtmDevices& m, int i) {
  const AtmPhy& phy = m.phy[i];
  const bool primary = runsAsPrimary(phy);
  const int st = phy.boardStatus, p = phy.partner;
  AdapterRow row;
  // MAC column: an unknown state shows the board's own description, any other non-zero state "-",
  // an active primary its own, an active backup its partner's, and an active backup without a
  // valid partner its own followed by " ?".
  if (st == kBoardStateUnknown) row.mac = phy.description.str();  // what is known of the board
  else if (st != 0) row.mac = "-";
  else if (primary) row.mac = phy.description.str();
  else if (isAdapter(p)) row.mac = m.phy[p].description.str();
  else row.mac = phy.description.str() + " ?";
  // The role helpers append to this prefix rather than replacing it.
  row.sentence = "Adapter " + num(i + 1) + ": ";
  if (st >= 0 && st <= 2) {
    if (primary) describePrimary(m, i, row);
    else describeBackup(m, i, row);
    return row;
  }
  // The role's fixed columns still show; the state is unknown, or one the
  // driver should not have given.
  if (primary) {
    row.type = "Primary";
    row.switchConfig = phy.backupAdapter < 0 ? "" : phy.autoSwitchBack ? "Auto" : "Manual";
    row.dataLink = num(i + 1);
  } else {
    row.type = "Backup";
    row.switchConfig = " ";
    row.dataLink = " ";
  }
  row.status = "?";
  row.colour = kBadColour;
  // badState marks only a state that is neither 0..2 nor kBoardStateUnknown. Such a state, for
  // example 7, leaves the sentence as the bare prefix, while unknown gets "State unknown."
  row.badState = st != kBoardStateUnknown;
  if (!row.badState) row.sentence += "State unknown.";
  return row;
}

// ---------------------------------------------------------------- switch button

SwitchFace switchButtonFace(const AtmDevices& m, int a) {
  const AtmPhy& phy = m.phy[a];
  const int n = m.adapterCount, st = phy.boardStatus, p = phy.partner, b = phy.backupAdapter;
  // Stricter than isAdapter: the index must also be below adapterCount and must not be the adapter
  // itself.
  auto valid = [&](int x) { return x >= 0 && x < n && x < MAX_ADAPTERS && x != a; };
  // An active backup offers De-Activate only while its partner is valid and inactive.
  if (!runsAsPrimary(phy) && st == 0 && valid(p) && m.phy[p].boardStatus == 1) return SwitchFace::DeActivate;
  // A switch needs the state it would change; an unknown one offers none.
  if (runsAsPrimary(phy) && st != 2 && st != kBoardStateUnknown && valid(b)) return st != 0 ? SwitchFace::Activate : SwitchFace::DeActivate;
  return SwitchFace::Hidden;
}

// A backup targets itself when its partner runs as primary. A primary that is not active targets
// its partner when that partner is a backup. An active primary targets itself when its backup is
// in range.
SwitchTarget switchTarget(const AtmDevices& m, int a) {
  const AtmPhy& phy = m.phy[a];
  const int p = phy.partner, b = phy.backupAdapter;
  // Which side to switch follows from the state, so none is guessed.
  if (phy.boardStatus == kBoardStateUnknown) return {-1, "State of adapter " + num(a + 1) + " unknown: no switch."};
  if (!runsAsPrimary(phy)) {
    if (isAdapter(p) && runsAsPrimary(m.phy[p])) return {a, {}};
    // The refusal prints the raw zero-based number, for example "(8)", not the one-based one the
    // grid shows.
    return {-1, "Primary not found, or bad (" + num(p) + ")."};
  }
  if (phy.boardStatus != 0) {
    if (isAdapter(p) && !runsAsPrimary(m.phy[p])) return {p, {}};
    return {-1, "Backup not found, or bad (" + num(p) + ")."};
  }
  if (isAdapter(b)) return {a, {}};
  return {-1, "Backup not specified, or bad (" + num(b) + ")."};
}

// ---------------------------------------------------------------- titles

std::string adapterTitleFor(const AtmDevices& m, int a) {
  const AtmPhy& phy = m.phy[a];
  std::string title = "Adapter " + num(a + 1) + " - ";
  if (runsAsPrimary(phy)) return title + phy.description.str();
  // A backup that is not active shows no MAC.
  if (phy.boardStatus != 0) return title + "Backup";
  title += "Backup: ";
  // An out-of-range partner leaves the title ending in "Backup: ".
  if (isAdapter(phy.partner)) title += m.phy[phy.partner].description.str();
  return title;
}
