// The agent frame shared by every extension agent: the table of MIB
// variables, start-up from the agent's registry key, request processing over
// the table, value copying, the end-of-view answer and the agent log.
// Each agent library links its own copy, so these globals are per agent.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include "platform/snmp/snmp.h"
#include "platform/win32/registry.h"

// Room in a row name and in the work OID handlers write into.
constexpr std::size_t MAX_NAME = 40;
// Sub-identifier that stands for one index sub-identifier in a row name.
constexpr UINT INDEX_PLACEHOLDER = 255;

// Access codes of a row; only a SET looks at them.
constexpr std::uint16_t ACL_NONE = 0;
constexpr std::uint16_t ACL_READONLY = 1;
constexpr std::uint16_t ACL_READWRITE = 2;

struct variable;
// A SET's write method: given the binding and the value the handler found
// (null when the instance does not exist yet); answers an error status.
using WriteMethod = LONG (*)(RFC1157VarBind* binding, const unsigned char* found);
// A row's handler. name/length: the request (in) and the instance found
// (out, at most MAX_NAME sub-identifiers); exact: 1 for GET and SET, 0 for
// GETNEXT. Answers a pointer to the value (var_len bytes) or null.
using FindVarMethod = const unsigned char* (*)(const variable* vp, UINT* name,
                                               std::size_t* length, int exact,
                                               std::size_t* var_len,
                                               WriteMethod* write_method);

struct variable {
  UINT name[MAX_NAME];  // the column's OID, then one INDEX_PLACEHOLDER per index sub-identifier
  std::uint8_t namelen;
  std::uint8_t type;  // ASN.1 tag of the value
  std::int32_t magic;  // column number within the table
  std::uint16_t acl;
  FindVarMethod findVar;
};

// The log texts of one agent; null where the agent writes no line.
struct AgentTexts {
  const char* openFailed = nullptr;    // 4: key cannot be opened
  const char* readFailed = nullptr;    // 4: `startup` unreadable
  const char* wrongType = nullptr;     // 4: `startup` not REG_SZ
  const char* enabled = nullptr;       // 3
  const char* disabled = nullptr;      // 3: "disable"
  const char* badOption = nullptr;     // 3: any other text
  const char* beforeInit = nullptr;    // 1
  const char* initFailed = nullptr;    // 1
  const char* timerFailed = nullptr;   // 1
  const char* initOk = nullptr;        // 1
  const char* queryFailed = nullptr;   // 4: printf format with one %s, the binding's name
};

// What makes one agent: its registry key, its table and view, its texts,
// its module start-up and, where it has one, its periodic timer.
struct AgentDescriptor {
  const char* mibKey = nullptr;     // "ifstackmib"
  std::span<const variable> table = {};  // in ascending OID order
  std::span<const UINT> view = {};       // OID_Prefix
  const char* logPrefix = "";       // "Ifstack Dll:" for lines of the shared modules
  AgentTexts texts{};
  int (*moduleInit)() = nullptr;    // negative: start-up failed
  bool (*startTimer)() = nullptr;   // null: no timer; false: it could not be created
};

// ------------------------------------------------------- process-wide values
extern int gen_err;   // set to 1 by a handler whose driver request failed
// How a handler answers a failed driver request: sets gen_err, answers null.
const unsigned char* driverFailed();
extern int loglevel;  // highest level written to the log; 1 until start-up ends
extern long long_return;
extern unsigned char return_buf[256];

// The agent whose table the frame serves (set by agent_init; tests set it).
void agent_use(const AgentDescriptor& agent);
const AgentDescriptor& agent_current();

// ------------------------------------------------------------ the exports
BOOL agent_init(const AgentDescriptor& agent, DWORD timeZeroReference, HANDLE* pollForTrapEvent,
                AsnObjectIdentifier* supportedView);
BOOL agent_query(BYTE requestType, RFC1157VarBindList* variableBindings, AsnInteger* errorStatus,
                 AsnInteger* errorIndex);

void agent_request(DWORD request);

// The three exports of an agent library over its descriptor; the agents
// send no traps, so the trap entry answers FALSE. SnmpExtensionRequest is
// snmp-service's word of which SNMP request the next queries serve (the
// frame's read memo lives for one request); a service that never says
// leaves every read live.
#define SNMP_AGENT_EXPORTS(descriptor)                                                                  \
  SNMP_EXTENSION_EXPORT BOOL SnmpExtensionInit(DWORD timeZeroReference, HANDLE* pollForTrapEvent,      \
                                               AsnObjectIdentifier* supportedView) {                   \
    return agent_init(descriptor, timeZeroReference, pollForTrapEvent, supportedView);                \
  }                                                                                                     \
  SNMP_EXTENSION_EXPORT BOOL SnmpExtensionQuery(BYTE requestType, RFC1157VarBindList* variableBindings, \
                                                AsnInteger* errorStatus, AsnInteger* errorIndex) {     \
    return agent_query(requestType, variableBindings, errorStatus, errorIndex);                        \
  }                                                                                                     \
  SNMP_EXTENSION_EXPORT void SnmpExtensionRequest(DWORD request) { agent_request(request); }          \
  SNMP_EXTENSION_EXPORT BOOL SnmpExtensionTrap(AsnObjectIdentifier*, AsnInteger*, AsnInteger*,         \
                                               AsnTimeticks*, RFC1157VarBindList*) {                   \
    return FALSE;                                                                                       \
  }

// The SET being served: every binding of the request and the one being
// applied, so that a write method can take the bindings of one row
// together, in any order. serial differs for every SET served.
struct SetRequest {
  std::span<RFC1157VarBind> bindings;
  std::size_t current = 0;
  std::uint64_t serial = 0;
};
const SetRequest& set_request();

// ------------------------------------------------------------ operations
LONG processreq(RFC1157VarBind* binding, BYTE requestType);
// name must have room for max(*length, MAX_NAME) sub-identifiers.
const unsigned char* getStatPtr(UINT* name, std::size_t* length, int exact, std::uint8_t* type,
                                std::size_t* var_len, std::uint16_t* acl,
                                WriteMethod* write_method);
// Whether some readable column of the agent's table holds the name (the
// column's OID is a prefix of it).
bool implementsObject(const UINT* name, std::size_t length);
LONG asnmp_copy_data(AsnAny* value, const unsigned char* found, std::size_t length);
// OID order, sub-identifiers compared unsigned: -1, 0 or 1.
int compare(const UINT* name1, std::size_t len1, const UINT* name2, std::size_t len2);
void LogEvent(int level, const std::string& text);
// printf-style; the line grows as needed and is appended as one unit.
void LogEventf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void get_loglevel(HKEY key);
// Writes text (whole lines) to a standard stream for a driver read, as the
// Parts have the agents do for every failed or empty read, but one copy
// of a text a second at most: a busy manager must not fill the disk the
// stream goes to. The copies left out are counted in a line after the
// next copy written.
void agent_stream(FILE* stream, const std::string& text);
// Forgets every text agent_stream wrote and what it left out, and takes its
// time from now (the steady clock when empty) from then on: tests start
// from a limiter of their own and step its second by hand.
void agent_stream_reset(std::function<std::chrono::steady_clock::time_point()> now = {});

// Dotted decimal text of an OID, "1.3.6.1.2.1".
std::string oid_text(const UINT* ids, std::size_t length);
