// Test-only: the pieces of a demo machine folder that the applet's tests
// build in the machine folder in use: the demo registry, configuration files
// with the CR LF line ends they have on disk, and a model loaded from them as
// the main dialog loads it.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "applet/config/driver_pdf_edit.h"
#include "applet/config/reg_edit.h"
#include "platform/win32/reg/regfile.h"

namespace machine_test {

// machine/demo.reg into the registry in use.
inline void importDemoRegistry() {
  std::string error;
  ASSERT_TRUE(win32::regfile::importFile(
      std::filesystem::path(PELORA_SOURCE_DIR_PATH) / "machine" / "demo.reg", &error))
      << error;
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

}  // namespace machine_test
