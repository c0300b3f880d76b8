// The side files of the configuration folder: bridged-PVC and routed-PVC
// files (repeated [PVC sections) and ELAN-client tables (one ESI/selector a
// line), their record texts, the default names and the naming rules, and
// the check that no two lists share a file. Only bare names are opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include "applet/config/driver_pdf_edit.h"
#include "applet/config/key_rows.h"
#include "applet/base/addr_text.h"
#include "applet/base/applet_log.h"
#include "platform/win32/machine.h"

namespace {
constexpr KeyRow<AtmBridgedPvc> kBridgedRows[] = {
    PDF_KEY("VC", AtmBridgedPvc, VC, T_SHORT, 0, 0, 0),
    PDF_KEY("Default", AtmBridgedPvc, Default, T_INT, 0, 0, 0),
    PDF_KEY("Addr", AtmBridgedPvc, Addr.bytes, T_HEX, 6, 0, 0),
    PDF_KEY("Encap", AtmBridgedPvc, Encap, T_CHAR, 0, 0, 0),
    PDF_KEY("Bcast", AtmBridgedPvc, Bcast, T_CHAR, 0, 0, 0),
    PDF_KEY("Srv_Cls", AtmBridgedPvc, traffic.Srv_Cls, T_INT, 0, 0, 0),
    PDF_KEY("PCR", AtmBridgedPvc, traffic.PCR, T_INT, 0, 0, 0),
    PDF_KEY("Rate_Units", AtmBridgedPvc, Rate_Units.u, T_HEX, 4, 0, 0),
};
// Written and read only for ABR (service class 2).
constexpr KeyRow<AtmBridgedPvc> kAbrRows[] = {
    PDF_KEY("MCR", AtmBridgedPvc, traffic.MCR, T_INT, 0, 0, 0),
    PDF_KEY("ICR", AtmBridgedPvc, traffic.ICR, T_INT, 0, 0, 0),
    PDF_KEY("TBE", AtmBridgedPvc, traffic.TBE, T_INT, 0, 0, 0),
    PDF_KEY("FRTT", AtmBridgedPvc, traffic.FRTT, T_INT, 0, 0, 0),
    PDF_KEY("NRM_n", AtmBridgedPvc, traffic.NRM_n, T_CHAR, 0, 0, 0),
    PDF_KEY("TRM_n", AtmBridgedPvc, traffic.TRM_n, T_CHAR, 0, 0, 0),
    PDF_KEY("ADTF_n", AtmBridgedPvc, traffic.ADTF_n, T_SHORT, 0, 0, 0),
    PDF_KEY("CDF_n", AtmBridgedPvc, traffic.CDF_n, T_CHAR, 0, 0, 0),
    PDF_KEY("RIF_n", AtmBridgedPvc, traffic.RIF_n, T_CHAR, 0, 0, 0),
    PDF_KEY("RDF_n", AtmBridgedPvc, traffic.RDF_n, T_CHAR, 0, 0, 0),
};

// The working record of a routed-PVC file with its address text.
struct RoutedView {
  AtmRoutedPvc p;
  char addrText[18] = {};
};
constexpr KeyRow<RoutedView> kRoutedRows[] = {
    PDF_KEY("VC", RoutedView, p.VC, T_SHORT, 0, 0, 0),
    PDF_KEY("Addr", RoutedView, addrText, T_STRING, 18, 0, 0),
    PDF_KEY("Encap", RoutedView, p.Encap, T_INT, 0, 0, 0),
    PDF_KEY("Bcast", RoutedView, p.Bcast, T_INT, 0, 0, 0),
    PDF_KEY("Srv_Cls", RoutedView, p.traffic.Srv_Cls, T_INT, 0, 0, 0),
    PDF_KEY("PCR", RoutedView, p.traffic.PCR, T_INT, 0, 0, 0),
    PDF_KEY("Rate_Units", RoutedView, p.Rate_Units.u, T_HEX, 4, 0, 0),
};

template <class V, std::size_t N>
std::span<const KeyRow<V>> rows(const KeyRow<V> (&table)[N]) {
  return std::span<const KeyRow<V>>(table, N);
}

// "\t", the key left-justified in 10, " = ".
std::ostream& key(std::ostream& os, const char* name) {
  return os << '\t' << std::left << std::setw(10) << name << std::right << " = ";
}

std::ostream& rateUnitsText(std::ostream& os, const rateUnits& units) {
  char text[9];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x", units.u[0], units.u[1], units.u[2], units.u[3]);
  return os << text;
}

// A client-table line: twelve hexadecimal digits, one separator, two digits,
// blanks anywhere. Anything else is not an entry.
bool parseClientLine(const std::string& line, esiSelector& out) {
  std::string packed;
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r') packed += c;
  if (packed.size() != 15) return false;
  for (int k = 0; k < 15; ++k)
    if (k != 12 && !std::isxdigit(static_cast<unsigned char>(packed[k]))) return false;
  std::istringstream is(packed);
  readEsiSelector(is, out.bytes);
  return !is.fail();
}

std::uint32_t lineRateOfAdapter(const AtmPhy& phy) { return lineRateOf(phy.boardInfo.lineRate.kind); }
}  // namespace

// ------------------------------------------------------------ record texts

std::ostream& writeBridgedPvcRecord(std::ostream& os, const AtmBridgedPvc& pvc) {
  const trafficParams& t = pvc.traffic;
  os << "[PVC\n";
  key(os, "VC") << pvc.VC << '\n';
  key(os, "Default") << (pvc.Default ? 1 : 0) << '\n';
  key(os, "Addr");
  writeMacAddress(os, pvc.Addr.bytes) << '\n';
  key(os, "Encap") << unsigned{pvc.Encap} << '\n';
  key(os, "Bcast") << unsigned{pvc.Bcast} << '\n';
  key(os, "Srv_Cls") << t.Srv_Cls << '\n';
  key(os, "PCR") << t.PCR << '\n';
  key(os, "Rate_Units");
  rateUnitsText(os, pvc.Rate_Units) << '\n';
  if (t.Srv_Cls == 2) {
    key(os, "MCR") << t.MCR << '\n';
    key(os, "ICR") << t.ICR << '\n';
    key(os, "TBE") << t.TBE << '\n';
    key(os, "FRTT") << t.FRTT << '\n';
    key(os, "NRM_n") << unsigned{t.NRM_n} << '\n';
    key(os, "TRM_n") << unsigned{t.TRM_n} << '\n';
    key(os, "ADTF_n") << t.ADTF_n << '\n';
    key(os, "CDF_n") << unsigned{t.CDF_n} << '\n';
    key(os, "RIF_n") << unsigned{t.RIF_n} << '\n';
    key(os, "RDF_n") << unsigned{t.RDF_n} << '\n';
  }
  return os << "]\n";
}

std::ostream& writeRoutedPvcRecord(std::ostream& os, const AtmRoutedPvc& pvc) {
  os << "[PVC\n";
  key(os, "VC") << pvc.VC << '\n';
  key(os, "Addr");
  writeIpv4Address(os, pvc.Addr.octets) << '\n';
  key(os, "Encap") << pvc.Encap << '\n';
  key(os, "Bcast") << pvc.Bcast << '\n';
  key(os, "Srv_Cls") << pvc.traffic.Srv_Cls << '\n';
  key(os, "PCR") << pvc.traffic.PCR << '\n';
  key(os, "Rate_Units");
  rateUnitsText(os, pvc.Rate_Units) << '\n';
  return os << "]\n";
}

// ----------------------------------------------------------------- names

std::string DriverPdfEdit::defaultBridgedName(int n, int i) {
  return "pvcconf" + std::to_string(n) + "." + std::to_string(i);
}
std::string DriverPdfEdit::defaultRoutedName(int n) { return "pvcconf" + std::to_string(n) + ".32"; }
std::string DriverPdfEdit::defaultClientTableName(int n, int i) {
  return "lesconf" + std::to_string(n) + "." + std::to_string(i);
}

void DriverPdfEdit::acceptSideFileName(char* name, const char* section, std::size_t shortest) {
  if (!*name) return;
  if (isSideFileName(name) && std::strlen(name) < shortest) {
    // The PVC reader leaves a name this short unread; the writer must not
    // then replace or delete a file that was never its list.
    appletLog << "*** " << section << ": side file '" << name << "' is too short a name to be read; the default name applies"
              << std::endl;
    *name = '\0';
    return;
  }
  if (isSideFileName(name)) return;
  appletLog << "*** " << section << ": side file '" << name
            << "' is not a bare file name of a side file; the default name applies" << std::endl;
  *name = '\0';
}

char* DriverPdfEdit::slotName(int n, int slot) {
  if (slot < MAX_CLIENTS) return m_.lec[n][slot].pvcFile;
  if (slot == kRoutedSlot) return m_.ip1577[n].pvcFile;
  return m_.les[n][slot - kTableSlot0].clientTableFile;
}

std::string DriverPdfEdit::unusedName(int n, int slot, const std::string& dflt) {
  // Another list may have been given this name by hand: sharing its file
  // would mix both lists, so a numbered variant is taken instead.
  auto used = [&](const std::string& name) {
    for (int a = 0; a < MAX_ADAPTERS; ++a)
      for (int s = 0; s < kSlots; ++s)
        if ((a != n || s != slot) && win32::sameFileName(name, slotName(a, s))) return true;
    return false;
  };
  std::string name = dflt;
  for (int k = 1; used(name); ++k) name = dflt + "-" + std::to_string(k);
  return name;
}

bool DriverPdfEdit::maintainName(int n, int slot) {
  bool listEmpty;
  std::string dflt;
  if (slot < MAX_CLIENTS) {
    listEmpty = m_.lec[n][slot].pvcs.isEmpty();
    dflt = defaultBridgedName(n, slot);
  } else if (slot == kRoutedSlot) {
    listEmpty = m_.ip1577[n].pvcs.isEmpty();
    dflt = defaultRoutedName(n);
  } else {
    listEmpty = m_.les[n][slot - kTableSlot0].clients.isEmpty();
    dflt = defaultClientTableName(n, slot - kTableSlot0);
  }
  char* name = slotName(n, slot);
  // A file that was not read whole keeps its name, or the next start would
  // not find what it holds.
  if (sideUnread_[n][slot]) return false;
  if (!listEmpty && !*name) {
    std::snprintf(name, kNameSize, "%s", unusedName(n, slot, dflt).c_str());
    return true;
  }
  if (listEmpty && win32::sameFileName(dflt, name)) {
    blanked_[n][slot] = name;
    *name = '\0';
    return true;
  }
  return false;
}

void DriverPdfEdit::deleteSideFile(const std::string& name) {
  if (isSideFileName(name.c_str())) DeleteFileA(inFolder(name.c_str()).c_str());
}

bool DriverPdfEdit::writeSideFile(const char* name, const std::vector<std::string>& entries) {
  if (!isSideFileName(name)) return false;
  std::string text;
  for (const std::string& entry : entries) text += entry;
  // Written whole beside the old file and renamed over it: a failed write
  // leaves the list that was there.
  const std::string file = inFolder(name);
  CloseKey();  // its update holds the folder's lock, which the replace takes
  if (ReplaceFile(file.c_str(), text) == 0) return true;
  noteSaveFailure(file);
  return false;
}

std::vector<std::string> DriverPdfEdit::entriesOf(int n, int slot) const {
  std::vector<std::string> entries;
  auto add = [&](auto&& write) {
    std::ostringstream os;
    write(os);
    entries.push_back(os.str());
  };
  if (slot < MAX_CLIENTS) {
    for (const AtmBridgedPvc& pvc : m_.lec[n][slot].pvcs)
      add([&](std::ostream& os) { writeBridgedPvcRecord(os, pvc) << '\n'; });
  } else if (slot == kRoutedSlot) {
    for (const AtmRoutedPvc& pvc : m_.ip1577[n].pvcs)
      add([&](std::ostream& os) { writeRoutedPvcRecord(os, pvc) << '\n'; });
  } else {
    for (const esiSelector& c : m_.les[n][slot - kTableSlot0].clients)
      add([&](std::ostream& os) { writeEsiSelector(os, c.bytes) << '\n'; });
  }
  return entries;
}

bool DriverPdfEdit::readWhole(const char* name, bool pvcFile, std::size_t records) const {
  const auto host = win32::mapPath(inFolder(name));
  if (!host) return true;
  std::ifstream in(*host, std::ios::binary);
  if (!in) return !std::filesystem::exists(*host);  // there but unreadable: not read
  std::size_t headers = 0;
  int depth = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    if (!pvcFile) {
      esiSelector client;
      if (!parseClientLine(line, client)) return false;
    } else if (line[start] == '[') {
      ++headers;
      ++depth;
    } else if (line[start] == ']') {
      --depth;
    } else if (depth <= 0) {
      return false;  // a comment or a key outside every record
    }
  }
  return !pvcFile || (depth == 0 && headers == records);
}

void DriverPdfEdit::noteRead(int n, int slot, const char* name, std::size_t records, bool pvcFile) {
  lastReadWhole_ = !isSideFileName(name) || readWhole(name, pvcFile, records);
  if (rereading_) return;
  sideUnread_[n][slot] = !lastReadWhole_;
  if (lastReadWhole_) return;
  appletLog << "*** side file '" << name << "' holds lines that were not read; it is kept as it is" << std::endl;
  unreadText_ += std::string(name) + " (" + std::to_string(records) + (records == 1 ? " entry" : " entries") +
                 " read)\n";
}

std::vector<std::string> DriverPdfEdit::entriesInFile(int n, int slot, const char* name, bool& whole) {
  // The reader fills the model's list: it is read into an empty one and
  // the model's own put back.
  rereading_ = true;
  std::vector<std::string> entries;
  if (slot < MAX_CLIENTS) {
    AtmLEC& lec = m_.lec[n][slot];
    const auto keep = lec.pvcs;
    const auto dflt = lec.defaultPvc;
    lec.pvcs.clear();
    ReadBridgedPVCs(name, n, slot);
    entries = entriesOf(n, slot);
    lec.pvcs = keep;
    lec.defaultPvc = dflt;
  } else if (slot == kRoutedSlot) {
    AtmIP1577& ip = m_.ip1577[n];
    const auto keep = ip.pvcs;
    ip.pvcs.clear();
    ReadRoutedPVCs(name, n);
    entries = entriesOf(n, slot);
    ip.pvcs = keep;
  } else {
    AtmLES& les = m_.les[n][slot - kTableSlot0];
    const auto keep = les.clients;
    les.clients.clear();
    ReadMappedClients(name, n, slot - kTableSlot0);
    entries = entriesOf(n, slot);
    les.clients = keep;
  }
  rereading_ = false;
  whole = lastReadWhole_;
  return entries;
}

namespace {
// Another writer's file merged with this editor's change: what this editor
// removed since it last knew the file goes, what it added comes after the
// rest, and whatever else the file holds stays.
std::vector<std::string> merged(const std::vector<std::string>& known, const std::vector<std::string>& ours,
                                std::vector<std::string> theirs) {
  auto without = [](std::vector<std::string> from, const std::vector<std::string>& drop) {
    for (const std::string& d : drop)
      if (auto at = std::find(from.begin(), from.end(), d); at != from.end()) from.erase(at);
    return from;
  };
  for (const std::string& gone : without(known, ours))
    if (auto at = std::find(theirs.begin(), theirs.end(), gone); at != theirs.end()) theirs.erase(at);
  for (const std::string& added : without(ours, known))
    if (std::find(theirs.begin(), theirs.end(), added) == theirs.end()) theirs.push_back(added);
  return theirs;
}
}  // namespace

void DriverPdfEdit::writeList(int n, int slot) {
  char* name = slotName(n, slot);
  std::string& blanked = blanked_[n][slot];
  const std::string file = *name ? std::string(name) : blanked;
  blanked.clear();
  // An emptied list's name went, but its file still holds what this applet
  // did not remove: the name stays, or the next start would not read it.
  auto keepName = [&] {
    if (*name || file.empty()) return;
    std::snprintf(name, kNameSize, "%s", file.c_str());
    writeNameKey(n, slot);
    CloseKey();
  };
  const std::vector<std::string> ours = entriesOf(n, slot);
  std::optional<std::vector<std::string>>& known = sideKnown_[n][slot];
  const char* const unread = "it holds lines this applet could not read, so it is kept as it is";
  // A list this applet did not change is left to the file, which another
  // writer may have changed since.
  if (known && *known == ours) {
    bool whole = true;
    if (!*name && !file.empty() && (!entriesInFile(n, slot, file.c_str(), whole).empty() || !whole)) keepName();
    return;
  }
  if (sideUnread_[n][slot]) {
    noteUnwritten(inFolder(file.c_str()), unread);
    return;
  }
  std::vector<std::string> result = ours;
  if (known && isSideFileName(file.c_str())) {
    bool whole = true;
    std::vector<std::string> theirs = entriesInFile(n, slot, file.c_str(), whole);
    if (!whole) {
      noteUnwritten(inFolder(file.c_str()), unread);
      keepName();
      return;
    }
    if (theirs != *known) result = merged(*known, ours, std::move(theirs));
  }
  bool done = true;
  if (result.empty()) {
    deleteSideFile(file);
  } else {
    done = writeSideFile(file.c_str(), result);
    if (done) keepName();
  }
  // A list not saved stays unknown to the file, so the next save writes it.
  if (done) known = ours;
}

// --------------------------------------------------------------- reading

void DriverPdfEdit::ReadBridgedPVCs(const char* file, int n, int i) {
  AtmLEC& lec = m_.lec[n][i];
  AtmBridgedPvc work;  // every key a record lacks keeps the previous record's value
  std::size_t records = 0;
  bool marked = false;
  if (isSideFileName(file) && OpenFileKey(file, "/PVC", SECT_READ)) do {
    ++records;
    readRows(*this, work, rows(kBridgedRows));
    if (work.traffic.Srv_Cls == 2) readRows(*this, work, rows(kAbrRows));
    if (work.traffic.PCR == 0) work.traffic.PCR = lineRateOfAdapter(m_.phy[n]);
    bool isDefault = false;
    if (work.Default) {
      isDefault = !marked && lec.pvcOnly != 0;
      if (isDefault)
        marked = true;
      else
        work.Default = 0;
    }
    lec.pvcs.append(work);
    if (isDefault) lec.defaultPvc = static_cast<std::int32_t>(lec.pvcs.entries() - 1);
  } while (OpenNextKey());
  noteRead(n, i, file, records, true);
}

void DriverPdfEdit::ReadRoutedPVCs(const char* file, int n) {
  AtmIP1577& ip = m_.ip1577[n];
  RoutedView work;
  std::size_t records = 0;
  if (isSideFileName(file) && OpenFileKey(file, "/PVC", SECT_READ)) do {
    ++records;
    work.addrText[0] = '\0';
    readRows(*this, work, rows(kRoutedRows));
    if (work.addrText[0]) work.p.Addr.parse(work.addrText);
    if (work.p.traffic.PCR == 0) work.p.traffic.PCR = lineRateOfAdapter(m_.phy[n]);
    ip.pvcs.append(work.p);
  } while (OpenNextKey());
  noteRead(n, kRoutedSlot, file, records, true);
}

void DriverPdfEdit::ReadMappedClients(const char* file, int n, int i) {
  if (!isSideFileName(file)) return;
  const auto host = win32::mapPath(inFolder(file));
  if (!host) return;
  std::ifstream in(*host);
  std::string line;
  std::size_t records = 0;
  while (std::getline(in, line)) {
    esiSelector client;
    if (parseClientLine(line, client)) {
      m_.les[n][i].clients.append(client);
      ++records;
    }
  }
  noteRead(n, kTableSlot0 + i, file, records, false);
}

// --------------------------------------------------------------- writing

void DriverPdfEdit::WriteRoutedPVCs(int n) { writeList(n, kRoutedSlot); }

void DriverPdfEdit::WriteBridgedPVCs(int n) {
  for (int i = 0; i < MAX_CLIENTS; ++i) writeList(n, i);
}

void DriverPdfEdit::WriteMappedClients(int n) {
  for (int i = 0; i < MAX_CLIENTS; ++i) writeList(n, kTableSlot0 + i);
}

// ------------------------------------------------------------ name check

void DriverPdfEdit::CheckFileNames() {
  struct Slot {
    char* name;
    int adapter, slot;
  };
  std::vector<Slot> slots;
  for (int n = 0; n < MAX_ADAPTERS; ++n)
    for (int s = 0; s < kSlots; ++s) slots.push_back({slotName(n, s), n, s});
  for (std::size_t a = 0; a < slots.size(); ++a) {
    if (!*slots[a].name) continue;
    const std::string name = slots[a].name;
    bool shared = false;
    for (std::size_t b = a + 1; b < slots.size(); ++b) {
      if (!win32::sameFileName(name, slots[b].name)) continue;
      *slots[b].name = '\0';
      shared = true;
      appletLog << "\tSAME [" << slots[a].adapter << "][" << slots[a].slot << "] == ["
                << slots[b].adapter << "][" << slots[b].slot << "] == '" << name << "' !!!"
                << std::endl;
    }
    if (shared) {
      *slots[a].name = '\0';
      // Read from a shared file: the list's own file is yet to be written.
      for (std::size_t b = a; b < slots.size(); ++b)
        if (!*slots[b].name) sideKnown_[slots[b].adapter][slots[b].slot].reset();
      appletLog << "\tBLANKING ORIGINAL!!!" << std::endl;
    }
  }
}
