// `Fenwick`: the agent configuration tool. It asks, agent by agent, whether
// to enable it and at which log level, then whether to enable the trap
// agent and each of its switches, writing each answer as it comes.
#include "tools/config/fenwick.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/win32/msgbox.h"
#include "tools/common/agent_keys.h"
#include "tools/common/tool_registry.h"

namespace fenwick {

namespace {

using tools::Key;

constexpr const char* kTrapKey = "SOFTWARE\\Microsoft\\Trapmib\\currentversion";
constexpr const char* kSnmpKey = "SOFTWARE\\Microsoft\\SNMP";

constexpr std::size_t kAnswerChars = 79;
constexpr const char* kQuestionCaption = " Corventine ATM SNMP Configuration ";

constexpr const char* kNoDriver = "Corventine ATM driver is not installed. Install the driver  and run this setup ";
constexpr const char* kNoSnmp =
    "SNMP Service is not installed. Install the SNMP Service AND Install Corventine ATM Subagents first";
constexpr const char* kRegistryError = "Registry Error : Make sure you have Adm,inistrative permissions";

int errorBox(const char* text) {
  MessageBoxA(nullptr, text, "CORVEN SNMP Configuration", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  return -1;
}

// End of input answers every box No; going on would switch every agent off,
// so the configuration stops where the answers stopped.
struct InputEnded {};

bool askYes(const std::string& question, UINT defaultButton) {
  const bool yes =
      MessageBoxA(nullptr, question.c_str(), kQuestionCaption, MB_YESNO | MB_ICONQUESTION | defaultButton) == IDYES;
  if (!yes && win32::messageBoxInputEnded()) throw InputEnded{};
  return yes;
}

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Asks until the answer is a level; the end of input takes the default the
// prompt shows, as a box takes its default button.
unsigned askLogLevel(std::FILE* in, std::FILE* out, const char* shortName) {
  for (;;) {
    std::fprintf(out, "Enter the Debug Level for the %s Mib[1-4] 1 : ", shortName);
    std::fflush(out);
    auto line = tools::readLine(in, kAnswerChars);
    if (!line) return 1;
    if (auto level = logLevelOf(*line)) return *level;
  }
}

}  // namespace

std::optional<std::size_t> skipspaces(std::string_view line) {
  for (std::size_t i = 0; i < line.size() && !isLineEnd(line[i]); ++i)
    if (line[i] != ' ' && line[i] != '\t') return i;
  return std::nullopt;
}

std::optional<unsigned> logLevelOf(std::string_view answer) {
  auto start = skipspaces(answer);
  if (!start) return 1u;
  // An optional sign and the digits up to the first other character; no
  // digits read as 0. Long digit runs are capped so they cannot overflow.
  std::size_t i = *start;
  bool negative = false;
  if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) negative = answer[i++] == '-';
  long value = 0;
  for (; i < answer.size() && std::isdigit(static_cast<unsigned char>(answer[i])); ++i)
    value = value > 1000 ? value : value * 10 + (answer[i] - '0');
  if (negative) value = -value;
  if (value < 1 || value > 4) return std::nullopt;
  return static_cast<unsigned>(value);
}

namespace {

// The box for a key that did not open: its own when the key is missing,
// the registry error when the registry itself failed.
int openFailed(LONG rc, const char* missingText) {
  return errorBox(tools::keyMissing(rc) ? missingText : kRegistryError);
}

int configure(std::FILE* in, std::FILE* out) {
  Key driver, snmp;
  if (LONG rc = tools::openKey(HKEY_LOCAL_MACHINE, tools::kDriverSoftwareKey, KEY_QUERY_VALUE, driver);
      rc != ERROR_SUCCESS)
    return openFailed(rc, kNoDriver);
  if (LONG rc = tools::openKey(HKEY_LOCAL_MACHINE, kSnmpKey, KEY_QUERY_VALUE, snmp); rc != ERROR_SUCCESS)
    return openFailed(rc, kNoSnmp);

  for (const auto& agent : tools::kAgents) {
    if (&agent == &tools::kAgents[tools::kTrapAgent]) continue;  // asked last, with its switches
    Key current;
    if (LONG rc = tools::openKey(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Microsoft\\") + agent.key + "\\currentversion",
                                 KEY_ALL_ACCESS, current);
        rc != ERROR_SUCCESS)
      return openFailed(rc, kNoSnmp);
    if (askYes(std::string("Do You Want To Enable ") + agent.shortName + " Mib", MB_DEFBUTTON1)) {
      if (tools::setText(current.get(), "startup", "enable") != ERROR_SUCCESS) return errorBox(kRegistryError);
      const unsigned level = askLogLevel(in, out, agent.shortName);
      if (tools::setDword(current.get(), "loglevel", level) != ERROR_SUCCESS) return errorBox(kRegistryError);
    } else if (tools::setText(current.get(), "startup", "disable") != ERROR_SUCCESS) {
      return errorBox(kRegistryError);
    }
  }

  Key trap;
  if (tools::openKey(HKEY_LOCAL_MACHINE, kTrapKey, KEY_ALL_ACCESS, trap) != ERROR_SUCCESS)
    return errorBox(kRegistryError);
  if (!askYes("Do You Want to Enable TRAP MIB", MB_DEFBUTTON2)) {
    if (tools::setText(trap.get(), "startup", "disable") != ERROR_SUCCESS) return errorBox(kRegistryError);
    return 1;
  }
  if (tools::setText(trap.get(), "startup", "enable") != ERROR_SUCCESS) return errorBox(kRegistryError);
  for (const char* name : tools::kTrapSwitches) {
    const bool on = askYes(std::string("Do You Want to Enable ") + name, MB_DEFBUTTON2);
    if (tools::setText(trap.get(), name, on ? "enable" : "disable") != ERROR_SUCCESS) return errorBox(kRegistryError);
  }
  return 0;
}

}  // namespace

int run(std::FILE* in, std::FILE* out) {
  try {
    return configure(in, out);
  } catch (const InputEnded&) {
    std::fputs("No answer (end of input): configuration stopped\n", out);
    std::fflush(out);
    return -1;
  }
}

}  // namespace fenwick
