// The static values handlers answer with.
#include "agents/common/instance.h"
#include <algorithm>

const unsigned char* answerNumber(std::int32_t value, std::size_t* var_len) {
  // The value is kept in long_return, and its address is the answer.
  long_return = value;
  *var_len = sizeof(std::int32_t);
  return reinterpret_cast<const unsigned char*>(&long_return);
}

const unsigned char* answerBytes(const void* bytes, std::size_t n, std::size_t* var_len) {
  // Anything longer than return_buf is cut to its size.
  n = std::min(n, sizeof return_buf);
  std::memcpy(return_buf, bytes, n);
  *var_len = n;
  return return_buf;
}
