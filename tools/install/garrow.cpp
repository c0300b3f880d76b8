// `Garrow`: the agent installer. After the start question and the checks
// for the driver, the SNMP service and %SystemRoot%, it asks for the source
// folder until it holds every agent library, copies the files, and writes
// the ExtensionAgents values and each agent's currentversion key.
#include "tools/install/garrow.h"

#include <optional>
#include <string>

#include "platform/win32/machine.h"
#include "platform/win32/msgbox.h"
#include "tools/common/agent_keys.h"
#include "tools/common/tool_registry.h"

namespace garrow {

namespace {

using tools::Key;

// Registration order: the agent's key and the file named in its PathName.
using tools::kAgents;
// The libraries, in the order they are looked for and copied.
using tools::kAgentLibraries;
// Copied into the Windows folder.
constexpr const char* kSupportFiles[] = {"Fenwick.exe", "crv_snmp.hlp", "Iskel.exe"};

constexpr std::size_t kFolderChars = 255;
constexpr DWORD kRootSize = 256;

constexpr const char* kErrorCaption = "CORVEN SNMP INSTALLATION";

int errorBox(const char* text) {
  MessageBoxA(nullptr, text, kErrorCaption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  return -1;
}

constexpr const char* kRegistryFailed = "Registry Setup Failed. Make sure you have Administrator permissions";

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Why an answer is not a source folder, so the user knows what to change
// before the prompt comes again; empty when it holds every library.
std::string whatIsWrong(const std::string& folder) {
  const auto host = win32::mapPath(folder);
  if (!host)
    return "\"" + folder + "\" is not a path of this machine: give a folder of its C: drive, such as C:\\agents";
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return "\"" + folder + "\" is not a folder of this machine (its C: drive is " + (win32::machineRoot() / "c").string() +
           ")";
  std::string missing;
  for (const char* file : kAgentLibraries)
    if (!exists(folder + "\\" + file)) missing += std::string(missing.empty() ? "" : ", ") + file;
  if (missing.empty()) return {};
  // The files copied later are named too, so one round of fixing is enough.
  for (const char* file : kSupportFiles)
    if (!exists(folder + "\\" + file)) missing += std::string(", ") + file;
  return "\"" + folder + "\" lacks " + missing;
}

// Asks until the folder holds every library; none at end of input.
std::optional<std::string> askSourceFolder(std::FILE* in, std::FILE* out) {
  for (;;) {
    std::fputs("Enter the Path from where the subagents should be installed : ", out);
    std::fflush(out);
    auto line = tools::readLine(in, kFolderChars);
    if (!line) return std::nullopt;
    std::string folder = *line;
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    const std::string wrong = whatIsWrong(folder);
    if (wrong.empty()) return folder;
    std::fprintf(out, "%s\n", wrong.c_str());
  }
}

int writeAgentKeys(HKEY extensionAgents) {
  for (const auto& agent : kAgents) {
    const std::string path = std::string("SOFTWARE\\Microsoft\\") + agent.key + "\\Currentversion";
    if (tools::setText(extensionAgents, agent.key, path) != ERROR_SUCCESS) return errorBox(kRegistryFailed);
  }
  for (const auto& agent : kAgents) {
    Key software, current;
    // The agent's key also needs the right to have currentversion made under it.
    if (tools::createKey(HKEY_LOCAL_MACHINE, std::string("Software\\Microsoft\\") + agent.key,
                         KEY_SET_VALUE | KEY_CREATE_SUB_KEY, software) != ERROR_SUCCESS ||
        tools::createKey(software.get(), "currentversion", KEY_SET_VALUE, current) != ERROR_SUCCESS)
      return errorBox(kRegistryFailed);
    const std::string pathName = std::string("%SystemRoot%\\system32\\") + agent.file + ".dll";
    LONG rc = tools::setText(current.get(), "PathName", pathName, REG_EXPAND_SZ);
    if (rc == ERROR_SUCCESS) rc = tools::setText(current.get(), "startup", "enable");
    if (rc == ERROR_SUCCESS) rc = tools::setDword(current.get(), "loglevel", 1);
    if (&agent == &kAgents[tools::kTrapAgent])
      for (const char* trap : tools::kTrapSwitches)
        if (rc == ERROR_SUCCESS) rc = tools::setText(current.get(), trap, "disable");
    if (rc != ERROR_SUCCESS) return errorBox(kRegistryFailed);
  }
  return 0;
}

}  // namespace

int run(std::FILE* in, std::FILE* out) {
  if (MessageBoxA(nullptr, "Do you want to install CORVEN SNMP support for the ATM cards",
                  " CORVEN SNMP INSTALLATION ", MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES) {
    MessageBoxA(nullptr, " CORVEN SNMP support for the ATM cards not installed", " CORVEN SNMP UNINSTALLATION ",
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return 1;
  }
  // A key that is missing has its own box; a registry that cannot be read
  // is a registry failure, never something not installed.
  Key driver, extensionAgents;
  if (LONG rc = tools::openKey(HKEY_LOCAL_MACHINE, tools::kDriverSoftwareKey, KEY_QUERY_VALUE, driver);
      rc != ERROR_SUCCESS)
    return errorBox(tools::keyMissing(rc) ? "Corventine ATM driver is not installed. Install the driver  and run this setup "
                                          : kRegistryFailed);
  if (LONG rc = tools::openKey(HKEY_LOCAL_MACHINE, tools::kExtensionAgents, KEY_ALL_ACCESS, extensionAgents);
      rc != ERROR_SUCCESS)
    return errorBox(tools::keyMissing(rc) ? "SNMP Service is not installed. Install the SNMP Service and run this setup "
                                          : kRegistryFailed);
  char root[kRootSize];
  const DWORD expanded = ExpandEnvironmentStringsA("%SystemRoot%", root, kRootSize);
  if (expanded == 0 || expanded > kRootSize)
    return errorBox("Environment variable for %%SystemRoot%% not set. First set the value and run this setup ");

  auto folder = askSourceFolder(in, out);
  if (!folder) {
    // Asking again would never end once the console is closed.
    std::fputs("\nNo source folder given: installation stopped\n", out);
    return -1;
  }
  for (const char* file : kAgentLibraries) {
    const std::string from = *folder + "\\" + file, to = std::string(root) + "\\system32\\" + file;
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
      return errorBox("Cannot Copy files : Make sure you have permissions");
  }
  for (const char* file : kSupportFiles) {
    const std::string from = *folder + "\\" + file, to = std::string(root) + "\\" + file;
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) return errorBox("Cannot Copy files ");
  }
  if (writeAgentKeys(extensionAgents.get()) != 0) return -1;
  return MessageBoxA(nullptr, "CORVEN SNMP Installation successful", "CORVEN SNMP INSTALLATION",
                     MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

}  // namespace garrow
