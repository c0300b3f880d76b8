// The memory helpers shared by the agents and the SNMP service: one
// allocator (the C heap) so either side may free what the other allocated.
#include <cstdlib>
#include <cstring>
#include "platform/snmp/snmp.h"

// Returns zeroed memory from the C heap. A zero-size request still asks for one byte, so a null
// result means only that memory ran out.
void* SnmpUtilMemAlloc(std::size_t bytes) { return std::calloc(1, bytes == 0 ? 1 : bytes); }

void SnmpUtilMemFree(void* memory) { std::free(memory); }

// dst is emptied first, so it is a valid empty identifier on every return, including failure. An
// empty source allocates nothing. For example, a source of {1,3,6} copies 3 UINTs (12 bytes).
int SnmpUtilOidCpy(AsnObjectIdentifier* dst, const AsnObjectIdentifier* src) {
  dst->idLength = 0;
  dst->ids = nullptr;
  if (src->idLength == 0) return SNMPAPI_NOERROR;
  auto* ids = static_cast<UINT*>(SnmpUtilMemAlloc(src->idLength * sizeof(UINT)));
  if (ids == nullptr) return SNMPAPI_ERROR;
  std::memcpy(ids, src->ids, src->idLength * sizeof(UINT));
  dst->ids = ids;
  dst->idLength = src->idLength;
  return SNMPAPI_NOERROR;
}

// std::free ignores null, and the identifier is left empty, so freeing it twice does nothing.
void SnmpUtilOidFree(AsnObjectIdentifier* oid) {
  SnmpUtilMemFree(oid->ids);
  oid->ids = nullptr;
  oid->idLength = 0;
}

// A string with dynamic FALSE is not owned by the value and is left alone. Zeroing the union
// afterwards leaves no dangling pointer behind.
void SnmpUtilAsnAnyFree(AsnAny* any) {
  switch (any->asnType) {
    case ASN_OBJECTIDENTIFIER:
      SnmpUtilOidFree(&any->asnValue.object);
      break;
    case ASN_OCTETSTRING:
    case ASN_RFC1155_IPADDRESS:
    case ASN_RFC1155_OPAQUE:
      if (any->asnValue.string.dynamic) SnmpUtilMemFree(any->asnValue.string.stream);
      break;
    default:
      break;
  }
  any->asnType = ASN_NULL;
  std::memset(&any->asnValue, 0, sizeof any->asnValue);
}

void SnmpUtilVarBindFree(RFC1157VarBind* binding) {
  SnmpUtilOidFree(&binding->name);
  SnmpUtilAsnAnyFree(&binding->value);
}
