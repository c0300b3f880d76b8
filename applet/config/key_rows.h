// The key tables of the configuration file: a row names a key, its types
// and lengths when read and when written, and the field of a section's view
// that it reads into and writes from. Readers and writers walk the rows.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>
#include "applet/config/pdf_edit.h"

template <class V>
struct KeyRow {
  const char* key;      // with "%d" for numbered keys
  std::uint8_t width;   // bytes of the field, for integer reads
  std::int8_t rType;    // 0: not read through the table
  std::int16_t rLen;
  std::int8_t wType;    // 0: not written
  std::int16_t wLen;
  void* (*field)(V&, int index);
  bool (*when)(const V&) = nullptr;  // written only when this holds
};

// A row over the field `expr` of the view (for example `r.interruptNumber`).
#define PDF_KEY(name, V, expr, rType, rLen, wType, wLen) \
  KeyRow<V> { name, sizeof(std::declval<V&>().expr), rType, rLen, wType, wLen, \
              [](V& v, int) -> void* { return &v.expr; } }
// A numbered row over the field `expr` of the view, which may use the index i.
#define PDF_INDEXED(name, V, expr, rType, rLen, wType, wLen) \
  KeyRow<V> { name, 0, rType, rLen, wType, wLen, [](V& v, int i) -> void* { return &v.expr; } }

namespace key_rows {
// Every integer row writes the field's own width and reads at most 4 bytes.
template <class V, std::size_t N>
constexpr bool widthsAgree(const KeyRow<V> (&rows)[N]) {
  for (const KeyRow<V>& row : rows) {
    if (intTypeWidth(row.wType) != 0 && intTypeWidth(row.wType) != row.width) return false;
    if (intTypeWidth(row.rType) != 0 && (row.width == 0 || row.width > 4)) return false;
  }
  return true;
}

inline void keyName(char (&out)[64], const char* form, int index) {
  std::snprintf(out, sizeof out, form, index);
}
}  // namespace key_rows

// Reads every readable row; a missing key leaves its field as it was. An
// 8-bit value is taken unsigned, a 16-bit one signed, each stored in the
// field's own width.
template <class V>
void readRows(PdfEdit& edit, V& view, std::span<const KeyRow<V>> rows, int index = 0) {
  for (const KeyRow<V>& row : rows) {
    if (row.rType == 0) continue;
    char key[64];
    key_rows::keyName(key, row.key, index);
    void* field = row.field(view, index);
    const int width = intTypeWidth(row.rType);
    if (width == 0) {
      edit.QueryValue(key, field, row.rType, row.rLen);
      continue;
    }
    std::uint32_t raw = 0;
    if (!edit.QueryValue(key, &raw, row.rType, width)) continue;
    std::int32_t value = static_cast<std::int32_t>(raw);
    if (row.rType == T_SHORT) value = static_cast<std::int16_t>(raw);
    std::memcpy(field, &value, row.width < 4 ? row.width : 4);
  }
}

// Writes every writable row whose condition holds.
template <class V>
void writeRows(PdfEdit& edit, V& view, std::span<const KeyRow<V>> rows, int index = 0) {
  for (const KeyRow<V>& row : rows) {
    if (row.wType == 0 || (row.when && !row.when(view))) continue;
    char key[64];
    key_rows::keyName(key, row.key, index);
    const int width = intTypeWidth(row.wType);
    edit.SetValue(key, row.field(view, index), row.wType, width ? width : row.wLen);
  }
}
