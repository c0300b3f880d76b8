// Helpers of the agents' end-to-end tests: the simulator's interface table
// as descriptions to ifIndex values, and its control commands.
#pragma once
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "platform/tcpip/iftable.h"
#include "platform/win32/device.h"
#include "tests/snmp/snmp_fixture.h"

namespace agents_e2e {

// The interface table as the simulator serves it: description -> ifIndex.
inline std::map<std::string, std::uint32_t> interfaceTable() {
  std::map<std::string, std::uint32_t> table;
  HANDLE tcp = CreateFileA("\\\\.\\Tcp", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
  for (std::uint32_t i = 0; tcp != INVALID_HANDLE_VALUE; ++i) {
    tcpip::IFEntry e;
    if (!tcpip::queryIfEntry(tcp, i, e)) break;
    table[std::string(reinterpret_cast<char*>(e.if_descr), e.if_descrlen)] = e.if_index;
  }
  CloseHandle(tcp);
  return table;
}

// One control command of the simulator serving the machine; true on "ok".
inline bool simControl(const snmp_test::SnmpMachine& machine, const std::string& words) {
  return machine.control(words).exitCode == 0;
}

// The demo scenario with the changes a test makes to it, written into the
// machine folder; answers the file's path, for adapter-sim's --scenario.
inline std::string demoScenarioWith(const snmp_test::SnmpMachine& machine,
                                    const std::function<void(nlohmann::json&)>& change) {
  std::ifstream in(std::string(PELORA_SOURCE_DIR_PATH) + "/sim/scenarios/demo.json");
  nlohmann::json scenario = nlohmann::json::parse(in);
  change(scenario);
  const std::string path = (machine.root() / "scenario.json").string();
  std::ofstream(path) << scenario.dump(2);
  return path;
}

// The scenario's adapter of that board.
inline nlohmann::json& board(nlohmann::json& scenario, int n) {
  for (nlohmann::json& a : scenario["adapters"])
    if (a["board"] == n) return a;
  throw std::runtime_error("no board " + std::to_string(n) + " in the scenario");
}

// The lines of a result whose OIDs start with prefix.
inline std::vector<snmp_test::Line> under(const snmp_test::Result& r, const std::string& prefix) {
  std::vector<snmp_test::Line> out;
  for (const snmp_test::Line& l : r.lines)
    if (l.oid.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace agents_e2e
