// The configuration file mapped onto the adapter model: ReadPdf reads every
// adapter's sections and side files into the model at start-up, WriteLink
// writes one adapter's sections and side files back after Setup. The keys
// of each section are tables the readers and writers walk.
#pragma once
#include <ctime>
#include <functional>
#include <iosfwd>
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
  std::string unusedName(int n, int slot, const std::string& dflt);
  // The file a list's writer deletes when the list is empty.
  std::string fileToDelete(const char* name, std::string& blanked) const;
  void deleteSideFile(const std::string& name);
  // Creates or truncates a side file of the folder and writes the entries
  // in order, lines ending in CR LF, stopping at the first failed entry. A
  // name that is empty or not bare receives nothing.
  void writeSideFile(const char* name, const std::vector<std::string>& entries);

  // Side-file slots of an adapter: 0..15 the clients' PVC files, 16 the
  // classical-IP PVC file, 17..32 the servers' client tables.
  static constexpr int kRoutedSlot = MAX_CLIENTS;
  static constexpr int kTableSlot0 = MAX_CLIENTS + 1;
  static constexpr int kSlots = 2 * MAX_CLIENTS + 1;
  static constexpr std::size_t kNameSize = sizeof AtmLEC::pvcFile;

  AtmDevices& m_;
  std::string blanked_[MAX_ADAPTERS][kSlots];
};

// The record writers of the PVC side files.
std::ostream& writeBridgedPvcRecord(std::ostream& os, const AtmBridgedPvc& pvc);
std::ostream& writeRoutedPvcRecord(std::ostream& os, const AtmRoutedPvc& pvc);
