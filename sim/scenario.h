// Adapters from a scenario (JSON): parses the text into the driver's model.
// The demo scenario is compiled in and stands for a missing file.
#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include "sim/model.h"

namespace sim {

struct ScenarioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Builds the model at time `now` (links count as up from then). Throws
// ScenarioError naming the bad field.
Model parseScenario(const std::string& json, double now);
// The text of a scenario file, or the demo's when path is empty.
std::string scenarioText(const std::filesystem::path& path);
const std::string& demoScenario();

// Text forms used by the scenario and the control commands.
Mac parseMac(const std::string& text);
AtmAddr parseAtm(const std::string& text);  // 40 hex digits; ':', '.', '-' ignored
std::array<std::uint8_t, 4> parseIp(const std::string& text);

}  // namespace sim
