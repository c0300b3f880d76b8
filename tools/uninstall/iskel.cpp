// `Iskel`: the agent uninstaller. It goes on past every missing key, value
// and file; what the machine holds of the installation before and after the
// run decides which message ends it, so it says removed only what is gone.
#include "tools/uninstall/iskel.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/machine.h"
#include "platform/win32/msgbox.h"
#include "tools/common/agent_keys.h"
#include "tools/common/tool_registry.h"

namespace iskel {

namespace {

using tools::Key;

// The agents in the order they are removed.
constexpr tools::AgentId kRemovalOrder[] = {tools::kAtmAgent, tools::kSonetAgent, tools::kIfstackAgent,
                                            tools::kTrapAgent, tools::kLecAgent};
// The only files a PathName may make it delete.
using tools::kAgentLibraries;
constexpr const char* kSupportFiles[] = {"crv_snmp.hlp", "Iskel.exe", "Fenwick.exe"};
constexpr DWORD kPathNameSize = 256;
constexpr const char* kCaption = "CORVEN SNMP UNINSTALLATION";
constexpr const char* kWindowsFolder = "%SystemRoot%";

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
// whose key or PathName cannot be read, and keeps the key of a file that
// could not be deleted. A PathName naming any other file keeps that file:
// the registry value is not trusted to say what is ours.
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
  if (!isInstalledLibrary(file))
    std::printf("%s: kept %s: not an agent library of C:\\WINNT\\system32\n", agentKey, file.c_str());
  else if (!DeleteFileA(file.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    return;  // the key that names the file stays, so a later run can remove both
  RegDeleteKeyA(software.get(), currentPath.c_str());
}

// Whether a registry open or query result means the thing is there. A
// failure that is not "not found" leaves it unknown, so it counts as there:
// it was not seen removed.
bool there(LONG rc) { return rc != ERROR_FILE_NOT_FOUND; }

// What the machine holds of the installation: the agents' keys and
// ExtensionAgents values, their libraries in the system directory and the
// support files in the Windows folder, each named as the user would look.
std::vector<std::string> installedPieces() {
  std::vector<std::string> pieces;
  for (tools::AgentId id : kRemovalOrder) {
    const std::string key = std::string(tools::kSoftwareMicrosoft) + "\\" + tools::kAgents[id].key;
    Key k;
    if (there(tools::openKey(HKEY_LOCAL_MACHINE, key, KEY_QUERY_VALUE, k))) pieces.push_back(key);
  }
  Key agents;
  const LONG open = tools::openKey(HKEY_LOCAL_MACHINE, tools::kExtensionAgents, KEY_QUERY_VALUE, agents);
  for (tools::AgentId id : kRemovalOrder) {
    const char* name = tools::kAgents[id].key;
    const bool value = open == ERROR_SUCCESS
                           ? there(RegQueryValueExA(agents.get(), name, nullptr, nullptr, nullptr, nullptr))
                           : there(open);
    if (value) pieces.push_back(std::string("ExtensionAgents value ") + name);
  }
  const std::string windows = expand(kWindowsFolder);
  auto file = [&](const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) pieces.push_back(path);
  };
  for (const char* library : kAgentLibraries) file(windows + "\\system32\\" + library);
  for (const char* support : kSupportFiles) file(windows + "\\" + support);
  return pieces;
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
  const std::vector<std::string> before = installedPieces();
  for (tools::AgentId id : kRemovalOrder) removeAgentFile(tools::kAgents[id].key);
  for (tools::AgentId id : kRemovalOrder) RegDeleteKeyA(software.get(), tools::kAgents[id].key);

  Key agents;
  if (tools::openKey(HKEY_LOCAL_MACHINE, tools::kExtensionAgents, KEY_ALL_ACCESS, agents) == ERROR_SUCCESS)
    for (tools::AgentId id : kRemovalOrder) RegDeleteValueA(agents.get(), tools::kAgents[id].key);

  // The running uninstaller is in use, so DeleteFileA keeps it; that one
  // stays by design and is not counted as left behind.
  const std::string windows = expand(kWindowsFolder);
  std::vector<std::string> inUse;
  for (const char* file : kSupportFiles) {
    const std::string path = windows + "\\" + file;
    if (!DeleteFileA(path.c_str()) && GetLastError() == ERROR_SHARING_VIOLATION) inUse.push_back(path);
  }
  std::fflush(stdout);

  // The message follows the machine as it is now: whatever is still there
  // was not removed, whatever any single call answered.
  auto counted = [&](std::vector<std::string> pieces) {
    std::erase_if(pieces, [&](const std::string& p) { return std::ranges::find(inUse, p) != inUse.end(); });
    return pieces;
  };
  const std::vector<std::string> left = counted(installedPieces());
  if (!left.empty()) {
    std::string text = "CORVEN SNMP SUPPORT not completely uninstalled. Still present:";
    for (const auto& piece : left) text += "\n" + piece;
    MessageBoxA(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return -1;
  }
  if (counted(before).empty())
    return MessageBoxA(nullptr, "Software Already uninstalled or Not Present\n", kCaption, MB_OK | MB_SETFOREGROUND);
  return MessageBoxA(nullptr, "CORVEN SNMP SUPPORT successfully uninstalled", kCaption, MB_OK | MB_SETFOREGROUND);
}

}  // namespace iskel
