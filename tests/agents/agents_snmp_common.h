// Helpers of the agents' end-to-end tests: the four views, the simulator's
// control commands and scenario.
#pragma once
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "tests/snmp/snmp_fixture.h"

namespace agents_e2e {

// The four agents of the demo machine and the view each serves.
struct View {
  const char* mib;
  const char* file;
  std::string oid;
  bool readsTheDriver;  // on a request (the interface stack is read at start-up only)
};
inline const View kViews[] = {
    {"sonetmib", "Brevik.dll", ".1.3.6.1.2.1.10.39", true},
    {"ifstackmib", "Halvern.dll", ".1.3.6.1.2.1.31.1.2", false},
    {"atmmib", "Dunmore.dll", ".1.3.6.1.2.1.37.1", true},
    {"lecmib", "Calder.dll", ".1.3.6.1.4.1.353.5.3.1", true},
};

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
  return machine.writeScenario(scenario.dump(2));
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
