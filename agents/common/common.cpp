// The agent frame: start-up, the query loop, the search over the table of
// variables, value copying and the agent log. Divisions: values; log;
// start-up; search; one binding; query.
#include "agents/common/common.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>
#include "agents/common/memo.h"
#include "platform/win32/machine.h"
#include "platform/win32/reg_key.h"

// ------------------------------------------------------------------ values

int gen_err = 0;

const unsigned char* driverFailed() {
  gen_err = 1;
  return nullptr;
}
int loglevel = 1;
long long_return = 0;
unsigned char return_buf[256];

namespace {
const AgentDescriptor* currentAgent = nullptr;
constexpr const char* kLogFile = "\\winnt\\system32\\snmpdbg.log";
}  // namespace

void agent_use(const AgentDescriptor& agent) { currentAgent = &agent; }

const AgentDescriptor& agent_current() { return *currentAgent; }

// --------------------------------------------------------------------- log

namespace {
// A text given again within a second of its last copy to the same place is
// only counted; its next copy says how many times it came meanwhile. The
// log's lines and the standard streams' texts are bounded alike.
class RepeatBound {
 public:
  // Hands write the text (and the count of the copies left out) unless it
  // is a repeat; a copy write could not put anywhere leaves the count as it
  // was. Writes are made one at a time.
  void pass(const std::string& sink, const std::string& text,
            const std::function<bool(const std::string&)>& write) {
    using Clock = std::chrono::steady_clock;
    // Bounded: the texts name requests and links, a few dozen in all.
    constexpr std::size_t kTexts = 64;
    std::lock_guard guard(lock_);
    const Clock::time_point now = now_();
    auto key = std::make_pair(sink, text);
    auto it = seen_.find(key);
    if (it != seen_.end() && now - it->second.written < std::chrono::seconds(1)) {
      ++it->second.leftOut;
      return;
    }
    const long leftOut = it == seen_.end() ? 0 : it->second.leftOut;
    std::string out = text;
    if (leftOut > 0)
      out += "(the line" + std::string(text.find('\n') + 1 < text.size() ? "s" : "") +
             " above came " + std::to_string(leftOut) + " more times since its last copy)\n";
    if (!write(out)) return;
    if (it == seen_.end()) {
      if (seen_.size() >= kTexts) seen_.clear();
      it = seen_.emplace(std::move(key), Seen{}).first;
    }
    it->second = Seen{now, 0};
  }

  void reset(std::function<std::chrono::steady_clock::time_point()> now) {
    std::lock_guard guard(lock_);
    seen_.clear();
    now_ = now ? std::move(now) : std::chrono::steady_clock::now;
  }

 private:
  struct Seen {
    std::chrono::steady_clock::time_point written;
    long leftOut = 0;
  };
  std::mutex lock_;
  std::map<std::pair<std::string, std::string>, Seen> seen_;
  std::function<std::chrono::steady_clock::time_point()> now_ = std::chrono::steady_clock::now;
};
RepeatBound& repeats() {
  static RepeatBound bound;
  return bound;
}
}  // namespace

void LogEvent(int level, const std::string& text) {
  if (level > loglevel) return;
  // One write of the whole line to a file opened for appending, one at a
  // time, so lines of the query and timer threads never interleave.
  auto path = win32::mapPath(kLogFile);
  if (!path) return;
  repeats().pass(path->string(), text + "\n", [&path](const std::string& lines) {
    // Only a plain file of the agent's own is written: a link planted at the
    // log's name is refused rather than followed (O_NOFOLLOW), a pipe never
    // holds the agent up (O_NONBLOCK), and a new log is the owner's only.
    int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    struct stat st {};
    bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (plain) plain = ::write(fd, lines.data(), lines.size()) > 0;
    ::close(fd);
    return plain;
  });
}

void LogEventf(int level, const char* format, ...) {
  if (level > loglevel) return;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int needed = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(needed > 0 ? static_cast<std::size_t>(needed) : 0, '\0');
  if (needed > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  LogEvent(level, text);
}

void agent_stream(FILE* stream, const std::string& text) {
  repeats().pass("stream " + std::to_string(::fileno(stream)), text, [stream](const std::string& out) {
    std::fputs(out.c_str(), stream);
    std::fflush(stream);
    return true;
  });
}

void agent_stream_reset(std::function<std::chrono::steady_clock::time_point()> now) {
  repeats().reset(std::move(now));
}

void get_loglevel(HKEY key) {
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof value;
  LONG rc = RegQueryValueExA(key, "loglevel", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                             &size);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
    loglevel = 1;
  else
    loglevel = static_cast<int>(value);
  std::printf(" %d\n", loglevel);
  std::fflush(stdout);
}

std::string oid_text(const UINT* ids, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    if (i != 0) text += '.';
    text += std::to_string(ids[i]);
  }
  return text;
}

// ---------------------------------------------------------------- start-up

namespace {
void logIf(int level, const char* text) {
  if (text != nullptr) LogEvent(level, text);
}
}  // namespace

BOOL agent_init(const AgentDescriptor& agent, DWORD, HANDLE*, AsnObjectIdentifier* supportedView) {
  agent_use(agent);
  const AgentTexts& t = agent.texts;
  std::string keyPath = std::string("SOFTWARE\\Microsoft\\") + agent.mibKey + "\\currentversion";
  win32::RegKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, key.out()) !=
      ERROR_SUCCESS) {
    logIf(4, t.openFailed);
    return FALSE;
  }
  // Eight bytes as the value allows, plus one so an 8-byte text without its
  // NUL is still terminated before it is compared.
  char startup[9] = {};
  DWORD size = 8;
  DWORD type = 0;
  if (RegQueryValueExA(key.get(), "startup", nullptr, &type, reinterpret_cast<BYTE*>(startup),
                       &size) != ERROR_SUCCESS) {
    logIf(4, t.readFailed);
    return FALSE;
  }
  if (type != REG_SZ) {
    logIf(4, t.wrongType);
    return FALSE;
  }
  if (std::strcmp(startup, "enable") != 0) {
    logIf(3, std::strcmp(startup, "disable") == 0 ? t.disabled : t.badOption);
    return FALSE;
  }
  logIf(3, t.enabled);

  supportedView->idLength = static_cast<UINT>(agent.view.size());
  supportedView->ids = const_cast<UINT*>(agent.view.data());

  logIf(1, t.beforeInit);
  if (agent.moduleInit() < 0) {
    logIf(1, t.initFailed);
    return FALSE;
  }
  if (agent.startTimer != nullptr && !agent.startTimer()) {
    logIf(1, t.timerFailed);
    return FALSE;
  }
  logIf(1, t.initOk);
  get_loglevel(key.get());
  return TRUE;
}

// ------------------------------------------------------------------ search

int compare(const UINT* name1, std::size_t len1, const UINT* name2, std::size_t len2) {
  std::size_t n = std::min(len1, len2);
  for (std::size_t i = 0; i < n; ++i) {
    if (name1[i] < name2[i]) return -1;
    if (name1[i] > name2[i]) return 1;
  }
  if (len1 < len2) return -1;
  if (len1 > len2) return 1;
  return 0;
}

namespace {
// The column's own OID: the row name without its index placeholders.
std::size_t columnLength(const variable& row) {
  std::size_t n = row.namelen;
  while (n > 0 && row.name[n - 1] == INDEX_PLACEHOLDER) --n;
  return n;
}
}  // namespace

bool implementsObject(const UINT* name, std::size_t length) {
  for (const variable& row : agent_current().table) {
    std::size_t column = columnLength(row);
    if (row.acl != ACL_NONE && length >= column && compare(name, column, row.name, column) == 0)
      return true;
  }
  return false;
}

const unsigned char* getStatPtr(UINT* name, std::size_t* length, int exact, std::uint8_t* type,
                                std::size_t* var_len, std::uint16_t* acl,
                                WriteMethod* write_method) {
  bool aclReported = false;
  *acl = ACL_NONE;
  for (const variable& row : agent_current().table) {
    int c = compare(name, *length, row.name, row.namelen);
    // A request inside the column goes to its handler whatever its index
    // values are: the placeholders (255) must not hide larger indexes.
    std::size_t column = columnLength(row);
    bool inColumn = *length >= column && compare(name, column, row.name, column) == 0;
    if (!(c < 0 || (exact && c == 0) || inColumn)) continue;
    WriteMethod method = nullptr;
    const unsigned char* found = row.findVar(&row, name, length, exact, var_len, &method);
    if (method != nullptr && !aclReported) {
      *write_method = method;
      *acl = row.acl;
      aclReported = true;
    }
    if (found != nullptr) {
      *type = row.type;
      *acl = row.acl;
      *write_method = method;
      return found;
    }
  }
  return nullptr;
}

// ------------------------------------------------------------- one binding

LONG asnmp_copy_data(AsnAny* value, const unsigned char* found, std::size_t length) {
  switch (value->asnType) {
    case ASN_INTEGER:
    case ASN_RFC1155_COUNTER:
    case ASN_RFC1155_GAUGE: {
      std::int32_t v = 0;
      std::memcpy(&v, found, sizeof v);
      value->asnValue.number = v;
      return SNMP_ERRORSTATUS_NOERROR;
    }
    case ASN_OCTETSTRING:
    case ASN_RFC1155_IPADDRESS: {
      auto* bytes = static_cast<BYTE*>(SnmpUtilMemAlloc(length));
      if (bytes == nullptr) return SNMP_ERRORSTATUS_GENERR;
      if (length != 0) std::memcpy(bytes, found, length);
      value->asnValue.string.stream = bytes;
      value->asnValue.string.length = static_cast<UINT>(length);
      value->asnValue.string.dynamic = TRUE;
      return SNMP_ERRORSTATUS_NOERROR;
    }
    case ASN_OBJECTIDENTIFIER: {
      std::size_t count = length / sizeof(UINT);
      auto* ids = static_cast<UINT*>(SnmpUtilMemAlloc(count * sizeof(UINT)));
      if (ids == nullptr) return SNMP_ERRORSTATUS_GENERR;
      if (count != 0) std::memcpy(ids, found, count * sizeof(UINT));
      value->asnValue.object.ids = ids;
      value->asnValue.object.idLength = static_cast<UINT>(count);
      return SNMP_ERRORSTATUS_NOERROR;
    }
    default:
      return SNMP_ERRORSTATUS_GENERR;
  }
}

LONG processreq(RFC1157VarBind* binding, BYTE requestType) {
  if (requestType != ASN_RFC1157_GETREQUEST && requestType != ASN_RFC1157_GETNEXTREQUEST &&
      requestType != ASN_RFC1157_SETREQUEST)
    return SNMP_ERRORSTATUS_GENERR;
  int exact = requestType == ASN_RFC1157_GETNEXTREQUEST ? 0 : 1;
  // The work OID grows with the request, so a long name is compared whole.
  std::vector<UINT> work(std::max<std::size_t>(binding->name.idLength, MAX_NAME));
  std::copy_n(binding->name.ids, binding->name.idLength, work.begin());
  std::size_t length = binding->name.idLength;
  WriteMethod writeMethod = nullptr;
  std::uint8_t type = 0;
  std::size_t varLen = 0;
  std::uint16_t acl = ACL_NONE;
  const unsigned char* found =
      getStatPtr(work.data(), &length, exact, &type, &varLen, &acl, &writeMethod);

  if (requestType == ASN_RFC1157_SETREQUEST) {
    if (acl != ACL_READWRITE) {
      std::printf("no access\n");
      std::fflush(stdout);
      return SNMP_ERRORSTATUS_NOSUCHNAME;
    }
    if (writeMethod == nullptr) return SNMP_ERRORSTATUS_NOSUCHNAME;
    return writeMethod(binding, found);
  }

  if (found == nullptr) return SNMP_ERRORSTATUS_NOSUCHNAME;
  if (length != binding->name.idLength) {
    auto* ids = static_cast<UINT*>(SnmpUtilMemAlloc(length * sizeof(UINT)));
    if (ids == nullptr) return SNMP_ERRORSTATUS_GENERR;
    SnmpUtilMemFree(binding->name.ids);
    binding->name.ids = ids;
    binding->name.idLength = static_cast<UINT>(length);
  }
  std::copy_n(work.begin(), length, binding->name.ids);
  SnmpUtilAsnAnyFree(&binding->value);
  binding->value.asnType = type;
  return asnmp_copy_data(&binding->value, found, varLen);
}

// ------------------------------------------------------------------- query

namespace {
SetRequest setServed;
}  // namespace

const SetRequest& set_request() { return setServed; }

BOOL agent_query(BYTE requestType, RFC1157VarBindList* variableBindings, AsnInteger* errorStatus,
                 AsnInteger* errorIndex) {
  const AgentDescriptor& agent = agent_current();
  BYTE kind = requestType & 0xFF;
  *errorStatus = SNMP_ERRORSTATUS_NOERROR;
  // Reads of this query may share the answers of the request's earlier
  // ones; a SET starts and leaves the driver's state unknown.
  memo::QueryScope scope;
  const bool set = kind == ASN_RFC1157_SETREQUEST;
  if (set) {
    memo::forget();
    setServed.bindings = {variableBindings->list, variableBindings->len};
    ++setServed.serial;
  }
  for (UINT i = 0; i < variableBindings->len; ++i) {
    RFC1157VarBind* binding = &variableBindings->list[i];
    setServed.current = i;
    LONG status = processreq(binding, kind);
    if (gen_err == 1) {
      status = SNMP_ERRORSTATUS_GENERR;
      gen_err = 0;
    }
    // A GET of something that is no readable column of the table: the
    // service tells an SNMPv2 manager noSuchObject, not noSuchInstance.
    if (status == SNMP_ERRORSTATUS_NOSUCHNAME && kind == ASN_RFC1157_GETREQUEST &&
        !implementsObject(binding->name.ids, binding->name.idLength)) {
      SnmpUtilAsnAnyFree(&binding->value);
      binding->value.asnType = SNMP_EXCEPTION_NOSUCHOBJECT;
    }
    if (status == SNMP_ERRORSTATUS_NOSUCHNAME && kind == ASN_RFC1157_GETNEXTREQUEST) {
      // The end of this agent's view: the view with its last sub-identifier
      // one higher, so the service passes the walk to the next agent.
      std::vector<UINT> end(agent.view.begin(), agent.view.end());
      end.back() += 1;
      AsnObjectIdentifier endOfView{static_cast<UINT>(end.size()), end.data()};
      AsnObjectIdentifier copy{};
      if (SnmpUtilOidCpy(&copy, &endOfView) == SNMPAPI_NOERROR) {
        SnmpUtilOidFree(&binding->name);
        binding->name = copy;
        status = SNMP_ERRORSTATUS_NOERROR;
      } else {
        status = SNMP_ERRORSTATUS_GENERR;
      }
    }
    if (status != SNMP_ERRORSTATUS_NOERROR) {
      *errorStatus = status;
      *errorIndex = static_cast<AsnInteger>(i + 1);
      if (agent.texts.queryFailed != nullptr)
        LogEventf(4, agent.texts.queryFailed,
                  oid_text(binding->name.ids, binding->name.idLength).c_str());
      break;
    }
  }
  if (set) {
    memo::forget();
    setServed.bindings = {};
  }
  return TRUE;
}

void agent_request(DWORD request) { memo::beginRequest(request); }
