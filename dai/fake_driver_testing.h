// Test-only: an in-process adapter driver registered as "\\.\kr7140". It
// keeps every record it receives and answers through a test's function,
// which edits the record in place or fails the call.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "dai/dai_api.h"
#include "platform/win32/device.h"

class FakeDriver {
 public:
  using Record = std::vector<std::uint8_t>;
  // Edits the record (already sized to the output length, resp_status set
  // to 0); false fails the device call.
  using Answer = std::function<bool(Record&)>;

  FakeDriver() {
    win32::registerDevice("kr7140", [this](DWORD code, const Record& in, DWORD outSize,
                                           Record& out) {
      if (code != DAI_IOCTL) return false;
      journal.push_back(in);
      out = in;
      out.resize(outSize);
      if (out.size() >= sizeof(req_param_t)) header(out).resp_status = DAI_SUCCESS;
      return answer ? answer(out) : true;
    });
    dai_open(0, 0, &handle);
  }
  ~FakeDriver() {
    dai_close(0, handle);
    win32::registerDevice("kr7140", {});
  }
  FakeDriver(const FakeDriver&) = delete;
  FakeDriver& operator=(const FakeDriver&) = delete;

  // Packed, so a direct reference is fine on this little-endian host.
  static req_param_t& header(Record& r) { return *reinterpret_cast<req_param_t*>(r.data()); }
  static const req_param_t& header(const Record& r) {
    return *reinterpret_cast<const req_param_t*>(r.data());
  }

  HANDLE handle = INVALID_HANDLE_VALUE;
  Answer answer;
  std::vector<Record> journal;
};
