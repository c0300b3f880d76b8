// The extension-agent interface of the SNMP service: object identifiers,
// octet strings, the value union with its ASN.1 tags, variable bindings and
// lists, the PDU kinds and error statuses, the memory helpers that agent and
// host share, and the three exports every agent library offers.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/win32/types.h"

// Value tags (universal, then the application tags of RFC 1155).
constexpr BYTE ASN_INTEGER = 0x02;
constexpr BYTE ASN_OCTETSTRING = 0x04;
constexpr BYTE ASN_NULL = 0x05;
constexpr BYTE ASN_OBJECTIDENTIFIER = 0x06;
constexpr BYTE ASN_RFC1155_IPADDRESS = 0x40;
constexpr BYTE ASN_RFC1155_COUNTER = 0x41;
constexpr BYTE ASN_RFC1155_GAUGE = 0x42;
constexpr BYTE ASN_RFC1155_TIMETICKS = 0x43;
constexpr BYTE ASN_RFC1155_OPAQUE = 0x44;
// The value a GET's noSuchName may carry when the agent implements no such
// object at all (SNMPv2's noSuchObject, where the status alone would say
// noSuchInstance).
constexpr BYTE SNMP_EXCEPTION_NOSUCHOBJECT = 0x80;

// PDU kinds as the service passes them to SnmpExtensionQuery.
constexpr BYTE ASN_RFC1157_GETREQUEST = 0xA0;
constexpr BYTE ASN_RFC1157_GETNEXTREQUEST = 0xA1;
constexpr BYTE ASN_RFC1157_GETRESPONSE = 0xA2;
constexpr BYTE ASN_RFC1157_SETREQUEST = 0xA3;

// Error statuses of SNMPv1.
constexpr LONG SNMP_ERRORSTATUS_NOERROR = 0;
constexpr LONG SNMP_ERRORSTATUS_TOOBIG = 1;
constexpr LONG SNMP_ERRORSTATUS_NOSUCHNAME = 2;
constexpr LONG SNMP_ERRORSTATUS_BADVALUE = 3;
constexpr LONG SNMP_ERRORSTATUS_READONLY = 4;
constexpr LONG SNMP_ERRORSTATUS_GENERR = 5;
// Of SNMPv2, for a SET the agent refuses by the state of what it names.
constexpr LONG SNMP_ERRORSTATUS_INCONSISTENTVALUE = 12;
constexpr LONG SNMP_ERRORSTATUS_RESOURCEUNAVAILABLE = 13;

using AsnInteger = LONG;
using AsnCounter = DWORD;
using AsnGauge = DWORD;
using AsnTimeticks = DWORD;

struct AsnOctetString {
  BYTE* stream;
  UINT length;
  BOOL dynamic;  // TRUE: stream came from SnmpUtilMemAlloc and is freed with the value
};
using AsnIPAddress = AsnOctetString;
using AsnOpaque = AsnOctetString;

struct AsnObjectIdentifier {
  UINT idLength;
  UINT* ids;  // from SnmpUtilMemAlloc, except static views
};
using AsnObjectName = AsnObjectIdentifier;

struct AsnAny {
  BYTE asnType;
  union {
    AsnInteger number;
    AsnCounter counter;
    AsnGauge gauge;
    AsnTimeticks ticks;
    AsnOctetString string;
    AsnObjectIdentifier object;
    AsnIPAddress address;
    AsnOpaque arbitrary;
  } asnValue;
};
using AsnObjectSyntax = AsnAny;

struct RFC1157VarBind {
  AsnObjectName name;
  AsnObjectSyntax value;
};

struct RFC1157VarBindList {
  RFC1157VarBind* list;
  UINT len;
};

// The one allocator pair of agents and host: whatever one allocates the
// other may free.
void* SnmpUtilMemAlloc(std::size_t bytes);
void SnmpUtilMemFree(void* memory);

// Deep copy of src into dst (dst's old contents are not freed). Answers
// SNMPAPI_NOERROR (1) or SNMPAPI_ERROR (0) when memory runs out.
constexpr int SNMPAPI_NOERROR = 1;
constexpr int SNMPAPI_ERROR = 0;
int SnmpUtilOidCpy(AsnObjectIdentifier* dst, const AsnObjectIdentifier* src);
// Frees the sub-identifiers and empties the identifier.
void SnmpUtilOidFree(AsnObjectIdentifier* oid);
// Frees what a value owns (a dynamic string, an identifier) and makes it NULL.
void SnmpUtilAsnAnyFree(AsnAny* any);
void SnmpUtilVarBindFree(RFC1157VarBind* binding);

// The exports of an agent library, found by these names.
using HANDLE_EVENT = HANDLE;
extern "C" {
using PFNSNMPEXTENSIONINIT = BOOL (*)(DWORD timeZeroReference, HANDLE* pollForTrapEvent,
                                      AsnObjectIdentifier* supportedView);
using PFNSNMPEXTENSIONQUERY = BOOL (*)(BYTE requestType, RFC1157VarBindList* variableBindings,
                                       AsnInteger* errorStatus, AsnInteger* errorIndex);
// Optional: the service names the SNMP request the next queries serve, so
// an agent may answer the same driver read once within it.
using PFNSNMPEXTENSIONREQUEST = void (*)(DWORD request);
using PFNSNMPEXTENSIONTRAP = BOOL (*)(AsnObjectIdentifier* enterprise, AsnInteger* genericTrap,
                                      AsnInteger* specificTrap, AsnTimeticks* timeStamp,
                                      RFC1157VarBindList* variableBindings);
}

// Marks the exports of an agent library; everything else stays inside it.
#define SNMP_EXTENSION_EXPORT extern "C" __attribute__((visibility("default")))
