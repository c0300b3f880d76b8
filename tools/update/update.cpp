// `update`: per link n and layer (SONET line, SONET path, ATM) it writes the
// pseudo-adapter's service key, appends its device to the driver's Linkage,
// adds its NetworkCards entry and appends its export to TCP/IP's Linkage.
//  - layer and value tables
//  - exits and their console lines
//  - the four steps of one link
#include "tools/update/update.h"

#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "dai/dai_api.h"
#include "platform/win32/console.h"
#include "platform/win32/msgbox.h"
#include "tools/common/tool_registry.h"
#include "tools/update/multi_sz.h"

namespace update {

namespace {

using tools::Key;

struct Layer {
  const char* service;      // the service name; the link number follows it
  const char* title;        // NetworkCards title, link number following
  const char* ipAddress;
  const char* driverRoute;  // the driver's Route entry, before the number
  const char* quotedName;   // TCP/IP's Route entry, before the number
};

constexpr Layer kLayers[] = {
    {"Kr7140sisonetline", "Sonet line interface", "123.123.123.129",
     "\"Kr7140si\" \"Kr7140sisonetline", "\"Kr7140sisonetline"},
    {"Kr7140sisonetpath", "Sonet path interface", "123.123.123.131",
     "\"Kr7140si\" \"Kr7140sisonetpath", "\"Kr7140sisonetpath"},
    {"Kr7140siatm", "Atm interface", "123.123.123.130", "\"Kr7140si\" \"Kr7140siatm",
     "\"Kr7140siatm"},
};

constexpr const char* kServices = "SYSTEM\\CurrentControlSet\\Services\\";
constexpr const char* kDriverParameters = "SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Parameters";
constexpr const char* kDriverLinkage = "SYSTEM\\CurrentControlSet\\Services\\Kr7140si\\Linkage";
constexpr const char* kNetworkCardsOpen = "SOFTWARE\\Microsoft\\Windows NT\\currentversion\\NetworkCards";
constexpr const char* kNetworkCards = "SOFTWARE\\Microsoft\\Windows NT\\Currentversion\\NetworkCards\\";
constexpr const char* kTcpipLinkage = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Linkage";
constexpr const char* kDefaultGateway = "123.123.123.129";

// The Parameters numbers of a pseudo-adapter; LinkNumber takes the link.
struct Number {
  const char* name;
  DWORD value;
  bool isLink;
};
constexpr Number kParameters[] = {
    {"BusNumber", 0, false},       {"Bustype", 5, false},   {"Interruptnumber", 255, false},
    {"LinkNumber", 0, true},       {"MediaType", 1, false}, {"Networkmedium", 3, false},
};

// The Tcpip values of a pseudo-adapter, in the order written; a list text of
// nullptr is the layer's own address.
struct TcpipValue {
  const char* name;
  DWORD type;
  const char* text;
  DWORD number;
};
constexpr TcpipValue kTcpip[] = {
    {"IpAddress", REG_MULTI_SZ, nullptr, 0},
    {"DefaultGateway", REG_MULTI_SZ, kDefaultGateway, 0},
    {"TCPAllowedPorts", REG_MULTI_SZ, "0", 0},
    {"UDPAllowedPorts", REG_MULTI_SZ, "0", 0},
    {"LLInterface", REG_SZ, "", 0},
    {"RawIPAllowedProtocols", REG_MULTI_SZ, "0", 0},
    {"SubnetMask", REG_MULTI_SZ, "255.0.0.0", 0},
    {"EnableDHCP", REG_DWORD, nullptr, 0},
    {"UseZeroBroadcast", REG_DWORD, nullptr, 0},
    {"PPTPFiltering", REG_DWORD, nullptr, 0},
    {"IPInterfaceContext", REG_DWORD, nullptr, 255},
};

constexpr const char* kNotInstalledCaption = " CORVEN SNMP UNINSTALLATION ";

// Ends the program at once with its exit code; what was written stays.
struct Exit {
  int code;
};

class Updater {
 public:
  Updater(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}
  int run();

 private:
  void print(const char* text) { std::fputs(text, out_); }
  // The setup failures that wait for a key before ending.
  [[noreturn]] void setupFailed(const char* first);
  [[noreturn]] void createFailed(const char* marker);
  [[noreturn]] void writeFailed();
  void check(LONG rc) {
    if (rc != ERROR_SUCCESS) writeFailed();
  }

  void writeService(DWORD n, const Layer& layer);
  void appendDriverLinkage(DWORD n);
  void addNetworkCards(DWORD n);
  void appendTcpipLinkage(DWORD n);

  // Reads a value whole: none (and the line printed) when it cannot be read.
  std::optional<std::vector<BYTE>> readList(HKEY key, const char* name);

  std::FILE* in_;
  std::FILE* out_;
  // A driver Linkage value that could not be read or written: the run goes
  // on with the others, but the links are not all registered.
  bool linkageIncomplete_ = false;
};

std::string numbered(const char* text, DWORD n) { return text + std::to_string(n); }

void Updater::setupFailed(const char* first) {
  print(first);
  print("driver not updated properly\n");
  print("Press any key to continue..\n");
  std::fflush(out_);
  win32::waitForKey(in_);
  throw Exit{-1};
}

void Updater::createFailed(const char* marker) {
  print("Registry Setup Failed\n");
  print("cannot create software entries\n");
  print(marker);
  print("Make sure you have Administrator permissions\n");
  throw Exit{-1};
}

void Updater::writeFailed() {
  print("Registry Setup Failed\n");
  print("driver not installed properly\n");
  throw Exit{-1};
}

std::optional<std::vector<BYTE>> Updater::readList(HKEY key, const char* name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    print("query value failed\n");
    return std::nullopt;
  }
  std::vector<BYTE> data(size);
  if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
    print("query value failed2\n");
    return std::nullopt;
  }
  data.resize(size);
  return data;
}

LONG writeList(HKEY key, const char* name, const std::vector<BYTE>& data) {
  return RegSetValueExA(key, name, 0, REG_MULTI_SZ, data.data(), static_cast<DWORD>(data.size()));
}

void Updater::writeService(DWORD n, const Layer& layer) {
  const std::string name = numbered(layer.service, n);
  const std::string device = "\\Device\\" + name;
  Key service;
  if (tools::createKey(HKEY_LOCAL_MACHINE, kServices + name, KEY_ALL_ACCESS, service) != ERROR_SUCCESS)
    setupFailed("Make sure you have Administrator permissions\n");
  check(tools::setDword(service.get(), "Start", 3));
  check(tools::setDword(service.get(), "Type", 4));

  Key linkage;
  if (tools::createKey(service.get(), "Linkage", KEY_ALL_ACCESS, linkage) != ERROR_SUCCESS)
    createFailed("TWO");
  check(tools::setMultiText(linkage.get(), "Bind", {device}));
  check(tools::setMultiText(linkage.get(), "Export", {device}));
  check(tools::setMultiText(linkage.get(), "Route", {"\"" + name + "\""}));

  Key parameters;
  if (tools::createKey(service.get(), "Parameters", KEY_ALL_ACCESS, parameters) != ERROR_SUCCESS)
    createFailed("THREE");
  for (const auto& p : kParameters) check(tools::setDword(parameters.get(), p.name, p.isLink ? n : p.value));

  Key tcpip;
  if (tools::createKey(parameters.get(), "Tcpip", KEY_ALL_ACCESS, tcpip) != ERROR_SUCCESS)
    createFailed("THREE");
  for (const auto& v : kTcpip) {
    switch (v.type) {
      case REG_MULTI_SZ:
        check(tools::setMultiText(tcpip.get(), v.name, {v.text ? v.text : layer.ipAddress}));
        break;
      case REG_SZ:
        check(tools::setText(tcpip.get(), v.name, v.text));
        break;
      default:
        check(tools::setDword(tcpip.get(), v.name, v.number));
        break;
    }
  }
}

void Updater::appendDriverLinkage(DWORD n) {
  Key linkage;
  if (tools::openKey(HKEY_LOCAL_MACHINE, kDriverLinkage, KEY_ALL_ACCESS, linkage) != ERROR_SUCCESS)
    writeFailed();
  struct Append {
    const char* value;
    const char* outOfMemory;
  };
  constexpr Append kAppends[] = {
      {"Bind", "Out of Memory1\n"}, {"Export", "Out of Memory2\n"}, {"Route", "Out of Memory3\n"}};
  for (DWORD j = 0; j < std::size(kLayers); ++j) {
    const Layer& layer = kLayers[j];
    std::fprintf(out_, "Bind1 i=%u\n", j);
    const std::string device = "\\Device\\" + numbered(layer.service, n);
    const std::string texts[] = {device, device, numbered(layer.driverRoute, n) + "\""};
    for (std::size_t v = 0; v < std::size(kAppends); ++v) {
      auto old = readList(linkage.get(), kAppends[v].value);
      if (!old) {  // this value is passed over; the others still grow
        linkageIncomplete_ = true;
        continue;
      }
      std::vector<BYTE> grown;
      try {
        grown = appendToList(*old, texts[v]);
      } catch (const std::bad_alloc&) {
        print(kAppends[v].outOfMemory);
        throw Exit{1};
      }
      if (writeList(linkage.get(), kAppends[v].value, grown) != ERROR_SUCCESS) {
        linkageIncomplete_ = true;
        print("Registry Setup Failed\n");
        print("driver not installed properly\n");
      }
    }
  }
}

void Updater::addNetworkCards(DWORD n) {
  Key cards;
  if (tools::openKey(HKEY_LOCAL_MACHINE, kNetworkCardsOpen, KEY_ALL_ACCESS, cards) != ERROR_SUCCESS)
    writeFailed();
  DWORD count = 0;
  unsigned long highest = 0;
  for (;; ++count) {
    char name[256];
    DWORD size = sizeof name;
    if (RegEnumKeyExA(cards.get(), count, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    char* end = nullptr;
    const unsigned long number = std::strtoul(name, &end, 10);
    if (end != name && *end == '\0' && number > highest) highest = number;
  }
  std::fprintf(out_, "%u\n", count);
  // Entries are numbered on from the count; past the highest number when the
  // numbers have gaps, so no other card's entry is overwritten.
  const unsigned long base = highest > count ? highest : count;
  for (DWORD j = 0; j < std::size(kLayers); ++j) {
    const Layer& layer = kLayers[j];
    Key entry;
    if (tools::createKey(HKEY_LOCAL_MACHINE, kNetworkCards + std::to_string(base + 1 + j),
                         KEY_ALL_ACCESS, entry) != ERROR_SUCCESS)
      createFailed("FOURE");
    check(tools::setText(entry.get(), "ServiceName", numbered(layer.service, n)));
    check(tools::setText(entry.get(), "Title", numbered(layer.title, n)));
    Key rules;
    if (tools::createKey(entry.get(), "NetRules", KEY_ALL_ACCESS, rules) != ERROR_SUCCESS)
      createFailed("FIVE");
    check(tools::setText(rules.get(), "Bindform", numbered(layer.driverRoute, n) + "\" yes yes container"));
    check(tools::setMultiText(rules.get(), "Class", {"kr71siAdapter basic"}));
    check(tools::setText(rules.get(), "Type", "kr7140si kr71siAdapter"));
  }
}

void Updater::appendTcpipLinkage(DWORD n) {
  Key linkage;
  if (tools::openKey(HKEY_LOCAL_MACHINE, kTcpipLinkage, KEY_ALL_ACCESS, linkage) != ERROR_SUCCESS) {
    print("Tcp Open failed\n");
    throw Exit{-1};
  }
  auto append = [&](const char* value, const std::string& text, const char* outOfMemory, DWORD j,
                    bool trace) {
    auto old = readList(linkage.get(), value);
    if (!old) throw Exit{-1};
    if (trace) std::fprintf(out_, "cbdata =%zu link=%u i=%u\n", old->size(), n, j);
    std::vector<BYTE> grown;
    try {
      grown = appendToList(*old, text);
    } catch (const std::bad_alloc&) {
      print(outOfMemory);
      throw Exit{1};
    }
    if (trace) std::fprintf(out_, "j=%u dataptr=%zu cbdata=%zu\n", j, appendOffset(*old), grown.size());
    check(writeList(linkage.get(), value, grown));
  };
  for (DWORD j = 0; j < std::size(kLayers); ++j)
    append("Export", "\\Device\\Tcpip\\" + numbered(kLayers[j].service, n), "Out of Memory4\n", j, true);
  for (DWORD j = 0; j < std::size(kLayers); ++j)
    append("Route", numbered(kLayers[j].quotedName, n) + "\"", "Out of Memory5\n", j, false);
}

int Updater::run() {
  Sleep(1000);
  DWORD links = 0;
  {
    Key parameters;
    if (tools::openKey(HKEY_LOCAL_MACHINE, kDriverParameters, KEY_QUERY_VALUE, parameters) != ERROR_SUCCESS)
      setupFailed("Registry Open Setup Failed\n");
    DWORD type = 0, size = sizeof links;
    if (RegQueryValueExA(parameters.get(), "NumberOfAdapter", nullptr, &type,
                         reinterpret_cast<BYTE*>(&links), &size) != ERROR_SUCCESS)
      setupFailed("Registry Query Setup Failed\n");
    // A value of another type or size would be read as whatever its bytes
    // say (the text "2" as 50), and the exit code carries the count.
    if (type != REG_DWORD || size != sizeof links || links > static_cast<DWORD>(MAX_ADAPTERS))
      setupFailed("NumberOfAdapter must be a REG_DWORD from 0 to 8\n");
    std::fprintf(out_, "maxlink =%u\n", links);
    std::fflush(out_);
    DWORD enabled = 0;
    size = sizeof enabled;
    if (RegQueryValueExA(parameters.get(), "SNMPEnabled", nullptr, &type,
                         reinterpret_cast<BYTE*>(&enabled), &size) != ERROR_SUCCESS) {
      MessageBoxA(nullptr, " CORVEN SNMP support for the ATM cards not installed Registry Error.",
                  kNotInstalledCaption, MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
      return -1;
    }
    if (enabled != 0) return 1;
  }
  if (MessageBoxA(nullptr, "Do you want to install CORVEN SNMP support for the ATM cards",
                  " CORVEN SNMP INSTALLATION ", MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES) {
    MessageBoxA(nullptr, " CORVEN SNMP support for the ATM cards not installed", kNotInstalledCaption,
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return 1;
  }
  for (DWORD n = 0; n < links; ++n) {
    for (const auto& layer : kLayers) writeService(n, layer);
    appendDriverLinkage(n);
    addNetworkCards(n);
    appendTcpipLinkage(n);
  }
  // The exit code counts registered links; a device the driver's Linkage
  // lacks is not registered, so that is a failure, not a count.
  if (linkageIncomplete_) return -1;
  return static_cast<int>(links);
}

}  // namespace

int run(std::FILE* in, std::FILE* out) {
  Updater updater(in, out);
  int code = 0;
  try {
    code = updater.run();
  } catch (const Exit& exit) {
    code = exit.code;
  }
  std::fflush(out);
  return code;
}

}  // namespace update
