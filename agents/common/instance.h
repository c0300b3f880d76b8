// The instance matching every MIB handler does in one place: a row's name
// with index values in its placeholder positions, compared with the request
// in OID order, and the static value a handler answers with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include "agents/common/common.h"

struct Candidate {
  UINT oid[MAX_NAME];
  std::size_t length;
  // The index values fill the row's last placeholders.
  Candidate(const variable* vp, std::initializer_list<UINT> index) : length(vp->namelen) {
    std::memcpy(oid, vp->name, vp->namelen * sizeof(UINT));
    std::size_t at = vp->namelen - index.size();
    for (UINT v : index) oid[at++] = v;
  }
  // An index of a number and an octet string of count bytes, with the
  // string's length before it when the index is variable-length.
  Candidate(const variable* vp, UINT n, const std::uint8_t* bytes, std::size_t count,
            bool withLength)
      : length(vp->namelen) {
    std::memcpy(oid, vp->name, vp->namelen * sizeof(UINT));
    std::size_t at = vp->namelen - count - (withLength ? 2 : 1);
    oid[at++] = n;
    if (withLength) oid[at++] = static_cast<UINT>(count);
    for (std::size_t i = 0; i < count; ++i) oid[at++] = bytes[i];
  }
  int against(const UINT* name, std::size_t len) const { return compare(oid, length, name, len); }
  // Equal for a GET, greater for a GETNEXT.
  bool hits(const UINT* name, std::size_t len, int exact) const {
    int c = against(name, len);
    return exact ? c == 0 : c > 0;
  }
  bool before(const Candidate& other) const {
    return compare(oid, length, other.oid, other.length) < 0;
  }
  void writeTo(UINT* name, std::size_t* len) const {
    std::memcpy(name, oid, length * sizeof(UINT));
    *len = length;
  }
};

// A number answered through long_return.
const unsigned char* answerNumber(std::int32_t value, std::size_t* var_len);
// Up to sizeof return_buf bytes answered through return_buf.
const unsigned char* answerBytes(const void* bytes, std::size_t n, std::size_t* var_len);
