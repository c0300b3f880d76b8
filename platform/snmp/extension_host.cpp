// Loading extension agents from the registry and the calls the service
// makes into them (one binding each; a SET's bindings together).
// Divisions: OIDs and values; one agent; loading.
#include "platform/snmp/extension_host.h"
#include <dlfcn.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include "platform/win32/machine.h"
#include "platform/win32/reg_key.h"
#include "platform/win32/registry.h"

namespace snmp {

// ------------------------------------------------------------ OIDs, values

std::string oidText(const Oid& oid) {
  std::string text;
  for (std::size_t i = 0; i < oid.size(); ++i) {
    if (i != 0) text += '.';
    text += std::to_string(oid[i]);
  }
  return text;
}

bool oidLess(const Oid& a, const Oid& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

bool oidHasPrefix(const Oid& oid, const Oid& prefix) {
  return oid.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

namespace {
Value fromAny(const AsnAny& any) {
  Value v;
  v.type = any.asnType;
  switch (any.asnType) {
    case ASN_INTEGER:
    case ASN_RFC1155_COUNTER:
    case ASN_RFC1155_GAUGE:
    case ASN_RFC1155_TIMETICKS:
      v.number = any.asnValue.number;
      break;
    case ASN_OCTETSTRING:
    case ASN_RFC1155_IPADDRESS:
    case ASN_RFC1155_OPAQUE:
      if (any.asnValue.string.stream != nullptr)
        v.bytes.assign(any.asnValue.string.stream,
                       any.asnValue.string.stream + any.asnValue.string.length);
      break;
    case ASN_OBJECTIDENTIFIER:
      if (any.asnValue.object.ids != nullptr)
        v.object.assign(any.asnValue.object.ids,
                        any.asnValue.object.ids + any.asnValue.object.idLength);
      break;
    default:
      break;
  }
  return v;
}

// The binding the agent receives: name and value from the service's heap,
// so the agent may free and replace them.
struct Binding {
  RFC1157VarBind vb{};
  Binding(const Oid& name, const Value* value) {
    vb.name.ids = static_cast<UINT*>(SnmpUtilMemAlloc(name.size() * sizeof(UINT)));
    if (vb.name.ids == nullptr) throw std::bad_alloc();
    std::copy(name.begin(), name.end(), vb.name.ids);
    vb.name.idLength = static_cast<UINT>(name.size());
    vb.value.asnType = ASN_NULL;
    if (value == nullptr) return;
    vb.value.asnType = value->type;
    switch (value->type) {
      case ASN_OCTETSTRING:
      case ASN_RFC1155_IPADDRESS:
      case ASN_RFC1155_OPAQUE:
        vb.value.asnValue.string.stream = static_cast<BYTE*>(SnmpUtilMemAlloc(value->bytes.size()));
        if (vb.value.asnValue.string.stream == nullptr) throw std::bad_alloc();
        std::copy(value->bytes.begin(), value->bytes.end(), vb.value.asnValue.string.stream);
        vb.value.asnValue.string.length = static_cast<UINT>(value->bytes.size());
        vb.value.asnValue.string.dynamic = TRUE;
        break;
      case ASN_OBJECTIDENTIFIER:
        vb.value.asnValue.object.ids =
            static_cast<UINT*>(SnmpUtilMemAlloc(value->object.size() * sizeof(UINT)));
        if (vb.value.asnValue.object.ids == nullptr) throw std::bad_alloc();
        std::copy(value->object.begin(), value->object.end(), vb.value.asnValue.object.ids);
        vb.value.asnValue.object.idLength = static_cast<UINT>(value->object.size());
        break;
      default:
        vb.value.asnValue.number = value->number;
        break;
    }
  }
  ~Binding() { SnmpUtilVarBindFree(&vb); }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
};
}  // namespace

// --------------------------------------------------------------- one agent

ExtensionAgent::ExtensionAgent(std::string key, std::string file, void* library,
                               PFNSNMPEXTENSIONQUERY query, Oid view,
                               PFNSNMPEXTENSIONREQUEST request)
    : key_(std::move(key)), file_(std::move(file)), library_(library), query_(query),
      view_(std::move(view)), request_(request) {}

void ExtensionAgent::beginRequest(DWORD request) const {
  if (request_ != nullptr) request_(request);
}

ExtensionAgent::~ExtensionAgent() {
  if (library_ != nullptr) dlclose(library_);
}

Answer ExtensionAgent::call(BYTE kind, const Oid& name, const Value* value) const {
  Answer answer;
  try {
    Binding binding(name, value);
    RFC1157VarBindList list{&binding.vb, 1};
    AsnInteger status = SNMP_ERRORSTATUS_NOERROR;
    AsnInteger index = 0;
    query_(kind, &list, &status, &index);
    answer.status = status;
    answer.name.assign(binding.vb.name.ids, binding.vb.name.ids + binding.vb.name.idLength);
    answer.value = fromAny(binding.vb.value);
  } catch (const std::bad_alloc&) {
    answer.status = SNMP_ERRORSTATUS_GENERR;
  }
  return answer;
}

Answer ExtensionAgent::get(const Oid& name) const {
  return call(ASN_RFC1157_GETREQUEST, name, nullptr);
}

Answer ExtensionAgent::set(const Oid& name, const Value& value) const {
  return call(ASN_RFC1157_SETREQUEST, name, &value);
}

SetAnswer ExtensionAgent::set(const std::vector<std::pair<Oid, Value>>& bindings) const {
  SetAnswer answer;
  try {
    std::vector<std::unique_ptr<Binding>> owned;
    std::vector<RFC1157VarBind> list;
    for (const auto& [name, value] : bindings) {
      owned.push_back(std::make_unique<Binding>(name, &value));
      list.push_back(owned.back()->vb);
    }
    RFC1157VarBindList varbinds{list.data(), static_cast<UINT>(list.size())};
    AsnInteger status = SNMP_ERRORSTATUS_NOERROR;
    AsnInteger index = 0;
    query_(ASN_RFC1157_SETREQUEST, &varbinds, &status, &index);
    // The agent may have replaced a name or value: the list holds what to free.
    for (std::size_t i = 0; i < list.size(); ++i) owned[i]->vb = list[i];
    answer.status = status;
    answer.index = index > 0 ? static_cast<std::size_t>(index - 1) : 0;
  } catch (const std::bad_alloc&) {
    answer.status = SNMP_ERRORSTATUS_GENERR;
  }
  return answer;
}

std::optional<Answer> ExtensionAgent::next(const Oid& start, bool inclusive,
                                           const Oid& end) const {
  auto beforeEnd = [&](const Oid& name) { return end.empty() || oidLess(name, end); };
  if (inclusive && oidHasPrefix(start, view_) && beforeEnd(start)) {
    Answer exact = get(start);
    if (exact.status == SNMP_ERRORSTATUS_NOERROR) return exact;
  }
  // A name before the view asks for the view's first instance.
  Oid from = oidLess(start, view_) ? view_ : start;
  // The range snmpd gave ends before this view: another agent's region,
  // and the agent is not asked.
  if (!beforeEnd(from)) return std::nullopt;
  Answer answer = call(ASN_RFC1157_GETNEXTREQUEST, from, nullptr);
  // noSuchName to a GETNEXT is the agent's other way of saying end of view.
  if (answer.status == SNMP_ERRORSTATUS_NOSUCHNAME) return std::nullopt;
  if (answer.status != SNMP_ERRORSTATUS_NOERROR) return answer;
  // Only a name inside the view, after the request and before the range
  // end answers; anything else (the agent's own end-of-view name included)
  // ends this view, so the walk never goes backwards.
  if (!oidHasPrefix(answer.name, view_) || !oidLess(start, answer.name) ||
      !beforeEnd(answer.name))
    return std::nullopt;
  return answer;
}

// ----------------------------------------------------------------- loading

namespace {
constexpr const char* kAgentsKey = "SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents";
constexpr const char* kSystemDirectory = "C:\\WINNT\\system32";

std::optional<std::string> readString(HKEY key, const char* name, DWORD* type) {
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return {};
  std::string text(size, '\0');
  if (RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  text.resize(std::min<std::size_t>(size, std::strlen(text.c_str())));
  return text;
}
}  // namespace

std::optional<std::string> agentFile(const std::string& pathName, std::string* why) {
  namespace fs = std::filesystem;
  char expanded[1024];
  DWORD n = ExpandEnvironmentStringsA(pathName.c_str(), expanded, sizeof expanded);
  if (n == 0 || n > sizeof expanded) {
    *why = "cannot expand \"" + pathName + "\"";
    return {};
  }
  auto file = win32::mapPath(expanded);
  if (!file) {
    *why = "\"" + std::string(expanded) + "\" is not a path of this machine";
    return {};
  }
  std::error_code ec;
  fs::path real = fs::canonical(*file, ec);
  if (ec) {
    *why = "\"" + std::string(expanded) + "\" does not exist";
    return {};
  }
  // Only a file that really lies in the system directory is loaded: no other
  // folder, no link out of it.
  if (!win32::inSystemDirectory(real) || !fs::is_regular_file(real)) {
    *why = "\"" + std::string(expanded) + "\" is not a file of the system directory " +
           kSystemDirectory;
    return {};
  }
  return real.string();
}

std::vector<std::unique_ptr<ExtensionAgent>> loadExtensionAgents(const Log& log,
                                                                 std::vector<std::string>* notStarted) {
  std::vector<std::unique_ptr<ExtensionAgent>> agents;
  auto leftOut = [&](const std::string& line) {
    log(line);
    if (notStarted != nullptr) notStarted->push_back(line);
  };
  win32::RegKey list;
  if (LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAgentsKey, 0, KEY_READ, list.out()); rc != ERROR_SUCCESS) {
    // A registry that cannot be read is not one without agents.
    if (rc != ERROR_FILE_NOT_FOUND)
      leftOut("every agent: the registry cannot be read");
    else
      log(std::string("no extension agents: cannot open ") + kAgentsKey);
    return agents;
  }
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameSize = sizeof name;
    DWORD type = 0;
    char data[1024] = {};
    DWORD dataSize = sizeof data - 1;
    LONG rc = RegEnumValueA(list.get(), index, name, &nameSize, nullptr, &type,
                            reinterpret_cast<BYTE*>(data), &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    // A value too long or of another type is this value's fault alone; any
    // other failure is the registry's, and every later index would fail the
    // same way.
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) {
      leftOut(std::string(index == 0 ? "every agent" : "every agent after the first " + std::to_string(index)) +
              ": the registry cannot be read (error " + std::to_string(rc) + ", the registry's line above says why)");
      break;
    }
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
      leftOut("extension agent value " + std::to_string(index) + " is unreadable; skipped");
      continue;
    }
    std::string keyPath(data);
    win32::RegKey agentKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, agentKey.out()) !=
        ERROR_SUCCESS) {
      leftOut(std::string(name) + ": cannot open " + keyPath + "; skipped");
      continue;
    }
    DWORD pathType = 0;
    auto pathName = readString(agentKey.get(), "PathName", &pathType);
    if (!pathName || (pathType != REG_SZ && pathType != REG_EXPAND_SZ)) {
      leftOut(std::string(name) + ": " + keyPath + " has no PathName; skipped");
      continue;
    }
    std::string why;
    auto file = agentFile(*pathName, &why);
    if (!file) {
      leftOut(std::string(name) + ": refused " + *pathName + ": " + why);
      continue;
    }
    // Each agent keeps its own symbols: the agents share function names.
    void* library = dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      leftOut(std::string(name) + ": cannot load " + *file + ": " + dlerror());
      continue;
    }
    auto init = reinterpret_cast<PFNSNMPEXTENSIONINIT>(dlsym(library, "SnmpExtensionInit"));
    auto query = reinterpret_cast<PFNSNMPEXTENSIONQUERY>(dlsym(library, "SnmpExtensionQuery"));
    if (init == nullptr || query == nullptr) {
      leftOut(std::string(name) + ": " + *file + " is not an extension agent");
      dlclose(library);
      continue;
    }
    HANDLE trapEvent = nullptr;
    AsnObjectIdentifier view{};
    if (!init(0, &trapEvent, &view) || view.idLength == 0 || view.ids == nullptr) {
      // The agents answer FALSE when they are switched off or cannot reach
      // the driver; their own log says which.
      leftOut(std::string(name) + ": " + *pathName +
              " did not start (SnmpExtensionInit FALSE): is it switched on (Fenwick.exe), is adapter-sim serving "
              "this machine? Its log: C:\\WINNT\\system32\\snmpdbg.log");
      dlclose(library);
      continue;
    }
    Oid viewOid(view.ids, view.ids + view.idLength);
    // PELORA_AGENT_MEMO=off keeps every driver read of the agents live, to
    // compare their answers with the memo's.
    const char* memo = std::getenv("PELORA_AGENT_MEMO");
    auto request = memo != nullptr && std::strcmp(memo, "off") == 0
                       ? nullptr
                       : reinterpret_cast<PFNSNMPEXTENSIONREQUEST>(dlsym(library, "SnmpExtensionRequest"));
    log(std::string(name) + ": loaded " + *pathName + ", its view " + oidText(viewOid));
    agents.push_back(
        std::make_unique<ExtensionAgent>(name, *file, library, query, std::move(viewOid), request));
  }
  return agents;
}

}  // namespace snmp
