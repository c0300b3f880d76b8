// Test-only: a temporary machine folder, and the pieces of a demo machine
// that the applet's tests build in the machine folder in use: the demo
// registry, configuration files with the CR LF line ends they have on disk,
// and a model loaded from them as the main dialog loads it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "applet/config/apps_sect.h"
#include "applet/config/driver_pdf_edit.h"
#include "applet/config/reg_edit.h"
#include "dai/dai_api.h"
#include "platform/win32/machine.h"
#include "platform/win32/reg/regfile.h"
#include "platform/win32/registry.h"

namespace machine_test {

// A fresh folder under /tmp that is this process's machine folder while the
// object lives, with its own registry database in it or the in-memory
// registry; afterwards the machine root is unset, the registry in memory and
// the folder gone.
class TempMachine {
 public:
  enum class Registry { onDisk, inMemory };
  explicit TempMachine(const std::string& prefix, Registry registry = Registry::onDisk) {
    std::string name = "/tmp/" + prefix + "-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = name;
    win32::setMachineRoot(root_);
    if (registry == Registry::inMemory)
      win32::registry::useInMemory();
    else if (!win32::registry::useDatabase(root_ / "registry.db"))
      throw std::runtime_error("cannot open the registry of " + root_.string());
  }
  ~TempMachine() {
    win32::registry::useInMemory();
    win32::setMachineRoot({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempMachine(const TempMachine&) = delete;
  TempMachine& operator=(const TempMachine&) = delete;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// machine/demo.reg into the registry in use.
inline void importDemoRegistry() {
  std::string error;
  ASSERT_TRUE(win32::regfile::importFile(
      std::filesystem::path(PELORA_SOURCE_DIR_PATH) / "machine" / "demo.reg", &error))
      << error;
}

// The configuration requests by the names the tests print; none for a query.
inline const char* configRequestName(dai_kind kind) {
  static const std::pair<dai_kind, const char*> kNames[] = {
      {LEC_INIT, "LEC_INIT"},
      {LEC_DISABLE, "LEC_DISABLE"},
      {BRDG_PVCADD, "BRDG_PVCADD"},
      {BRDG_DFLT_PVCADD, "BRDG_DFLT_PVCADD"},
      {BRDG_PVCDEL, "BRDG_PVCDEL"},
      {set_ENHANCED, "set_ENHANCED"},
      {LES_ENABLE, "LES_ENABLE"},
      {LES_DISABLE, "LES_DISABLE"},
      {LECS_ENABLE, "LECS_ENABLE"},
      {LECS_DISABLE, "LECS_DISABLE"},
      {LECS_SET_ADDR, "LECS_SET_ADDR"},
      {LECS_DEL_ADDR, "LECS_DEL_ADDR"},
      {LECS_GO, "LECS_GO"},
      {DaiSigPortCfg, "DaiSigPortCfg"},
      {DaiSigPortDisableEnable, "DaiSigPortDisableEnable"},
      {IPATM_INIT, "IPATM_INIT"},
      {IPATM_DISABLE, "IPATM_DISABLE"},
      {IP1577_PVCADD, "IPATM_PVCADD"},
      {IP1577_PVCDEL, "IPATM_PVCDEL"},
      {SET_SUNI_FRAMING, "SET_SUNI_FRAMING"},
      {SET_VPI, "SET_VPI"},
      {SET_RLS, "SET_RLS"},
      {SET_BRDS_MACADDR, "SET_BRDS_MACADDR"},
  };
  for (const auto& [k, name] : kNames)
    if (k == kind) return name;
  return nullptr;
}

// The machine's configuration folder, made when it is missing.
inline std::filesystem::path atmFolder() {
  static constexpr const char* kAtm = "C:\\WINNT\\system32\\drivers\\etc\\atm";
  if (!win32::createFolders(kAtm)) throw std::runtime_error("cannot make the configuration folder");
  return *win32::mapPath(kAtm);
}

// Every file of a folder, by name, as its bytes stand.
inline std::map<std::string, std::string> readFolder(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    files[e.path().filename().string()] = s.str();
  }
  return files;
}

// Every file of the folder from into the folder to, each LF written CR LF.
inline void copyWithCrLf(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const auto& e : std::filesystem::directory_iterator(from)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::ofstream out(to / e.path().filename(), std::ios::binary);
    for (char c; in.get(c);) {
      if (c == '\n') out.put('\r');
      out.put(c);
    }
  }
}

// A model as the main dialog loads it: the configuration file first, then
// the registry.
inline std::unique_ptr<AtmDevices> loadModel() {
  auto m = std::make_unique<AtmDevices>();
  DriverPdfEdit(nullptr, false, *m).ReadPdf();
  DriverRegEdit(nullptr, true, *m).ReadRegistry();
  return m;
}

// The disk below the section files, failing as a full one does: every
// write, every write after a file's first, or the flush at the commit.
struct FullDiskFiles {
  enum Where { atStart, inMiddle, atCommit };
  static inline Where where = atStart;
  static inline std::map<std::FILE*, int> calls;
  static std::size_t write(const void* data, std::size_t size, std::size_t count, std::FILE* f) {
    if (where == atStart || (where == inMiddle && ++calls[f] > 1)) {
      errno = ENOSPC;
      return 0;
    }
    return std::fwrite(data, size, count, f);
  }
  static int sync(std::FILE*) {
    errno = ENOSPC;
    return -1;
  }
  explicit FullDiskFiles(Where w) {
    where = w;
    calls.clear();
    sect_io::setWrite(write);
    if (w == atCommit) sect_io::setSync(sync);
  }
  ~FullDiskFiles() {
    sect_io::setWrite(nullptr);
    sect_io::setSync(nullptr);
  }
};

}  // namespace machine_test
