// The configuration file mapped onto the adapter model: ReadPdf reads every
// adapter's sections and side files into the model at start-up, WriteLink
// writes one adapter's sections and side files back after Setup. The keys
// of each section are tables the readers and writers walk.
#pragma once
#include <ctime>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>
#include "applet/config/pdf_edit.h"
#include "applet/model/atm_devices.h"

class DriverPdfEdit : public PdfEdit {
 public:
  DriverPdfEdit(HWND owner, bool showErrors, AtmDevices& model = atmDevices);

  void ReadPdf();
  void WriteLink(int n);

  // The driver's revision text as the main dialog got it; written unchanged
  // as `DriverRevision` of the version stamp.
  std::string driverRevision;
  // The local time written as `PLFileUpdated`.
  std::function<std::time_t()> clock = [] { return std::time(nullptr); };

  // The steps of ReadPdf and WriteLink.
  void ReadGlobalSigParams();
  void ReadPhy(int n);
  void ReadSignalling(int n);
  void ReadLEC(int n);
  void ReadLES(int n);
  void ReadLECS(int n);
  void ReadIP1577(int n);
  void CheckFileNames();
  void WriteVersion();
  void WritePhy(int n);
  void WriteSignalling(int n);
  void WriteLEC(int n);
  void WriteLES(int n);
  void WriteLECS(int n);
  void WriteIP1577(int n);

  // The side files (each opened and closed within the call).
  void ReadBridgedPVCs(const char* file, int n, int i);
  void ReadRoutedPVCs(const char* file, int n);
  void ReadMappedClients(const char* file, int n, int i);
  void WriteRoutedPVCs(int n);
  void WriteBridgedPVCs(int n);
  void WriteMappedClients(int n);
  // The naming keys of adapter n's side files alone, as WriteLink keeps them.
  void WriteSideFileNames(int n);
  // The side files ReadPdf found holding lines it could not take, one line
  // each; empty when there were none. They are never written or deleted.
  const std::string& unreadFiles() const { return unreadText_; }

  // The default side-file names: "pvcconf<n>.<i>", "pvcconf<n>.32", "lesconf<n>.<i>".
  static std::string defaultBridgedName(int n, int i);
  static std::string defaultRoutedName(int n);
  static std::string defaultClientTableName(int n, int i);

 private:
  // A name read from plconf that is not a bare file name counts as empty.
  // A name that is no bare side-file name, or shorter than `shortest`
  // (which the reader would not read), is dropped with a log line.
  void acceptSideFileName(char* name, const char* section, std::size_t shortest = 1);
  // The naming rule of a side file of adapter n's slot (which names the list
  // and its default name) as its section is written: answers whether the
  // naming key is to be written (the name possibly changed). A list given a
  // name gets the default one unless another list already uses it. A default
  // name blanked is remembered, so the file writer still deletes that file.
  bool maintainName(int n, int slot);
  char* slotName(int n, int slot);
  // The naming key of a slot written with its name as it stands.
  void writeNameKey(int n, int slot);
  std::string unusedName(int n, int slot, const std::string& dflt);
  void deleteSideFile(const std::string& name);
  // Creates or truncates a side file of the folder and writes the entries
  // in order, lines ending in CR LF, stopping at the first failed entry. A
  // name that is empty or not bare receives nothing.
  bool writeSideFile(const char* name, const std::vector<std::string>& entries);
  // One list's side file, written only when the list differs from what this
  // editor last read or wrote there; entries another writer put in the file
  // since then are kept. Deleted when nothing is left.
  void writeList(int n, int slot);
  // A list's entries as the writer writes them.
  std::vector<std::string> entriesOf(int n, int slot) const;
  // The list a side file holds now, read as ReadPdf reads it (the model's
  // list is left as it is); whole is false when a line was not taken.
  std::vector<std::string> entriesInFile(int n, int slot, const char* name, bool& whole);
  // Whether the reader took every line of a side file: a client table line
  // by line, a PVC file record by record with nothing outside its records.
  bool readWhole(const char* name, bool pvcFile, std::size_t records) const;
  // After a list was read from its file: remembered, or marked unread.
  void noteRead(int n, int slot, const char* name, std::size_t records, bool pvcFile);

  // Side-file slots of an adapter: 0..15 the clients' PVC files, 16 the
  // classical-IP PVC file, 17..32 the servers' client tables.
  static constexpr int kRoutedSlot = MAX_CLIENTS;
  static constexpr int kTableSlot0 = MAX_CLIENTS + 1;
  static constexpr int kSlots = 2 * MAX_CLIENTS + 1;
  static constexpr std::size_t kNameSize = sizeof AtmLEC::pvcFile;

  AtmDevices& m_;
  std::string blanked_[MAX_ADAPTERS][kSlots];
  // Per list, its entries as this editor last read or wrote its file; none
  // when unknown (the list is then written whole).
  std::optional<std::vector<std::string>> sideKnown_[MAX_ADAPTERS][kSlots];
  bool sideUnread_[MAX_ADAPTERS][kSlots] = {};
  bool rereading_ = false;     // entriesInFile's read: nothing is marked
  bool lastReadWhole_ = true;  // of the last side file read
  std::string unreadText_;
};

// The record writers of the PVC side files.
std::ostream& writeBridgedPvcRecord(std::ostream& os, const AtmBridgedPvc& pvc);
std::ostream& writeRoutedPvcRecord(std::ostream& os, const AtmRoutedPvc& pvc);
