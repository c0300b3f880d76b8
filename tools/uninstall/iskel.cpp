// `Iskel`: the agent uninstaller. It goes on past every missing key, value
// and file; only the deletion of the last ExtensionAgents value decides
// which message ends it.
#include "tools/uninstall/iskel.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/win32/machine.h"
#include "platform/win32/msgbox.h"
#include "tools/common/agent_keys.h"
#include "tools/common/tool_registry.h"

namespace iskel {

namespace {

using tools::Key;

// The agents in the order they are removed; the last value deleted decides
// the answer.
constexpr tools::AgentId kRemovalOrder[] = {tools::kAtmAgent, tools::kSonetAgent, tools::kIfstackAgent,
                                            tools::kTrapAgent, tools::kLecAgent};
// The only files a PathName may make it delete.
using tools::kAgentLibraries;
constexpr const char* kSupportFiles[] = {"crv_snmp.hlp", "Iskel.exe", "Fenwick.exe"};
constexpr DWORD kPathNameSize = 256;
constexpr const char* kCaption = "CORVEN SNMP UNINSTALLATION";

std::string expand(const std::string& text) {
  char buffer[MAX_PATH];
  const DWORD n = ExpandEnvironmentStringsA(text.c_str(), buffer, sizeof buffer);
  if (n == 0 || n > sizeof buffer) return text;
  return buffer;
}

// True when the Windows path is one of the installer's libraries in the
// system directory; links and ".." are resolved before the folder is compared.
bool isInstalledLibrary(const std::string& file) {
  const auto host = win32::mapPath(file);
  if (!host || !win32::inSystemDirectory(*host)) return false;
  std::error_code ec;
  const std::string name = std::filesystem::weakly_canonical(*host, ec).filename().string();
  for (const char* library : kAgentLibraries)
    if (strcasecmp(name.c_str(), library) == 0) return true;
  return false;
}

// Deletes the agent's file and its currentversion key; passes over an agent
// whose key or PathName cannot be read. A PathName naming any other file
// keeps that file: the registry value is not trusted to say what is ours.
void removeAgentFile(const char* agentKey) {
  Key software, current;
  if (tools::openKey(HKEY_LOCAL_MACHINE, tools::kSoftwareMicrosoft, KEY_ALL_ACCESS, software) != ERROR_SUCCESS)
    return;
  const std::string currentPath = std::string(agentKey) + "\\currentversion";
  if (tools::openKey(software.get(), currentPath, KEY_QUERY_VALUE, current) != ERROR_SUCCESS) return;
  char pathName[kPathNameSize] = {};
  DWORD size = kPathNameSize - 1;  // room for a NUL the value may lack
  DWORD type = 0;
  if (RegQueryValueExA(current.get(), "PathName", nullptr, &type, reinterpret_cast<BYTE*>(pathName), &size) !=
      ERROR_SUCCESS)
    return;
  current.reset();
  const std::string file = agentFilePath(pathName);
  if (isInstalledLibrary(file))
    DeleteFileA(file.c_str());
  else
    std::printf("%s: kept %s: not an agent library of C:\\WINNT\\system32\n", agentKey, file.c_str());
  RegDeleteKeyA(software.get(), currentPath.c_str());
}

}  // namespace

std::string agentFilePath(const std::string& pathName) {
  const std::size_t first = pathName.find('%');
  const std::size_t second = first == std::string::npos ? first : pathName.find('%', first + 1);
  if (second == std::string::npos) return pathName;
  const std::string variable = pathName.substr(first + 1, second - first - 1);
  return expand("%" + variable + "%") + "\\" + pathName.substr(second + 1);
}

int run() {
  if (MessageBoxA(nullptr, "Do you want to remove CORVEN SNMP support for the ATM cards",
                  " CORVEN SNMP UNINSTALLATION ", MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES) {
    MessageBoxA(nullptr, " CORVEN SNMP support for the ATM cards not removed", " CORVEN SNMP UNINSTALLATION ",
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return 1;
  }
  Key software;
  if (tools::openKey(HKEY_LOCAL_MACHINE, tools::kSoftwareMicrosoft, KEY_ALL_ACCESS, software) != ERROR_SUCCESS) {
    MessageBoxA(nullptr, "Registry Error : Software not uninstalled ", "CORVEN SNMP UNISTALLATION", MB_OK);
    return -1;
  }
  for (tools::AgentId id : kRemovalOrder) removeAgentFile(tools::kAgents[id].key);
  for (tools::AgentId id : kRemovalOrder) RegDeleteKeyA(software.get(), tools::kAgents[id].key);

  bool failed = true;
  Key agents;
  if (tools::openKey(HKEY_LOCAL_MACHINE, tools::kExtensionAgents, KEY_ALL_ACCESS, agents) == ERROR_SUCCESS)
    for (tools::AgentId id : kRemovalOrder)
      failed = RegDeleteValueA(agents.get(), tools::kAgents[id].key) != ERROR_SUCCESS;

  // The running uninstaller is in use, so DeleteFileA keeps it.
  const std::string windows = expand("%SystemRoot%");
  for (const char* file : kSupportFiles) DeleteFileA((windows + "\\" + file).c_str());
  std::fflush(stdout);

  if (failed)
    return MessageBoxA(nullptr, "Software Already uninstalled or Not Present\n", kCaption, MB_OK | MB_SETFOREGROUND);
  return MessageBoxA(nullptr, "CORVEN SNMP SUPPORT successfully uninstalled", kCaption, MB_OK | MB_SETFOREGROUND);
}

}  // namespace iskel
