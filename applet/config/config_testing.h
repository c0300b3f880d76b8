// Test-only: a temporary machine folder with the configuration folder, a
// fresh model on the heap, the applet log captured, and file helpers.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "applet/model/atm_devices.h"
#include "applet/base/applet_log.h"
#include "platform/win32/machine.h"

class ConfigFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("pelora_config_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    win32::setMachineRoot(root_);
    ASSERT_TRUE(win32::createFolders("C:\\WINNT\\system32\\drivers\\etc\\atm"));
    dir_ = *win32::mapPath("C:\\WINNT\\system32\\drivers\\etc\\atm");
    model_ = std::make_unique<AtmDevices>();
    appletLog.attach(&log_);
  }
  void TearDown() override {
    appletLog.detach();
    win32::setMachineRoot({});
    std::filesystem::remove_all(root_);
  }

  // Writes a file of the configuration folder, '\n' becoming CR LF.
  void put(const std::string& text, const char* name = "plconf") {
    std::string crlf;
    for (char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    std::ofstream(dir_ / name, std::ios::binary) << crlf;
  }
  // A file's text with CR LF turned back into '\n'.
  std::string get(const char* name = "plconf") {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string out;
    for (char c : s.str())
      if (c != '\r') out += c;
    return out;
  }
  bool exists(const char* name) { return std::filesystem::exists(dir_ / name); }
  std::string log() { return log_.str(); }

  std::filesystem::path root_, dir_;
  std::unique_ptr<AtmDevices> model_;
  std::stringbuf log_;
};
